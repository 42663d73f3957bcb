#pragma once
// The single-line editor the grid lays over a cell while it is edited. It lives
// for one edit: a key or the loss of focus ends it, it reports the text and the
// last key to the grid in one GridEditNotify, and deletes itself.

#include <QLineEdit>
#include <QPointer>
#include <QRect>

class CGridCtrl;
class GridWindow;

class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    CInPlaceEdit(CGridCtrl* grid, const QRect& rect, unsigned style, int id, int row, int col,
                 const QString& initialText, int firstChar);
    ~CInPlaceEdit() override;

    // Ends the edit (once): the notification, then the editor goes.
    void EndEdit();
    int LastKey() const { return m_lastKey; }
    bool ExitsOnArrows() const { return m_exitOnArrows; }
    int Row() const { return m_row; }
    int Col() const { return m_col; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void LeaveWithKey(int vk);
    void Widen();

    CGridCtrl* m_grid;
    QPointer<GridWindow> m_gridWindow;
    int m_id;
    int m_row;
    int m_col;
    QString m_initialText;
    int m_lastKey = 0;
    bool m_exitOnArrows;
    QRect m_rect;
    bool m_ended = false;
};
