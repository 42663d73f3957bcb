// The combo button and its drop list: popup placement, picking by click, wheel
// and keyboard, and the caption rules.
#include "controls/CComBoxBtn.h"
#include "controls/CDropBtn.h"
#include "controls/CDropBtnList.h"
#include "controls/CDropBtnWnd.h"
#include "controls/UiState.h"
#include "platform/RecordingTarget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using ctl::WM_USER_ITEM_PICKED;

// A shown page with a combo button of id 1014 and four items, none of them selected. The wheel
// test counts on that empty selection, and the click tests on the page being on the screen.
struct ComboFixture : testing::Test {
    QWidget page;
    plat::RecordingTarget rec;
    CComBoxBtn* combo = nullptr;

    void SetUp() override
    {
        page.resize(400, 300);
        combo = new CComBoxBtn(&page);
        combo->move(20, 20);
        combo->SetBitmaps(701, 702);
        combo->setMessageTarget(&rec);
        ASSERT_TRUE(combo->Create(nullptr, 1014));
        for (const char* s : { "Link_Ril", "Butter_W", "Bessel", "Chebyshev" })
            combo->AddString(QString::fromLatin1(s));
        page.show();
        // Popup positions come from mapToGlobal, so the page must be on the screen before a test
        // compares any geometry.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    // The drop list is a popup window of its own. A failed ASSERT leaves a test at once, and
    // without this the list could stay open while the page is torn down.
    void TearDown() override { combo->HideDropDown(); }

    // visualItemRect answers in viewport coordinates, so the click has to go to the viewport and
    // not to the list itself. The row must exist, and the list must be open for the click to count
    // as a pick.
    void clickItem(int row)
    {
        CDropBtnList* list = combo->List();
        const QPoint p = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
    }
};

} // namespace

// Checks the placement with plain rectangles, so no window is needed. The height passed in is that
// of the items, and the border adds 2 pixels: 112 becomes 114. The top is 119, the last row of a
// 20 pixel button that starts at 100.
TEST(ComBoxBtnPopup, RectangleBelowOrFlippedAbove)
{
    const QRect work(0, 0, 1280, 720);
    // Eight 14-pixel items: a 112-pixel list plus the border, overlapping the
    // button's bottom edge by one pixel.
    const QRect below = CComBoxBtn::PopupRect(QRect(100, 100, 90, 20), work, 90, std::min(130, 8 * 14));
    EXPECT_EQ(below, QRect(100, 119, 90, 114));
    const QRect capped = CComBoxBtn::PopupRect(QRect(100, 100, 90, 20), work, 90, std::min(130, 10 * 14));
    EXPECT_EQ(capped.height(), 132) << "ten items are capped at 130 pixels";
    // Near the bottom of the work area the list opens upwards, ending at the
    // button's top.
    const QRect flipped = CComBoxBtn::PopupRect(QRect(100, 680, 90, 20), work, 90, 112);
    // Opened downwards the list would start at 699 and end at 812, past the work area's last row,
    // 719. Upwards it ends one pixel above the button, 680 - 1.
    EXPECT_EQ(flipped.bottom(), 679);
    EXPECT_EQ(flipped.height(), 114);
    EXPECT_LE(CComBoxBtn::PopupRect(QRect(100, 700, 90, 20), work, 90, 112).bottom(), work.bottom());
}

// Four items are shorter than the cap, so the list height is their sum. With 24 the cap decides,
// and the popup then needs more room than the 50 pixels the work area leaves under the button.
TEST_F(ComboFixture, PopupUsesTheListHeightAndTheWorkArea)
{
    EXPECT_EQ(combo->ListHeight(), 4 * combo->List()->ItemHeight());
    for (int i = 0; i < 20; ++i)
        combo->AddString(QStringLiteral("x%1").arg(i));
    EXPECT_EQ(combo->ListHeight(), CComBoxBtn::kMaxPopupHeight);
    const QRect button(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    // The work area is set relative to the button's real place on the screen, so the result does
    // not depend on where the window system put the page.
    combo->SetWorkArea(QRect(0, 0, 800, button.bottom() + 50));
    combo->ShowDropDown();
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(combo->Popup()->geometry().bottom(), button.top() - 1) << "flipped above the button";
    combo->HideDropDown();
}

// One pick must update four things together: the popup closes, the selection and the caption
// change, the list remembers the pick, and the owner gets one message with the control id in
// wParam and the row in lParam.
TEST_F(ComboFixture, ClickPicksAndNotifies)
{
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(combo->IsDroppedDown());
    clickItem(2);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->Caption(), QStringLiteral("Bessel"));
    EXPECT_EQ(combo->List()->GetLastPick(), 2);
    ASSERT_EQ(rec.count(WM_USER_ITEM_PICKED), 1u);
    EXPECT_EQ(rec.last(WM_USER_ITEM_PICKED)->wParam, 1014u);
    EXPECT_EQ(rec.last(WM_USER_ITEM_PICKED)->lParam, 2);

    combo->SetCurSel(0);
    EXPECT_EQ(combo->Caption(), QStringLiteral("Link_Ril"));
    EXPECT_EQ(rec.count(WM_USER_ITEM_PICKED), 1u) << "SetCurSel never notifies";
}

// The first part clicks the button itself. The second sends the press to the popup, as happens on
// a real screen while a popup is open, with its position converted to the popup's own coordinates.
TEST_F(ComboFixture, ClickOnTheButtonWhileOpenClosesThenReopens)
{
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(combo->IsDroppedDown());
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(combo->IsDroppedDown());
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(combo->IsDroppedDown());

    // The window system hands the press to the open popup: it closes and must
    // not hand the press on to the button, which would open it again.
    CDropBtnWnd* popup = combo->Popup();
    const QPoint overButton = combo->mapToGlobal(QPoint(5, 5));
    QMouseEvent press(QEvent::MouseButtonPress, popup->mapFromGlobal(overButton), overButton, Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &press);
    EXPECT_FALSE(combo->IsDroppedDown());
    // With this attribute set Qt does not pass the closing press on to the widget under the mouse.
    // It must be cleared again by the next opening, as the last check shows, so that it covers one
    // closing press at a time.
    EXPECT_TRUE(popup->testAttribute(Qt::WA_NoMouseReplay));
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(combo->IsDroppedDown()) << "the next click opens it again";
    EXPECT_FALSE(popup->testAttribute(Qt::WA_NoMouseReplay));
}

// Downward turns are negative. -40 and -80 add up to one notch and select row 0, and three more
// notches reach row 3, the last one. At the end the row stays but the owner still gets a message.
TEST_F(ComboFixture, WheelStepsAndRepeatsAtTheEnds)
{
    combo->OnWheel(-40);
    EXPECT_EQ(rec.count(WM_USER_ITEM_PICKED), 0u) << "a small delta waits for a whole notch";
    combo->OnWheel(-80);
    EXPECT_EQ(combo->GetCurSel(), 0) << "with nothing selected a notch selects the first item";
    combo->OnWheel(-120);
    combo->OnWheel(-120);
    combo->OnWheel(-120);
    EXPECT_EQ(combo->GetCurSel(), 3);
    const std::size_t before = rec.count(WM_USER_ITEM_PICKED);
    combo->OnWheel(-120);
    EXPECT_EQ(combo->GetCurSel(), 3);
    EXPECT_EQ(rec.count(WM_USER_ITEM_PICKED), before + 1) << "the last index is posted again";
    EXPECT_EQ(rec.last(WM_USER_ITEM_PICKED)->lParam, 3);
    combo->OnWheel(120);
    EXPECT_EQ(combo->GetCurSel(), 2);
    // 500 would be four whole notches, but it is cut to 120 before it is used. The selection goes
    // from 2 to 1 and nothing is left over for the next turn.
    combo->OnWheel(500);
    EXPECT_EQ(combo->GetCurSel(), 1) << "the accumulator is clamped to one notch";
    EXPECT_EQ(combo->WheelAccumulator(), 0);

    CComBoxBtn up(&page);
    up.Create(nullptr, 7);
    up.AddString(QStringLiteral("a"));
    up.AddString(QStringLiteral("b"));
    up.OnWheel(120);
    EXPECT_EQ(up.GetCurSel(), 0) << "upwards too";

    // This button has no items, so there is no row to select and the selection stays at LB_ERR.
    CComBoxBtn none(&page);
    none.setMessageTarget(&rec);
    none.OnWheel(-120);
    EXPECT_EQ(none.GetCurSel(), CComBoxBtn::LB_ERR) << "an empty list ignores the wheel";
}

// Row 1 is picked first so that there is something to go back to. Setting the row and then calling
// OnSelChange(false) must close the list, put row 1 back and tell the owner nothing.
TEST_F(ComboFixture, KeyboardChangeAwayFromThePopupRestoresTheLastPick)
{
    combo->ShowDropDown();
    clickItem(1);
    combo->ShowDropDown();
    CDropBtnList* list = combo->List();
    // The pick above has already sent a message, so the test compares with this count and not with
    // zero.
    const std::size_t before = rec.count(WM_USER_ITEM_PICKED);
    list->setCurrentRow(3);
    list->OnSelChange(false);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(rec.count(WM_USER_ITEM_PICKED), before);
    EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST_F(ComboFixture, DisabledCaptionAndAlertColour)
{
    EXPECT_EQ(combo->CurrentBitmap(), 701);
    // The move and the leave are sent directly to the button, so the hover picture does not depend
    // on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), combo->mapToGlobal(QPointF(4, 4)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(combo, &move);
    EXPECT_EQ(combo->CurrentBitmap(), 702) << "hover picture";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(combo, &leave);
    EXPECT_EQ(combo->CurrentBitmap(), 701);
    combo->SetCurSel(1);
    combo->SetShowNullWhenDisabled(true);
    combo->EnableWindow(false);
    // No caption while disabled, in either language.
    for (int chinese : { 0, 1 }) {
        uistate::setChineseOverride(chinese);
        EXPECT_TRUE(combo->Caption().isEmpty()) << chinese;
    }
    // A missing disabled picture gives 0. The button does not fall back to its normal picture,
    // 701.
    EXPECT_EQ(combo->CurrentBitmap(), 0) << "no disabled picture set";
    EXPECT_EQ(combo->CaptionColour(), QColor(155, 155, 155));
    combo->EnableWindow(true);
    EXPECT_EQ(combo->Caption(), QStringLiteral("Butter_W"));
    // The override is shared state outside the button. -1 lifts it, so that later tests see the
    // normal language again.
    uistate::setChineseOverride(-1);

    EXPECT_EQ(combo->CaptionColour(), QColor(255, 255, 255));
    // The caption is white until the button takes this id and the highlight is forced on, and then
    // it is red. The highlight override is shared as well and is lifted below.
    ctl::setControlId(combo, CComBoxBtn::kSourceTypeListId);
    uistate::setSourceHighlightOverride(1);
    EXPECT_EQ(combo->CaptionColour(), QColor(255, 0, 0));
    uistate::setSourceHighlightOverride(-1);
}

// The first row added under a new section number becomes that section's header, and later rows
// with the number belong to it. Section 2 is refused with -1 while the list is still empty; an
// accepted row returns its index.
TEST(DropBtnList, SectionsAndHeaders)
{
    CDropBtnWnd popup;
    QWidget owner;
    popup.Create(&owner, [](int) {});
    CDropBtnList* list = popup.List();
    EXPECT_EQ(list->AddSectionItem(QStringLiteral("x"), 2, Qt::white, Qt::white), -1);
    EXPECT_EQ(list->AddSectionItem(QStringLiteral("Head 1"), 1, Qt::yellow, Qt::black), 0);
    list->AddSectionItem(QStringLiteral("a"), 1, Qt::white, Qt::white);
    list->AddSectionItem(QStringLiteral("Head 2"), 2, Qt::yellow, Qt::black);
    list->AddSectionItem(QStringLiteral("b"), 2, Qt::white, Qt::white);
    EXPECT_TRUE(list->Record(2).header);
    EXPECT_EQ(list->SectionCount(), 2);
    // Row 0 is the header of section 1, so its item "a" goes too. Of four rows, "Head 2" and "b"
    // are left.
    list->DeleteString(0);
    EXPECT_EQ(list->count(), 2) << "a header takes its section with it";
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Head 2"));
    list->ResetContent();
    EXPECT_EQ(list->SectionCount(), 0);

    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    list->SetListFont(f);
    const int h = list->ItemHeight();
    QFont big = f;
    big.setPixelSize(30);
    list->SetListFont(big);
    EXPECT_EQ(list->ItemHeight(), h) << "only the first font sets the item height";
}

// Twelve items are enough to reach the height cap. The button is 22 pixels high, so y 21 is its
// last row, and the popup must start on that row.
TEST(DropBtn, DropsBelowAndPicksIntoTheCaption)
{
    QWidget page;
    page.resize(300, 300);
    plat::RecordingTarget rec;
    CDropBtn drop(&page, CDropBtn::Settings { {}, {}, false, {}, QStringLiteral("Pick one") });
    ctl::setControlId(&drop, 3333);
    drop.setMessageTarget(&rec);
    drop.setGeometry(10, 10, 120, 22);
    for (int i = 0; i < 12; ++i)
        drop.AddString(QStringLiteral("Item %1").arg(i));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(drop.IsDroppedDown());
    const QRect popup = drop.Popup()->geometry();
    EXPECT_EQ(popup.top(), drop.mapToGlobal(QPoint(0, 21)).y()) << "over the bottom edge by a pixel";
    EXPECT_EQ(popup.height(), CDropBtn::kMaxPopupHeight + 2);
    // Picks through the popup without a mouse click, which tests the way from the list to the
    // caption and the owner apart from the mouse handling.
    drop.Popup()->Pick(4);
    EXPECT_EQ(drop.Caption(), QStringLiteral("Item 4"));
    ASSERT_EQ(rec.count(WM_USER_ITEM_PICKED), 1u);
    EXPECT_EQ(rec.last(WM_USER_ITEM_PICKED)->wParam, 3333u);
    EXPECT_EQ(rec.last(WM_USER_ITEM_PICKED)->lParam, 4);
    drop.Popup()->hide();
}

// The open list follows the mouse: over the button or the list it stays, and it
// closes once the mouse has left both. (While it is open the window system hands
// every move to it, over the button too.)
TEST(DropBtn, AnOpenListClosesWhenTheMouseLeavesButtonAndList)
{
    QWidget page;
    page.resize(300, 300);
    CDropBtn drop(&page, CDropBtn::Settings { {}, {}, false, {}, QStringLiteral("Pick one") });
    drop.setGeometry(10, 10, 120, 22);
    for (int i = 0; i < 4; ++i)
        drop.AddString(QStringLiteral("Item %1").arg(i));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QTest::mouseMove(&drop, QPoint(5, 5));
    QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(drop.IsDroppedDown());

    QTest::mouseMove(&drop, QPoint(60, 12));
    EXPECT_TRUE(drop.IsDroppedDown()) << "over the button";
    // The same viewport is used again after the list has closed and reopened, so the list has to
    // be reused and not built anew for each opening.
    QWidget* list = drop.List()->viewport();
    QTest::mouseMove(list, QPoint(20, 10));
    EXPECT_TRUE(drop.IsDroppedDown()) << "over the list";
    // The button ends at x 129 and y 31, so this point is well clear of it. Both checks after it
    // matter: the list must close, and the button must drop its hot look.
    QTest::mouseMove(&page, QPoint(250, 250));
    EXPECT_FALSE(drop.IsDroppedDown()) << "over neither";
    EXPECT_FALSE(drop.IsHot());

    // Leaving the list for the page beside the button closes it too.
    QTest::mouseClick(&drop, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(drop.IsDroppedDown());
    QTest::mouseMove(list, QPoint(20, 10));
    QTest::mouseMove(&page, QPoint(200, 40));
    EXPECT_FALSE(drop.IsDroppedDown());
}

// Three conditions are tried in turn: focus on the button, a new point without focus, and an open
// list. Each step moves to a point not used before, so a missing notice cannot be put down to a
// repeated point.
TEST_F(ComboFixture, HoverNoticeOnlyWhileClosedAndUnfocused)
{
    ctl::setControlId(combo, 2820);
    combo->SetHoverNotify(true);
    auto moveTo = [&](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, combo->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(combo, &move);
    };
    combo->setFocus();
    moveTo(QPoint(3, 3));
    EXPECT_EQ(rec.count(ctl::WM_USER_HOVER), 0u) << "no notice while the button has the focus";
    combo->clearFocus();
    moveTo(QPoint(4, 4));
    moveTo(QPoint(4, 4));
    ASSERT_EQ(rec.count(ctl::WM_USER_HOVER), 1u) << "one notice per new point";
    EXPECT_EQ(rec.last(ctl::WM_USER_HOVER)->lParam, 2820);
    EXPECT_TRUE(combo->IsHover());

    combo->ShowDropDown();
    moveTo(QPoint(6, 4));
    EXPECT_EQ(rec.count(ctl::WM_USER_HOVER), 1u) << "the open list holds the focus: nothing to report";
    combo->HideDropDown();
}
