// Painting, the drop target and the title tip.

#include "GridTestSupport.h"
#include "grid/CGridDropTarget.h"
#include "grid/CTitleTip.h"
#include "grid/DdxAttachGrid.h"
#include "controls/ControlMessages.h"

#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace grid;

namespace {

// Draws the whole client area into an image by calling OnDraw directly. The magenta fill makes a
// spot that the grid leaves unpainted stand out from the white background.
QImage render(CGridCtrl& g)
{
    const QSize size = g.GetClientRect().size();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    g.OnDraw(&p, QRect(QPoint(0, 0), size));
    return image;
}

} // namespace

TEST(GridPaint, FocusRowHeadingsAreSunkenAndTheFocusShowsSelected)
{
    PresetList p;
    // Row 3 gets the focus, so its heading in column 0 should look pressed while the heading of
    // row 2 should not.
    p.click(3, 1);
    const QImage img = render(p.grid);
    QRect focus, sunken, raised, line;
    p.grid.GetCellRect(3, 1, &focus);
    p.grid.GetCellRect(3, 0, &sunken);
    p.grid.GetCellRect(2, 0, &raised);
    EXPECT_EQ(img.pixelColor(focus.center()), QColor(0, 120, 215)); // highlight, not a black frame
    // A raised heading has a white edge at its top left corner. The sunken one is checked by the
    // lack of that white, not by an exact shade.
    EXPECT_EQ(img.pixelColor(raised.topLeft()), QColor(255, 255, 255));
    EXPECT_NE(img.pixelColor(sunken.topLeft()), QColor(255, 255, 255));
    p.grid.GetCellRect(4, 1, &line);
    // The grid line takes the last pixel row inside the cell rectangle, in the colour that
    // PresetList sets.
    EXPECT_EQ(img.pixelColor(QPoint(line.center().x(), line.bottom())), QColor(51, 153, 255)); // grid line
    EXPECT_EQ(img.pixelColor(line.center()), QColor(255, 255, 255));
}

TEST(GridPaint, NothingOfTheCellsIsPaintedWhileDrawingIsOff)
{
    PresetList p;
    p.grid.SetRedraw(false);
    // The return value tells whether the cell was drawn, so it is false here and true once drawing
    // is back on.
    EXPECT_FALSE(p.grid.RedrawCell(2, 1));
    const QImage img = render(p.grid);
    QRect cell;
    p.grid.GetCellRect(4, 1, &cell);
    EXPECT_EQ(img.pixelColor(cell.center()), QColor(255, 255, 255)); // background only
    p.grid.SetRedraw(true);
    EXPECT_TRUE(p.grid.RedrawCell(2, 1));
}

TEST(GridPaint, SystemColourChangeFollowsOnlyUnchangedColours)
{
    CGridCtrl g(2, 2);
    // This makes the text colour a custom one; the fixed text and the text background keep their
    // system defaults.
    g.SetTextColor(RGB(200, 0, 0));
    GridSystemColours now;
    now.windowText = RGB(10, 10, 10);
    now.window = RGB(20, 20, 20);
    g.OnSysColorChange(now);
    // The custom colour survives the change, while the two untouched colours take the new window
    // text and window values.
    EXPECT_EQ(g.GetTextColor(), RGB(200, 0, 0));
    EXPECT_EQ(g.GetFixedTextColor(), RGB(10, 10, 10));
    EXPECT_EQ(g.GetTextBkColor(), RGB(20, 20, 20));
}

TEST(GridDropTarget, DragsReachOnlyTheRegisteredGridAndNeedDragAndDrop)
{
    PresetList p;
    CGridDropTarget* target = p.grid.GetDropTarget();
    // Creating the grid window has already registered the target, so the second attempt below has
    // to return false.
    ASSERT_TRUE(target->IsRegistered());
    EXPECT_FALSE(target->Register(&p.grid)); // once only
    QMimeData text;
    text.setText(QStringLiteral("New name"));
    QWidget other;
    QWidget* wnd = p.grid.GetWindow();
    const QPoint cell = p.centre(2, 1);
    // The window passed in is compared with the registered one, so a drag over another widget gets
    // no effect even at a valid cell position.
    EXPECT_EQ(target->OnDragEnter(&other, &text, 0, cell), DROPEFFECT_NONE);
    EXPECT_EQ(target->OnDragScroll(&other, MK_CONTROL, cell), DROPEFFECT_NONE);
    // Control selects copy, no modifier selects move.
    EXPECT_EQ(target->OnDragScroll(wnd, MK_CONTROL, cell), DROPEFFECT_COPY); // never auto-scrolls
    EXPECT_EQ(target->OnDragScroll(wnd, 0, cell), DROPEFFECT_MOVE);
    // The preset list: drag and drop off, editing off.
    EXPECT_EQ(target->OnDragEnter(wnd, &text, 0, cell), DROPEFFECT_NONE);
    EXPECT_FALSE(target->OnDrop(wnd, &text, DROPEFFECT_MOVE, cell));

    // Both switches have to be on; with either state of the preset list, the same drag was refused
    // above.
    p.grid.SetEditable(true);
    p.grid.EnableDragAndDrop(true);
    EXPECT_EQ(target->OnDragEnter(wnd, &text, 0, cell), DROPEFFECT_MOVE);
    // Entering marks the cell under the pointer. The mark has to go as soon as the drag leaves
    // that cell, even when the next one refuses the drop.
    EXPECT_TRUE(p.grid.GetItemState(2, 1) & CellDropHilited);
    EXPECT_EQ(target->OnDragOver(wnd, &text, MK_CONTROL, cell), DROPEFFECT_COPY);
    EXPECT_EQ(target->OnDragOver(wnd, &text, 0, p.centre(0, 1)), DROPEFFECT_NONE); // fixed cell
    EXPECT_FALSE(p.grid.GetItemState(2, 1) & CellDropHilited);
    // Brings the drag back so that the cell is marked again; the drop then has to remove the mark
    // itself.
    target->OnDragOver(wnd, &text, 0, cell);
    EXPECT_TRUE(target->OnDrop(wnd, &text, DROPEFFECT_COPY, cell));
    EXPECT_EQ(p.grid.GetItemText(2, 1), QStringLiteral("New name"));
    EXPECT_FALSE(p.grid.GetItemState(2, 1) & CellDropHilited);
}

TEST(GridTitleTip, ShowsOnlyTextThatDoesNotFit)
{
    PresetList p;
    // The hook is static and so shared by all tips, which is why the old one is kept and put back
    // at the end.
    auto* saved = CTitleTip::s_appHasFocus;
    // Stands in for the real focus check, as a test run need not have the active window.
    CTitleTip::s_appHasFocus = [] { return true; };
    CTitleTip tip;
    tip.Create(p.grid.GetWindow());
    QFont font(QStringLiteral("Liberation Sans"), 10);
    const QString text = QStringLiteral("Some long preset name");
    // The tip shows its text with a space on each side, so the limit is measured with those spaces
    // included.
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral(" ") + text + QStringLiteral(" "));
    // One pixel wider than the text: it fits and no tip appears. Two pixels less, in the next
    // call, is one too few and the tip shows.
    tip.Show(QRect(10, 10, width + 1, 20), text, 0, nullptr, &font);
    EXPECT_FALSE(tip.isVisible());
    tip.Show(QRect(10, 10, width - 1, 20), text, 0, nullptr, &font);
    ASSERT_TRUE(tip.isVisible());
    // The tip is placed in screen coordinates while the rectangle passed to Show is relative to
    // the viewport.
    const QPoint origin = p.grid.GetWindow()->viewport()->mapToGlobal(QPoint(10, 10));
    EXPECT_EQ(tip.pos(), origin);
    EXPECT_EQ(tip.Text(), QStringLiteral(" ") + text + QStringLiteral(" "));

    const QRect hover(0, 0, 300, 40);
    tip.Show(QRect(50, 50, 10, 20), text, 0, &hover, &font); // visible: stays, new hover area
    EXPECT_EQ(tip.pos(), origin);
    // The hover area is kept relative to the tip, which still sits at (10, 10), so the rectangle
    // moves by -10 in both directions.
    EXPECT_EQ(tip.HoverRect(), hover.translated(-QPoint(10, 10)));

    tip.Hide();
    EXPECT_FALSE(tip.isVisible());
    // An empty rectangle has no cell to cover, so the tip stays hidden.
    tip.Show(QRect(), text);
    EXPECT_FALSE(tip.isVisible());
    CTitleTip::s_appHasFocus = saved;
}

TEST(GridTitleTip, AKeyHidesTheTipAndReachesTheGrid)
{
    PresetList p;
    auto* saved = CTitleTip::s_appHasFocus;
    CTitleTip::s_appHasFocus = [] { return true; };
    CTitleTip tip;
    tip.Create(p.grid.GetWindow());
    QRect cell;
    p.grid.GetCellRect(1, 1, &cell);
    // A width of 5 pixels is too small for the text, which forces the tip to appear.
    tip.Show(QRect(cell.topLeft(), QSize(5, cell.height())), QStringLiteral("Preset 1"));
    ASSERT_TRUE(tip.isVisible());
    QTest::keyClick(&tip, Qt::Key_Down);
    EXPECT_FALSE(tip.isVisible());
    // The key was sent to the tip, not to the grid. Pumping gives the forwarded key time to arrive
    // before the focus is checked.
    pumpEvents();
    EXPECT_EQ(p.grid.GetFocusCell(), GridCellId(2, 1));
    CTitleTip::s_appHasFocus = saved;
}

TEST(GridWindow, AttachingToATemplateControlTakesItsPlaceAndId)
{
    QWidget dialog;
    auto* placeholder = new QWidget(&dialog);
    placeholder->setGeometry(21, 4, 302, 150);
    // The id is what DdxAttachGrid uses to find the control inside the dialog.
    ctl::setControlId(placeholder, 2724);
    CComboGridCtrl g;
    ASSERT_TRUE(DdxAttachGrid(&dialog, 2724, g));
    ASSERT_TRUE(g.IsWindow());
    EXPECT_EQ(g.GetDlgCtrlID(), 2724);
    EXPECT_EQ(g.GetWindow()->geometry(), QRect(21, 4, 302, 150));
    // The dialog is not shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the placeholder itself was hidden.
    EXPECT_FALSE(placeholder->isVisibleTo(&dialog));
    EXPECT_TRUE(g.GetDropTarget()->IsRegistered());
    ASSERT_NE(g.GetTitleTip(), nullptr);
    // The sizes come from the grid font before the counts are set.
    EXPECT_GT(g.GetMargin(), 0);
    g.SetRowCount(7);
    // Rows made after attaching take the default height that was worked out from the font; row 6
    // is the last of them.
    EXPECT_EQ(g.GetRowHeight(6), g.GetDefaultRowHeight());
    EXPECT_TRUE(DdxAttachGrid(&dialog, 2724, g)); // a second exchange changes nothing

    CGridCtrl none;
    // No child of the dialog has id 999, so there is nothing to replace and the call reports
    // failure.
    EXPECT_FALSE(DdxAttachGrid(&dialog, 999, none));
}
