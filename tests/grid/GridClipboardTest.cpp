// Clipboard text of a selection and the tokenising of pasted text.

#include "GridTestSupport.h"
#include "grid/GridText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace grid;

// Checks the two text routes of the grid: selected cells joined into clipboard text, and pasted
// text split into fields and written to cells. The tokeniser is first tested alone on strings; the
// paste test then sends one of the same samples through the grid, so a failure shows which of the
// two steps is wrong. Tests that read the application's clipboard put a known text on it first,
// because the clipboard is shared by the whole process.
TEST(GridClipboard, CopyGivesTabsNewlinesAndBlanksForEmptyCells)
{
    CGridCtrl g(4, 4, 1, 1);
    g.SetItemText(1, 1, QStringLiteral("a"));
    g.SetItemText(2, 2, QStringLiteral("b"));
    g.SetItemState(1, 1, CellSelected);
    g.SetItemState(1, 2, CellSelected); // empty: one blank
    g.SetItemState(2, 2, CellSelected); // (2,1) not selected: empty field
    std::string text;
    // Row 1 gives "a", a tab and the blank of the empty cell; row 2 gives an empty field for the
    // unselected (2,1), a tab and "b". The empty field keeps "b" under its own column.
    ASSERT_TRUE(g.CopySelectionText(text));
    EXPECT_EQ(text, "a\t \n\tb");

    auto data = g.CopySelectionToDataSource();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), QStringLiteral("a\t \n\tb"));
}

TEST(GridClipboard, CopyWithNothingSelectedPutsNothingOnTheClipboard)
{
    CGridCtrl g(3, 3, 1, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Starts non-empty so that the refused copy has to clear it.
    std::string text = "x";
    EXPECT_FALSE(g.CopySelectionText(text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(g.CopySelectionToDataSource(), nullptr);
    EXPECT_FALSE(g.OnUpdateEditCopy());
    g.OnEditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    g.SetItemText(1, 2, QStringLiteral("name"));
    g.SetItemState(1, 2, CellSelected);
    g.OnEditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("name"));
}

TEST(GridClipboard, PasteTokenising)
{
    using Lines = std::vector<std::vector<std::string>>;
    struct Case {
        std::string text;
        Lines expected;
    };
    // Commas and tabs both separate, and a run of them counts as one, so no empty field arises
    // inside a line. A blank line still gives one empty token, which is what lets a paste empty a
    // cell.
    const Case cases[] = {
        {"x,,y\n\nz", {{"x", "y"}, {""}, {"z"}}},
        {"a\tb\n", {{"a", "b"}}},                 // a final newline adds no line
        {",\t, lead\t", {{"lead"}}},               // leading separators and runs vanish
        {"  p q  \r\nr", {{"p q"}, {"r"}}},        // trimmed, CR LF included
        {"", {}},
        {"\n", {{""}}},
        {std::string("n\0ul", 4), {{std::string("n\0ul", 4)}}}, // read by length, not to a 0 byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridtext::TokenisePaste(c.text), c.expected) << c.text;
}

TEST(GridClipboard, PasteFillsCellsNotifiesAndUnselects)
{
    CGridCtrl g(5, 4, 1, 1);
    RecordingOwner owner;
    g.SetOwner(&owner);
    for (int r = 1; r < 5; ++r)
        for (int c = 1; c < 4; ++c)
            g.SetItemState(r, c, CellSelected);
    // This text lies where the blank line of the paste lands, so the test sees it being emptied.
    g.SetItemText(2, 1, QStringLiteral("old"));
    // The double comma is one separator, so "y" goes to (1,2) and (1,3) is not written; that cell
    // must therefore keep its selection below.
    ASSERT_TRUE(g.PasteFromText(GridCellId(1, 1), "x,,y\n\nz"));
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("x"));
    EXPECT_EQ(g.GetItemText(1, 2), QStringLiteral("y"));
    EXPECT_EQ(g.GetItemText(2, 1), QString());
    EXPECT_EQ(g.GetItemText(3, 1), QStringLiteral("z"));
    for (auto cell : {GridCellId(1, 1), GridCellId(1, 2), GridCellId(2, 1), GridCellId(3, 1)}) {
        EXPECT_TRUE(g.GetModified(cell.row, cell.col));
        EXPECT_FALSE(g.IsCellSelected(cell.row, cell.col));
    }
    EXPECT_TRUE(g.IsCellSelected(1, 3));
    // One begin and end pair for each written cell: four cells, eight codes.
    const std::vector<int> pairs = {LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT, LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT,
                                    LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT, LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT};
    EXPECT_EQ(owner.codes(), pairs);
}

TEST(GridClipboard, PasteNeverWritesReadOnlyCellsAndStopsAtTheGridEdge)
{
    CGridCtrl g(3, 3, 1, 1);
    g.SetItemText(1, 1, QStringLiteral("keep"));
    g.SetItemState(1, 1, CellReadOnly);
    EXPECT_FALSE(g.PasteFromText(GridCellId(1, 1), "a")); // target itself read-only
    // From (1,2) in three columns only "b" fits, and "c" and "d" fall off the edge. The next line
    // starts again at column 2, so "e" lands in (2,2).
    ASSERT_TRUE(g.PasteFromText(GridCellId(1, 2), "b\tc\td\ne"));
    EXPECT_EQ(g.GetItemText(1, 2), QStringLiteral("b"));
    EXPECT_EQ(g.GetItemText(2, 2), QStringLiteral("e"));
    g.SetItemText(2, 1, QStringLiteral("guard"));
    g.SetItemState(2, 2, CellReadOnly);
    ASSERT_TRUE(g.PasteFromText(GridCellId(2, 1), "p\tq"));
    EXPECT_EQ(g.GetItemText(2, 1), QStringLiteral("p"));
    EXPECT_EQ(g.GetItemText(2, 2), QStringLiteral("e")); // read-only: kept
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("keep"));
}

TEST(GridClipboard, PasteAndCutAreRefusedWithEditingOff)
{
    CGridCtrl g(3, 3, 1, 1);
    g.SetEditable(false);
    g.SetItemText(1, 1, QStringLiteral("name"));
    g.SetItemState(1, 1, CellSelected);
    g.SetFocusCell(1, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("new"));
    g.OnEditPaste();
    g.OnEditCut();
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("name"));
    EXPECT_FALSE(g.OnUpdateEditPaste());
    EXPECT_FALSE(g.OnUpdateEditCut());

    // The clipboard still holds "new", so the same paste now succeeding shows that the editing
    // flag alone refused it before.
    g.SetEditable(true);
    g.SetFocusCell(1, 1);
    EXPECT_TRUE(g.OnUpdateEditPaste());
    g.OnEditPaste();
    EXPECT_EQ(g.GetItemText(1, 1), QStringLiteral("new"));
}
