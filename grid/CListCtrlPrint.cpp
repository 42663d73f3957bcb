/*
 * Turns a report list into a ruled table on paper through the hooks that CPrinterJob calls.
 * OnPreparePrinting copies the column widths, formats and headings, OnBeginPrinting measures a
 * page against the printer to fix the page count, and OnPrint draws one page from those results.
 * The helpers for the headers and the footer serve both passes: with a null painter they only
 * measure, and either way they take their height off the rectangle, so the next part starts where
 * the last one ended. Cell text is read from m_list while pages are drawn, so the list must
 * outlive the job.
 */
#include "grid/CListCtrlPrint.h"

#include "grid/ListCtrlFormat.h"
#include "grid/ListPrintLayout.h"
#include "res/SkinFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTreeWidget>

#include <algorithm>

namespace {
constexpr double kMmPerInch = 25.4;
}

CListCtrlPrint::CListCtrlPrint() = default;
CListCtrlPrint::~CListCtrlPrint() = default;

QString CListCtrlPrint::lineBreaks(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

// The alignment is one value inside the masked bits, so it is compared whole; whatever is neither
// centre nor right falls back to left.
int CListCtrlPrint::drawFlags(int format)
{
    if ((format & listfmt::kJustifyMask) == listfmt::LVCFMT_CENTER)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if ((format & listfmt::kJustifyMask) == listfmt::LVCFMT_RIGHT)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QFont CListCtrlPrint::pointFont(const QString& face, int points) const
{
    res::installFontSubstitutions();
    QFont f(res::substituteFace(face));
    f.setPointSize(points);
    return f;
}

bool CListCtrlPrint::OnPreparePrinting(CPrintInfo& info, bool skipDialog)
{
    info.minPage = 1;
    // Returning false ends the job as NotStarted before any dialog opens.
    if (!m_list || listfmt::rowCount(*m_list) == 0 || listfmt::columnCount(*m_list) == 0)
        return false;
    m_columns = listfmt::columnCount(*m_list);
    m_rows = listfmt::rowCount(*m_list);
    m_widths.assign(m_columns, 0);
    m_formats.assign(m_columns, listfmt::LVCFMT_LEFT);
    m_headings.clear();
    for (int c = 0; c < m_columns; ++c) {
        m_widths[c] = listfmt::columnWidth(*m_list, c);
        m_formats[c] = listfmt::columnFormat(*m_list, c);
        m_headings.append(listfmt::columnHeading(*m_list, c).left(kMaxHeading));
    }
    // The page count is known only once the printer's page is: before the dialog
    // the job offers every page, and OnBeginPrinting fixes the count.
    return CPrinterJob::OnPreparePrinting(info, skipDialog);
}

QRect CListCtrlPrint::MarginsToDevice(const QRect& rect) const
{
    const double dpi = m_printer ? m_printer->resolution() : 96.0;
    const auto dev = [dpi](int mm) { return static_cast<int>(mm * dpi / kMmPerInch); };
    return rect.adjusted(dev(m_marginLeft), dev(m_marginTop), -dev(m_marginRight), -dev(m_marginBottom));
}

void CListCtrlPrint::OnBeginPrinting(QPrinter& printer, CPrintInfo& info)
{
    m_printer = &printer;
    m_rowFont = pointFont(m_rowFace, kRowPoints);
    m_headerFont = pointFont(m_pageHeaderFace, kPageHeaderPoints);
    m_footerFont = pointFont(m_footerFace, kFooterPoints);
    // Measured against the printer, because the same point size takes a different number of pixels
    // there than on a screen.
    m_lineHeight = QFontMetrics(m_rowFont, &printer).height() + kLinePadding;

    QRect r = MarginsToDevice(info.drawRect);
    // OnPrint reads one position past the last column as the table's right edge, so the result
    // must hold m_columns + 1 entries.
    m_positions = listprint::ColumnPositions(m_widths, r.width());

    // A dry run without a painter: each call takes its height off r, and what is left is the room
    // for rows. The page header is measured as page 1 of 1, since the real count only comes out of
    // this measurement.
    PrintListHeader(nullptr, r);
    PrintPageHeader(nullptr, r, 1, 1);
    const QSize extra = GetExtraSize(nullptr, r);
    const QSize footer = PrintFooter(nullptr, r);
    m_footerSpace = extra.height() + footer.height() + 2;
    m_rowsPerPage = listprint::RowsPerPage(r.height(), m_lineHeight);
    m_maxPage = listprint::PageCount(m_rows, m_rowsPerPage);
    // runJob chooses its pages from info.maxPage after this hook; a count left unknown would end
    // the job after page 1.
    info.maxPage = m_maxPage;
}

void CListCtrlPrint::OnEndPrinting(QPrinter&, CPrintInfo&)
{
}

QSize CListCtrlPrint::GetExtraSize(QPainter*, QRect&)
{
    return { 0, 0 };
}

QSize CListCtrlPrint::PrintPageHeader(QPainter* painter, QRect& rect, int page, int maxPage)
{
    const QFontMetrics fm(m_headerFont, m_printer);
    if (painter)
        painter->setFont(m_headerFont);
    QSize number(0, 0);
    if (!m_pageNumberFormat.isEmpty()) {
        const QString text = listprint::FormatPageNumber(m_pageNumberFormat, page, maxPage);
        const int flags = Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
        number = fm.boundingRect(rect, flags, text).size();
        if (painter)
            painter->drawText(rect, flags, text);
    }
    QSize header(0, 0);
    if (!m_pageHeader.isEmpty()) {
        // The header text keeps clear of the page number's width.
        QRect area = rect;
        area.setRight(rect.right() - number.width());
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        const QString text = lineBreaks(m_pageHeader);
        header = fm.boundingRect(area, flags, text).size();
        if (painter)
            painter->drawText(area, flags, text);
    }
    // Number and text sit side by side, so the band is as high as the taller one: heights of 40
    // and 90 move the top down by 90.
    const QSize size(std::max(number.width(), header.width()), std::max(number.height(), header.height()));
    rect.setTop(rect.top() + size.height());
    return size;
}

QSize CListCtrlPrint::PrintListHeader(QPainter* painter, QRect& rect)
{
    if (painter) {
        painter->setFont(m_rowFont);
        painter->drawRect(QRect(rect.left(), rect.top(), rect.width(), m_lineHeight));
        for (int c = 0; c < m_columns; ++c) {
            const QRect cell(
                rect.left() + m_positions[c], rect.top(), m_positions[c + 1] - m_positions[c], m_lineHeight);
            painter->drawText(cell, drawFlags(m_formats[c]), m_headings.value(c));
            painter->drawLine(cell.topLeft(), cell.bottomLeft());
            painter->drawLine(cell.topLeft(), cell.topRight());
        }
    }
    rect.setTop(rect.top() + m_lineHeight);
    return { rect.width(), m_lineHeight };
}

QSize CListCtrlPrint::PrintFooter(QPainter* painter, QRect& rect)
{
    if (m_footer.isEmpty())
        return { 0, 0 };
    const QFontMetrics fm(m_footerFont, m_printer);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    const QString text = lineBreaks(m_footer);
    const QSize size = fm.boundingRect(rect, flags, text).size();
    if (painter) {
        painter->setFont(m_footerFont);
        painter->drawText(rect, flags, text);
    }
    rect.setBottom(rect.bottom() - size.height());
    return size;
}

void CListCtrlPrint::OnPrint(QPainter& painter, CPrintInfo& info)
{
    QRect r = MarginsToDevice(info.drawRect);
    painter.setBackgroundMode(Qt::TransparentMode);
    // Width 0 is a cosmetic pen, one device pixel wide at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    PrintPageHeader(&painter, r, info.currentPage, m_maxPage);
    PrintListHeader(&painter, r);

    painter.setFont(m_rowFont);
    const listprint::RowSpan span = listprint::PageRows(info.currentPage, m_rowsPerPage);
    int top = r.top();
    for (int row = span.first; row < span.end; ++row) {
        for (int c = 0; c < m_columns; ++c) {
            const QRect cell(r.left() + m_positions[c], top, m_positions[c + 1] - m_positions[c], m_lineHeight);
            // PageRows is not told how many rows exist, so the last page's span can run past
            // m_rows; those lines are ruled but stay blank.
            if (row < m_rows && m_list)
                painter.drawText(cell, drawFlags(m_formats[c]), listfmt::cellText(*m_list, row, c));
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
            painter.drawLine(cell.topLeft(), cell.topRight());
        }
        const int right = r.left() + m_positions[m_columns];
        painter.drawLine(right, top, right, top + m_lineHeight);
        // One pixel more than the line height: with a height of 50, rows start 0, 51 and 102
        // pixels below the headings.
        top += m_lineHeight + 1;
    }
    painter.drawLine(r.left(), top, r.left() + r.width(), top);

    // The strip reserved in OnBeginPrinting, measured up from the bottom margin; PrintFooter
    // writes from its top edge.
    QRect foot(r.left(), r.bottom() - m_footerSpace, r.width(), m_footerSpace);
    GetExtraSize(&painter, foot);
    PrintFooter(&painter, foot);
}
