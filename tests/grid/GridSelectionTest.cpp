// Selection by mouse on a plain grid: Shift and Ctrl clicks, header clicks,
// clearing.

#include "GridTestSupport.h"

#include <gtest/gtest.h>

using namespace grid;

namespace {

// A 6 x 5 grid with one fixed row and column and editing left on. The parent is declared before
// the grid, so the grid is destroyed first, while its parent window still exists.
struct PlainGrid {
    QWidget parent;
    CGridCtrl grid{6, 5, 1, 1};
    PlainGrid()
    {
        grid.Create(QRect(0, 0, 400, 300), &parent, 5);
        // Rows of 20 and columns of 50 make 120 x 250 pixels, which fits the 400 x 300 window, so
        // each cell can be clicked without scrolling.
        for (int r = 0; r < 6; ++r)
            grid.SetRowHeight(r, 20);
        for (int c = 0; c < 5; ++c)
            grid.SetColumnWidth(c, 50);
        parent.resize(420, 320);
        parent.show();
        pumpEvents();
    }
    QPoint at(int row, int col) const
    {
        QRect r;
        grid.GetCellRect(row, col, &r);
        return r.center();
    }
    void click(int row, int col, unsigned flags = 0)
    {
        // Press and release get the same flags, as if the modifier key were held through the whole
        // click.
        grid.OnLButtonDown(flags, at(row, col));
        grid.OnLButtonUp(flags, at(row, col));
    }
};

} // namespace

TEST(GridSelection, ShiftClickSpansFromTheOldFocusCell)
{
    PlainGrid p;
    // This click sets the focus cell, which becomes the fixed corner of the range that the Shift
    // click spans.
    p.click(2, 2);
    p.click(4, 3, MK_SHIFT);
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(2, 2, 4, 3));
    // Rows 2 to 4 by columns 2 to 3: three times two cells.
    EXPECT_EQ(p.grid.GetSelectedCount(), 6);
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(4, 3));
    EXPECT_EQ(p.grid.GetItemState(4, 3), CellSelected); // a clicked cell shows selected
    p.grid.SetFocusCell(4, 3);
    EXPECT_EQ(p.grid.GetItemState(4, 3), CellSelected | CellFocused); // editing on: the framed focus
}

TEST(GridSelection, CtrlClickKeepsTheEarlierCellsUnlessSingleSelection)
{
    PlainGrid p;
    p.click(1, 1);
    p.click(3, 3, MK_CONTROL);
    EXPECT_TRUE(p.grid.IsCellSelected(1, 1));
    EXPECT_TRUE(p.grid.IsCellSelected(3, 3));
    EXPECT_EQ(p.grid.GetSelectedCount(), 2);
    // Clearing unselects everything; the kept cells do not come back.
    p.grid.ClearSelection();
    EXPECT_EQ(p.grid.GetSelectedCount(), 0);
    // A new range after the clearing counts one cell. Had the cells kept by Ctrl survived
    // internally, they would be added here.
    p.grid.SetSelectedRange(2, 2, 2, 2);
    EXPECT_EQ(p.grid.GetSelectedCount(), 1);

    // With this flag the grid holds a single selection, so the same Ctrl click now drops the
    // earlier cell like a plain click.
    p.grid.SetRowSelectFlag(true);
    p.click(1, 1);
    p.click(3, 3, MK_CONTROL);
    EXPECT_FALSE(p.grid.IsCellSelected(1, 1));
    EXPECT_EQ(p.grid.GetSelectedCount(), 1);
}

TEST(GridSelection, SelectionOperationsAndTheDisabledSwitch)
{
    // There is no Create() call: the selection logic works on the cells alone and needs no window.
    CGridCtrl g(5, 4, 1, 1);
    g.SelectAllCells();
    EXPECT_EQ(g.GetSelectedCellRange(), GridCellRange(1, 1, 4, 3));
    g.ClearSelection();
    // With nothing selected, the minimum stays at the counts, 5 rows and 4 columns, and the
    // maximum at -1. Such a range is inverted, so IsValidRange refuses it.
    EXPECT_EQ(g.GetSelectedCellRange(), GridCellRange(5, 4, -1, -1)); // the empty bounds
    EXPECT_FALSE(g.IsValidRange(g.GetSelectedCellRange()));
    g.SetSelectedRange(1, 1, 2, 2);
    // While selection is off, both calls below are ignored and the range made before stays as it
    // was.
    g.EnableSelection(false);
    g.SelectAllCells();
    g.SetSelectedRange(3, 3, 3, 3);
    EXPECT_EQ(g.GetSelectedCellRange(), GridCellRange(1, 1, 2, 2));
}

TEST(GridSelection, ListModeSelectsWholeRowsAndSingleRowsWithTheFlag)
{
    PlainGrid p;
    p.grid.SetListMode(true);
    p.click(2, 3);
    // The whole row means columns 1 to 4; the fixed column 0 is left out.
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(2, 1, 2, 4));
    p.click(4, 2, MK_SHIFT);
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(2, 1, 4, 4));
    // The flag overrides Shift as well: the same click that just spanned rows 2 to 4 now leaves
    // row 4 alone.
    p.grid.SetRowSelectFlag(true);
    p.click(4, 2, MK_SHIFT);
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(4, 1, 4, 4));
}

TEST(GridSelection, FocusChangesNotifyOldAndNewCells)
{
    CGridCtrl g(4, 4, 1, 1);
    RecordingOwner owner;
    g.SetOwner(&owner);
    // The return value is the previous focus cell, with (-1, -1) meaning that there was none.
    EXPECT_EQ(g.SetFocusCell(1, 1), GridCellId(-1, -1));
    EXPECT_EQ(g.SetFocusCell(2, 2), GridCellId(1, 1));
    // The first notice comes from the first call, which had no old cell to report. The second call
    // adds two: the old cell changing, then the new one changed.
    EXPECT_EQ(owner.notices, (std::vector<Notice>{{LVN_ITEMCHANGED, 1, 1},
                                                  {LVN_ITEMCHANGING, 1, 1},
                                                  {LVN_ITEMCHANGED, 2, 2}}));
    EXPECT_EQ(g.GetItemState(1, 1), 0u);
    owner.clear();
    g.SetFocusCell(2, 2); // the same cell: marked again, no notice
    EXPECT_TRUE(owner.notices.empty());
    g.SetItemState(2, 2, CellModified | CellReadOnly | CellFocused);
    // Turning editing off swaps the focus mark of the current cell for the selected mark and keeps
    // its other bits. The selection map has to follow, which the last line checks.
    g.SetEditable(false);
    EXPECT_EQ(g.GetItemState(2, 2), CellSelected | CellModified | CellReadOnly);
    EXPECT_TRUE(g.IsCellSelected(2, 2));
}
