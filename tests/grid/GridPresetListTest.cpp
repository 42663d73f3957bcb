// The machine-preset list as its dialog uses it, with a recording owner: clicks,
// double clicks, the right-click menu, Delete, wrapping arrows, header clicks.

#include "GridTestSupport.h"
#include "model/Globals.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// Both halves of the WPARAM have to match: the low 16 bits hold the control id and the next 16
// bits the notification code. The LPARAM is not looked at.
bool isClicked(const std::pair<plat::WParam, plat::LParam>& cmd, int id)
{
    return (cmd.first & 0xFFFF) == plat::WParam(id) && ((cmd.first >> 16) & 0xFFFF) == BN_CLICKED;
}

} // namespace

// Pins the state that the PresetList constructor leaves behind, which the other preset tests take
// as their starting point.
TEST(GridPresetList, StartsWithRowOneFocusedAndSelected)
{
    PresetList p;
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(1, 1));
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(1, 1, 1, 1));
    EXPECT_EQ(p.grid.GetColumnWidth(1), 262);
    EXPECT_EQ(p.grid.GetGridLineColour(), RGB(51, 153, 255));
    // Row 6 is the last of the seven. With it in view from the start, a click aimed at the centre
    // of a lower row lands on a real cell without scrolling first.
    EXPECT_TRUE(p.grid.IsCellVisible(6, 1));
    // With editing off the focus cell shows as selected, not framed.
    EXPECT_EQ(p.grid.GetItemState(1, 1), CellSelected);
}

TEST(GridPresetList, ClickOnTheNumberFocusesTheNameAndNotifies)
{
    PresetList p;
    // Column 0 is the fixed number column. The click is moved to column 1 of the same row before
    // focus and selection are set, hence (3, 1) below and not (3, 0).
    p.click(3, 0);
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(3, 1));
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(3, 1, 3, 1));
    EXPECT_FALSE(p.grid.IsCellSelected(1, 1));
    // This has to stop the test when it fails, because front() and back() of an empty vector are
    // undefined. Just the two ends are compared, so further notices in between would be accepted.
    ASSERT_GE(p.owner.notices.size(), 2u);
    // The cell that loses the focus is reported first, the cell that gains it last.
    EXPECT_EQ(p.owner.notices.front(), (Notice{LVN_ITEMCHANGING, 1, 1}));
    EXPECT_EQ(p.owner.notices.back(), (Notice{LVN_ITEMCHANGED, 3, 1}));
    EXPECT_EQ(p.owner.lastId, PresetList::kGridId);
    // The click command is posted: it arrives after the release was handled.
    EXPECT_TRUE(p.owner.commands.empty());
    // Before this call the command is still in the event queue; after it exactly one has arrived.
    pumpEvents();
    ASSERT_EQ(p.owner.commands.size(), 1u);
    EXPECT_TRUE(isClicked(p.owner.commands[0], PresetList::kGridId));
    EXPECT_EQ(p.grid.GetMouseMode(), MouseIdle);
}

TEST(GridPresetList, HeaderRowClickChangesNothingButStillReportsTheClick)
{
    PresetList p;
    p.click(0, 1);
    // Row 0 is fixed, so the press moves neither focus nor selection and no item notice goes out.
    // The release still posts its click command, which is why one command is expected after
    // pumping.
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(1, 1));
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(1, 1, 1, 1));
    EXPECT_TRUE(p.owner.notices.empty());
    pumpEvents();
    EXPECT_EQ(p.owner.commands.size(), 1u);
    // Double-clicking the heading runs no action either.
    p.grid.OnLButtonDblClk(0, p.centre(0, 1));
    EXPECT_TRUE(p.owner.notices.empty());
}

TEST(GridPresetList, DoubleClickReportsTheRowWithEditingOff)
{
    PresetList p;
    // The helper makes a full single click first. That moves the focus to row 2 and adds its own
    // notices, so the double click is looked for at the end of the list and not at index 0.
    p.doubleClick(2, 1);
    ASSERT_FALSE(p.owner.notices.empty());
    EXPECT_EQ(p.owner.notices.back(), (Notice{NM_DBLCLK, 2, 1}));
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(2, 1));
    EXPECT_EQ(p.grid.GetCellEditor(), nullptr); // editing off: no editor
}

TEST(GridPresetList, DoubleClickBeyondTheFirstNormalColumnDoesNothing)
{
    PresetList p;
    // The list has one fixed column, so column 1 is the first normal one and the added column 2
    // lies beyond it.
    p.grid.SetColumnCount(3);
    p.grid.SetColumnWidth(2, 20);
    // Drops whatever the column changes may have reported, so the loop below sees just the notices
    // of the double click.
    p.owner.clear();
    p.doubleClick(2, 2);
    // The single click inside doubleClick may still report a focus change. The loop therefore
    // rejects NM_DBLCLK alone instead of asking for an empty list.
    for (const auto& n : p.owner.notices)
        EXPECT_NE(n.code, NM_DBLCLK);
}

TEST(GridPresetList, RightClickSelectsTheRowShowsTheMenuAndLeavesTheGridUsable)
{
    PresetList p;
    std::vector<GridPopupItem> shown;
    // The runner takes the place of the real popup. It copies the items it is given and returns a
    // command id, as if the user had picked that entry.
    p.grid.SetPopupRunner([&](const std::vector<GridPopupItem>& items, QPoint) {
        shown = items;
        return kCmdDeleteMachinePreset;
    });
    // The menu runs inside this call, so the copied items can be checked as soon as it returns.
    p.grid.OnRButtonDown(0, p.centre(4, 0));
    EXPECT_EQ(p.grid.GetRightClickCell(), GridCellId(4, 0)); // the column is not adjusted
    // The selection does move to column 1, although the remembered right-click cell above keeps
    // column 0.
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(4, 1, 4, 1));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].id, kCmdLoadMachinePreset);
    EXPECT_EQ(shown[1].id, kCmdSaveMachinePreset);
    EXPECT_EQ(shown[2].id, kCmdDeleteMachinePreset);
    EXPECT_EQ(shown[0].text, QStringLiteral("Load Machine Preset(&E)"));
    EXPECT_EQ(shown[2].text, QStringLiteral("Delete Machine Preset(&D)"));
    // The chosen id reaches the owner's command list through the event queue, so events are pumped
    // before it is read.
    pumpEvents();
    ASSERT_EQ(p.owner.commands.size(), 1u);
    // The whole WPARAM is compared, not just its low word, so the high word has to be zero.
    EXPECT_EQ(p.owner.commands[0].first, plat::WParam(kCmdDeleteMachinePreset));

    // The focus follows the clicked row and no mouse operation stays open, so the
    // action button, the keys and double clicks go on working.
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(4, 1));
    EXPECT_EQ(p.grid.GetMouseMode(), MouseIdle);
    // The key starts from row 4, where the right click put the focus, and so ends in row 5.
    p.grid.OnKeyDown(VK_DOWN);
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(5, 1));
    p.owner.clear();
    p.grid.OnLButtonDblClk(0, p.centre(5, 1));
    ASSERT_FALSE(p.owner.notices.empty());
    EXPECT_EQ(p.owner.notices.back(), (Notice{NM_DBLCLK, 5, 1}));
}

TEST(GridPresetList, RightClickMenuFollowsTheLanguageAndSkipsTheHeading)
{
    PresetList p;
    int shownCount = 0;
    QString deleteText;
    p.grid.SetPopupRunner([&](const std::vector<GridPopupItem>& items, QPoint) {
        ++shownCount;
        deleteText = items[2].text;
        // Zero stands for a menu closed without a choice; no command may follow from it, as the
        // last check confirms.
        return 0u;
    });
    p.grid.OnRButtonDown(0, p.centre(0, 1));
    EXPECT_EQ(shownCount, 0); // no menu on the heading row
    EXPECT_EQ(p.grid.GetMouseMode(), MouseIdle);

    // The flag is global and read while the menu opens, so it is set just for this call. It goes
    // back to 0 at once because other tests in the same process expect English text.
    g_chineseUi = 1;
    p.grid.OnRButtonDown(0, p.centre(2, 1));
    g_chineseUi = 0;
    // One and not two: the heading click before it did not run the popup.
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(deleteText, QStringLiteral("删除 机器预置场景(&D)"));
    // The first two items keep the language the grid was made in.
    g_chineseUi = 1;
    CGridCtrl chinese;
    g_chineseUi = 0;
    // The flag is already 0 here. The Chinese text shows that these items were taken when the grid
    // was constructed, not when the menu is read.
    EXPECT_EQ(chinese.GetPopupMenu()[0].text, QStringLiteral("加载 机器预置场景(&E)"));
    EXPECT_EQ(chinese.GetPopupMenu()[1].text, QStringLiteral("另存为 机器预置场景(&I)"));
    // The older grid opened its menu under the Chinese flag in between, yet this item stays
    // English. The delete item is the one that changed.
    EXPECT_EQ(p.grid.GetPopupMenu()[1].text, QStringLiteral("Save As Machine Preset(&I)"));
    pumpEvents();
    EXPECT_TRUE(p.owner.commands.empty()); // nothing chosen
}

TEST(GridPresetList, RightClickOnTheFocusCellKeepsTheSelection)
{
    PresetList p;
    // The selection and notice checks below run before events are pumped, so the returned load
    // command plays no part in them.
    p.grid.SetPopupRunner([](const std::vector<GridPopupItem>&, QPoint) { return kCmdLoadMachinePreset; });
    p.grid.OnRButtonDown(0, p.centre(1, 1));
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(1, 1, 1, 1));
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(1, 1));
    // Cell (1, 1) already has the focus, so there is no old and new cell to report.
    EXPECT_TRUE(p.owner.notices.empty());
}

TEST(GridPresetList, DeleteTellsTheOwnerFirstAndBlanksOnlyWhenItAgrees)
{
    PresetList p;
    // Delete acts on the focus cell, so row 3 has to be focused first. The notices of this click
    // are then dropped.
    p.click(3, 1);
    p.owner.clear();
    QString textSeenByOwner;
    // The callback runs during the notice and reads the cell at that moment. This proves the
    // order: the owner can still see the name before it is blanked.
    p.owner.onNotify = [&](const GridNotify& nm) {
        if (nm.hdr.code == LVN_DELETEITEM)
            textSeenByOwner = p.grid.GetItemText(nm.row, nm.col);
    };
    // A non-zero answer to LVN_DELETEITEM keeps the text.
    p.owner.deleteAnswer = 1; // the user said no
    p.grid.OnKeyDown(VK_DELETE);
    ASSERT_EQ(p.owner.notices.size(), 1u);
    EXPECT_EQ(p.owner.notices[0], (Notice{LVN_DELETEITEM, 3, 1}));
    EXPECT_EQ(textSeenByOwner, QStringLiteral("Preset 3"));
    EXPECT_EQ(p.grid.GetItemText(3, 1), QStringLiteral("Preset 3"));

    // Zero lets the deletion go on: the text becomes empty and the cell is marked as modified.
    p.owner.deleteAnswer = 0;
    p.grid.OnKeyDown(VK_DELETE);
    EXPECT_EQ(p.grid.GetItemText(3, 1), QString());
    EXPECT_TRUE(p.grid.GetModified(3, 1));
}

TEST(GridPresetList, FocusedReadOnlyCellStaysReadOnlyAndIgnoresDelete)
{
    PresetList p;
    p.grid.SetItemState(2, 1, CellReadOnly);
    p.click(2, 1);
    // Tested as a bit because the click adds the selected mark to the same state word. A focus
    // change that overwrote the state would lose the read-only bit.
    EXPECT_TRUE(p.grid.GetItemState(2, 1) & CellReadOnly);
    p.grid.SetFocusCell(2, 1); // marking the focus again keeps it read-only too
    EXPECT_EQ(p.grid.GetItemState(2, 1), CellSelected | CellReadOnly);
    p.owner.clear();
    // Row 2 has the focus, but the read-only bit stops the key before the owner is even asked.
    p.grid.OnKeyDown(VK_DELETE);
    EXPECT_TRUE(p.owner.notices.empty());
    EXPECT_EQ(p.grid.GetItemText(2, 1), QStringLiteral("Preset 2"));
}

TEST(GridPresetList, ArrowKeysWrapAndMoveTheSelection)
{
    PresetList p;
    struct Step {
        int key;
        GridCellId expected;
    };
    // The steps build on each other. Each starts where the previous one ended, the first at (1,
    // 1), so an inserted or removed step changes the cells expected after it.
    const Step steps[] = {
        {VK_UP, {6, 1}},    // from row 1 to the last row
        {VK_DOWN, {1, 1}},  // from the last row to row 1
        {VK_DOWN, {2, 1}},
        {VK_LEFT, {2, 1}},  // the fixed column is never entered
        {VK_RIGHT, {2, 1}}, // no column right of the name
        {VK_TAB, {3, 1}},   // last column: next row
        {VK_END, {6, 1}},
        {VK_TAB, {1, 1}},   // last cell: back to row 1
        {VK_HOME, {1, 1}},
    };
    for (const auto& s : steps) {
        p.grid.OnKeyDown(s.key);
        EXPECT_EQ(p.grid.GetFocusCell(), s.expected) << "key " << s.key;
        EXPECT_EQ(p.grid.GetSelectedCellRange(),
                  GridCellRange(s.expected.row, s.expected.col, s.expected.row, s.expected.col));
    }
    // The last step left the focus in row 1. An extending Shift would give rows 1 to 2; the
    // selection is row 2 alone.
    p.grid.OnKeyDown(VK_DOWN, MK_SHIFT); // Shift does not extend from the keyboard
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(2, 1, 2, 1));
}

TEST(GridPresetList, CtrlCCopiesTheSelectedName)
{
    PresetList p;
    p.click(4, 1);
    p.grid.OnKeyDown('C', MK_CONTROL);
    std::string text;
    // The text is asked of the grid itself instead of being read back from the clipboard.
    ASSERT_TRUE(p.grid.CopySelectionText(text));
    // A single cell yields its bare text, without a trailing tab or line break.
    EXPECT_EQ(text, "Preset 4");
    p.grid.OnKeyDown('X', MK_CONTROL); // cut is refused with editing off
    p.grid.OnKeyDown('V', MK_CONTROL);
    EXPECT_EQ(p.grid.GetItemText(4, 1), QStringLiteral("Preset 4"));
    // Selecting everything leaves out the fixed row and column, so the range starts at (1, 1) and
    // ends at the last row, 6. The row selection flag set in PresetList does not limit it to one
    // row.
    p.grid.OnKeyDown('A', MK_CONTROL);
    EXPECT_EQ(p.grid.GetSelectedCellRange(), GridCellRange(1, 1, 6, 1));
}

TEST(GridPresetList, RealMouseAndKeyEventsReachTheGrid)
{
    PresetList p;
    // Mouse events go to the viewport because the cell rectangles are in its coordinates, while
    // the key events below go to the grid window itself.
    QWidget* vp = p.grid.GetWindow()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, p.centre(5, 1));
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(5, 1));
    p.owner.clear();
    QTest::mouseDClick(vp, Qt::LeftButton, {}, p.centre(5, 1));
    ASSERT_FALSE(p.owner.notices.empty());
    EXPECT_EQ(p.owner.notices.back(), (Notice{NM_DBLCLK, 5, 1}));
    QTest::keyClick(p.grid.GetWindow(), Qt::Key_Down);
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(6, 1));
    // Moving the focus from row 5 to row 6 sends notices. They are dropped so that the one from
    // Delete stands alone.
    p.owner.clear();
    QTest::keyClick(p.grid.GetWindow(), Qt::Key_Delete);
    ASSERT_EQ(p.owner.notices.size(), 1u);
    EXPECT_EQ(p.owner.notices[0], (Notice{LVN_DELETEITEM, 6, 1}));
}
