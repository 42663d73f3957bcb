// Cell geometry, scrolling by bar, keys and wheel, stretching and the wheel setting.

#include "GridTestSupport.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <limits>

using namespace grid;

namespace {

// A window whose client area is exactly the given size (no scroll bars take room).
struct SizedGrid {
    // Declared before the grid so that it is destroyed after it: the grid's window is a child of
    // this widget.
    QWidget parent;
    CGridCtrl grid;
    SizedGrid(int rows, int cols, int fixedRows, int fixedCols, QSize client, int rowHeight, int colWidth)
        : grid(rows, cols, fixedRows, fixedCols)
    {
        grid.Create(QRect(QPoint(0, 0), client), &parent, 1); // sizes every row and column to the defaults
        for (int r = 0; r < rows; ++r)
            grid.SetRowHeight(r, rowHeight);
        for (int c = 0; c < cols; ++c)
            grid.SetColumnWidth(c, colWidth);
        grid.GetWindow()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.GetWindow()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Leaves room around the child so that the parent does not cut it off.
        parent.resize(client + QSize(20, 20));
        parent.show();
        pumpEvents();
        // Comes after the pumped events, so the exact client size is the last one the grid is
        // told, whatever sizes showing the window reported.
        grid.OnSize(client);
    }
};

} // namespace

TEST(GridGeometry, CellRectsOriginsAndHitTests)
{
    CGridCtrl g(5, 4, 1, 1);
    // No window is created here, so the size the geometry works with is given directly.
    g.SetClientSize(QSize(200, 200));
    // The widths 30, 31, 32 and 33 differ, so an offset taken from the wrong column shows.
    for (int c = 0; c < 4; ++c)
        g.SetColumnWidth(c, 30 + c);
    for (int r = 0; r < 5; ++r)
        g.SetRowHeight(r, 20);
    QRect r;
    ASSERT_TRUE(g.GetCellRect(2, 2, &r));
    // Column 2 starts at 30 + 31 = 61 and is 32 wide, so its last pixel is 92; row 2 covers 40 to
    // 59. The corners of a QRect built from two points are both inside it.
    EXPECT_EQ(r, QRect(QPoint(30 + 31, 40), QPoint(30 + 31 + 32 - 1, 59)));
    EXPECT_EQ(g.GetCellFromPoint(QPoint(5, 5), true), GridCellId(0, 0));
    EXPECT_EQ(g.GetCellFromPoint(QPoint(5, 5), false), GridCellId(-1, -1)); // the corner is fixed
    EXPECT_EQ(g.GetCellFromPoint(r.topLeft()), GridCellId(2, 2));
    // The point is right of the last column but level with row 2, so only the column is -1.
    EXPECT_EQ(g.GetCellFromPoint(QPoint(1000, 45)), GridCellId(2, -1));
    QRect range;
    ASSERT_TRUE(g.GetCellRangeRect(GridCellRange(1, 1, 2, 2), &range));
    // The corner of a range lies one pixel past its last cell, at 93 and 60, where the rectangle
    // of that cell alone ends at 92 and 59.
    EXPECT_EQ(range, QRect(QPoint(30, 20), QPoint(30 + 31 + 32, 60)));
    EXPECT_FALSE(g.GetCellRect(9, 9, &r));
}

TEST(GridGeometry, VerticalScrollRangeAndLineSteps)
{
    SizedGrid s(11, 2, 1, 1, QSize(300, 100), 20, 50);
    CGridCtrl& g = s.grid;
    // The fixed row takes 20 of the 100 pixels and leaves a page of 80. Ten normal rows of 20 make
    // 200 pixels, numbered 0 to 199. The two columns need only 100 of 300, so there is nothing to
    // scroll sideways.
    EXPECT_EQ(g.GetScrollPage(SB_VERT), 80);
    EXPECT_EQ(g.GetScrollMax(SB_VERT), 199);
    EXPECT_EQ(g.GetScrollMax(SB_HORZ), 0);
    g.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 20);
    EXPECT_EQ(g.GetFirstScrolledCell(), GridCellId(2, 1));
    g.OnVScroll(SB_BOTTOM);
    // With these numbers the end is 199 - 80 + 1 = 120, and a page up from there gives 40.
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 120); // a bar stops at range end - page + 1
    EXPECT_EQ(g.GetVisibleCellRange().GetMaxRow(), 10);
    g.OnVScroll(SB_PAGEUP);
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 40);
    g.OnVScroll(SB_TOP);
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 0);
    g.OnVScroll(SB_THUMBTRACK, 60);
    // 60 pixels are three rows of 20, so row 4 is first after rows 1 to 3.
    EXPECT_EQ(g.GetFirstScrolledCell().row, 4);
}

TEST(GridGeometry, LineLeftDoesNothingAtTheFirstNormalColumn)
{
    SizedGrid s(2, 10, 1, 1, QSize(100, 100), 20, 30);
    CGridCtrl& g = s.grid;
    g.OnHScroll(SB_THUMBTRACK, 10); // inside the first normal column
    ASSERT_EQ(g.GetScrollPosition(SB_HORZ), 10);
    // Column 1 is partly scrolled away and no longer counts as the first visible one.
    ASSERT_EQ(g.GetFirstScrolledCell().col, 2);
    g.OnHScroll(SB_LINELEFT);
    // The step stops at 0, although column 1 is 30 wide and only 10 pixels had been scrolled.
    EXPECT_EQ(g.GetScrollPosition(SB_HORZ), 0);
    g.OnHScroll(SB_LINELEFT);
    EXPECT_EQ(g.GetScrollPosition(SB_HORZ), 0);
}

TEST(GridGeometry, NoNormalCellsLeaveTheBarsAlone)
{
    // All rows and columns are fixed. They need 160 by 60 pixels in a window of 100 by 40, so the
    // contents do not fit and still nothing may scroll.
    SizedGrid s(3, 2, 3, 2, QSize(100, 40), 20, 80);
    EXPECT_EQ(s.grid.GetScrollMax(SB_VERT), 0);
    EXPECT_EQ(s.grid.GetScrollPage(SB_VERT), 0);
}

TEST(GridGeometry, KeysScrollTheFocusIntoView)
{
    SizedGrid s(11, 2, 1, 1, QSize(300, 100), 20, 50);
    CGridCtrl& g = s.grid;
    g.SetFocusCell(1, 1);
    // Four rows fit below the heading, so moving from row 1 to row 6 must scroll.
    for (int i = 0; i < 5; ++i)
        g.OnKeyDown(VK_DOWN);
    EXPECT_EQ(g.GetFocusCell(), GridCellId(6, 1));
    EXPECT_TRUE(g.IsCellVisible(6, 1));
    EXPECT_GT(g.GetScrollPosition(SB_VERT), 0);
    g.OnKeyDown(VK_HOME);
    EXPECT_EQ(g.GetFocusCell(), GridCellId(1, 1));
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 0);
    g.OnKeyDown(VK_NEXT);
    EXPECT_GT(g.GetFocusCell().row, 1);
    g.OnKeyDown(VK_END);
    EXPECT_EQ(g.GetFocusCell(), GridCellId(10, 1));
    EXPECT_TRUE(g.IsCellVisible(10, 1));
}

TEST(GridGeometry, WheelPostsLineStepsByTheSetting)
{
    SizedGrid s(30, 2, 1, 1, QSize(300, 100), 20, 50);
    CGridCtrl& g = s.grid;
    ASSERT_EQ(g.GetWheelLines(), 3);
    // One notch is 120, and the default of three lines per notch applies. Six lines of 20 pixels
    // give the position 120 expected after the events have run.
    g.OnMouseWheel(-240); // two notches down: six lines
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 0); // posted, not yet run
    pumpEvents();
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 120);
    g.OnMouseWheel(240);
    pumpEvents();
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 0);
}

// Lines per notch are the desktop's own setting, bounded; a value in the program's
// settings file (where an overflowing number once came from) is not read.
TEST(GridGeometry, WheelLinesComeFromTheDesktopSettingBounded)
{
    // The setting belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const int saved = QApplication::wheelScrollLines();
    plat::Settings settings;
    // Written only to show that it has no effect on the results below.
    settings.writeString("Control Panel\\Desktop", "WheelScrollLines", "2147483647");
    struct Case {
        int desktop;
        int lines;
    };
    // Values up to the limit pass unchanged, and larger ones are cut down to it.
    for (const Case c : { Case { 5, 5 }, Case { 3, 3 }, Case { 1, 1 }, Case { kMaxWheelLines, kMaxWheelLines },
             Case { 1000000, kMaxWheelLines }, Case { std::numeric_limits<int>::max(), kMaxWheelLines } }) {
        QApplication::setWheelScrollLines(c.desktop);
        EXPECT_EQ(CGridCtrl().GetWheelLines(), c.lines) << c.desktop;
    }
    settings.removeValue("Control Panel\\Desktop", "WheelScrollLines");

    // The largest setting and the largest delta: at most one step per row is
    // posted, and the grid ends at its last scroll position.
    QApplication::setWheelScrollLines(std::numeric_limits<int>::max());
    SizedGrid s(30, 2, 1, 1, QSize(300, 100), 20, 50);
    ASSERT_EQ(s.grid.GetWheelLines(), kMaxWheelLines);
    // The lowest int has no positive counterpart, so this delta also tries the handling of the
    // sign at its extreme.
    s.grid.OnMouseWheel(std::numeric_limits<int>::min());
    pumpEvents();
    const int bottom = s.grid.GetScrollPosition(SB_VERT);
    EXPECT_GT(bottom, 0);
    s.grid.OnKeyDown(VK_END);
    EXPECT_EQ(s.grid.GetScrollPosition(SB_VERT), bottom);
    s.grid.OnMouseWheel(std::numeric_limits<int>::max());
    pumpEvents();
    EXPECT_EQ(s.grid.GetScrollPosition(SB_VERT), 0);
    QApplication::setWheelScrollLines(saved);
}

TEST(GridGeometry, StretchSharesTheSparePixels)
{
    struct Case {
        int spare;
        std::vector<int> widths;
    };
    // 7 spare pixels over three columns are 2 each with 1 left, which the first column takes: 33,
    // 32, 32. With -7 each loses 2 and the first one more: 27, 28, 28.
    for (const Case& c : {Case{7, {33, 32, 32}}, Case{-7, {27, 28, 28}}, Case{0, {30, 30, 30}}}) {
        CGridCtrl g(1, 3);
        for (int i = 0; i < 3; ++i)
            g.SetColumnWidth(i, 30);
        g.SetClientSize(QSize(90 + c.spare, 50));
        g.StretchColumnsToClient();
        EXPECT_EQ((std::vector<int>{g.GetColumnWidth(0), g.GetColumnWidth(1), g.GetColumnWidth(2)}), c.widths)
            << c.spare;
    }
}

TEST(GridGeometry, AutoSizeFollowsTheTexts)
{
    CGridCtrl g(3, 2, 1, 0);
    // The font is set before measuring, since the widths below depend on it.
    g.OnSetFont(QFont(QStringLiteral("Liberation Sans"), 10));
    g.SetItemText(1, 0, QStringLiteral("short"));
    g.SetItemText(2, 0, QStringLiteral("a much longer text"));
    EXPECT_TRUE(g.AutoSizeColumn(0));
    // Row 2 holds the longer text and so decides the width.
    EXPECT_EQ(g.GetColumnWidth(0), g.GetCellExtent(2, 0).width());
    EXPECT_FALSE(g.AutoSizeColumn(7));
    g.AutoSize();
    EXPECT_GT(g.GetRowHeight(1), 0);
    // Column 1 has no text at all and falls back to four margins.
    EXPECT_EQ(g.GetColumnWidth(1), 4 * g.GetMargin());
}

TEST(GridGeometry, SecondFontChangesDefaultsButNotExistingRows)
{
    CGridCtrl g(3, 2);
    g.OnSetFont(QFont(QStringLiteral("Liberation Sans"), 9));
    const int small = g.GetDefaultRowHeight();
    // Added between the two fonts, this row takes its height from the first and must keep it after
    // the second.
    g.SetRowCount(4); // new row with the small height
    g.OnSetFont(QFont(QStringLiteral("Liberation Sans"), 20));
    EXPECT_GT(g.GetDefaultRowHeight(), small);
    EXPECT_EQ(g.GetRowHeight(3), small);
    // The font of a cell follows the change, although the row height does not.
    EXPECT_EQ(g.GetItemFont(1, 1)->pointSize(), 20);
    EXPECT_EQ(g.GetMargin(), QFontMetrics(g.GetFont()).horizontalAdvance(QLatin1Char(' ')));
}
