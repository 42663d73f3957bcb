/*
 * A combo box is sized to its choices, set to the cell's text and given the focus. In
 * drop-down-list style the combo box holds the focus and handles keys and focus loss itself;
 * otherwise a CInPlaceListEdit does so and calls HandleKey and EndEdit here. As in CInPlaceEdit,
 * the ending key is stored first, the focus goes back to the grid, and a flag keeps the report to
 * one.
 */
#include "grid/CInPlaceList.h"

#include "grid/CGridCtrl.h"
#include "grid/CInPlaceListEdit.h"
#include "grid/GridWindow.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>

using namespace grid;

CInPlaceList::CInPlaceList(CGridCtrl* grid, QRect rect, int comboStyle, int id, int row, int col,
                           const QStringList& choices, const QString& initialText, int firstChar)
    : QComboBox(grid->GetWindow()->viewport()),
      m_grid(grid),
      m_gridWindow(grid->GetWindow()),
      m_id(id),
      m_row(row),
      m_col(col),
      m_style(comboStyle),
      m_initialText(initialText)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setEditable(!IsDropDownList());
    setMaxVisibleItems(kInPlaceListLines);
    addItems(choices);

    const QFontMetrics fm(grid->GetFont());
    int widest = 0;
    for (const QString& c : choices)
        widest = std::max(widest, fm.horizontalAdvance(c));
    // The widest choice plus a scroll bar and two spaces: 80 + 16 + 2 * 4 = 104. A cell 60 wide
    // starting at 10 then gets its right edge at 114.
    m_listWidth = widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * fm.horizontalAdvance(QLatin1Char(' '));
    if (m_listWidth > rect.width())
        rect.setRight(rect.left() + m_listWidth);
    setGeometry(rect);
    setFont(grid->GetFont());
    view()->setMinimumWidth(m_listWidth);

    int found = -1;
    // The first choice that begins with the cell's text is taken, case included: "App" opens as
    // "Apple". An empty text matches the first choice.
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].startsWith(initialText)) {
            found = i;
            break;
        }
    if (found >= 0)
        setCurrentIndex(found);
    else if (isEditable())
        setEditText(initialText);

    show();
    if (IsDropDownList()) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // setLineEdit destroys the edit box that setEditable made and takes ownership of this one.
    m_edit = new CInPlaceListEdit(this);
    setLineEdit(m_edit);
    if (found >= 0)
        setCurrentIndex(found);
    else
        setEditText(initialText);
    m_edit->setFocus(Qt::OtherFocusReason);
    switch (firstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
        m_edit->deselect();
        m_edit->end(false);
        break;
    case VK_BACK:
        m_edit->deselect();
        m_edit->end(false);
        m_edit->backspace();
        break;
    default:
        m_edit->selectAll();
        // VK_SPACE is typed here and replaces the selected text, unlike in CInPlaceEdit. Codes
        // below it, such as VK_TAB, and the navigation keys just leave the text selected.
        if (firstChar >= VK_SPACE && !(firstChar >= VK_PRIOR && firstChar <= VK_DOWN))
            m_edit->insert(QString(QChar(char16_t(firstChar))));
        break;
    }
}

CInPlaceList::~CInPlaceList() = default;

// Returns true when the key ended the edit; the caller must then drop the event. Plain arrows
// return false and stay with the widget, as only Ctrl lets them leave the cell.
bool CInPlaceList::HandleKey(int vk, bool ctrl)
{
    const bool nav = vk == VK_PRIOR || vk == VK_NEXT || vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN;
    if (nav && ctrl) {
        m_lastKey = vk;
    } else if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) {
        if (vk == VK_ESCAPE)
            setEditText(m_initialText);
        m_lastKey = vk;
    } else {
        return false;
    }
    // m_lastKey is set by now, which matters because this focus change can already run EndEdit.
    if (m_gridWindow)
        m_gridWindow->setFocus(Qt::OtherFocusReason);
    EndEdit();
    return true;
}

void CInPlaceList::keyPressEvent(QKeyEvent* e)
{
    if (HandleKey(GridWindow::VirtualKey(e->key()), e->modifiers() & Qt::ControlModifier))
        return;
    QComboBox::keyPressEvent(e);
}

void CInPlaceList::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Focus passing to the list popup or to the combo box's own edit box is still part of the same
    // edit.
    if (e->reason() == Qt::PopupFocusReason || (m_edit && m_edit->hasFocus()))
        return;
    // In drop-down style the edit box ends the edit.
    if (IsDropDownList())
        EndEdit();
}

void CInPlaceList::EndEdit()
{
    if (m_ended)
        return;
    // Set first, because the notification or hide() can cause another loss of focus and a second
    // call.
    m_ended = true;
    GridEditNotify nm;
    nm.hdr.hwndFrom = this;
    nm.hdr.idFrom = m_id;
    nm.hdr.code = LVN_ENDLABELEDIT;
    nm.item.row = m_row;
    nm.item.col = m_col;
    nm.item.mask = ItemText | ItemData;
    // In the editable style this is the typed text, which need not be one of the choices.
    nm.item.text = currentText();
    nm.item.data = m_lastKey;
    if (m_gridWindow && m_gridWindow->Grid())
        m_grid->OnEditorNotify(nm);
    hide();
    deleteLater();
}
