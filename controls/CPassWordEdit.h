#pragma once
// Edit field for the preset password: only Latin letters and digits go in; every
// other character, typed or pasted, is dropped. The content is never traced.

#include <QLineEdit>

class CPassWordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPassWordEdit(QWidget* parent = nullptr);

    static bool IsAccepted(QChar ch);
    // Inserts the accepted characters of `text` at the cursor.
    void InsertTyped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
