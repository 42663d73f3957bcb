// The bitmap button: pictures per state, its own size and check state, the link
// button's click protocol and the hover notification.
#include "TimerOrder.h"
#include "controls/CBitButton.h"
#include "platform/RecordingTarget.h"
#include "res/Skin.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Delivers the move directly, with no mouse button held and without touching the real pointer. The
// local and global positions are kept in agreement.
void move(QWidget* w, QPoint at)
{
    QMouseEvent e(
        QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// The state carries over from step to step, so the order of the calls matters. The arguments of
// SetBitmaps are normal, hover and pressed for the unchecked button, then the same three for the
// checked one.
TEST(BitButton, ChoosesThePictureOfItsStateAndTakesItsSize)
{
    QWidget parent;
    CBitButton b(&parent, 1001);
    b.resize(10, 10);
    b.SetBitmaps(526, 527, 528, 0, 0, 0); // no checked set: checked shows the unchecked pictures
    EXPECT_EQ(b.CurrentBitmapId(), 526);
    EXPECT_EQ(b.size(), res::Skin::instance().size(526));
    b.setGeometry(5, 6, 80, 40); // a template rectangle of another size
    parent.show();
    // The 80 by 40 rectangle keeps only its corner: once shown, the button is back at its
    // picture's size.
    EXPECT_EQ(b.geometry(), QRect(QPoint(5, 6), res::Skin::instance().size(526)));
    b.SetCheck(1);
    EXPECT_EQ(b.CurrentBitmapId(), 526);
    b.SetHover(true);
    EXPECT_EQ(b.CurrentBitmapId(), 527);
    b.SetBitmaps(526, 527, 528, 529, 530, 531);
    // Check and hover were set before the new pictures came and are kept, so the checked hover
    // picture shows at once.
    EXPECT_EQ(b.CurrentBitmapId(), 530);
    // Pressed shows only while the pointer is over the button.
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(b.CurrentBitmapId(), 531);
    b.SetHover(false);
    // The mouse button is still down here, yet the plain checked picture shows because the hover
    // is gone.
    EXPECT_EQ(b.CurrentBitmapId(), 529);
    QTest::mouseRelease(&b, Qt::LeftButton);
    // The first picture is for the unchecked button and the second for the checked one. The check
    // is still set, so 596 comes first and 641 after it is cleared.
    b.SetDisabledBitmaps(641, 596);
    b.setEnabled(false);
    EXPECT_EQ(b.CurrentBitmapId(), 596);
    b.SetCheck(0);
    EXPECT_EQ(b.CurrentBitmapId(), 641);
}

TEST(BitButton, WithoutPicturesItPaintsTheButtonFaceAndItsCaption)
{
    QWidget parent;
    CBitButton b(&parent, 2828);
    b.resize(60, 20);
    b.setText(QStringLiteral("Preset 7"));
    // All six colours are red, so the search below does not depend on which state the caption is
    // drawn in.
    b.SetTextColors(Qt::red, Qt::red, Qt::red, Qt::red, Qt::red, Qt::red);
    const QImage img = b.grab().toImage();
    EXPECT_EQ(img.size(), QSize(60, 20));
    EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(240, 240, 240));
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
        for (int x = 0; x < img.width() && !red; ++x)
            red = qRed(img.pixel(x, y)) > 180 && qGreen(img.pixel(x, y)) < 120;
    EXPECT_TRUE(red);
}

TEST(BitButton, CheckBoxesKeepTheirOwnCheckHandling)
{
    QWidget parent;
    // The style passed at construction decides the kind. With this one the button toggles itself
    // on a click; without a style it leaves the check to its owner.
    CBitButton box(&parent, 1234, winstyle::BS_AUTOCHECKBOX);
    EXPECT_EQ(box.GetKind(), CBitButton::KindCheckBox);
    box.resize(80, 16);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.GetCheck(), 1);
    CBitButton radio(&parent, 1235, winstyle::BS_AUTORADIOBUTTON);
    EXPECT_EQ(radio.GetKind(), CBitButton::KindRadio);
    CBitButton push(&parent, 1236);
    push.resize(40, 16);
    QTest::mouseClick(&push, Qt::LeftButton);
    EXPECT_EQ(push.GetCheck(), 0); // a click does not toggle an owner-drawn button
}

TEST(BitButton, AClickIsAnOrdinaryCommand)
{
    QWidget parent;
    plat::RecordingTarget target;
    CBitButton b(&parent, 2636);
    b.setMessageTarget(&target);
    b.SetBitmaps(818, 817, 819);
    QTest::mouseClick(&b, Qt::LeftButton);
    ASSERT_TRUE(target.last(plat::WM_COMMAND).has_value());
    // wParam equals the bare control id, so its high word, the notification code, is 0 as for an
    // ordinary button click.
    EXPECT_EQ(target.last(plat::WM_COMMAND)->wParam, 2636u);
    // A double click is one click, as it was for owner-drawn buttons.
    // The system's order: press, release, double click, release.
    target.clear();
    QTest::mouseClick(&b, Qt::LeftButton);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), b.mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &dbl);
    QTest::mouseRelease(&b, Qt::LeftButton);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 1u);
    // The release after the double click has to clear the pressed flag, or the button would stay
    // drawn as held down.
    EXPECT_FALSE(b.IsPressedFlag());
}

TEST(BitButton, TheLinkButtonReportsSingleDoubleAndRightClicks)
{
    QWidget parent;
    plat::RecordingTarget target;
    CBitButton link(&parent, ctl::kIdStripLinkButton);
    link.setMessageTarget(&target);
    link.SetBitmaps(1019, 1019, 1019);
    // Counts only link-click messages with the given code, so that other messages to the target do
    // not disturb the result.
    auto clicks = [&](plat::WParam code) {
        std::size_t n = 0;
        for (const auto& m : target.messages())
            if (m.msg == ctl::WM_USER_LINK_CLICK && m.wParam == code)
                ++n;
        return n;
    };
    // The presses go straight to the button, with no event loop in between: on a
    // loaded machine the 200 ms of the single-click timer could pass inside one.
    auto send = [&link](QEvent::Type type) {
        // A release event names the left button as its cause but no button as still held, whereas
        // press and double click list it as held.
        QMouseEvent e(type, QPointF(3, 3), link.mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&link, &e);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks(ctl::kLinkClickSingle), 0u) << "a single click waits for a second one";
    // The limit is generous for slow machines; the wait ends as soon as the timer has reported the
    // click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks(ctl::kLinkClickSingle) == 1u; }, 60000));

    target.clear();
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks(ctl::kLinkClickDouble), 1u);
    // Well after the single-click timer would have fired: no single click follows.
    ASSERT_TRUE(ctltest::waitPastTimersDueWithin(2 * CBitButton::kLinkClickTimerMs));
    EXPECT_EQ(clicks(ctl::kLinkClickSingle), 0u);

    target.clear();
    QTest::mouseClick(&link, Qt::RightButton);
    EXPECT_EQ(clicks(ctl::kLinkClickRight), 1u);
    // The right click sends its one message and nothing else, neither a command nor a single
    // click.
    EXPECT_EQ(target.messages().size(), 1u);
}

TEST(BitButton, HoverNotificationOncePerNewPoint)
{
    QWidget parent;
    plat::RecordingTarget target;
    CBitButton b(&parent, 4460);
    b.setMessageTarget(&target);
    b.SetBitmaps(526, 527, 528);
    move(&b, QPoint(3, 3));
    EXPECT_EQ(target.count(ctl::WM_USER_HOVER), 0u); // off by default
    b.SetHoverNotify(true);
    move(&b, QPoint(4, 4));
    move(&b, QPoint(4, 4));
    move(&b, QPoint(5, 4));
    // Of the three moves since notification was turned on, the repeated (4, 4) sends nothing,
    // which leaves one message for (4, 4) and one for (5, 4).
    ASSERT_EQ(target.count(ctl::WM_USER_HOVER), 2u);
    // The message carries the id of the button in lParam, so one receiver can tell several buttons
    // apart.
    EXPECT_EQ(target.last(ctl::WM_USER_HOVER)->lParam, 4460);
    EXPECT_TRUE(b.IsHover());
}

TEST(BitButton, LinkedButtonsFollowTheHoverAndAreDroppedWhenHidden)
{
    QWidget parent;
    CBitButton a(&parent, 1), b(&parent, 2);
    a.SetBitmaps(526, 527, 528);
    b.SetBitmaps(526, 527, 528);
    a.SetLinkedButtons(&b, nullptr);
    move(&a, QPoint(2, 2));
    EXPECT_TRUE(b.IsHover());
    QEvent leave(QEvent::Leave);
    // Sent by hand because the moves above were synthetic too: no real pointer ever entered the
    // button, so none would leave it.
    QApplication::sendEvent(&a, &leave);
    EXPECT_FALSE(b.IsHover());
    a.ShowWindow(winstyle::SW_HIDE);
    // sendEvent reaches a hidden widget as well, so b stays without hover because hiding dropped
    // the link and not because the event was lost.
    move(&a, QPoint(2, 2));
    EXPECT_FALSE(b.IsHover());
}
