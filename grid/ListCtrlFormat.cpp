/*
 * Gives a QTreeWidget the insert and set operations of a report list. The header item holds each
 * column's alignment; insertColumn writes it there and on the existing rows, and insertRow copies
 * it to new rows. Columns should therefore be formatted through insertColumn for later rows to
 * match.
 */
#include "grid/ListCtrlFormat.h"

#include <QHeaderView>

#include <algorithm>

namespace listfmt {

int insertColumn(QTreeWidget& list, int column, const QString& heading, int format, int width)
{
    const int count = list.columnCount();
    const int at = std::clamp(column, 0, count);
    QTreeWidgetItem* h = list.headerItem();
    // QTreeWidget only appends columns: shift the headings, formats, widths and cells
    // of the columns at and after `at` one place to the right.
    list.setColumnCount(count + 1);
    // Runs from the right so that each column is read before it is overwritten: with 3 columns and
    // at = 1, column 3 takes 2, then 2 takes 1.
    for (int c = count; c > at; --c) {
        h->setText(c, h->text(c - 1));
        h->setTextAlignment(c, Qt::Alignment(h->textAlignment(c - 1)));
        list.setColumnWidth(c, list.columnWidth(c - 1));
        for (int r = 0; r < list.topLevelItemCount(); ++r) {
            QTreeWidgetItem* it = list.topLevelItem(r);
            it->setText(c, it->text(c - 1));
            it->setTextAlignment(c, Qt::Alignment(it->textAlignment(c - 1)));
        }
    }
    const Qt::Alignment a = alignmentOf(format) | Qt::AlignVCenter;
    h->setText(at, heading);
    h->setTextAlignment(at, a);
    list.setColumnWidth(at, width);
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        QTreeWidgetItem* it = list.topLevelItem(r);
        // The cell still holds the text that was just copied to its right.
        it->setText(at, QString());
        it->setTextAlignment(at, a);
    }
    return at;
}

int insertRow(QTreeWidget& list, const QString& text)
{
    auto* it = new QTreeWidgetItem;
    const QTreeWidgetItem* h = list.headerItem();
    for (int c = 0; c < list.columnCount(); ++c)
        it->setTextAlignment(c, Qt::Alignment(h->textAlignment(c)));
    it->setText(0, text);
    // The list owns the item from here on.
    list.addTopLevelItem(it);
    return list.topLevelItemCount() - 1;
}

bool setCellText(QTreeWidget& list, int row, int column, const QString& text)
{
    // topLevelItem gives null for a row out of range, so a bad row or column changes nothing and
    // returns false.
    QTreeWidgetItem* it = list.topLevelItem(row);
    if (!it || column < 0 || column >= list.columnCount())
        return false;
    it->setText(column, text);
    return true;
}

} // namespace listfmt
