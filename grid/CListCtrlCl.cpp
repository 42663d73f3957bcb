/*
 * A QTreeWidget is used as a flat report list whose cells are painted by hand. The delegate sends
 * painting to DrawItem and row heights to MeasureItem; DrawItem gets its colours from
 * ResolveCellLook and its alignment from the codes kept in the header, so a column and its heading
 * agree. Colours live in four record lists keyed by row and column numbers, not in the items, so
 * they do not follow an item that changes its row. Navigation keys are swallowed before the tree
 * sees them.
 */
#include "grid/CListCtrlCl.h"

#include "controls/KitGlobals.h"
#include "controls/SkinFont.h"
#include "grid/ListCtrlFormat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(CListCtrlCl* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        m_list->DrawItem(*p, option.rect, index.row(), index.column(), selected);
    }

    // The style's height goes in, and MeasureItem replaces it only when a fixed row height has
    // been set.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        int h = s.height();
        m_list->MeasureItem(h);
        s.setHeight(h);
        return s;
    }

private:
    CListCtrlCl* m_list;
};

} // namespace

CListCtrlCl::CListCtrlCl(QWidget* parent)
    : QTreeWidget(parent)
{
    // The setters and DrawItem use m_header unchecked, so it must be created here, before columns
    // are inserted.
    m_header = new CHeaderCtrlCl(this);
    setHeader(m_header);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view may then take the height of one row for all, which fits a single m_rowHeight.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setColumnCount(0);
    setItemDelegate(new CellDelegate(this));
}

CListCtrlCl::~CListCtrlCl() = default;

// The heading and its code are appended whatever `column` says, while painting looks them up by
// logical index. The two agree when columns are inserted from left to right.
int CListCtrlCl::InsertColumn(int column, const QString& heading, int format, int width, int)
{
    m_header->m_headings.append(heading);
    char code = '1';
    switch (format & listfmt::kJustifyMask) {
    case listfmt::LVCFMT_LEFT:
        code = '0';
        break;
    case listfmt::LVCFMT_CENTER:
        code = '1';
        break;
    case listfmt::LVCFMT_RIGHT:
        code = '2';
        break;
    default:
        code = '1';
        break;
    }
    m_header->m_alignCodes.append(QLatin1Char(code));
    return listfmt::insertColumn(*this, column, heading, format, width);
}

// Columns and alignment codes stay, so the cells keep their alignment and the headings are painted
// as empty text.
bool CListCtrlCl::ClearColumnNames()
{
    m_header->m_headings.clear();
    m_header->viewport()->update();
    return true;
}

void CListCtrlCl::SetHeaderBkColor(int red, int green, int blue, int step)
{
    m_header->m_red = red;
    m_header->m_green = green;
    m_header->m_blue = blue;
    m_header->m_step = step;
    m_header->viewport()->update();
}

void CListCtrlCl::SetHeaderHeight(float scale)
{
    m_header->m_heightScale = scale;
    // The header's size hint depends on the scale, and the tree positions its header in
    // updateGeometries, so both calls are needed for the new height to show at once.
    m_header->updateGeometry();
    updateGeometries();
}

void CListCtrlCl::SetHeaderTextColor(const QColor& colour)
{
    m_header->m_textColor = colour;
    m_header->viewport()->update();
}

bool CListCtrlCl::SetTextColor(const QColor& colour)
{
    m_textColor = colour;
    viewport()->update();
    return true;
}

void CListCtrlCl::SetRowHeight(int height)
{
    m_rowHeight = height;
    // The view asks every row for its height again.
    doItemsLayout();
    viewport()->update();
}

void CListCtrlCl::SetColumnBkColor(int column, const QColor& colour)
{
    // The row of 0 is a filler: findColumn compares the column alone.
    m_columnBk.push_back({ 0, column, colour });
}
void CListCtrlCl::SetColumnTextColor(int column, const QColor& colour)
{
    m_columnText.push_back({ 0, column, colour });
}

// Stored as one cell record per existing column: row 3 of a four-column list adds (3,0) to (3,3).
// Columns inserted later are not covered, and no repaint is requested here.
void CListCtrlCl::SetRowBkColor(int row, const QColor& colour)
{
    for (int c = 0; c < m_header->count(); ++c)
        m_cellBk.push_back({ row, c, colour });
}

void CListCtrlCl::SetRowTextColor(int row, const QColor& colour)
{
    for (int c = 0; c < m_header->count(); ++c)
        m_cellText.push_back({ row, c, colour });
}

void CListCtrlCl::SetOnlyCellBkColor(int column, int row, const QColor& colour)
{
    // Row colours are kept in this list too, so they vanish along with the earlier cell colours;
    // column colours remain.
    m_cellBk.clear();
    m_cellBk.push_back({ row, column, colour });
    viewport()->update();
}

void CListCtrlCl::SetOnlyCellTextColor(int column, int row, const QColor& colour)
{
    m_cellText.clear();
    m_cellText.push_back({ row, column, colour });
    viewport()->update();
}

// Searches from the oldest record on and stops at the first match. Without a match `colour` is
// left untouched, which lets ResolveCellLook use one variable for several lookups.
bool CListCtrlCl::findColumn(const std::list<ColourRecord>& records, int column, QColor& colour)
{
    for (const auto& r : records)
        if (r.column == column) {
            colour = r.colour;
            return true;
        }
    return false;
}

// Both coordinates must match; as in findColumn, the oldest matching record decides.
bool CListCtrlCl::findCell(const std::list<ColourRecord>& records, int column, int row, QColor& colour)
{
    for (const auto& r : records)
        if (r.column == column && r.row == row) {
            colour = r.colour;
            return true;
        }
    return false;
}

bool CListCtrlCl::GetColumnBkColor(int column, QColor& colour) const
{
    return findColumn(m_columnBk, column, colour);
}
bool CListCtrlCl::GetColumnTextColor(int column, QColor& colour) const
{
    return findColumn(m_columnText, column, colour);
}
bool CListCtrlCl::GetCellBkColor(int column, int row, QColor& colour) const
{
    return findCell(m_cellBk, column, row, colour);
}
bool CListCtrlCl::GetCellTextColor(int column, int row, QColor& colour) const
{
    return findCell(m_cellText, column, row, colour);
}

int CListCtrlCl::InsertItem(int row, const QString& text)
{
    auto* it = new QTreeWidgetItem;
    it->setText(0, text);
    // With three rows, -1 inserts at the top and 10 appends at index 3. The result is therefore
    // the actual position, which may differ from `row`.
    insertTopLevelItem(std::clamp(row, 0, topLevelItemCount()), it);
    return indexOfTopLevelItem(it);
}

bool CListCtrlCl::SetItemText(int row, int column, const QString& text)
{
    return listfmt::setCellText(*this, row, column, text);
}

QString CListCtrlCl::GetItemText(int row, int column) const
{
    return listfmt::cellText(*this, row, column);
}

// Later lookups override earlier ones: palette or default, then column, then cell. A selected row
// takes the highlight as background in place of them all, while its text colour is resolved as for
// other rows.
CListCtrlCl::CellLook CListCtrlCl::ResolveCellLook(int row, int column, bool selected) const
{
    CellLook look;
    QColor c;
    if (selected) {
        // The Active group is named explicitly, so a selected row looks the same when the list
        // loses the focus.
        look.background = palette().color(QPalette::Active, QPalette::Highlight);
    } else {
        look.background = palette().color(QPalette::Base);
        if (GetColumnBkColor(column, c))
            look.background = c;
        if (GetCellBkColor(column, row, c))
            look.background = c;
    }
    look.text = m_textColor;
    if (GetColumnTextColor(column, c))
        look.text = c;
    if (GetCellTextColor(column, row, c))
        look.text = c;
    return look;
}

void CListCtrlCl::DrawItem(QPainter& p, const QRect& labelRect, int row, int column, bool selected) const
{
    if (!labelRect.isValid())
        return;
    const CellLook look = ResolveCellLook(row, column, selected);
    QRect fill = labelRect;
    // The first column's fill reaches further left than its label; the text rectangle is not
    // widened.
    if (column == 0)
        fill.setLeft(fill.left() - kLabelWiden);
    p.fillRect(fill, look.background);

    const QChar code = column < m_header->m_alignCodes.size() ? m_header->m_alignCodes.at(column) : QLatin1Char('1');
    const Qt::Alignment align = CHeaderCtrlCl::AlignmentOfCode(code);
    QRect textRect = labelRect;
    const int guiHeight = QFontMetrics(QApplication::font()).height();
    // The shift is derived from the application font's height: a row of 24 and a height of 16 move
    // the text down by 4.
    textRect.translate(0, (labelRect.height() - guiHeight) / 2);
    // The delegate's painter is shared with the view, so font and pen are put back after the text.
    p.save();
    p.setFont(skinfont::arial(kFontHeight, ctl::chineseUi() ? 700 : 400));
    p.setPen(look.text);
    p.drawText(textRect, int(align | Qt::AlignTop | Qt::TextSingleLine), GetItemText(row, column).left(kMaxCellText));
    p.restore();
}

bool CListCtrlCl::event(QEvent* event)
{
    // Tab would otherwise move the focus before the key handler sees it.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Tab is consumed here without calling keyPressEvent; accepting it also keeps it from
            // the parent widget.
            event->accept();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

// `itemHeight` is both input and output: a row height of 0 or less means not set and leaves the
// caller's value.
void CListCtrlCl::MeasureItem(int& itemHeight) const
{
    if (m_rowHeight > 0)
        itemHeight = m_rowHeight;
}

// These keys would move the current row or scroll the view; keys not listed go on to QTreeWidget.
bool CListCtrlCl::SwallowsKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

void CListCtrlCl::keyPressEvent(QKeyEvent* event)
{
    if (SwallowsKey(event->key())) {
        // Accepted rather than ignored, since an ignored key press would be passed to the parent
        // widget.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
