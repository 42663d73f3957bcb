// Comma-separated save and load, and sorting of rows.

#include "GridTestSupport.h"
#include "grid/GridText.h"
#include "platform/UserNotice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace grid;

// Checks that cells survive being written as comma-separated text and read back, and that sorting
// moves whole rows. Quoting and parsing are tested first on plain strings, then through Save and
// Load on files in a temporary directory that disappears with its test. The sorting tests fill the
// cells directly and read the order back; the fixed heading row must stay where it is. The test
// for files that cannot be opened replaces the program-wide notice sink and has to put it back.
TEST(GridFile, QuotingAndParsingTable)
{
    using Records = std::vector<std::vector<std::string>>;
    // Quotes are added only when the field holds a comma, a quote or a line break. Quotes inside
    // are doubled, so the one after "hi" becomes two and the closing one makes three.
    EXPECT_EQ(gridtext::QuoteField("plain text"), "plain text");
    EXPECT_EQ(gridtext::QuoteField("a,b"), "\"a,b\"");
    EXPECT_EQ(gridtext::QuoteField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(gridtext::QuoteField("two\nlines"), "\"two\nlines\"");

    // CR LF and a lone LF both end a record, and a final line end starts no new one. Unlike in
    // pasted text, two commas in a row do enclose an empty field.
    EXPECT_EQ(gridtext::ParseRecords("a,,b\r\nc\n"), (Records{{"a", "", "b"}, {"c"}}));
    // Within quotes a comma or a line break is text, and a doubled quote stands for one.
    EXPECT_EQ(gridtext::ParseRecords("\"x,y\",\"q\"\"\"\n\"multi\nline\",z"),
              (Records{{"x,y", "q\""}, {"multi\nline", "z"}}));
    EXPECT_EQ(gridtext::ParseRecords("x\n\ny\n"), (Records{{"x"}, {""}, {"y"}}));
    EXPECT_EQ(gridtext::ParseRecords(""), Records{});
    EXPECT_EQ(gridtext::ParseRecords("ab\"c,d"), (Records{{"ab\"c", "d"}})); // a quote inside stays text
}

TEST(GridFile, SaveAndLoadGiveBackTheSameCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.csv"));
    CGridCtrl g(4, 3, 1, 1);
    // The texts cover what a round trip could lose: commas, quotes, a line break, an empty field,
    // outer blanks, characters beyond ASCII and a very long field.
    const QString texts[4][3] = {
        {QStringLiteral("No."), QStringLiteral("Name, full"), QStringLiteral("Note")},
        {QStringLiteral("1"), QStringLiteral("He said \"go\""), QStringLiteral("")},
        {QStringLiteral("2"), QStringLiteral("line\nbreak"), QString(1500, QLatin1Char('w'))},
        {QStringLiteral("3"), QStringLiteral(" padded "), QStringLiteral("场景,名")},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            g.SetItemText(r, c, texts[r][c]);
    ASSERT_TRUE(g.Save(path));

    // Starts without a size, so Load has to take the rows and columns from the file.
    CGridCtrl back;
    ASSERT_TRUE(back.Load(path));
    ASSERT_EQ(back.GetRowCount(), 4);
    ASSERT_EQ(back.GetColumnCount(), 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.GetItemText(r, c), texts[r][c]) << r << "," << c;
    EXPECT_EQ(back.GetItemFormat(0, 1), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Column 2 is measured by its 1500-character cell, the longest text in it.
    EXPECT_EQ(back.GetColumnWidth(2), back.GetCellExtent(2, 2).width()); // auto-sized
}

TEST(GridFile, SavedFileHasOneLinePerRowAndPlainFieldsStayPlain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.csv"));
    CGridCtrl g(3, 2);
    g.SetItemText(0, 0, QStringLiteral("a"));
    g.SetItemText(0, 1, QStringLiteral("b"));
    g.SetItemText(2, 1, QStringLiteral("c d"));
    ASSERT_TRUE(g.Save(path));
    QFile f(path);
    // Opened without text mode, so the line ends are compared as the bytes in the file.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Row 1 was never filled, yet it is written as a lone comma, so it still counts as a row of
    // two empty fields.
    EXPECT_EQ(f.readAll(), QByteArray("a,b\r\n,\r\n,c d\r\n"));
}

TEST(GridFile, LoadingAHeadingWithAnEmptyFieldGivesThreeColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line sets the number of columns. "a,,b" gives three, its empty field included, so
    // the fourth field of the next line has no place.
    f.write("a,,b\nr1,x,y,dropped\n");
    // Closing writes out the buffered text before Load opens the same file.
    f.close();
    CGridCtrl g;
    ASSERT_TRUE(g.Load(path));
    ASSERT_EQ(g.GetColumnCount(), 3);
    EXPECT_EQ(g.GetItemText(0, 1), QString());
    EXPECT_EQ(g.GetItemText(0, 2), QStringLiteral("b"));
    EXPECT_EQ(g.GetItemText(1, 0), QStringLiteral("r1"));
    EXPECT_EQ(g.GetItemText(1, 2), QStringLiteral("y"));
}

TEST(GridFile, AFileThatCannotBeOpenedIsReportedAndLeavesTheGrid)
{
    std::vector<std::string> shown;
    // Collects the two expected messages instead of showing them.
    plat::setNoticeSink([&](const plat::NoticeRequest& r) { shown.push_back(r.text); });
    CGridCtrl g(2, 2);
    g.SetItemText(1, 1, QStringLiteral("kept"));
    EXPECT_FALSE(g.Load(QStringLiteral("/nonexistent/dir/none.csv")));
    EXPECT_FALSE(g.Save(QStringLiteral("/nonexistent/dir/none.csv")));
    // The sink refers to the local vector, so it must be removed before that goes out of scope.
    plat::setNoticeSink(nullptr);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("kept"));
}

TEST(GridSort, RowsSortByTextOrdinallyAndCarryTheirHeights)
{
    CGridCtrl g(4, 2, 1, 0);
    // Ordinal order compares character codes: "A" is 65, "a" is 97 and "b" is 98, so the capital
    // comes first.
    const QString texts[] = {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")};
    for (int i = 0; i < 3; ++i) {
        g.SetItemText(i + 1, 0, texts[i]);
        g.SetItemText(i + 1, 1, texts[i] + QStringLiteral("!"));
        // The heights 10, 11 and 12 belong to "b", "A" and "a". After sorting, the rows from the
        // top must be 11, 12 and 10 high.
        g.SetRowHeight(i + 1, 10 + i);
    }
    // This text would sort last if the heading took part.
    g.SetItemText(0, 0, QStringLiteral("zz heading"));
    g.SetRowHeight(0, 30);
    // Selection and focus are set so that the sort can be seen to clear both.
    g.SetItemState(2, 1, CellSelected);
    g.SetFocusCell(2, 1);
    ASSERT_TRUE(g.SortRowsByText(0, true));
    EXPECT_EQ(g.GetItemText(1, 0), QStringLiteral("A"));
    EXPECT_EQ(g.GetItemText(2, 0), QStringLiteral("a"));
    EXPECT_EQ(g.GetItemText(3, 0), QStringLiteral("b"));
    EXPECT_EQ(g.GetItemText(3, 1), QStringLiteral("b!"));
    EXPECT_EQ(g.GetRowHeight(3), 10);
    EXPECT_EQ(g.GetRowHeight(1), 11);
    EXPECT_EQ(g.GetItemText(0, 0), QStringLiteral("zz heading"));
    EXPECT_EQ(g.GetRowHeight(0), 30);
    EXPECT_EQ(g.GetSelectedCount(), 0);
    EXPECT_EQ(g.GetFocusCell(), GridCellId(-1, -1));

    ASSERT_TRUE(g.SortRowsByText(0, false));
    EXPECT_EQ(g.GetItemText(1, 0), QStringLiteral("b"));
    EXPECT_EQ(g.GetItemText(2, 0), QStringLiteral("a"));
    EXPECT_EQ(g.GetItemText(3, 0), QStringLiteral("A"));
    EXPECT_FALSE(g.SortRowsByText(5, true));
}

TEST(GridSort, LongerRangesAndUserValueCompare)
{
    CGridCtrl g(41, 1, 1, 0);
    for (int r = 1; r <= 40; ++r) {
        // Since 41 is prime, the products give each remainder from 1 to 40 once, in mixed order.
        // Adding 100 makes every text three digits long, so text order and number order agree.
        g.SetItemText(r, 0, QString::number((r * 37) % 41 + 100));
        g.SetItemData(r, 0, (r * 13) % 41);
    }
    ASSERT_TRUE(g.SortRowsByText(0, true));
    for (int r = 2; r <= 40; ++r)
        EXPECT_LE(g.GetItemText(r - 1, 0), g.GetItemText(r, 0));
    // The values lie between 1 and 40, so their difference fits an int.
    auto byValue = [](GridLParam a, GridLParam b, GridLParam) { return int(a - b); };
    ASSERT_TRUE(g.SortRowsWithCompare(byValue, 0, false, 0));
    for (int r = 2; r <= 40; ++r)
        EXPECT_GE(g.GetItemData(r - 1, 0), g.GetItemData(r, 0));
}

TEST(GridSort, ListModeHeaderClickSortsAndToggles)
{
    CGridCtrl g(4, 2, 1, 0);
    g.SetListMode(true);
    g.SetItemText(1, 1, QStringLiteral("c"));
    g.SetItemText(2, 1, QStringLiteral("a"));
    g.SetItemText(3, 1, QStringLiteral("b"));
    g.OnHeaderRowClick(GridCellId(0, 1));
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("a"));
    // A second click on the same column reverses the order, so "c" comes to the top.
    g.OnHeaderRowClick(GridCellId(0, 1));
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("c"));
}
