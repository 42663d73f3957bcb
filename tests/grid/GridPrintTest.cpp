// Print layout as pure functions, and whole print jobs into PDF files checked
// with the poppler tools.

#include "GridTestSupport.h"
#include "grid/GridPrintLayout.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace grid;
using gridprint::PageRows;

namespace {

// Reduces the pages to their row counts, so that a whole split can be compared with a plain list
// such as {12, 12, 6}.
std::vector<int> counts(const std::vector<PageRows>& pages)
{
    std::vector<int> c;
    for (const auto& p : pages)
        c.push_back(p.count);
    return c;
}

// Waits up to 20 seconds. A tool that cannot start or does not finish in time gives an empty
// string, which callers see as missing text; the exit code is not looked at.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives -1 when pdfinfo printed no page line, a value that cannot equal a real page count.
int pdfPages(const QString& path)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& path)
{
    // The final dash makes pdftotext write to standard output, which is where runTool reads. The
    // layout option keeps the columns of a printed row side by side.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

void toPdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
}

} // namespace

TEST(GridPrintLayout, RowsSplitIntoPages)
{
    struct Case {
        std::vector<int> heights;
        int pageHeight;
        std::vector<int> perPage;
    };
    // In the first case 12 rows of 20 use 240 of the 250 units and a 13th would need 260, so 30
    // rows split into 12, 12 and 6. An empty list still gives one page, with no rows on it.
    const Case cases[] = {
        {std::vector<int>(30, 20), 250, {12, 12, 6}},
        {std::vector<int>(25, 10), 250, {25}},       // exactly full
        {{100, 300, 100}, 250, {1, 1, 1}},           // the tall row gets a page of its own
        {{300}, 250, {1}},                           // and is printed, not counted on an empty page
        {{}, 250, {0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(counts(gridprint::PaginateRows(c.heights, c.pageHeight)), c.perPage);
    const auto pages = gridprint::PaginateRows(std::vector<int>(30, 20), 250);
    // The member first is an index into the height list: page two starts after 12 rows, page three
    // after 24.
    EXPECT_EQ(pages[1].first, 12);
    EXPECT_EQ(pages[2].first, 24);
}

TEST(GridPrintLayout, LogicalPageFitsTheGridWidthToThePaper)
{
    const auto g = gridprint::ComputePageGeometry(400, 30, QSize(5, 10), QSize(2000, 3000));
    // The width is 400 + 8 * 5 = 440. The height keeps the 2000 to 3000 ratio: 440 * 3000 / 2000 =
    // 660.
    EXPECT_EQ(g.logical, QSize(440, 660)); // 400 + 8 cx, same aspect ratio as the paper
    // The 30 is the second argument above. Together with the further 60 it leaves 570 units for
    // rows.
    EXPECT_EQ(g.pageHeight, 660 - 30 - 60);
}

TEST(GridPrint, PdfHasTheCountedPagesHeadersAndFooters)
{
    // The directory and the files in it are removed when this object goes out of scope, so all
    // reading and copying has to happen inside the test.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    QWidget owner;
    // The title is printed on each page, so counting it in the extracted text counts the pages a
    // second way.
    owner.setWindowTitle(QStringLiteral("Machine Presets"));
    CGridCtrl g(61, 2, 1, 1);
    g.Create(QRect(0, 0, 300, 200), &owner, 2724);
    g.SetColumnWidth(0, 60);
    g.SetColumnWidth(1, 262);
    g.SetItemText(0, 0, QStringLiteral("No."));
    g.SetItemText(0, 1, QStringLiteral("Preset"));
    for (int r = 1; r < 61; ++r) {
        g.SetRowHeight(r, 20);
        g.SetItemText(r, 0, QString::number(r));
        g.SetItemText(r, 1, QStringLiteral("Row%1").arg(r));
    }
    g.SetRowHeight(0, 20);
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, path);
    ASSERT_TRUE(g.PrintTo(printer));

    if (const char* out = std::getenv("DSP_TEST_OUTPUT")) { // kept for a look at the pages
        QDir().mkpath(QString::fromLocal8Bit(out));
        QFile::copy(path, QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("grid-print.pdf")));
    }
    // Holds the 60 data rows alone. Heading row 0 is repeated on each page and so does not take
    // part in the split.
    const std::vector<int> heights(60, 20);
    const auto pages = gridprint::PaginateRows(heights, g.GetPrintPageHeight());
    // With a single page the checks for repeated titles and headings would prove nothing.
    ASSERT_GT(pages.size(), 1u);
    EXPECT_EQ(pdfPages(path), int(pages.size()));
    const QString text = pdfText(path);
    EXPECT_EQ(text.count(QStringLiteral("Machine Presets")), int(pages.size()));
    EXPECT_EQ(text.count(QStringLiteral("DSP Tuner")), int(pages.size()));
    // The heading "Preset" is also found inside the title "Machine Presets". Subtracting the
    // plural leaves the headings: on three pages, 6 matches less 3 make 3.
    EXPECT_EQ(text.count(QStringLiteral("Preset")) - text.count(QStringLiteral("Presets")), int(pages.size()));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(pages.size())));
    // One arg() call replaces both %1 marks, so with three pages this looks for "Page 3 of 3".
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    // First and last data row. The word boundaries keep Row1 from being found inside Row10.
    for (int r : {1, 60})
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bRow%1\\b").arg(r)))) << r;
}

TEST(GridPrint, ARowTallerThanThePageIsStillPrinted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall.pdf"));
    QWidget owner;
    CGridCtrl g(4, 1, 1, 0);
    g.Create(QRect(0, 0, 200, 100), &owner, 1);
    g.SetColumnWidth(0, 200);
    g.SetRowHeight(0, 20);
    g.SetItemText(0, 0, QStringLiteral("Head"));
    // The empty entry at index 0 makes the index equal to the row number; the loop starts at 1 and
    // leaves it unused.
    const char* names[] = {"", "Before", "Giant", "After"};
    for (int r = 1; r < 4; ++r) {
        g.SetItemText(r, 0, QString::fromLatin1(names[r]));
        g.SetItemFormat(r, 0, DT_LEFT | DT_SINGLELINE);
        g.SetRowHeight(r, 20);
    }
    // Has to come after the loop, which gives each data row a height of 20.
    g.SetRowHeight(2, 5000); // far taller than a page
    QPrinter printer(QPrinter::HighResolution);
    toPdf(printer, path);
    ASSERT_TRUE(g.PrintTo(printer));
    // Row 1 fills the first page alone because the giant does not fit below it, the giant takes
    // the second, and the last row starts a third.
    EXPECT_EQ(pdfPages(path), 3);
    const QString text = pdfText(path);
    for (const char* n : {"Before", "Giant", "After"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(n))) << n;
}
