// Printing of the grid: header, column headings on every page, rows, footer.

#include "grid/CGridCtrl.h"

#include "grid/GridPrintLayout.h"
#include "grid/GridWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

using namespace grid;

namespace {

// The measuring text of the printer font.
constexpr const char* kMeasureText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
// Used both as the number of characters measured and as the divisor, so the quotient is their mean
// width. Change the two uses together.
constexpr int kMeasureChars = 52;
constexpr int kPrinterFontHeight = 9; // logical units
constexpr const char* kPrinterFace = "Liberation Serif"; // metric twin of Times New Roman

QString appTitle() { return QGuiApplication::applicationDisplayName(); }

QString localDateTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r writes to the local tm instead of the shared buffer that localtime uses.
    localtime_r(&now, &tm);
    std::ostringstream out;
    // The classic locale keeps the format of %c the same whatever language the program runs in.
    out.imbue(std::locale::classic());
    out << std::put_time(&tm, "%c");
    return QString::fromStdString(out.str());
}

// Heights of the rows below the headings. Entry 0 belongs to row GetFixedRowCount(), an offset
// that OnPrint adds back when it turns a page's entries into grid rows.
std::vector<int> normalRowHeights(const CGridCtrl& g)
{
    std::vector<int> h;
    for (int r = g.GetFixedRowCount(); r < g.GetRowCount(); ++r)
        h.push_back(g.GetRowHeight(r));
    return h;
}

} // namespace

void CGridCtrl::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, m_window);
    // With these options off the dialog offers no page range or selection, in line with PrintTo,
    // which prints every page.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(printer);
}

// Runs a whole job: OnBeginPrinting works out the page count, OnPrint draws one page per call, and
// OnEndPrinting runs even after a failed page. Returns false if the painter cannot start or a new
// page fails.
bool CGridCtrl::PrintTo(QPrinter& printer)
{
    printer.setDocName(appTitle());
    QPainter dc;
    if (!dc.begin(&printer))
        return false;
    // Set for the whole job, because the cell drawing reads it to convert fonts and leave out
    // screen-only marks. It is set only after begin() succeeded, so the early return cannot leave
    // it on.
    m_printing = true;
    GridPrintInfo info;
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    // The painter's origin is already the corner of the printable area, so only the size of that
    // area is kept.
    info.drawRect = QRect(0, 0, paper.width(), paper.height());
    OnBeginPrinting(&dc, &info);
    bool ok = true;
    for (int page = info.minPage; page <= info.maxPage && ok; ++page) {
        // begin() has opened the first page, so a job of three pages calls newPage() twice.
        if (page > info.minPage)
            ok = printer.newPage();
        if (!ok)
            break;
        info.curPage = page;
        // OnPrint changes the window, viewport and origin; the save and restore let each page
        // start from the same state.
        dc.save();
        OnPrint(&dc, &info);
        dc.restore();
    }
    OnEndPrinting(&dc, &info);
    if (!ok)
        printer.abort();
    dc.end();
    m_printing = false;
    return ok;
}

void CGridCtrl::OnBeginPrinting(QPainter* dc, GridPrintInfo* info)
{
    if (!dc || !info)
        return;
    m_printLogicalSize = QSize(); // nothing of an earlier job is used again
    // A grid with headings only has nothing to print. The logical size stays empty, which makes
    // OnPrint return at once.
    if (m_rowCount == m_fixedRowCount)
        return;
    m_printerFont = QFont(QString::fromLatin1(kPrinterFace));
    // A pixel size counts in logical units here, so the window mapping in OnPrint scales the text
    // together with the cells.
    m_printerFont.setPixelSize(kPrinterFontHeight);
    m_printerFont.setWeight(QFont::Normal);
    const QFontMetrics fm(m_printerFont);
    m_printCharSize = QSize(fm.horizontalAdvance(QString::fromLatin1(kMeasureText, kMeasureChars)) / kMeasureChars,
                            fm.height());
    m_printPaperSize = info->drawRect.size();
    const auto geometry =
        gridprint::ComputePageGeometry(GetTotalWidth(), GetFixedRowsHeight(), m_printCharSize, m_printPaperSize);
    m_printLogicalSize = geometry.logical;
    m_printPageHeight = geometry.pageHeight;
    // OnPrint splits the rows again with the same heights and page height. Row heights must not
    // change during a job, or maxPage would no longer match the pages.
    const auto pages = gridprint::PaginateRows(normalRowHeights(*this), m_printPageHeight);
    info->maxPage = int(pages.size());
    info->curPage = 1;
}

void CGridCtrl::OnPrint(QPainter* dc, GridPrintInfo* info)
{
    if (!dc || !info || m_printLogicalSize.isEmpty())
        return;
    const int cx = m_printCharSize.width();
    const int cy = m_printCharSize.height();
    const int margin = gridprint::kSideMarginChars * cx;
    dc->setFont(m_printerFont);
    // Starting the window at -margin puts x = 0 at the grid's left edge. With a margin of 50 and a
    // logical width of 700, x runs from -50 to 650 and printWidth is 600.
    dc->setWindow(QRect(-margin, 0, m_printLogicalSize.width(), m_printLogicalSize.height()));
    dc->setViewport(QRect(QPoint(0, 0), m_printPaperSize));
    const int printWidth = m_printLogicalSize.width() - 2 * margin;

    info->drawRect = QRect(0, 0, printWidth, gridprint::kHeaderLines * cy);
    PrintHeader(dc, info);

    // Translations add up: the origin moves below the header and gap here, then below the
    // headings, so the rows can start at y = 0.
    dc->translate(0, (gridprint::kHeaderLines + gridprint::kGapLines) * cy);
    info->drawRect = QRect(0, 0, printWidth, GetFixedRowsHeight());
    PrintColumnHeadings(dc, info);
    dc->translate(0, GetFixedRowsHeight());

    const auto pages = gridprint::PaginateRows(normalRowHeights(*this), m_printPageHeight);
    // Pages count from 1, the vector from 0. A page without rows ends here, after its headings and
    // before the footer.
    const int pageIndex = info->curPage - 1;
    if (pageIndex < 0 || pageIndex >= int(pages.size()) || pages[std::size_t(pageIndex)].count == 0)
        return;
    const auto& page = pages[std::size_t(pageIndex)];
    // Saved so that the clip set next ends with the rows and does not cut the footer. The clip
    // starts at -1 to leave room for lines that reach one unit beyond a cell.
    dc->save();
    // A row taller than the page is cut at the page's foot rather than left out.
    dc->setClipRect(QRect(-1, -1, printWidth + 2, m_printPageHeight + 1));
    int y = 0;
    for (int i = 0; i < page.count; ++i) {
        // With 2 fixed rows and a page that starts at entry 30, i = 5 is grid row 37.
        const int row = m_fixedRowCount + page.first + i;
        const int h = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_colCount; ++col) {
            const int w = GetColumnWidth(col);
            const QRect rect(x, y, w, h);
            DrawCell(dc, row, col, rect);
            // Must follow DrawCell, whose background fill would cover the lines.
            PrintGridLines(dc, rect, row, col, i == 0, false);
            x += w;
        }
        y += h;
    }
    dc->restore();

    // Drops both translations together with the window and viewport, so the window has to be set
    // again for the footer.
    dc->resetTransform();
    // Puts y = 0 at the top of the footer. With a logical height of 900 and a footer 20 high, the
    // window runs from -880 to 20.
    dc->setWindow(QRect(-margin, -(m_printLogicalSize.height() - gridprint::kFooterLines * cy),
                        m_printLogicalSize.width(), m_printLogicalSize.height()));
    info->drawRect = QRect(0, 0, printWidth, gridprint::kFooterLines * cy);
    PrintFooter(dc, info);
    dc->setWindow(QRect(0, 0, m_printLogicalSize.width(), m_printLogicalSize.height()));
}

// Draws the right and bottom edges of a cell, plus the left edge in column 0 and the top edge in
// row 0. Other cells rely on the edges of their neighbours, so no line is drawn twice.
void CGridCtrl::PrintGridLines(QPainter* dc, const QRect& rect, int row, int col, bool firstRowOfPage, bool headings)
{
    dc->save();
    // A pen of width 0 is cosmetic: it stays one device pixel thick however the page is scaled.
    dc->setPen(QPen(Qt::black, 0));
    const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    if (m_gridLines == GridLinesHorz || m_gridLines == GridLinesBoth) {
        // Starting one unit further left joins the line to the right edge of the previous column.
        dc->drawLine(col == 0 ? l : l - 1, b, r, b);
        if (row == 0)
            dc->drawLine(col == 0 ? l : l - 1, t, r, t);
    }
    if (m_gridLines == GridLinesVert || m_gridLines == GridLinesBoth) {
        // Vertical lines start one unit higher to meet the line of the row above: a cell with its
        // top at 20 draws from 19. The first row of a block has no such row, which for headings
        // means row 0 and for normal rows the first on the page.
        const bool reachUp = headings ? row != 0 : !firstRowOfPage;
        dc->drawLine(r, reachUp ? t - 1 : t, r, b);
        if (col == 0)
            dc->drawLine(l, reachUp ? t - 1 : t, l, b);
    }
    dc->restore();
}

void CGridCtrl::PrintColumnHeadings(QPainter* dc, GridPrintInfo*)
{
    dc->save();
    dc->setFont(m_printerFont);
    int y = 0;
    // Covers all columns, including the fixed ones, so the headings sit exactly above the rows
    // that OnPrint draws from the same x = 0.
    for (int row = 0; row < m_fixedRowCount; ++row) {
        const int h = GetRowHeight(row);
        int x = 0;
        for (int col = 0; col < m_colCount; ++col) {
            const int w = GetColumnWidth(col);
            const QRect rect(x, y, w, h);
            DrawFixedCell(dc, row, col, rect);
            PrintGridLines(dc, rect, row, col, row == 0, true);
            x += w;
        }
        y += h;
    }
    dc->restore();
}

void CGridCtrl::PrintHeader(QPainter* dc, GridPrintInfo* info)
{
    dc->save();
    QFont bold = m_printerFont;
    bold.setWeight(QFont::Bold);
    dc->setFont(bold);
    dc->setPen(Qt::black);
    const QRect r = info->drawRect;
    dc->drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, appTitle());
    // Climbs from the grid's window through its parents and prints the first title that is not
    // empty. If none has one, the centre stays blank.
    for (QWidget* w = m_window; w; w = w->parentWidget()) {
        if (!w->windowTitle().isEmpty()) {
            dc->drawText(r, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, w->windowTitle());
            break;
        }
    }
    dc->setPen(QPen(Qt::black, 0));
    dc->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    dc->restore();
}

void CGridCtrl::PrintFooter(QPainter* dc, GridPrintInfo* info)
{
    dc->save();
    QRect r = info->drawRect;
    dc->setPen(QPen(Qt::black, 0));
    dc->drawLine(r.left(), r.top(), r.right(), r.top());
    QFont bold = m_printerFont;
    bold.setWeight(QFont::Bold);
    dc->setFont(bold);
    // Moves the text half a line down, clear of the rule drawn above with the unshifted rectangle.
    // A height of 11 gives 5.
    r.translate(0, m_printCharSize.height() / 2);
    const QString page = QStringLiteral("Page %1 of %2").arg(info->curPage).arg(info->maxPage);
    dc->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, page);
    dc->drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, localDateTime());
    dc->restore();
}

// Releases the printer font only. The logical size stays set until the next OnBeginPrinting clears
// it.
void CGridCtrl::OnEndPrinting(QPainter*, GridPrintInfo*) { m_printerFont = QFont(); }
