// Shape of the grid and the cell record: counts, insert and delete, formats
// inherited by new cells, the selection map against the cell states.

#include "grid/CGridCtrl.h"

#include <gtest/gtest.h>

using namespace grid;

TEST(GridShape, EmptyGridHasNoCellsAndSafeGetters)
{
    // A default-made grid has no rows or columns, so each index below is out of range. Getters
    // answer with neutral values, such as -1 for sizes and images, and setters return false
    // instead of creating cells.
    CGridCtrl g;
    EXPECT_EQ(g.GetCell(0, 0), nullptr);
    EXPECT_EQ(g.GetItemText(0, 0), QString());
    EXPECT_EQ(g.GetItemImage(0, 0), -1);
    EXPECT_EQ(g.GetItemState(5, -1), 0u);
    EXPECT_FALSE(g.SetItemText(0, 0, QStringLiteral("x")));
    EXPECT_EQ(g.GetRowHeight(0), -1);
    EXPECT_EQ(g.GetColumnWidth(-1), -1);
    EXPECT_FALSE(g.SetRowHeight(0, 5));
}

TEST(GridShape, CountSettersKeepFixedCountsAndFocusInside)
{
    CGridCtrl g(2, 3);
    ASSERT_TRUE(g.SetFixedRowCount(3)); // grows the grid to 3 rows, all fixed
    EXPECT_EQ(g.GetRowCount(), 3);
    EXPECT_EQ(g.GetFixedRowCount(), 3);

    CGridCtrl h(10, 4, 2, 1);
    h.SetFocusCell(8, 2);
    // One row is left, so the fixed count has to drop from 2 to 1. Focus row 8 is gone, so the
    // focus is reset and not moved to a remaining cell.
    ASSERT_TRUE(h.SetRowCount(1));
    EXPECT_EQ(h.GetFixedRowCount(), 1);
    EXPECT_EQ(h.GetFocusCell(), GridCellId(-1, -1));
    ASSERT_TRUE(h.SetColumnCount(0));
    EXPECT_EQ(h.GetFixedColumnCount(), 0);
    // One row is left but no column, so even (0, 0) has no cell.
    EXPECT_EQ(h.GetCell(0, 0), nullptr);
}

TEST(GridShape, NewRowsInheritTheFormatOfTheCellAbove)
{
    CGridCtrl g(2, 3);
    g.SetItemFormat(0, 2, DT_CENTER);
    // Row 1 is the last row before the grid grows, so it is the one that row 2 copies from. Rows 3
    // and 4 then take the format on down the column.
    g.SetItemFormat(1, 2, DT_CENTER);
    g.SetRowCount(5);
    for (int r = 2; r < 5; ++r)
        EXPECT_EQ(g.GetItemFormat(r, 2), DT_CENTER) << r;
    // Column 1 was not centred, so its new cells stay at 0: the format is inherited per column.
    EXPECT_EQ(g.GetItemFormat(4, 1), 0u);
    g.SetColumnCount(4); // row 0 cells start with format 0
    EXPECT_EQ(g.GetItemFormat(0, 3), 0u);
}

TEST(GridShape, InsertAndDeleteColumnsAndRows)
{
    CGridCtrl g;
    // Inserting into an empty grid also creates a first row, because the heading text needs a cell
    // to live in. The return value is the index of the new column.
    EXPECT_EQ(g.InsertColumn(QStringLiteral("Name"), DT_LEFT), 0);
    EXPECT_EQ(g.GetRowCount(), 1);
    EXPECT_EQ(g.GetColumnCount(), 1);
    EXPECT_EQ(g.GetItemText(0, 0), QStringLiteral("Name"));
    // The width comes from the measured heading text and thus depends on the font, so it is
    // compared with a fresh measurement and not with a number.
    EXPECT_EQ(g.GetColumnWidth(0), g.GetTextExtent(QStringLiteral("Name"), true).width());
    EXPECT_GT(g.GetColumnWidth(0), 0);

    // Without a position the column is added at the end; with one, it goes in front of the column
    // now at that index.
    EXPECT_EQ(g.InsertColumn(QStringLiteral("B")), 1);
    EXPECT_EQ(g.InsertColumn(QStringLiteral("A"), DT_CENTER, 1), 1); // before B
    // Position 7 is past the three existing columns, so nothing is inserted and -1 comes back.
    EXPECT_EQ(g.InsertColumn(QStringLiteral("bad"), DT_CENTER, 7), -1);
    EXPECT_EQ(g.GetItemText(0, 1), QStringLiteral("A"));
    EXPECT_EQ(g.GetItemText(0, 2), QStringLiteral("B"));

    // Row 0 was created along with the first column, so the first inserted row gets index 1.
    EXPECT_EQ(g.InsertRow(QStringLiteral("r1")), 1);
    EXPECT_EQ(g.InsertRow(QStringLiteral("r0"), 1), 1);
    EXPECT_EQ(g.GetItemText(1, 0), QStringLiteral("r0"));
    EXPECT_EQ(g.GetItemText(2, 0), QStringLiteral("r1"));

    g.SetFocusCell(2, 2);
    EXPECT_TRUE(g.DeleteRow(1));
    EXPECT_EQ(g.GetFocusCell(), GridCellId(-1, -1)); // deleting clears the selection and the focus
    EXPECT_EQ(g.GetRowCount(), 2);
    EXPECT_FALSE(g.DeleteRow(9));
    EXPECT_FALSE(g.DeleteColumn(-1));
}

TEST(GridShape, DeletingAColumnClearsTheFocusAndShiftsFixedColumns)
{
    // Columns 0 and 1 are fixed. Deleting column 0 takes one of them away, so the fixed count has
    // to fall to 1, or a normal column would turn into a heading.
    CGridCtrl g(4, 4, 1, 2);
    g.SetFocusCell(2, 2);
    ASSERT_TRUE(g.DeleteColumn(0));
    EXPECT_EQ(g.GetFocusCell(), GridCellId(-1, -1));
    EXPECT_EQ(g.GetColumnCount(), 3);
    EXPECT_EQ(g.GetFixedColumnCount(), 1);
    EXPECT_EQ(int(g.GetColumnWidth(2)), g.GetDefaultColWidth());
}

TEST(GridShape, SelectionMapFollowsEveryStateChange)
{
    CGridCtrl g(4, 4, 1, 1);
    // SetItem with a state goes through the selection map like SetItemState.
    GridItemRecord item;
    item.row = 2;
    item.col = 2;
    // The mask tells SetItem which fields to apply. With just the state bit set, the text and
    // format in the record are ignored.
    item.mask = ItemState;
    item.state = CellSelected;
    ASSERT_TRUE(g.SetItem(&item));
    EXPECT_TRUE(g.IsCellSelected(2, 2));
    EXPECT_EQ(g.GetSelectedCellRange(), GridCellRange(2, 2, 2, 2));
    item.state = 0;
    g.SetItem(&item);
    EXPECT_FALSE(g.IsCellSelected(2, 2));
    EXPECT_EQ(g.GetSelectedCount(), 0);

    g.SetItemState(3, 3, CellSelected);
    // Three rows leave indexes 0 to 2, so row 3 goes. Its entry has to leave the selection map
    // too, or the count would include a cell that no longer exists.
    g.SetRowCount(3); // the selected cell goes with its row
    EXPECT_EQ(g.GetSelectedCount(), 0);
}

TEST(GridShape, SelectionKeysAreNotCutTo16Bits)
{
    CGridCtrl g(65540, 2, 0, 0);
    g.SetItemState(4, 1, CellSelected);
    g.SetItemState(65540 - 1, 1, CellSelected);
    g.SetItemState(65536 + 4, 1, 0); // a 16-bit key would alias row 4 ...
    EXPECT_TRUE(g.IsCellSelected(4, 1)); // ... and unselect it
    EXPECT_EQ(g.GetSelectedCount(), 2);
    // The range is the bounding box of the selection, not a list of its cells: it spans rows 4 to
    // 65539 although two cells are selected.
    EXPECT_EQ(g.GetSelectedCellRange(), GridCellRange(4, 1, 65539, 1));
}

TEST(GridShape, ClearCellKeepsTheSecondText)
{
    CGridCtrl g(3, 3);
    g.SetItemText(1, 1, QStringLiteral("old"));
    g.SetItemState(1, 1, CellSelected);
    // This grid has no fixed rows, so all three are deleted.
    g.DeleteNonFixedRows();
    EXPECT_EQ(g.GetRowCount(), 0);

    CGridCtrl h(3, 3);
    h.SetItemText(1, 1, QStringLiteral("old"));
    h.SetItemText2(1, 1, QStringLiteral("two"));
    EXPECT_EQ(h.GetItemText2(1, 1), QStringLiteral("two"));
    h.CutSelection(); // nothing selected: nothing changes
    EXPECT_EQ(h.GetItemText(1, 1), QStringLiteral("old"));
    h.SetItemState(1, 1, CellSelected);
    // Cutting blanks the first text and drops the selected mark, but leaves the second text alone.
    h.CutSelection();
    EXPECT_EQ(h.GetItemText(1, 1), QString());
    EXPECT_EQ(h.GetItemText2(1, 1), QStringLiteral("two"));
    EXPECT_FALSE(h.IsCellSelected(1, 1));
}

TEST(GridShape, ModifiedMarksOfCellsAndGrid)
{
    CGridCtrl g(4, 4, 1, 1);
    g.SetModified(true, 0, 3); // row 0 addresses the whole grid
    EXPECT_TRUE(g.GetModified());
    // The column passed with row 0 is ignored: the grid flag was set, but the mark of cell (1, 3)
    // was not.
    EXPECT_FALSE(g.GetModified(1, 3));
    g.SetModified(true, 2, 2);
    EXPECT_TRUE(g.GetModified(2, 2));
    // Without a cell this clears the grid flag and the mark of the cell set just before.
    g.SetModified(false);
    EXPECT_FALSE(g.GetModified());
    EXPECT_FALSE(g.GetModified(2, 2));
    // Marking a cell also sets the grid flag, which was false at this point. That is why the last
    // check finds it true.
    g.SetModified(true, 2, 2);
    g.SetModified(false, 2, 2); // the grid flag stays
    EXPECT_FALSE(g.GetModified(2, 2));
    EXPECT_TRUE(g.GetModified());
}

TEST(GridShape, RangesAndValidity)
{
    CGridCtrl g(5, 5);
    // Takes the larger of the two minimums and the smaller of the two maximums. For ranges that do
    // not meet, the result is inverted, here 5, 5 to 2, 2, and so not valid.
    const GridCellRange cut = GridCellRange(1, 1, 2, 2).Intersect(GridCellRange(5, 5, 6, 6));
    EXPECT_EQ(cut, GridCellRange(5, 5, 2, 2));
    EXPECT_FALSE(g.IsValidRange(cut));
    EXPECT_TRUE(g.IsValidRange(GridCellRange(0, 0, 4, 4)));
    // A 5 x 5 grid has rows 0 to 4, so a maximum of 5 is one too many.
    EXPECT_FALSE(g.IsValidRange(GridCellRange(0, 0, 5, 4)));
    EXPECT_EQ(GridCellRange(1, 1, 2, 3).Count(), 6);
    EXPECT_EQ(g.GetCellRange(), GridCellRange(0, 0, 4, 4));
}

TEST(GridShape, FindNextCellByDirection)
{
    CGridCtrl g(6, 6, 1, 1);
    g.SetItemState(3, 4, CellModified);
    g.SetItemState(5, 2, CellModified);
    g.SetItemState(3, 1, CellModified);
    // The start cell is itself modified but is not returned; the search begins after it and reads
    // on along the row, then through the rows below.
    EXPECT_EQ(g.FindNextCell(GridCellId(3, 1), CellModified | FindAll), GridCellId(3, 4));
    EXPECT_EQ(g.FindNextCell(GridCellId(3, 4), CellModified | FindAll), GridCellId(5, 2));
    // Cells (3, 1) and (3, 4) are nearer, but a downward search stays in the start column, 2. For
    // the same reason the upward search from (5, 2) finds nothing.
    EXPECT_EQ(g.FindNextCell(GridCellId(1, 2), CellModified | FindBelow), GridCellId(5, 2));
    EXPECT_EQ(g.FindNextCell(GridCellId(3, 4), CellModified | FindToLeft), GridCellId(3, 1));
    EXPECT_EQ(g.FindNextCell(GridCellId(5, 2), CellModified | FindAbove), GridCellId(-1, -1));
    EXPECT_EQ(g.FindNextCell(GridCellId(3, 1), CellModified), GridCellId(-1, -1)); // no direction
}
