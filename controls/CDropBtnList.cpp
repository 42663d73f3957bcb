/*
 * Shows the rows of the drop-down popup, follows the pointer with the highlight and decides when a
 * row counts as picked. m_records holds one record per row at the same index, so an insertion or
 * removal has to change both; the delegate reads its colours and header flag there. Mouse release,
 * Enter and keys that move the row end in OnSelChange, which for a row that is not a header closes
 * the popup and either hands the row on or goes back to the last pick.
 */
#include "controls/CDropBtnList.h"

#include "controls/CDropBtnWnd.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kTextLeft = 4;
constexpr int kTextRightGap = 5;
constexpr int kHeaderLineGap = 2;

class DropItemDelegate : public QStyledItemDelegate {
public:
    explicit DropItemDelegate(CDropBtnList* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return { m_list->viewport()->width(), m_list->ItemHeight() };
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        if (row < 0 || row >= m_list->count())
            return;
        const CDropBtnList::ItemRecord& rec = m_list->Record(row);
        // A header is never shown highlighted, although hot tracking can make it the current row.
        const bool highlighted
            = !rec.header && ((option.state & QStyle::State_Selected) || (option.state & QStyle::State_HasFocus));
        const QRect r = option.rect;
        p->save();
        // A row at y 0, 16 high, gets frame lines at y -1 and 16. The next row starts its frame at
        // y 15 and paints over 16, which leaves a single line between them.
        p->setPen(m_list->Line());
        p->setBrush(highlighted ? m_list->Selection() : m_list->Background());
        // The item rectangle grown by one pixel, framed and filled.
        p->drawRect(r.adjusted(-1, -1, 0, 0));
        const QColor textColour = highlighted ? rec.selectedText : rec.text;
        p->setPen(textColour);
        // One pixel up: the next item's frame covers this item's last row.
        const QRect textRect = r.adjusted(kTextLeft, -1, -kTextRightGap, -1);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (rec.header) {
            p->setFont(m_list->BoldFont());
            const QFontMetrics fm(m_list->BoldFont());
            p->drawText(QRect(r.left(), r.top(), r.width(), r.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            // In a row 100 wide a heading of 40 pixels gets its line from x 42 to 97. A heading
            // that leaves no room gets none.
            const int x1 = r.left() + fm.horizontalAdvance(text) + kHeaderLineGap;
            const int x2 = r.right() - kHeaderLineGap;
            const int y = r.top() + r.height() / 2;
            if (x2 > x1)
                p->drawLine(x1, y, x2, y);
        } else {
            p->setFont(m_list->ItemFont());
            const QFontMetrics fm(m_list->ItemFont());
            p->drawText(
                textRect, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(text, Qt::ElideRight, textRect.width()));
        }
        p->restore();
    }

private:
    CDropBtnList* m_list;
};

} // namespace

CDropBtnList::CDropBtnList(CDropBtnWnd* popup)
    : QListWidget(popup)
    , m_popup(popup)
{
    setObjectName(QStringLiteral("dropList%1").arg(kListId));
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setItemDelegate(new DropItemDelegate(this));
    // The area below the last row is painted in the base colour, so it has to match the rows.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, m_background);
    setPalette(pal);
    m_font = font();
    m_bold = m_font;
    m_bold.setBold(true);
}

int CDropBtnList::AddString(const QString& text)
{
    addItem(text);
    m_records.push_back(ItemRecord {});
    const int index = count() - 1;
    applyItemHeight();
    // With the second item in place the remembered pick can be shown.
    if (count() == 2)
        setCurrentRow(m_lastPick);
    return index;
}

int CDropBtnList::InsertString(int index, const QString& text)
{
    // An index out of range appends, and the record goes in at the same place as the item.
    const int at = (index < 0 || index > count()) ? count() : index;
    insertItem(at, text);
    m_records.insert(at, ItemRecord {});
    applyItemHeight();
    return at;
}

void CDropBtnList::ResetContent()
{
    clear();
    m_records.clear();
    m_sections = 0;
    m_lastPick = 0;
}

void CDropBtnList::SetListFont(const QFont& font)
{
    if (m_fontSet)
        return; // only the first font counts for the item height
    m_fontSet = true;
    m_font = font;
    m_bold = font;
    m_bold.setBold(true);
    m_itemHeight = QFontMetrics(font).height();
    applyItemHeight();
}

void CDropBtnList::applyItemHeight()
{
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, m_itemHeight));
}

int CDropBtnList::AddSectionItem(const QString& text, int section, const QColor& colour, const QColor& selectedColour)
{
    // Sections are numbered from 1 without gaps, and the first item of a new number becomes its
    // header. On an empty list, 1 gives a header, 1 again a plain item, 2 the next header; 4 is
    // then refused with -1. Items are appended at the end of the list, also for an earlier
    // section.
    if (section < 1 || section > m_sections + 1)
        return -1;
    ItemRecord rec;
    rec.section = section;
    rec.text = colour;
    rec.selectedText = selectedColour;
    if (section == m_sections + 1) {
        ++m_sections;
        rec.header = true;
    }
    addItem(text);
    m_records.push_back(rec);
    applyItemHeight();
    return count() - 1;
}

int CDropBtnList::DeleteString(int index)
{
    if (index < 0 || index >= count())
        return -1;
    if (m_records[index].header) {
        // A header takes the items of its section with it.
        const int section = m_records[index].section;
        // Going backwards keeps the rows still to be looked at on their index when one is removed.
        for (int i = count() - 1; i >= 0; --i) {
            if (m_records[i].section == section) {
                // takeItem gives up the list's ownership, so the item is deleted here.
                delete takeItem(i);
                m_records.remove(i);
            }
        }
    } else {
        delete takeItem(index);
        m_records.remove(index);
    }
    return count();
}

void CDropBtnList::OnSelChange(bool pointerInsidePopup)
{
    const int row = currentRow();
    // With no row or a header the popup stays open.
    if (row < 0 || row >= count() || m_records[row].header)
        return;
    // Hidden before the pick is passed on, so the receiver finds the popup closed.
    m_popup->hide();
    if (pointerInsidePopup) {
        m_popup->Pick(row);
        return;
    }
    // A change made away from the popup (the keyboard) is not a pick.
    setCurrentRow(m_lastPick);
}

void CDropBtnList::mouseMoveEvent(QMouseEvent* event)
{
    // Hot tracking: the item under the pointer is selected without a notification.
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid() && idx.row() != currentRow()) {
        const QSignalBlocker block(this);
        setCurrentRow(idx.row());
        viewport()->update();
    }
}

void CDropBtnList::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    // Pressing only moves the row; the release decides, so the user can still slide to another
    // item.
    if (idx.isValid())
        setCurrentRow(idx.row());
    event->accept();
}

void CDropBtnList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (!idx.isValid())
        return;
    setCurrentRow(idx.row());
    const QPoint global = event->globalPosition().toPoint();
    OnSelChange(m_popup->geometry().contains(global));
}

void CDropBtnList::keyPressEvent(QKeyEvent* event)
{
    const int before = currentRow();
    if (event->key() == Qt::Key_Escape) {
        m_popup->hide();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter picks the current row wherever the pointer is.
        OnSelChange(true);
        return;
    }
    QListWidget::keyPressEvent(event);
    // With the last pick at 2, Down moves to 3. If the pointer is over the popup, 3 is picked at
    // once; otherwise the popup closes and the row returns to 2.
    if (currentRow() != before)
        OnSelChange(m_popup->geometry().contains(QCursor::pos()));
}

void CDropBtnList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    m_popup->hide();
}
