#pragma once
// Column formats of the report lists, in the list control's own numbers, and how
// they sit on a QTreeWidget: the heading's alignment carries the format, so the
// printer and the spreadsheet export read the same thing the list shows.

#include <QString>
#include <QTreeWidget>

namespace listfmt {

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int kJustifyMask = 3;

inline Qt::Alignment alignmentOf(int format)
{
    switch (format & kJustifyMask) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

inline int formatOf(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return LVCFMT_CENTER;
    if (a & Qt::AlignRight)
        return LVCFMT_RIGHT;
    return LVCFMT_LEFT;
}

// The list's columns as the header reports them.
inline int columnCount(const QTreeWidget& list)
{
    return list.columnCount();
}
inline int columnWidth(const QTreeWidget& list, int column)
{
    return list.columnWidth(column);
}
inline int columnFormat(const QTreeWidget& list, int column)
{
    const QTreeWidgetItem* h = list.headerItem();
    return h ? formatOf(Qt::Alignment(h->textAlignment(column))) : LVCFMT_LEFT;
}
inline QString columnHeading(const QTreeWidget& list, int column)
{
    const QTreeWidgetItem* h = list.headerItem();
    return h ? h->text(column) : QString();
}
inline int rowCount(const QTreeWidget& list)
{
    return list.topLevelItemCount();
}
inline QString cellText(const QTreeWidget& list, int row, int column)
{
    const QTreeWidgetItem* it = list.topLevelItem(row);
    return it ? it->text(column) : QString();
}

// Inserts a column at `column` (appended when past the end) with its heading,
// format and width, the way the list control's InsertColumn does; the index.
int insertColumn(QTreeWidget& list, int column, const QString& heading, int format, int width);
// Appends a row whose first cell is `text`; the new row's index.
int insertRow(QTreeWidget& list, const QString& text);
bool setCellText(QTreeWidget& list, int row, int column, const QString& text);

} // namespace listfmt
