// XP, PNG and skin buttons: which picture each state shows, their notices and
// the channel their repeat messages travel on.
#include "controls/CBtnPng.h"
#include "controls/CXPButton.h"
#include "controls/ControlCursor.h"
#include "controls/ControlMessages.h"
#include "controls/CxSkinButton.h"
#include "controls/UiState.h"
#include "platform/RecordingTarget.h"
#include "res/Skin.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest/QTest>

#include "res/SkinFonts.h"

#include <gtest/gtest.h>

namespace {

using ctl::WM_USER_AUTO_REPEAT;
using ctl::WM_USER_AUTO_REPEAT_END;
using ctl::WM_USER_HOVER;

// A parent that is itself a message target, as the main view is for its own
// messages.
class ViewLike : public QWidget, public plat::RecordingTarget { };

// Reads its colour at each paint, so a test can change the field and see the new colour in the
// next render without any further call.
class Backdrop : public QWidget {
public:
    QColor colour { 200, 30, 30 };
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
};

// Paints a widget and its children into an image without showing it. The white fill makes an
// unpainted pixel recognisable, since the colours the tests expect all differ from white.
QImage render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img);
    return img;
}

// Lets posted messages arrive. Handling one may post another, so the loop runs several rounds,
// each limited to 10 milliseconds. Tests need this wherever a button posts a message and does not
// call its receiver directly.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Registers a PNG test picture: an opaque square with transparent corners.
void addTestPng(int id, QColor colour)
{
    res::SkinEntry e;
    e.kind = res::ResKind::Png;
    e.id = id;
    e.size = QSize(20, 20);
    e.role = QStringLiteral("test png");
    // The square covers pixels 4 to 15 of a 20 pixel picture, so a 4 pixel frame is never painted
    // and stays transparent.
    e.paint = [colour](QPainter& p, const res::SkinEntry&) { p.fillRect(QRect(4, 4, 12, 12), colour); };
    res::Skin::instance().add(e);
}

} // namespace

// The six ids are two triples of normal, hover and pressed: the first for a button that is on, the
// second for one that is off. 8831 and 8833 occur in both with their roles swapped, so mixing up
// the triples shows at once.
TEST(XPButton, StateChoosesThePicture)
{
    CXPButton b;
    b.SetBitmaps(8830, 8831, 8833, 8832, 8833, 8831);
    EXPECT_EQ(b.GetCheck(), 1) << "a new button is on";
    EXPECT_EQ(b.ShownBitmap(), 8830) << "and shows its first triple";
    EXPECT_EQ(b.size(), res::Skin::instance().size(8830)) << "sized to the picture";

    struct Case {
        int on;
        bool hover, pressed;
        int id;
    };
    // The rows with pressed but no hover expect the normal picture: a held button looks released
    // while the mouse is away from it.
    const Case cases[] = {
        { 1, false, false, 8830 },
        { 1, true, false, 8831 },
        { 1, true, true, 8833 },
        { 1, false, true, 8830 },
        { 0, false, false, 8832 },
        { 0, true, false, 8833 },
        { 0, true, true, 8831 },
        { 0, false, true, 8832 },
    };
    for (const Case& c : cases) {
        b.SetCheck(c.on);
        // Starts each row without the hover of the row before. The release at the end of the loop
        // does the same for the pressed state.
        b.OnMouseLeave();
        if (c.hover)
            b.OnMouseEnter(QPoint(3, 3), 0);
        if (c.pressed)
            QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(3, 3));
        if (c.pressed && !c.hover)
            b.OnMouseLeave(); // the mouse went off while the button is held
        EXPECT_EQ(b.ChosenBitmap(), c.id) << "on " << c.on << " hover " << c.hover << " pressed " << c.pressed;
        if (c.pressed)
            QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(3, 3));
    }
}

// ChosenBitmap is the id the state asks for and may be 0; ShownBitmap is the picture really in
// place. Code that needs to know what the user sees must use the second.
TEST(XPButton, MissingPictureKeepsThePreviousLookAndOtherModes)
{
    CXPButton b;
    b.SetBitmaps(8830, 0, 0, 8832, 0, 0);
    b.OnMouseEnter(QPoint(1, 1), 0);
    EXPECT_EQ(b.ChosenBitmap(), 0);
    EXPECT_EQ(b.ShownBitmap(), 8830) << "a state without a picture leaves the old one";
    // The two setters take their ids in opposite order. The button is on throughout, and the
    // alternate pair gives its second id, 7002, while the disabled pair gives its first, 744.
    b.SetAlternateBitmaps(7000, 7002);
    b.SetAlternate(true);
    EXPECT_EQ(b.ShownBitmap(), 7002) << "alternate on-id whatever the hover";
    b.SetDisabledBitmaps(744, 746);
    b.SetDisabled(true);
    EXPECT_FALSE(b.isEnabled());
    // The alternate mode is still on here, so the disabled picture takes precedence over it.
    EXPECT_EQ(b.ShownBitmap(), 744);
}

// A notice needs both a new entry and a new point. (4, 4) is a new point without an entry, and the
// last (5, 5) is an entry at the old point, so four entering calls give two messages.
TEST(XPButton, HoverNoticeOncePerEntry)
{
    QWidget parent;
    plat::RecordingTarget rec;
    CXPButton b(&parent);
    ctl::setControlId(&b, 5320);
    b.setMessageTarget(&rec);
    b.SetHoverNotify(true);
    b.OnMouseEnter(QPoint(2, 2), ctl::MK_LBUTTON);
    b.OnMouseEnter(QPoint(4, 4), 0); // moving inside: no new entry
    ASSERT_EQ(rec.count(WM_USER_HOVER), 1u);
    // The mouse flags passed to OnMouseEnter travel in wParam, and the control id is in lParam.
    EXPECT_EQ(rec.last(WM_USER_HOVER)->wParam, ctl::MK_LBUTTON);
    EXPECT_EQ(rec.last(WM_USER_HOVER)->lParam, 5320);
    b.OnMouseLeave();
    b.OnMouseEnter(QPoint(5, 5), 0);
    EXPECT_EQ(rec.count(WM_USER_HOVER), 2u);
    b.OnMouseLeave();
    b.OnMouseEnter(QPoint(5, 5), 0);
    EXPECT_EQ(rec.count(WM_USER_HOVER), 2u) << "an entry at the last reported point sends nothing";
}

// A click sends one WM_COMMAND with the control id in the low word of wParam. The check state
// stays 0, so an owner that wants a toggle has to call SetCheck itself.
TEST(XPButton, ClickIsAnOrdinaryCommandAndDoesNotToggle)
{
    QWidget parent;
    plat::RecordingTarget rec;
    CXPButton b(&parent);
    ctl::setControlId(&b, 5686);
    b.setMessageTarget(&rec);
    b.SetBitmaps(744, 747, 747, 746, 745, 745);
    b.SetCheck(0);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_EQ(rec.count(plat::WM_COMMAND), 1u);
    EXPECT_EQ(ctl::loWord(rec.last(plat::WM_COMMAND)->wParam), 5686u);
    EXPECT_EQ(b.GetCheck(), 0) << "the owner decides the state";
}

TEST(XPButton, RepeatTravelsOnTheControlChannelOnly)
{
    // The main view uses WM_USER+301 for a message of its own: a repeat must not
    // reach it as a message.
    ViewLike view;
    CXPButton onView(&view);
    ctl::setControlId(&onView, 1413);
    onView.SetAutoRepeat(true);
    int signalled = 0;
    // On such a parent the repeat can be seen only through this signal. Its second argument counts
    // the repeats, which is why two timer calls end at 2.
    QObject::connect(&onView, &CXPButton::autoRepeated, [&](int id, int n) {
        EXPECT_EQ(id, 1413);
        signalled = n;
    });
    onView.OnRepeatTimer();
    onView.OnRepeatTimer();
    EXPECT_EQ(view.count(WM_USER_AUTO_REPEAT_END), 0u);
    EXPECT_EQ(signalled, 2);

    QWidget page;
    std::vector<plat::Message> got;
    // Installing a handler makes the page a receiver for control messages, which the view above is
    // not. The repeat then arrives there with the control id in wParam and the count in lParam.
    ctl::ControlHost::install(&page, [&](const plat::Message& m) {
        got.push_back(m);
        return plat::LParam(0);
    });
    CXPButton onPage(&page);
    ctl::setControlId(&onPage, 1976);
    onPage.OnRepeatTimer();
    // The message may still be waiting in the event queue, so the loop has to run before the
    // result is read.
    drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_USER_AUTO_REPEAT_END);
    EXPECT_EQ(got[0].wParam, 1976u);
    EXPECT_EQ(got[0].lParam, 1);
}

// ShownSlot is what the state asks for and ResolvedSlot is what can be drawn. With three images
// loaded, the checked slots have none of their own and resolve to Pressed, the last one loaded.
TEST(BtnPng, StatesWithoutImagesShowTheOneRenderedBefore)
{
    // Forces the non-Chinese set, so that the expected slots do not depend on the language setting
    // of the machine.
    uistate::setChineseOverride(0);
    CBtnPng b;
    b.LoadImages(7100, 7101, 7102);
    EXPECT_EQ(b.size(), res::Skin::instance().size(7100, res::ResKind::Png)) << "sized to the first image";
    using S = CBtnPng::Slot;
    struct Case {
        int check;
        bool hover, pressed;
        S shown, drawn;
    };
    const Case cases[] = {
        { 0, false, false, S::Normal, S::Normal },
        { 0, true, false, S::Hover, S::Hover },
        { 0, true, true, S::Pressed, S::Pressed },
        { 1, false, false, S::CheckedNormal, S::Pressed },
        { 1, true, false, S::CheckedHover, S::Pressed },
        { 1, true, true, S::CheckedPressed, S::Pressed },
    };
    for (const Case& c : cases) {
        b.SetCheck(c.check);
        b.SetHover(c.hover);
        if (c.pressed)
            QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(b.ShownSlot(), c.shown);
        EXPECT_EQ(b.ResolvedSlot(b.ShownSlot()), c.drawn);
        if (c.pressed)
            QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(3, 3));
    }
    b.LoadCheckedImages(7103, 7104, 7105);
    b.SetCheck(1);
    b.SetHover(false);
    EXPECT_EQ(b.ResolvedSlot(b.ShownSlot()), S::CheckedNormal) << "images loaded later are shown";
    b.setEnabled(false);
    EXPECT_EQ(b.ShownSlot(), S::DisabledChecked);
    // CheckedNormal was the slot in use just before, yet the result is CheckedPressed. What counts
    // is the last image loaded into the set, not the last one shown.
    EXPECT_EQ(b.ResolvedSlot(S::DisabledChecked), S::CheckedPressed);
    uistate::setChineseOverride(-1);
}

// The slot is worked out anew each time it is asked for. Switching the language or the check state
// is enough to change it, with no reloading in between.
TEST(BtnPng, ChineseSetFollowsTheLanguageAtPaintTime)
{
    CBtnPng b;
    b.LoadImages(7100, 7101, 7102);
    b.LoadChineseImages(7110, 7111, 7112, 7112, 7112, 7112);
    uistate::setChineseOverride(0);
    EXPECT_EQ(b.ShownSlot(), CBtnPng::Normal);
    uistate::setChineseOverride(1);
    EXPECT_EQ(b.ShownSlot(), CBtnPng::CnNormal);
    b.SetCheck(1);
    EXPECT_EQ(b.ShownSlot(), CBtnPng::CnCheckedNormal);
    uistate::setChineseOverride(-1);
}

// The button sits at (10, 10), so page pixel (11, 11) is its own pixel (1, 1) in the transparent
// frame, and (20, 20) is its pixel (10, 10) inside the blue square.
TEST(BtnPng, BackgroundShowsThroughAfterItChanges)
{
    addTestPng(9901, QColor(0, 0, 255));
    Backdrop page;
    page.resize(60, 60);
    CBtnPng b(&page);
    b.move(10, 10);
    // The same picture serves all three states, so the pixels checked do not depend on hover or
    // press.
    b.LoadImages(9901, 9901, 9901);
    QImage img = render(page);
    EXPECT_EQ(img.pixelColor(11, 11), QColor(200, 30, 30)) << "a transparent corner shows the page";
    EXPECT_EQ(img.pixelColor(20, 20), QColor(0, 0, 255));
    // A language switch repaints the page in other colours: the button's
    // transparent parts follow at the next paint.
    page.colour = QColor(30, 200, 30);
    img = render(page);
    EXPECT_EQ(img.pixelColor(11, 11), QColor(30, 200, 30));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(0, 0, 255));
}

// The enter event only starts the wait, and hover begins later by itself. The test therefore has
// to run the event loop until the state changes.
TEST(BtnPng, HoverStartsAfterTheHoverTimeAndNotifies)
{
    QWidget parent;
    plat::RecordingTarget rec;
    CBtnPng b(&parent);
    ctl::setControlId(&b, 4605);
    b.setMessageTarget(&rec);
    b.LoadImages(7100, 7101, 7102);
    b.SetHoverNotify(true);
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_FALSE(b.GetHover()) << "not at the first move";
    // The wait ends as soon as hover is on. The long limit matters on a slow machine and costs
    // time only when the test fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.GetHover(); }, 60000));
    for (QPoint p : { QPoint(5, 5), QPoint(5, 5), QPoint(6, 5) }) {
        QMouseEvent move(QEvent::MouseMove, p, b.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&b, &move);
    }
    // Three moves go to two different points, and the repeated (5, 5) sends nothing.
    EXPECT_EQ(rec.count(WM_USER_HOVER), 2u) << "one notice per new point";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    EXPECT_FALSE(b.GetHover());
}

TEST(SkinButton, WithoutSkinShowsTheFaceAndCaption)
{
    CxSkinButton b;
    b.resize(60, 24);
    b.setText(QStringLiteral("Mode 1"));
    EXPECT_EQ(b.CaptionColour(), QColor(0, 0, 0));
    EXPECT_EQ(b.CaptionFont().family(), QString::fromLatin1(res::kSansFace)); // Arial's stand-in
    const QImage img = render(b);
    // The face is a light grey of 240. The image was filled with 255, so this also proves that the
    // button painted its own background.
    EXPECT_EQ(img.pixelColor(1, 1), QColor(240, 240, 240));
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.CaptionColour(), QColor(255, 0, 0)) << "red while hovered";

    // Arguments out of range are brought to a usable value and not refused: mode 5 becomes
    // kModeTile, mode -1 becomes kModeAtSize and a focus margin of -3 becomes 0.
    b.SetSkin(0, 0, 0, 0, 0, 0, 5);
    EXPECT_EQ(b.DrawMode(), CxSkinButton::kModeTile);
    b.SetSkin(0, 0, 0, 0, 0, 0, -1, 1, -3);
    EXPECT_EQ(b.DrawMode(), CxSkinButton::kModeAtSize);
    EXPECT_EQ(b.FocusMargin(), 0);
}

// Follows one check box through its states in order. Each step relies on the one before: the leave
// event clears the hover picture, and the press and release turn the check on.
TEST(SkinButton, StateChoosesTheSkinPicture)
{
    QWidget dialog;
    CxSkinButton b(&dialog, CxSkinButton::Kind::CheckBox);
    b.resize(60, 20);
    using F = CxSkinButton::Face;
    EXPECT_EQ(b.ChosenFace(), F::ButtonFace) << "no skin";
    b.SetSkin(8720, 8721, 8730, 0, 8731, 0);
    EXPECT_EQ(b.ChosenFace(), F::Normal);
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(&b, &enter);
    EXPECT_EQ(b.ChosenFace(), F::Over);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&b, &leave);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.ChosenFace(), F::Down) << "pushed";
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b.GetCheck(), 1);
    EXPECT_EQ(b.ChosenFace(), F::Down) << "checked shows the down picture";
    b.SetCheck(0);
    b.setEnabled(false);
    EXPECT_EQ(b.ChosenFace(), F::Disabled) << "the normal picture stands in for a missing disabled one";
    b.setEnabled(true);
    // This skin has a normal picture and nothing else. A checked button then shows the plain face
    // and not the normal picture, which would make it look unchecked.
    b.SetSkin(8720, 0, 0, 0, 0, 0);
    b.SetCheck(1);
    EXPECT_EQ(b.ChosenFace(), F::ButtonFace) << "no down picture: the plain face";
}

// Buttons under the same parent act as one group. Checking one posts an uncheck message to the
// others, so for a moment two can be checked, and code that reads the group at once may see both.
TEST(SkinButton, RadioGroupAndDragOut)
{
    QWidget dialog;
    CxSkinButton a(&dialog, CxSkinButton::Kind::Radio), b(&dialog, CxSkinButton::Kind::Radio),
        c(&dialog, CxSkinButton::Kind::Radio);
    for (CxSkinButton* r : { &a, &b, &c })
        r->resize(40, 20);
    a.SetCheck(1);
    // Delivers the messages sent by a before b is checked. Left in the queue, they could arrive
    // later and uncheck b.
    drain();
    b.SetCheck(1);
    EXPECT_EQ(a.GetCheck(), 1) << "the uncheck message is posted";
    drain();
    EXPECT_EQ(a.GetCheck(), 0);
    EXPECT_EQ(b.GetCheck(), 1);
    EXPECT_EQ(c.GetCheck(), 0);

    // Pressed, dragged out, released outside: no check.
    QTest::mousePress(&c, Qt::LeftButton, {}, QPoint(5, 5));
    // The button is 40 by 20 pixels, so (100, 100) is outside it and the release there must not
    // count as a click.
    QTest::mouseMove(&c, QPoint(100, 100));
    QTest::mouseRelease(&c, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(c.GetCheck(), 0);
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(c.GetCheck(), 1);

    CxSkinButton push(&dialog);
    push.SetCheck(1);
    EXPECT_EQ(push.GetCheck(), 0) << "a push button keeps no check mark";
    CxSkinButton box(&dialog, CxSkinButton::Kind::CheckBox);
    box.resize(40, 20);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 5));
    // Three clicks from the unchecked state give 1, 0, 1. An odd number makes a box that ignores
    // clicks fail, as well as one that can only be switched on.
    EXPECT_EQ(box.GetCheck(), 1);
}

// White pixels are outside the region and the others inside. The near-black pixel at (3, 1) counts
// just like the black one beside it, so the test is for white and not for pure black.
TEST(SkinButton, MaskRegionAndCursor)
{
    QImage mask(8, 3, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // This run begins in the last column and no white pixel follows it. A scan that closes a run
    // only at the next white pixel would lose it.
    mask.setPixel(7, 0, qRgb(0, 0, 0));
    mask.setPixel(2, 1, qRgb(0, 0, 0));
    mask.setPixel(3, 1, qRgb(10, 10, 10));
    const QRegion r = CxSkinButton::RegionFromMask(mask);
    EXPECT_TRUE(r.contains(QPoint(7, 0))) << "the last column counts";
    EXPECT_TRUE(r.contains(QPoint(3, 1)));
    EXPECT_FALSE(r.contains(QPoint(4, 1)));
    EXPECT_TRUE(
        CxSkinButton::RegionFromMask(QImage(4, 4, QImage::Format_RGB32)).isEmpty() == false); // black image: all inside
    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(CxSkinButton::RegionFromMask(white).isEmpty());

    // Without the program's hand cursor the pointer stays an arrow, never blank.
    ctlcursor::setProvider([] { return std::optional<QCursor>(); });
    CxSkinButton b;
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
    // An empty provider brings back the normal hand cursor. The provider is shared by all buttons,
    // so it has to be reset here, and the check uses a button made after the change.
    ctlcursor::setProvider({});
    CxSkinButton withHand;
    EXPECT_EQ(withHand.cursor().shape(), Qt::PointingHandCursor);
}

// Holds the button down twice with a real timer: first with the parent as the only possible
// receiver, then with a target of its own. In the first case the repeat shows up only as a signal.
TEST(SkinButton, RepeatGoesToTheControlChannel)
{
    ViewLike view;
    CxSkinButton onView(&view);
    // The number given here is not a delay for the test to wait out but the value that each repeat
    // carries, in the signal and later in lParam.
    onView.SetAutoRepeat(42);
    ctl::setControlId(&onView, 1781);
    int value = 0;
    QObject::connect(&onView, &CxSkinButton::autoRepeated, [&](int, int v) { value = v; });
    QTest::mousePress(&onView, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return value == 42; }, 60000));
    QTest::mouseRelease(&onView, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(view.count(WM_USER_AUTO_REPEAT), 0u) << "never mistaken for the view's long-command reply";

    plat::RecordingTarget channel;
    onView.setRepeatTarget(&channel);
    QTest::mousePress(&onView, Qt::LeftButton, {}, QPoint(2, 2));
    // Timing decides how many repeats arrive while the button is held, so the test asks for at
    // least one and then reads the last.
    EXPECT_TRUE(QTest::qWaitFor([&] { return channel.count(WM_USER_AUTO_REPEAT) >= 1u; }, 60000));
    QTest::mouseRelease(&onView, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_GE(channel.count(WM_USER_AUTO_REPEAT), 1u);
    EXPECT_EQ(channel.last(WM_USER_AUTO_REPEAT)->wParam, 1781u);
    EXPECT_EQ(channel.last(WM_USER_AUTO_REPEAT)->lParam, 42);
}
