// In-place editing: the editors, their ending keys and what the grid does with
// the result; the choice grid.

#include "GridTestSupport.h"
#include "grid/CInPlaceEdit.h"
#include "grid/CInPlaceList.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// An editable list of four names.
struct EditableGrid : PresetList {
    // Notices raised while the grid is set up are dropped, so the codes a test compares begin with
    // its own actions.
    EditableGrid()
    {
        grid.SetEditable(true);
        grid.SetFocusCell(2, 1);
        owner.clear();
    }
    // The cast gives null both when no editor is open and when it is of the other kind, so edit()
    // and list() also tell which kind the grid chose. Fetch the pointer again after an edit ends,
    // since the next edit has a new object.
    CInPlaceEdit* edit() const { return qobject_cast<CInPlaceEdit*>(grid.GetCellEditor()); }
    CInPlaceList* list() const { return qobject_cast<CInPlaceList*>(grid.GetCellEditor()); }
};

} // namespace

TEST(GridEditor, TypingStartsAnEditThatEnterStores)
{
    EditableGrid e;
    // The character goes to the focus cell, which the fixture set to (2,1).
    e.grid.OnChar('x');
    ASSERT_NE(e.edit(), nullptr);
    EXPECT_EQ(e.owner.codes(), std::vector<int>{LVN_BEGINLABELEDIT});
    EXPECT_EQ(e.edit()->text(), QStringLiteral("x")); // the typed character replaces the text
    EXPECT_EQ(e.edit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The text, the modified flag and the end notice are checked before any event is pumped, so
    // Return must store the result at once. Only the removal of the editor may wait for the event
    // loop.
    QTest::keyClick(e.edit(), Qt::Key_Return);
    EXPECT_EQ(e.grid.GetItemText(2, 1), QStringLiteral("x"));
    EXPECT_TRUE(e.grid.GetModified(2, 1));
    EXPECT_EQ(e.owner.codes(), (std::vector<int>{LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT}));
    pumpEvents();
    EXPECT_EQ(e.grid.GetCellEditor(), nullptr); // the editor deleted itself
}

TEST(GridEditor, EscapeRestoresTheTextAndStillNotifies)
{
    EditableGrid e;
    e.grid.OnChar('q');
    ASSERT_NE(e.edit(), nullptr);
    // The editor now holds "qrs", none of which may reach the cell.
    QTest::keyClicks(e.edit(), QStringLiteral("rs"));
    QTest::keyClick(e.edit(), Qt::Key_Escape);
    EXPECT_EQ(e.grid.GetItemText(2, 1), QStringLiteral("Preset 2"));
    EXPECT_FALSE(e.grid.GetModified(2, 1));
    // The owner gets an end for its begin even when the edit is cancelled, so code that pairs the
    // two stays balanced.
    EXPECT_EQ(e.owner.codes().back(), LVN_ENDLABELEDIT);
}

TEST(GridEditor, AnArrowEndsATypedEditAndOpensTheNextCell)
{
    EditableGrid e;
    e.grid.OnChar('n');
    // One key does three things: it stores "n" in (2,1), moves the focus to (3,1) and opens an
    // editor there. The calls to edit() below therefore return a different object from the one
    // that got the key.
    QTest::keyClick(e.edit(), Qt::Key_Down);
    EXPECT_EQ(e.grid.GetItemText(2, 1), QStringLiteral("n"));
    EXPECT_EQ(e.grid.GetFocusCell(), GridCellId(3, 1));
    ASSERT_NE(e.edit(), nullptr);
    EXPECT_EQ(e.edit()->Row(), 3);
    EXPECT_EQ(e.edit()->text(), QStringLiteral("Preset 3")); // opened by a key: nothing typed
    // With the whole text selected, the next typed character replaces it, as it does when typing
    // opens the edit.
    EXPECT_EQ(e.edit()->selectedText(), QStringLiteral("Preset 3"));
}

TEST(GridEditor, AMouseOpenedEditKeepsArrowsForTheCaretUntilCtrl)
{
    EditableGrid e;
    // The third argument says what opened the edit. With the mouse button the caret stands after
    // the text, at 8 for "Preset 2", and a plain Left moves it to 7 instead of ending the edit.
    e.grid.BeginCellEdit(2, 1, VK_LBUTTON);
    CInPlaceEdit* ed = e.edit();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->cursorPosition(), int(ed->text().size()));
    QTest::keyClick(ed, Qt::Key_Left);
    EXPECT_EQ(ed->cursorPosition(), int(ed->text().size()) - 1);
    EXPECT_EQ(e.grid.GetCellEditor(), ed);
    // Removes the begin notice of the first edit, so the codes below come from Ctrl+Left alone.
    e.owner.clear();
    QTest::keyClick(ed, Qt::Key_Left, Qt::ControlModifier);
    // Ended; the key then moves the focus (nowhere left of the name) and the next
    // edit opens at once.
    EXPECT_EQ(e.owner.codes(), (std::vector<int>{LVN_ENDLABELEDIT, LVN_BEGINLABELEDIT}));
    // The old pointer is only compared here, not used, because its edit has ended.
    EXPECT_NE(e.grid.GetCellEditor(), ed);
}

TEST(GridEditor, TextIsLimitedToEightCodePageBytes)
{
    EditableGrid e;
    // One typed character and eight more make nine, so the "9" has to be refused.
    e.grid.OnChar('1');
    QTest::keyClicks(e.edit(), QStringLiteral("23456789"));
    EXPECT_EQ(e.edit()->text(), QStringLiteral("12345678"));
    e.edit()->setText(QString());
    // The limit counts bytes and not characters: four characters of two bytes each fill all eight,
    // so a fifth is refused whole rather than cut in half.
    e.edit()->insert(QStringLiteral("场景场景"));
    e.edit()->insert(QStringLiteral("名")); // a ninth and tenth byte
    EXPECT_EQ(e.edit()->text(), QStringLiteral("场景场景"));
}

TEST(GridEditor, TheEditWidensWithItsTextAndNeverShrinks)
{
    EditableGrid e;
    // A narrow column makes the typed text outgrow the cell.
    e.grid.SetColumnWidth(1, 40);
    e.grid.OnChar('w');
    CInPlaceEdit* ed = e.edit();
    const int start = ed->width();
    // With the opening "w" this makes eight characters, just within the byte limit, so all of them
    // count towards the width.
    QTest::keyClicks(ed, QStringLiteral("wwwwwww"));
    const int wide = ed->width();
    EXPECT_GT(wide, start);
    // Growth stops at the right edge of the visible area.
    EXPECT_LE(ed->geometry().right(), e.grid.GetWindow()->viewport()->rect().right());
    QTest::keyClick(ed, Qt::Key_Backspace);
    QTest::keyClick(ed, Qt::Key_Backspace);
    EXPECT_EQ(ed->width(), wide);
}

TEST(GridEditor, DoubleClickWithEditingOnOpensTheEditorOnRelease)
{
    EditableGrid e;
    // An ordinary click comes first, as it would from a user, and leaves the focus on the cell
    // before the double click.
    e.click(3, 1);
    // The double click only puts the grid in a waiting mode; the release opens the editor. Opened
    // by the mouse, it keeps the arrows for the caret.
    e.grid.OnLButtonDblClk(0, e.centre(3, 1));
    EXPECT_EQ(e.grid.GetMouseMode(), MousePrepareEdit);
    EXPECT_EQ(e.grid.GetCellEditor(), nullptr);
    e.grid.OnLButtonUp(0, e.centre(3, 1));
    ASSERT_NE(e.edit(), nullptr);
    EXPECT_FALSE(e.edit()->ExitsOnArrows());
}

TEST(GridEditor, ReadOnlyCellsAndEditingOffOpenNoEditor)
{
    EditableGrid e;
    // The flag is or-ed in so that the cell keeps the state bits it already has.
    e.grid.SetItemState(2, 1, e.grid.GetItemState(2, 1) | CellReadOnly);
    e.grid.OnChar('x');
    EXPECT_EQ(e.grid.GetCellEditor(), nullptr);
    e.grid.SetEditable(false);
    // Row 3 is not read-only, so only the editing switch can stop this edit.
    e.grid.BeginCellEdit(3, 1, 'x');
    EXPECT_EQ(e.grid.GetCellEditor(), nullptr);
    // Other notices may have been recorded, so the check only rules out a begin notice as the last
    // one.
    EXPECT_TRUE(e.owner.notices.empty() || e.owner.codes().back() != LVN_BEGINLABELEDIT);
}

TEST(GridComboGrid, ChoicesGuardTheTextsOfNormalRows)
{
    CComboGridCtrl g;
    g.SetRowCount(3);
    g.SetColumnCount(3);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(1);
    // Column 0 is fixed and takes no choices, so looking it up gives -1.
    EXPECT_FALSE(g.SetColumnCombo(0, {QStringLiteral("x")}));
    EXPECT_EQ(g.FindComboColumn(0), -1);
    ASSERT_TRUE(g.SetColumnCombo(2, {QStringLiteral("Low"), QStringLiteral("High")}));
    // The result is not the column number: column 2, the first column given choices, yields 0.
    EXPECT_EQ(g.FindComboColumn(2), 0);
    EXPECT_TRUE(g.SetItemText(1, 2, QStringLiteral("High")));
    // The match is case-sensitive, and a refused text leaves the old one in place.
    EXPECT_FALSE(g.SetItemText(1, 2, QStringLiteral("high")));
    EXPECT_EQ(g.GetItemText(1, 2), QStringLiteral("High"));
    EXPECT_TRUE(g.SetItemText(0, 2, QStringLiteral("high"))); // the heading is free
    EXPECT_TRUE(g.SetItemText(1, 1, QStringLiteral("anything")));

    GridItemRecord item;
    item.row = 2;
    item.col = 2;
    // The mask names both fields, so the refused text must hold back a format that would be valid
    // alone.
    item.mask = ItemText | ItemFormat;
    item.text = QStringLiteral("Medium");
    item.format = DT_CENTER;
    EXPECT_FALSE(g.SetItem(&item));
    EXPECT_EQ(g.GetItemFormat(2, 2), 0u); // nothing of a refused record is applied
    item.text = QStringLiteral("Low");
    EXPECT_TRUE(g.SetItem(&item));
    EXPECT_EQ(g.GetItemFormat(2, 2), DT_CENTER);

    // Index 1 picks "High", the second choice. Index 2 is past the end of the two choices, and
    // column 1 has none, so both calls after it fail.
    EXPECT_TRUE(g.SetItemTextByIndex(2, 2, 1));
    EXPECT_EQ(g.GetItemText(2, 2), QStringLiteral("High"));
    EXPECT_FALSE(g.SetItemTextByIndex(2, 2, 2));
    EXPECT_FALSE(g.SetItemTextByIndex(2, 1, 0));
}

TEST(GridComboGrid, AListedColumnEditsWithTheComboBox)
{
    EditableGrid e;
    // Narrower than the long choice, so the editor has to grow beyond its cell.
    e.grid.SetColumnWidth(1, 30);
    const QStringList choices = {QStringLiteral("Preset 2"), QStringLiteral("A very long choice text")};
    ASSERT_TRUE(e.grid.SetColumnCombo(1, choices));
    e.grid.BeginCellEdit(2, 1, VK_LBUTTON);
    CInPlaceList* l = e.list();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count(), 2);
    EXPECT_EQ(l->currentIndex(), 0); // the first choice that begins with the text
    EXPECT_GT(l->width(), 30);       // widened to the list
    EXPECT_EQ(l->width(), l->ListWidth() + 1);
    EXPECT_EQ(l->maxVisibleItems(), 4);
    l->setCurrentIndex(1);
    // An editable combo box takes its typing through its line edit, so the key is sent there and
    // not to the box.
    QTest::keyClick(l->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(e.grid.GetItemText(2, 1), QStringLiteral("A very long choice text"));
    EXPECT_EQ(e.owner.codes().back(), LVN_ENDLABELEDIT);
}

// The fixture's grid can hold choices, but a column without them gets the plain edit and not an
// empty list.
TEST(GridComboGrid, WithoutChoicesItEditsLikeThePlainGrid)
{
    EditableGrid e;
    e.grid.OnChar('z');
    EXPECT_NE(e.edit(), nullptr);
    EXPECT_EQ(e.list(), nullptr);
}
