/*
 * Draws a flat table whose cells take their colours from a list of entries kept apart from the
 * items. The setters append entries and repaint; on painting, the delegate asks ColorsOf for the
 * cell, which scans the entries in order, so their order must survive any removal. Items, headings
 * and colours are changed by separate calls, and only the row and column numbers tie them
 * together.
 */
#include "controls/CColorListCtrl.h"

#include "controls/SystemColours.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

class CellColourDelegate : public QStyledItemDelegate {
public:
    explicit CellColourDelegate(CColorListCtrl* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Top-level rows only: the row number is the item index.
        const CellColor c = m_list->ColorsOf(index.row(), index.column());
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        if (!selected) {
            // Filled here because the base paint sets up its own copy of the option and takes the
            // background brush from the model again. The text colour in the palette survives that
            // as long as the item has no foreground of its own. A selected cell skips both and
            // gets the style's highlight.
            painter->fillRect(opt.rect, c.background);
            opt.backgroundBrush = c.background;
            opt.palette.setColor(QPalette::Text, c.text);
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    CColorListCtrl* m_list;
};

} // namespace

CColorListCtrl::CColorListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(0); // columns come from InsertColumn
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setItemDelegate(new CellColourDelegate(this));
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

CColorListCtrl::~CColorListCtrl() = default;

void CColorListCtrl::SetCellColor(int row, int column, const QColor& text, const QColor& background)
{
    // Appended without looking for an older entry of the same cell: red and then blue for cell 2,1
    // leaves two entries, and ColorsOf returns blue.
    m_colors.push_back({ row, column, text, background });
    viewport()->repaint();
}

int CColorListCtrl::SetRowColor(int row, const QColor& text, const QColor& background)
{
    const int columns = headerItem() ? columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        SetCellColor(row, c, text, background);
    return columns;
}

void CColorListCtrl::ClearColors()
{
    m_colors.clear();
    viewport()->repaint();
}

void CColorListCtrl::DeleteAllItemsAndColors()
{
    clear();
    ClearColors();
}

bool CColorListCtrl::DeleteItem(int row)
{
    if (row < 0 || row >= topLevelItemCount())
        return false;
    delete takeTopLevelItem(row);
    // remove_if keeps the order of the entries that stay, which ColorsOf relies on.
    m_colors.erase(std::remove_if(m_colors.begin(), m_colors.end(), [row](const CellColor& c) { return c.row == row; }),
        m_colors.end());
    viewport()->update();
    return true;
}

int CColorListCtrl::InsertColumn(int column, const QString& heading, int width)
{
    const int n = columnCount();
    const int at = std::clamp(column, 0, n);
    // The old headings are read before the column count changes. With two columns, a request for
    // column 9 is clamped to 2 and appends.
    QStringList labels;
    for (int c = 0; c < n; ++c)
        labels << headerItem()->text(c);
    labels.insert(at, heading);
    setColumnCount(n + 1);
    setHeaderLabels(labels);
    setColumnWidth(at, width);
    return at;
}

int CColorListCtrl::InsertItem(int row, const QString& text)
{
    const int at = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    insertTopLevelItem(at, item);
    return at;
}

bool CColorListCtrl::SetItemText(int row, int column, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= columnCount())
        return false;
    item->setText(column, text);
    return true;
}

CellColor CColorListCtrl::ColorsOf(int row, int column) const
{
    CellColor result { row, column, sysc::windowText(), sysc::window() };
    for (const CellColor& c : m_colors) {
        if (c.row == row && c.column == column) {
            result.text = c.text;
            result.background = c.background;
        }
    }
    return result;
}
