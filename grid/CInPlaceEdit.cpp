/*
 * The constructor lays the editor over the cell, takes the focus and replays the key that opened
 * it. Later keys either edit the text or go through LeaveWithKey, which records the key and gives
 * the focus back to the grid. That focus change and LeaveWithKey itself both call EndEdit, and
 * m_ended lets the first call alone send the notification.
 */
#include "grid/CInPlaceEdit.h"

#include "grid/CGridCtrl.h"
#include "grid/GridWindow.h"
#include "platform/Gbk.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

using namespace grid;

namespace {

// Refuses a text longer than the editor's limit in code-page bytes.
class ByteLimitValidator : public QValidator {
public:
    ByteLimitValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    // Length counts in encoded bytes, not characters: a limit of 4 admits four ASCII letters or
    // two Chinese characters of two bytes. Invalid makes the line edit reject the change as it is
    // typed.
    State validate(QString& input, int&) const override
    {
        // Texts the code page cannot hold are refused as well.
        const auto bytes = plat::utf8ToGbk(input.toStdString());
        return bytes && int(bytes->size()) <= m_limit ? Acceptable : Invalid;
    }

private:
    int m_limit;
};

// The range also covers End and Home. Its codes coincide with the characters '!' to '(', so it
// must be tested before a code is treated as text.
bool isNavigationKey(int vk) { return vk >= VK_PRIOR && vk <= VK_DOWN; }

} // namespace

// The grid and its window must exist, and `rect` is in viewport coordinates. An edit opened with
// VK_LBUTTON keeps plain arrows for the caret; one opened by a key lets them leave the cell.
CInPlaceEdit::CInPlaceEdit(CGridCtrl* grid, const QRect& rect, unsigned style, int id, int row, int col,
                           const QString& initialText, int firstChar)
    : QLineEdit(grid->GetWindow()->viewport()),
      m_grid(grid),
      m_gridWindow(grid->GetWindow()),
      m_id(id),
      m_row(row),
      m_col(col),
      m_initialText(initialText),
      m_exitOnArrows(firstChar != VK_LBUTTON),
      m_rect(rect)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(rect);
    if (style & ES_RIGHT)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (style & ES_CENTER)
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFont(grid->GetFont());
    setValidator(new ByteLimitValidator(kInPlaceEditByteLimit, this));
    setText(initialText);
    show();
    setFocus(Qt::OtherFocusReason);

    // With "abc" in the cell, VK_RETURN puts the caret behind it, VK_BACK leaves "ab", VK_SPACE
    // selects it all, and 'x' replaces it with "x".
    switch (firstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
        deselect();
        end(false);
        break;
    case VK_BACK:
        deselect();
        end(false);
        backspace();
        break;
    case VK_TAB:
    case VK_SPACE:
        selectAll();
        break;
    default:
        selectAll();
        // This ends the edit while the constructor is still running; the object stays valid for
        // the caller because deleteLater defers its destruction.
        if (firstChar == VK_ESCAPE)
            LeaveWithKey(VK_ESCAPE);
        else if (!isNavigationKey(firstChar) && firstChar >= VK_SPACE)
            insert(QString(QChar(char16_t(firstChar))));
        break;
    }
}

CInPlaceEdit::~CInPlaceEdit() = default;

bool CInPlaceEdit::event(QEvent* e)
{
    // The editor wants every key, Tab included.
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // QWidget::event would use Tab to move the focus, so the key is taken straight to
        // keyPressEvent.
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            keyPressEvent(ke);
            return true;
        }
    }
    // Accepting the override makes the key arrive as an ordinary key press instead of triggering a
    // shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return QLineEdit::event(e);
}

void CInPlaceEdit::LeaveWithKey(int vk)
{
    // Must be stored before the focus moves: setFocus can run focusOutEvent at once, and EndEdit
    // reports this value.
    m_lastKey = vk;
    // The focus goes to the grid, which ends the edit; when the focus cannot move
    // (an inactive window) the edit ends here all the same.
    if (m_gridWindow)
        m_gridWindow->setFocus(Qt::OtherFocusReason);
    EndEdit();
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e)
{
    const int vk = GridWindow::VirtualKey(e->key());
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Home and End are left out, so they move the caret even when the arrows end the edit.
    if (vk == VK_PRIOR || vk == VK_NEXT || vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN) {
        if (m_exitOnArrows || ctrl) {
            LeaveWithKey(vk);
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (vk == VK_TAB || vk == VK_RETURN) {
        LeaveWithKey(vk);
        return;
    }
    if (vk == VK_ESCAPE) {
        // Restored before leaving, so that the notification carries the old text together with
        // VK_ESCAPE.
        setText(m_initialText);
        LeaveWithKey(VK_ESCAPE);
        return;
    }
    QLineEdit::keyPressEvent(e);
    Widen();
}

// Grows the editor to the right as the text gets longer, and does not shrink it again. From left
// 10 and width 50, a text needing 70 asks for a right edge of 80; a viewport ending at 74 limits
// it to 74.
void CInPlaceEdit::Widen()
{
    const int width = fontMetrics().horizontalAdvance(text() + QStringLiteral("  "));
    if (width <= m_rect.width())
        return;
    int right = m_rect.left() + width;
    if (m_gridWindow)
        right = std::min(right, m_gridWindow->viewport()->rect().right());
    if (right > m_rect.right()) {
        m_rect.setRight(right);
        setGeometry(m_rect);
    }
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A popup borrows the focus for a while, so it does not end the edit.
    if (e->reason() != Qt::PopupFocusReason)
        EndEdit();
}

void CInPlaceEdit::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void CInPlaceEdit::EndEdit()
{
    if (m_ended)
        return;
    // Set before the notification and hide(), since either may move the focus and lead back here.
    m_ended = true;
    GridEditNotify nm;
    nm.hdr.hwndFrom = this;
    nm.hdr.idFrom = m_id;
    nm.hdr.code = LVN_ENDLABELEDIT;
    nm.item.row = m_row;
    nm.item.col = m_col;
    nm.item.mask = ItemText | ItemData;
    nm.item.text = text();
    nm.item.data = m_lastKey;
    // m_grid is a plain pointer, so it is used only while the window lives and still names a grid.
    if (m_gridWindow && m_gridWindow->Grid())
        m_grid->OnEditorNotify(nm);
    hide();
    // The call usually comes from one of this object's own event handlers, so it cannot be deleted
    // on the spot.
    deleteLater();
}
