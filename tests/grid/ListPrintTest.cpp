// List printing: the page arithmetic as pure functions, and whole jobs into PDF
// files checked with the poppler tools (page count, header, page numbers).

#include "grid/CListCtrlPrint.h"
#include "grid/ListCtrlFormat.h"
#include "grid/ListPrintLayout.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Runs a command-line tool and returns its standard output. A tool that cannot be started or runs
// longer than 20 seconds gives an empty string. The exit code and standard error are not looked
// at, so a missing tool shows up as a failed check on the text.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the count from the "Pages:" line of pdfinfo. Without such a line the result is -1, which
// matches no real page count.
int pdfPages(const QString& path)
{
    const auto m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), { path }));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Extracts the text of one page, or of the whole document when page is 0. The -layout switch keeps
// texts that stand side by side on one line, which the header check needs, and the final "-" sends
// the result to standard output.
QString pdfText(const QString& path, int page = 0)
{
    QStringList args { QStringLiteral("-layout") };
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args);
}

// Directs the printer into a PDF file with a fixed page size and resolution, so the layout does
// not hang on the default printer of the machine.
void toPdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
}

// Rebuilds the list from nothing, so a test may call it again with another row count. The widths
// 100, 300 and 100 are the proportions checked later in the printed columns.
void fillList(QTreeWidget& list, int rows)
{
    list.clear();
    // QTreeWidget::clear() removes the items but keeps the columns, and a new widget already has
    // one. Without this reset the three inserted columns would add to those.
    list.setColumnCount(0);
    listfmt::insertColumn(list, 0, QStringLiteral("Name"), listfmt::LVCFMT_LEFT, 100);
    listfmt::insertColumn(list, 1, QStringLiteral("Value"), listfmt::LVCFMT_CENTER, 300);
    listfmt::insertColumn(list, 2, QStringLiteral("Unit"), listfmt::LVCFMT_RIGHT, 100);
    for (int r = 1; r <= rows; ++r) {
        const int row = listfmt::insertRow(list, QStringLiteral("Row%1").arg(r));
        listfmt::setCellText(list, row, 1, QStringLiteral("v%1").arg(r));
        listfmt::setCellText(list, row, 2, QStringLiteral("dB"));
    }
}

// The job gets a pointer to the list, so the list must outlive the job. The header has two lines
// with CRLF ends, and the number format takes the page and then the page count.
void setTexts(CListCtrlPrint& job, QTreeWidget& list)
{
    job.m_list = &list;
    job.m_pageHeader = QStringLiteral("This is the report of the file\r\nMultiline!\r\n");
    job.m_footer = QStringLiteral("Just a footer line");
    job.m_pageNumberFormat = QStringLiteral("Page %d of %d");
}

} // namespace

TEST(ListPrintLayout, RowsPerPageAndPageCount)
{
    struct Case {
        int freeHeight, lineHeight, rowsPerPage;
    };
    // Each row takes its line height plus 1, and one row is held back: 410 / 10 = 41, less 1, is
    // 40, while 409 / 10 rounds down to 40 and gives 39. Zero and negative line heights both count
    // as a pitch of 1, so 100 gives 99.
    const Case perPage[] = {
        { 410, 9, 40 }, // 41 lines of 10, one kept spare
        { 409, 9, 39 },
        { 5, 40, 1 }, // a line taller than the page: still one row per page
        { -20, 9, 1 }, // headers larger than the page
        { 100, 0, 99 },
        { 100, -3, 99 },
    };
    for (const auto& c : perPage)
        EXPECT_EQ(listprint::RowsPerPage(c.freeHeight, c.lineHeight), c.rowsPerPage)
            << c.freeHeight << "/" << c.lineHeight;

    struct Pages {
        int rows, rowsPerPage, pages;
    };
    // The division rounds up: 81 rows at 40 need a third page, 80 do not. No rows still count as
    // one page, and a page size of 0 rows is taken as 1, so 7 rows give 7 pages.
    const Pages pages[] = {
        { 100, 40, 3 },
        { 80, 40, 2 },
        { 81, 40, 3 },
        { 40, 40, 1 },
        { 1, 40, 1 },
        { 0, 40, 1 },
        { 7, 1, 7 },
        { 7, 0, 7 },
    };
    for (const auto& c : pages)
        EXPECT_EQ(listprint::PageCount(c.rows, c.rowsPerPage), c.pages) << c.rows << "/" << c.rowsPerPage;

    // The range is half open and starts at (3 - 1) * 40 = 80. PageRows is not told the number of
    // rows, so the end may lie past the last one and the caller has to cut it.
    EXPECT_EQ(listprint::PageRows(3, 40).first, 80);
    EXPECT_EQ(listprint::PageRows(3, 40).end, 120);
}

TEST(ListPrintLayout, ColumnsSpanThePrintableWidthInProportion)
{
    // The result holds column edges, one more than there are columns. Widths 100 and 300 on 800
    // units put the inner edge at 800 * 100 / 400 = 200.
    EXPECT_EQ(listprint::ColumnPositions({ 100, 300 }, 800), (std::vector<int> { 0, 200, 800 }));
    EXPECT_EQ(listprint::ColumnPositions({ 110, 90, 80 }, 280), (std::vector<int> { 0, 110, 200, 280 }));
    EXPECT_EQ(listprint::ColumnPositions({ 0, 0 }, 100), (std::vector<int> { 0, 50, 100 })); // no widths: shared
    // Without columns the left edge alone remains, and nothing is divided by a zero total.
    EXPECT_EQ(listprint::ColumnPositions({}, 100), (std::vector<int> { 0 }));
}

TEST(ListPrintLayout, PageRangeAndTexts)
{
    // A from and to of 0 mean that no range was chosen, which selects the whole job.
    auto r = listprint::ChoosePages(0, 0, 1, 3);
    EXPECT_EQ(std::make_tuple(r.start, r.last, r.step, r.count), std::make_tuple(1, 3, 1, 3));
    // The end 9 is cut to the last page 3, which leaves pages 2 and 3.
    r = listprint::ChoosePages(2, 9, 1, 3);
    EXPECT_EQ(std::make_tuple(r.start, r.last, r.step, r.count), std::make_tuple(2, 3, 1, 2));
    // A range given backwards is kept and walked with step -1. The count stays positive, so a loop
    // must go by count or step and not by start <= last.
    r = listprint::ChoosePages(3, 1, 1, 3);
    EXPECT_EQ(std::make_tuple(r.start, r.last, r.step, r.count), std::make_tuple(3, 1, -1, 3));

    EXPECT_EQ(listprint::FormatPageNumber(QStringLiteral("Page %d of %d"), 2, 3), QStringLiteral("Page 2 of 3"));
    // A caller's format is never handed to printf: unknown directives stay as text.
    EXPECT_EQ(listprint::FormatPageNumber(QStringLiteral("%s %n %d%% %d %d"), 2, 3), QStringLiteral("%s %n 2% 3 %d"));

    EXPECT_EQ(listprint::Progress(1, 4, 1000).percent, QStringLiteral("25 %"));
    EXPECT_EQ(listprint::Progress(1, 4, 1000).remaining, QStringLiteral("4 secondi"));
    EXPECT_EQ(listprint::Progress(1, 4, 30000).remaining, QStringLiteral("2 minuti, 0 secondi"));
    // With no time elapsed there is no speed to estimate from, so a placeholder is shown.
    EXPECT_EQ(listprint::Progress(1, 4, 0).remaining, QStringLiteral("??"));
}

// Compares what the job reports about itself with what the poppler tools find in the written file,
// so an error in either one shows.
TEST(ListPrint, PdfHasTheCountedPagesHeaderAndPageNumbers)
{
    QTemporaryDir dir;
    QTreeWidget list;
    fillList(list, 100);
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, path);
    CListCtrlPrint job;
    setTexts(job, list);
    ASSERT_EQ(job.PrintTo(printer), CPrinterJob::Outcome::Printed);

    const int pages = job.MaxPage();
    // One page alone would prove nothing about repeated headers, and the check of page 2 below
    // needs that page.
    ASSERT_GT(pages, 1);
    EXPECT_EQ(pages, listprint::PageCount(100, job.RowsPerPage()));
    EXPECT_EQ(pdfPages(path), pages);
    const QString text = pdfText(path);
    EXPECT_EQ(text.count(QStringLiteral("This is the report of the file")), pages);
    EXPECT_EQ(text.count(QStringLiteral("Just a footer line")), pages);
    EXPECT_TRUE(pdfText(path, 2).contains(QStringLiteral("Page 2 of %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("Row100")));
    // The cells hold "v1", "v2" and so on, and the count is case sensitive, so "Value" can come
    // from the column heading alone.
    EXPECT_EQ(text.count(QStringLiteral("Value")), pages); // the headings on every page
    // The header text sits beside the page number on the same line.
    const QString first = pdfText(path, 1);
    const QString line = first.section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(
        line.contains(QStringLiteral("This is the report of the file")) && line.contains(QStringLiteral("Page 1 of")))
        << line.toStdString();

    // The table spans the printable width with the list's proportions.
    const auto& pos = job.ColumnPositions();
    ASSERT_EQ(pos.size(), 4u);
    // The list widths are 100, 300 and 100 of 500, so the first column takes 0.2 and the second
    // 0.6 of the width. The tolerance leaves room for rounding to whole units.
    EXPECT_NEAR(double(pos[1]) / pos[3], 0.2, 0.01);
    EXPECT_NEAR(double(pos[2] - pos[1]) / pos[3], 0.6, 0.01);

    if (const char* out = std::getenv("DSP_TEST_OUTPUT")) {
        QDir().mkpath(QString::fromLocal8Bit(out));
        // QFile::copy does not overwrite, so a file from an earlier run has to go first.
        QFile::remove(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("list-print.pdf")));
        QFile::copy(path, QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("list-print.pdf")));
    }
}

// The rows that fit on a page depend on fonts and printer metrics, so a first print measures them.
// The list is then filled with exactly two pages, the case where a rounding error would add an
// empty third.
TEST(ListPrint, FullPagesGetNoEmptyPageAfterThem)
{
    QTemporaryDir dir;
    QTreeWidget list;
    fillList(list, 10);
    int perPage = 0;
    {
        QPrinter probe(QPrinter::HighResolution);
        toPdf(probe, dir.filePath(QStringLiteral("probe.pdf")));
        CListCtrlPrint job;
        setTexts(job, list);
        ASSERT_EQ(job.PrintTo(probe), CPrinterJob::Outcome::Printed);
        perPage = job.RowsPerPage();
    }
    fillList(list, 2 * perPage);
    const QString path = dir.filePath(QStringLiteral("full.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, path);
    CListCtrlPrint job;
    setTexts(job, list);
    ASSERT_EQ(job.PrintTo(printer), CPrinterJob::Outcome::Printed);
    EXPECT_EQ(job.MaxPage(), 2);
    EXPECT_EQ(pdfPages(path), 2);
    EXPECT_TRUE(pdfText(path, 2).contains(QStringLiteral("Row%1").arg(2 * perPage)));
}

TEST(ListPrint, PageTooSmallForARowStillPrintsEveryRowOnce)
{
    QTemporaryDir dir;
    QTreeWidget list;
    fillList(list, 3);
    const QString path = dir.filePath(QStringLiteral("tiny.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, path);
    // This has to follow toPdf, which sets A4. The small page and the margins below leave no room
    // for a row, so the minimum of one row per page applies and 3 rows give 3 pages.
    printer.setPageSize(QPageSize(QSizeF(60, 30), QPageSize::Millimeter));
    CListCtrlPrint job;
    setTexts(job, list);
    job.m_marginTop = 12;
    job.m_marginBottom = 12;
    ASSERT_EQ(job.PrintTo(printer), CPrinterJob::Outcome::Printed);
    EXPECT_EQ(job.RowsPerPage(), 1);
    EXPECT_EQ(job.MaxPage(), 3);
    EXPECT_EQ(pdfPages(path), 3);
}

TEST(ListPrint, NothingToPrintShowsNoDialogAndWritesNothing)
{
    QTemporaryDir dir;
    QTreeWidget list;
    fillList(list, 0);
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, path);
    CListCtrlPrint job;
    setTexts(job, list);
    // The job gives up before it opens the output, which is why no file may exist at the end. A
    // missing list, tried below, is treated like an empty one.
    EXPECT_EQ(job.PrintTo(printer), CPrinterJob::Outcome::NotStarted);
    EXPECT_EQ(job.Print(), CPrinterJob::Outcome::NotStarted); // no dialog: it would block here
    job.m_list = nullptr;
    EXPECT_EQ(job.PrintTo(printer), CPrinterJob::Outcome::NotStarted);
    EXPECT_FALSE(QFile::exists(path));
}

namespace {

// Cancels as the user would, from the progress window, while page 2 prints.
class CancellingJob : public CListCtrlPrint {
public:
    void OnPrint(QPainter& painter, CPrintInfo& info) override
    {
        // The page is noted before it is printed, so a page begun after the cancel would show up
        // in the list too.
        pagesPrinted.push_back(info.currentPage);
        CListCtrlPrint::OnPrint(painter, info);
        // The flag is raised after the base class has drawn page 2, so that page is complete and
        // the stop must come before page 3.
        if (info.currentPage == 2)
            g_printUserAbort.store(1);
    }
    void OnEndPrinting(QPrinter& printer, CPrintInfo& info) override
    {
        // Counts the calls, to show that a cancelled job is still closed, and closed once.
        ++ended;
        CListCtrlPrint::OnEndPrinting(printer, info);
    }
    std::vector<int> pagesPrinted;
    int ended = 0;
};

} // namespace

TEST(ListPrint, CancelStopsTheJobAfterThePageInHand)
{
    QTemporaryDir dir;
    QTreeWidget list;
    // 300 rows are meant to fill more than two pages. Otherwise page 2 would be the last and the
    // cancel would have nothing to stop.
    fillList(list, 300);
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, dir.filePath(QStringLiteral("cancel.pdf")));
    CancellingJob job;
    setTexts(job, list);
    int progressCalls = 0;
    job.SetProgressSink([&](const CPrinterJob::Progress&) { ++progressCalls; });
    ASSERT_EQ(job.PrintTo(printer), CPrinterJob::Outcome::Aborted);
    ASSERT_GT(job.MaxPage(), 2);
    EXPECT_EQ(job.pagesPrinted, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(job.ended, 1);
    // Progress is reported once for each page printed, including the one during which the cancel
    // came.
    EXPECT_EQ(progressCalls, 2);

    // The next job starts clear of the old cancel.
    CancellingJob again;
    setTexts(again, list);
    // The job holds a pointer to the list and so sees the new rows. Five rows must end before page
    // 2, where this class would cancel again.
    fillList(list, 5);
    QPrinter second(QPrinter::HighResolution);
    toPdf(second, dir.filePath(QStringLiteral("again.pdf")));
    EXPECT_EQ(again.PrintTo(second), CPrinterJob::Outcome::Printed);
}

TEST(ListPrint, ChosenPageRangeIsLimitedToTheJob)
{
    QTemporaryDir dir;
    QTreeWidget list;
    fillList(list, 300);
    const QString path = dir.filePath(QStringLiteral("range.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, path);
    printer.setPrintRange(QPrinter::PageRange);
    // The upper end lies far past the job and is cut to its last page, so MaxPage() - 1 pages are
    // printed.
    printer.setFromTo(2, 99);
    CListCtrlPrint job;
    setTexts(job, list);
    ASSERT_EQ(job.PrintTo(printer), CPrinterJob::Outcome::Printed);
    ASSERT_GT(job.MaxPage(), 2);
    EXPECT_EQ(pdfPages(path), job.MaxPage() - 1);
    // Page 1 of the PDF is page 2 of the list: the printed numbers follow the whole job, not the
    // chosen range.
    EXPECT_TRUE(pdfText(path, 1).contains(QStringLiteral("Page 2 of")));
}
