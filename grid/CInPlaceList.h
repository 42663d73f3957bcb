#pragma once
// The in-place editor of a column with a choice list: a combo box over the cell,
// its list at most four lines high and at least as wide as its widest choice.
// Like CInPlaceEdit it reports the end of the edit once and deletes itself.

#include <QComboBox>
#include <QPointer>
#include <QStringList>

class CGridCtrl;
class CInPlaceListEdit;
class GridWindow;

class CInPlaceList : public QComboBox {
    Q_OBJECT
public:
    CInPlaceList(CGridCtrl* grid, QRect rect, int style, int id, int row, int col, const QStringList& choices,
                 const QString& initialText, int firstChar);
    ~CInPlaceList() override;

    void EndEdit();
    // Keys handed on by the edit box (and the combo box's own).
    bool HandleKey(int vk, bool ctrl);
    int LastKey() const { return m_lastKey; }
    int ListWidth() const { return m_listWidth; }
    bool IsDropDownList() const { return (m_style & 3) == 3; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    CGridCtrl* m_grid;
    QPointer<GridWindow> m_gridWindow;
    CInPlaceListEdit* m_edit = nullptr;
    int m_id;
    int m_row;
    int m_col;
    int m_style;
    QString m_initialText;
    int m_lastKey = 0;
    int m_listWidth = 0;
    bool m_ended = false;
};
