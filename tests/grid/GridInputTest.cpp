// Keys, scroll bars, the drag image and clicks through a title tip.

#include "GridTestSupport.h"
#include "grid/CInPlaceList.h"
#include "grid/CTitleTip.h"

#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// Drives the grid through key codes, scroll bars and mouse events, and checks where focus, scroll
// position and cell text end up. This struct supplies a small grid with cells of 40 by 20 pixels
// inside a shown parent; its widget is declared first so that it outlives the grid. Other tests
// build a taller grid to make it scroll, or use the shared preset list. The title tip tests
// replace a static focus hook, which they must restore because it is shared by the process.
struct WideGrid {
    QWidget parent;
    CGridCtrl grid{5, 4, 1, 1};
    WideGrid()
    {
        // Comes before the row and column sizes, because creating the window sets them to the
        // defaults.
        grid.Create(QRect(0, 0, 300, 200), &parent, 3);
        for (int r = 0; r < 5; ++r)
            grid.SetRowHeight(r, 20);
        for (int c = 0; c < 4; ++c)
            grid.SetColumnWidth(c, 40);
        parent.resize(320, 220);
        parent.show();
        pumpEvents();
    }
};

} // namespace

TEST(GridInput, TabAndShiftTabWalkTheRows)
{
    WideGrid w;
    CGridCtrl& g = w.grid;
    g.SetFocusCell(2, 1);
    // Columns 1 to 3 are normal, so going back from (2,1) leads to (1,3).
    EXPECT_TRUE(g.OnKeyDown(VK_TAB, MK_SHIFT)); // first normal column: up a row, last column
    EXPECT_EQ(g.GetFocusCell(), GridCellId(1, 3));
    g.OnKeyDown(VK_TAB, MK_SHIFT);
    EXPECT_EQ(g.GetFocusCell(), GridCellId(1, 2));
    g.SetFocusCell(1, 1);
    EXPECT_FALSE(g.OnKeyDown(VK_TAB, MK_SHIFT)); // the very first cell: default handling
    EXPECT_EQ(g.GetFocusCell(), GridCellId(1, 1));
    g.SetFocusCell(1, 3);
    // From the last column Tab goes to the next row, passing over the fixed column 0 to land on
    // (2,1).
    g.OnKeyDown(VK_TAB);
    EXPECT_EQ(g.GetFocusCell(), GridCellId(2, 1));
    EXPECT_FALSE(g.OnKeyDown('Q')); // other keys: default handling
    g.SetFocusCell(-1, -1);
    EXPECT_FALSE(g.OnKeyDown(VK_DOWN)); // no focus cell: nothing
}

TEST(GridInput, TheWindowsScrollBarsFollowTheGridAndMoveIt)
{
    QWidget parent;
    CGridCtrl g(40, 2, 1, 1);
    g.Create(QRect(0, 0, 200, 120), &parent, 4);
    for (int r = 0; r < 40; ++r)
        g.SetRowHeight(r, 20);
    g.SetColumnWidth(0, 40);
    g.SetColumnWidth(1, 100);
    parent.resize(220, 140);
    parent.show();
    pumpEvents();
    // Brings the bars up to date with the row heights set above before they are compared.
    g.UpdateScrollBars();
    QScrollBar* bar = g.GetWindow()->verticalScrollBar();
    const int page = g.GetScrollPage(SB_VERT);
    // The maximum of a Qt scroll bar is the highest value it can take, while the grid's range ends
    // at the last pixel of the contents. One page is therefore taken off: a range end of 199 and a
    // page of 80 would give 120.
    EXPECT_EQ(bar->maximum(), g.GetScrollMax(SB_VERT) - page + 1);
    EXPECT_EQ(bar->pageStep(), page);
    g.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(bar->value(), 20);
    // Changing the bar has to reach the grid as well: 100 pixels are five rows of 20, so row 6
    // becomes the first.
    bar->setValue(100); // the user drags the thumb
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 100);
    EXPECT_EQ(g.GetFirstScrolledCell().row, 6);
    QTest::keyClick(g.GetWindow(), Qt::Key_Home); // no focus cell: the key does nothing
    EXPECT_EQ(g.GetScrollPosition(SB_VERT), 100);
}

TEST(GridInput, DragImageIsTheFocusCell)
{
    WideGrid w;
    w.grid.SetFocusCell(2, 2);
    QPoint hot;
    auto image = w.grid.MakeDragImage(&hot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 20));
    // The hot spot is the last pixel of the 40 by 20 image, its lower right corner.
    EXPECT_EQ(hot, QPoint(39, 19));
    w.grid.SetFocusCell(-1, -1);
    EXPECT_EQ(w.grid.MakeDragImage(&hot), nullptr);
}

TEST(GridInput, AClickOnATitleTipLandsOnTheCellBeneath)
{
    PresetList p;
    auto* saved = CTitleTip::s_appHasFocus;
    // The tip is made to believe that the application has the focus, so the result does not depend
    // on the desktop running the test. The hook is a plain function pointer, so the lambda cannot
    // capture anything.
    CTitleTip::s_appHasFocus = [] { return true; };
    CTitleTip* tip = p.grid.GetTitleTip();
    ASSERT_NE(tip, nullptr);
    QRect cell;
    p.grid.GetCellRect(4, 1, &cell);
    // The hover area is only 4 pixels wide while the text needs far more, so the tip covers more
    // than the area it belongs to.
    tip->Show(QRect(cell.topLeft(), QSize(4, cell.height())), QStringLiteral("Preset 4 with a long name"));
    ASSERT_TRUE(tip->isVisible());
    QTest::mousePress(tip, Qt::LeftButton, {}, QPoint(2, cell.height() / 2));
    EXPECT_FALSE(tip->isVisible());
    // The tip hides at once, but the focus is checked only after the events have run, when the
    // click has reached the cell.
    pumpEvents();
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(4, 1));
    // Ends the press that came through the tip, so the grid is not left waiting for a release.
    p.grid.OnLButtonUp(0, cell.center());
    CTitleTip::s_appHasFocus = saved;
}

TEST(GridInput, MovingOutOfTheHoverAreaHidesTheTip)
{
    PresetList p;
    auto* saved = CTitleTip::s_appHasFocus;
    CTitleTip::s_appHasFocus = [] { return true; };
    CTitleTip* tip = p.grid.GetTitleTip();
    QRect cell;
    p.grid.GetCellRect(2, 1, &cell);
    tip->Show(QRect(cell.topLeft(), QSize(4, cell.height())), QStringLiteral("A name too long for four pixels"));
    ASSERT_TRUE(tip->isVisible());
    QTest::mouseMove(tip, QPoint(2, 2)); // inside: stays
    EXPECT_TRUE(tip->isVisible());
    // This point is at the right end of the tip, still on the tip but outside the 4 pixel hover
    // area. The event is built by hand and sent directly, so it is handled before the next check.
    QMouseEvent away(QEvent::MouseMove, QPointF(tip->width() - 1, 2), tip->mapToGlobal(QPointF(tip->width() - 1, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tip, &away);
    EXPECT_FALSE(tip->isVisible());
    CTitleTip::s_appHasFocus = saved;
}

TEST(GridInput, ComboEditorEscapeRestoresAndDropListStyleOnlyTakesFocus)
{
    PresetList p;
    p.grid.SetEditable(true);
    p.grid.SetColumnCombo(1, {QStringLiteral("One"), QStringLiteral("Two")});
    p.grid.BeginCellEdit(3, 1, VK_LBUTTON);
    auto* list = qobject_cast<CInPlaceList*>(p.grid.GetCellEditor());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), QStringLiteral("Preset 3")); // no choice begins with it
    // "Two" is a valid choice, so only Escape can explain the old text coming back.
    list->setEditText(QStringLiteral("Two"));
    QTest::keyClick(static_cast<QWidget*>(list->lineEdit()), Qt::Key_Escape);
    EXPECT_EQ(p.grid.GetItemText(3, 1), QStringLiteral("Preset 3"));
    // Read before the events are pumped, while the ended editor still exists.
    EXPECT_EQ(list->LastKey(), VK_ESCAPE);
    pumpEvents();

    // Takes effect with the next editor opened. This style has no line edit, so the Tab below goes
    // to the box itself.
    p.grid.SetComboStyle(CBS_DROPDOWNLIST);
    p.grid.SetItemText(2, 1, QStringLiteral("Two"));
    // The typed character must not replace anything here: the box stays on index 1, the choice
    // that matches the cell.
    p.grid.BeginCellEdit(2, 1, 'x');
    list = qobject_cast<CInPlaceList*>(p.grid.GetCellEditor());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsDropDownList());
    EXPECT_EQ(list->lineEdit(), nullptr);
    EXPECT_EQ(list->currentIndex(), 1);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(p.grid.GetItemText(2, 1), QStringLiteral("Two"));
}
