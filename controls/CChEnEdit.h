#pragma once
// Edit field for mixed Chinese and English names that are stored as GBK bytes in
// fixed two-byte cells: before a double-byte character is inserted into a text of
// odd byte length a blank goes in first, so no character straddles two cells.
// Characters GBK cannot encode are refused, and an optional byte limit refuses
// what would not fit whole.

#include <QLineEdit>

class CChEnEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CChEnEdit(QWidget* parent = nullptr);

    void SetDbcsAlign(int on) { m_align = on != 0; }
    bool DbcsAlign() const { return m_align; }
    // Longest text in GBK bytes; 0 = no limit.
    void SetByteLimit(int bytes) { m_byteLimit = bytes; }
    static bool IsEven(int n) { return n % 2 == 0; }

    // Inserts typed or pasted text at the cursor by the rules above; returns
    // whether anything was refused.
    bool InsertTyped(const QString& text);
    // GBK byte length of a text (-1 when GBK cannot encode it).
    static int GbkLength(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_align = true;
    int m_byteLimit = 0;
};
