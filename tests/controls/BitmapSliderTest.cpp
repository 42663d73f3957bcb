// The bitmap fader: geometry, value modes, empty ranges, and what a drag, a click,
// keys and the wheel report to the owner.
#include "controls/CBitmapSlider.h"
#include "platform/RecordingTarget.h"
#include "res/Skin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pictures of test sizes, registered the way any skin file adds its ids.
constexpr int kTestChannel = 990001; // 30 x 220
// Together with the channel this fixes the arithmetic the tests use: 220 - 20 leaves a track of
// 200 pixels, so over a range of 100 one position is two pixels, and the thumb's centre lies 10
// pixels below its top.
constexpr int kTestThumb = 990002; // 30 x 20
// 220 - 220 leaves a track of zero pixels, which is the second way to provoke a division by zero.
constexpr int kTestFullThumb = 990003; // as tall as the channel

// The skin is one shared instance and SetUp runs before every test, so the static flag keeps the
// same ids from being added again on later runs. The build count test depends on this, because it
// expects the channel picture to survive from fader to fader.
void registerTestPictures()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto add = [](int id, QSize size) {
        res::SkinEntry e;
        e.id = id;
        e.size = size;
        e.role = QStringLiteral("test fader part");
        e.paint = [](QPainter& p, const res::SkinEntry& en) { p.fillRect(QRect(QPoint(0, 0), en.size), Qt::darkGray); };
        res::Skin::instance().add(e);
    };
    add(kTestChannel, QSize(30, 220));
    add(kTestThumb, QSize(30, 20));
    add(kTestFullThumb, QSize(30, 220));
}

// Gives every test a new fader with id 5100, the plain channel and thumb, and the range 0 to 100.
// Messages land in the recording target, where a test reads them back in order. Tests that need
// another range, thumb or mode set it themselves.
class SliderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestPictures();
        // The parent widget owns the fader and deletes it, so the fixture needs no TearDown.
        fader = new CBitmapSlider(&parent, 5100);
        fader->setMessageTarget(&target);
        ASSERT_TRUE(fader->SetBitmapChannel(kTestChannel));
        ASSERT_TRUE(fader->SetBitmapThumb(kTestThumb));
        fader->SetRange(0, 100);
    }
    // Picks out one kind of message and keeps the order of arrival, so back() is the latest one.
    // The result is a new vector, empty if nothing matched; check that before calling back().
    std::vector<plat::Message> of(unsigned msg) const
    {
        std::vector<plat::Message> out;
        for (const auto& m : target.messages())
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }
    // Sends a vertical wheel turn straight to the fader. The delta goes in as an angle, where 120
    // is one notch, and the pixel delta stays null. sendEvent returns after the fader has handled
    // it, so a test can check the position on the next line.
    void wheel(int delta)
    {
        const QPointF at(15, 100);
        QWheelEvent e(at, fader->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(fader, &e);
    }

    QWidget parent;
    CBitmapSlider* fader = nullptr;
    plat::RecordingTarget target;
};

} // namespace

// Pixels here mean the centre of the thumb, not its top. Position 50 lies at 10 + 50 * 200 / 100 =
// 110, and the ends lie half a thumb inside the channel, at 10 and 210.
TEST_F(SliderFixture, TheChannelSetsTheSizeAndTheTrackFollowsTheThumb)
{
    EXPECT_EQ(fader->size(), QSize(30, 220));
    EXPECT_EQ(fader->TrackLength(), 200);
    EXPECT_EQ(fader->PosToPixel(50), 110);
    EXPECT_EQ(fader->PosToPixel(0), 10);
    EXPECT_EQ(fader->PosToPixel(100), 210);
    EXPECT_EQ(fader->PixelToPos(110), 50);
    // The 4 and the 6 come off the track, 200 - 4 - 6 = 190, and the 4 also pushes the start down:
    // 4 + 10 = 14.
    fader->SetMargin(0, 4, 0, 6);
    EXPECT_EQ(fader->TrackLength(), 190);
    EXPECT_EQ(fader->PosToPixel(0), 14);
    // Loading the thumb that is loaded already changes nothing.
    EXPECT_TRUE(fader->SetBitmapThumb(kTestThumb, 0, true));
    EXPECT_EQ(fader->ThumbBitmapId(), kTestThumb);
    EXPECT_FALSE(fader->SetBitmapThumb(424242)); // an id the skin does not know
}

// Each row is checked in both directions, so a conversion changed on one side alone fails. The
// rows fit these rules: mode 10 is 320 minus the position, mode 33 is the position itself, mode 34
// is the position plus 20, and mode 0 with a range up to 600 is 600 minus the position.
TEST_F(SliderFixture, ValueModesConvertPositionsBothWays)
{
    struct Case {
        int mode, max, value, pos;
    };
    const Case cases[] = {
        { 10, 240, 80, 240 },
        { 10, 240, 320, 0 },
        { 33, 100, 40, 40 },
        { 34, 180, 110, 90 },
        { 0, 600, 600, 0 },
        { 0, 600, 0, 600 },
    };
    for (const auto& c : cases) {
        // Mode and range are set before the value, because the same value means another position
        // in another mode: 80 is position 240 in mode 10 but would be 80 in mode 33.
        fader->SetValueMode(c.mode);
        fader->SetRange(0, c.max);
        fader->SetValue(c.value);
        EXPECT_EQ(fader->GetPos(), c.pos) << "mode " << c.mode;
        EXPECT_EQ(fader->GetValue(), c.value) << "mode " << c.mode;
    }
    // SetValue does not clamp; SetPos does.
    fader->SetValueMode(34);
    fader->SetRange(0, 180);
    // In mode 34 a value of 10 is position 10 - 20 = -10, which lies outside the range 0 to 180
    // and is kept as it is.
    fader->SetValue(10);
    EXPECT_EQ(fader->GetPos(), -10);
    // The stored position is already -10, so this also shows that SetPos must clamp before it
    // could skip an unchanged position.
    fader->SetPos(-10);
    EXPECT_EQ(fader->GetPos(), 0);
}

// Two divisors can become zero: the length of the range when turning a position into a pixel, and
// the length of the track when turning a pixel into a position. Each is tried through the
// conversions and through real mouse input.
TEST_F(SliderFixture, AnEmptyRangeOrAFullSizeThumbNeverDividesByZero)
{
    fader->SetRange(0, 0);
    EXPECT_EQ(fader->PosToPixel(0), 10);
    EXPECT_EQ(fader->PixelToPos(150), 0);
    // The thumb covers y 0 to 19, so this press lands beside it. With an empty range neither the
    // step nor the move after it may leave position 0.
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 150));
    QTest::mouseMove(fader, QPoint(15, 190));
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 190));
    EXPECT_EQ(fader->GetPos(), 0);

    ASSERT_TRUE(fader->SetBitmapThumb(kTestFullThumb));
    fader->SetRange(0, 100);
    EXPECT_EQ(fader->TrackLength(), 0);
    EXPECT_EQ(fader->PixelToPos(50), 0);
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 50));
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 60));
    // With no track a pixel says nothing about the position, so the test asks only that the result
    // stays within the range.
    EXPECT_GE(fader->GetPos(), 0);
    EXPECT_LE(fader->GetPos(), 100);
}

// The move timer is driven by hand, which makes the number of MOVING messages exact. MOVING goes
// out on a timer tick if the position has changed since the last one, and MOVED goes out on
// release.
TEST_F(SliderFixture, ADragReportsMovingWhileItMovesThenMovedOnRelease)
{
    fader->SetPos(50); // centre at 110
    // The press is 3 pixels below the centre, and that offset must last through the drag. At y 163
    // the centre is 160, so the position is (160 - 10) / 2 = 75; at y 183 it is (180 - 10) / 2 =
    // 85.
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 113));
    EXPECT_TRUE(fader->IsDragging());
    EXPECT_EQ(fader->GetPos(), 50); // grabbing the thumb moves nothing
    fader->OnMoveTimer();
    EXPECT_TRUE(of(ctl::WM_USER_FADER_MOVING).empty() || of(ctl::WM_USER_FADER_MOVING).back().lParam == 50);
    // The tick above may or may not have reported position 50. Clearing here lets the count of
    // three below cover the drag alone.
    target.clear();

    QTest::mouseMove(fader, QPoint(15, 163)); // 50 px down, grab offset kept
    EXPECT_EQ(fader->GetPos(), 75);
    fader->OnMoveTimer();
    fader->OnMoveTimer(); // nothing moved since the last tick
    QTest::mouseMove(fader, QPoint(15, 183));
    fader->OnMoveTimer();
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 183));

    const auto msgs = target.messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].msg, ctl::WM_USER_FADER_MOVING);
    EXPECT_EQ(msgs[0].lParam, 75);
    EXPECT_EQ(msgs[1].msg, ctl::WM_USER_FADER_MOVING);
    EXPECT_EQ(msgs[1].lParam, 85);
    // Position 85 was already reported as MOVING, yet the release sends it again as MOVED, so an
    // owner can act on the final message alone.
    EXPECT_EQ(msgs[2].msg, ctl::WM_USER_FADER_MOVED);
    EXPECT_EQ(msgs[2].lParam, 85);
    EXPECT_EQ(msgs[2].wParam, 5100u);
    EXPECT_FALSE(fader->IsDragging());
}

// At position 50 the thumb covers y 100 to 119, so y 30 is above it. The click goes one step
// towards the start, to 49, and does not jump to the clicked pixel, which would be position 10.
TEST_F(SliderFixture, AClickBesideTheThumbMovesOneStepAndEndsTheDrag)
{
    fader->SetPos(50);
    QTest::mousePress(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 30));
    EXPECT_EQ(fader->GetPos(), 49);
    EXPECT_FALSE(fader->IsDragging());
    // The button is still held here, but no drag is active, so the thumb must not follow the
    // mouse.
    QTest::mouseMove(fader, QPoint(15, 200));
    EXPECT_EQ(fader->GetPos(), 49);
    QTest::mouseRelease(fader, Qt::LeftButton, Qt::NoModifier, QPoint(15, 200));
    ASSERT_FALSE(of(ctl::WM_USER_FADER_MOVED).empty());
    EXPECT_EQ(of(ctl::WM_USER_FADER_MOVED).back().lParam, 49);
}

// Each key starts from where the one before it left the fader, so the order of the rows matters. A
// page is 13 positions at this range: 50 to 63 and back. Left at position 0 has nowhere to go and
// stays there.
TEST_F(SliderFixture, KeysMoveAndReportTheSettledPosition)
{
    fader->SetPos(50);
    const struct {
        Qt::Key key;
        int pos;
    } keys[] = { { Qt::Key_Down, 51 }, { Qt::Key_Up, 50 }, { Qt::Key_PageDown, 63 }, { Qt::Key_PageUp, 50 },
        { Qt::Key_End, 100 }, { Qt::Key_Home, 0 }, { Qt::Key_Left, 0 } };
    for (const auto& k : keys) {
        QTest::keyClick(fader, k.key);
        EXPECT_EQ(fader->GetPos(), k.pos);
        ASSERT_TRUE(target.last(ctl::WM_USER_FADER_MOVED).has_value());
        EXPECT_EQ(target.last(ctl::WM_USER_FADER_MOVED)->lParam, k.pos);
    }
    fader->Enable(false);
    QTest::keyClick(fader, Qt::Key_End);
    EXPECT_EQ(fader->GetPos(), 0);
}

// A negative delta raises the position, since the start of the range is at the top. Deltas are
// collected until they make 120, so three of -40 give one step and 240 gives two.
TEST_F(SliderFixture, TheWheelTakesWholeNotchesAndTouchpadDeltas)
{
    fader->SetPos(50);
    wheel(-120); // towards the user
    EXPECT_EQ(fader->GetPos(), 51);
    wheel(120);
    EXPECT_EQ(fader->GetPos(), 50);
    // Small deltas add up to a notch.
    wheel(-40);
    wheel(-40);
    EXPECT_EQ(fader->GetPos(), 50);
    wheel(-40);
    EXPECT_EQ(fader->GetPos(), 51);
    // Two notches in one message move two steps.
    wheel(240);
    EXPECT_EQ(fader->GetPos(), 49);
    // The six are -120, 120, three times -40, and 240. The two small deltas that moved nothing
    // count as well, and the SetPos at the start sends no MOVED.
    EXPECT_EQ(of(ctl::WM_USER_FADER_MOVED).size(), 6u); // one per wheel message
    // The wheel works on a disabled fader too.
    fader->Enable(false);
    wheel(-120);
    EXPECT_EQ(fader->GetPos(), 50);
}

// Compares pixmaps by cacheKey, which stays the same while a pixmap is shared and changes when its
// contents are made anew. Loading a channel again must therefore neither build an image nor
// convert one.
TEST_F(SliderFixture, PicturesAreBuiltOnceAndReused)
{
    const int before = res::Skin::instance().buildCount(kTestChannel);
    const qint64 channel = fader->ChannelPicture().cacheKey();
    for (int i = 0; i < 20; ++i) {
        fader->SetPos(i * 5);
        (void)fader->grab();
    }
    EXPECT_EQ(fader->ChannelPicture().cacheKey(), channel) << "painting makes no new picture";
    CBitmapSlider second(&parent, 5101);
    second.SetBitmapChannel(kTestChannel);
    EXPECT_EQ(res::Skin::instance().buildCount(kTestChannel), before);
    EXPECT_LE(before, 1);
    // The skin store keeps the image; the faders share the pixmap made from it, keyed
    // or not, instead of converting it again for each of a page's faders.
    EXPECT_EQ(second.ChannelPicture().cacheKey(), channel);
    CBitmapSlider keyedA(&parent, 5102), keyedB(&parent, 5103);
    ASSERT_TRUE(keyedA.SetBitmapThumb(kTestThumb, 0, true));
    ASSERT_TRUE(keyedB.SetBitmapThumb(kTestThumb, 0, true));
    EXPECT_EQ(keyedA.ThumbPicture().cacheKey(), keyedB.ThumbPicture().cacheKey());
    EXPECT_NE(keyedA.ThumbPicture().cacheKey(), fader->ThumbPicture().cacheKey())
        << "a keyed picture is not the plain one";
}

// The moves are sent with no button down, so no drag is involved. Notices are off until
// SetHoverNotify, and the repeated point (5, 6) is dropped, which leaves two messages from three
// moves.
TEST_F(SliderFixture, HoverNotificationOutsideADragOncePerNewPoint)
{
    auto move = [this](QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), fader->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(fader, &e);
    };
    move(QPoint(5, 5));
    EXPECT_EQ(target.count(ctl::WM_USER_HOVER), 0u);
    fader->SetHoverNotify(true);
    move(QPoint(5, 6));
    move(QPoint(5, 6));
    move(QPoint(6, 6));
    ASSERT_EQ(target.count(ctl::WM_USER_HOVER), 2u);
    EXPECT_EQ(target.last(ctl::WM_USER_HOVER)->lParam, 5100);
}

// The corner pixel of the mask picture sets the transparent colour. With the thumb at the top of
// the channel, pixel (15, 10) falls in the red block and (2, 2) in the green area that must
// vanish.
TEST_F(SliderFixture, ADisabledFaderShowsTheMaskPictureInTheThumbsPlace)
{
    // A mask picture: a red cross on a corner colour that becomes transparent.
    constexpr int kMask = 990004;
    res::SkinEntry e;
    e.id = kMask;
    e.size = QSize(30, 20);
    e.role = QStringLiteral("test thumb mask");
    e.paint = [](QPainter& p, const res::SkinEntry&) {
        p.fillRect(0, 0, 30, 20, Qt::green);
        p.fillRect(10, 5, 10, 10, Qt::red);
    };
    res::Skin::instance().add(e);
    ASSERT_TRUE(fader->SetThumbMaskBitmap(kMask));
    fader->SetPos(0); // thumb at y 0..19
    fader->Enable(false);
    const QImage img = fader->grab().toImage();
    EXPECT_EQ(QColor(img.pixel(15, 10)), QColor(Qt::red));
    EXPECT_NE(QColor(img.pixel(2, 2)), QColor(Qt::green)); // the key colour is see-through
}

// Without a mask picture a disabled fader still shows its knob where the value is,
// faded against the channel: disabled by its own switch or as a window.
TEST_F(SliderFixture, ADisabledFaderWithoutAMaskKeepsAFadedKnob)
{
    // The common test thumb has the same dark grey as the channel, so fading it would not show.
    // White gives the brightness checks something to measure.
    constexpr int kLightThumb = 990005;
    res::SkinEntry e;
    e.id = kLightThumb;
    e.size = QSize(30, 20);
    e.role = QStringLiteral("test light thumb");
    e.paint = [](QPainter& p, const res::SkinEntry&) { p.fillRect(0, 0, 30, 20, Qt::white); };
    res::Skin::instance().add(e);
    ASSERT_TRUE(fader->SetBitmapThumb(kLightThumb));
    fader->SetPos(100); // thumb at the bottom, y 200..219
    const int enabledInk = qGray(fader->grab().toImage().pixel(15, 210));
    const int channelInk = qGray(fader->grab().toImage().pixel(15, 20));
    // The gap has to exceed 40, or no brightness could be both 20 above the channel and 20 below
    // the enabled knob.
    ASSERT_GT(enabledInk, channelInk + 60);
    struct Case {
        const char* how;
        std::function<void(bool)> disable;
    };
    const Case cases[] = {
        { "Enable(false)", [this](bool off) { fader->Enable(!off); } },
        { "setEnabled(false)", [this](bool off) { fader->setEnabled(!off); } },
    };
    for (const Case& c : cases) {
        c.disable(true);
        const QImage img = fader->grab().toImage();
        const int knob = qGray(img.pixel(15, 210));
        EXPECT_GT(knob, channelInk + 20) << c.how << ": the knob shows";
        EXPECT_LT(knob, enabledInk - 20) << c.how << ": faded";
        EXPECT_EQ(qGray(img.pixel(15, 20)), channelInk) << c.how << ": the channel unchanged";
        // Enables the fader again by the same route, so the second case is not already faded by
        // the first.
        c.disable(false);
    }
}
