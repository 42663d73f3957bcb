// The three-zone step button inside a read-only numeric field.
#include "TimerOrder.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CSpinBtn.h"
#include "platform/RecordingTarget.h"

#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class SpinBtnFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent widget owns the field and the spin, so the fixture deletes neither.
        field = new CNumEdit(&parent, 4010);
        field->setGeometry(0, 0, 110, 22);
        spin = new CNumSpin(&parent, 4013);
        spin->SetBuddy(field);
        // Spin and field report to the same recorder, so a message count covers both.
        spin->setMessageTarget(&target);
        field->setMessageTarget(&target);
        field->SetMode(0, QStringLiteral("MS"));
        spin->SetRange32(0, 960);
        spin->SetSpinKind(CNumSpin::kKindDelay);
        spin->SetPos(480);
        field->CreateSpinButton(4016);
        // The button exists only after CreateSpinButton, so it is fetched here and not earlier.
        btn = field->SpinButton();
        btn->SetBitmaps(804, 805, 806, 807);
        // This ties the button to the spin: a step in one of its zones then moves the spin's
        // position.
        field->SetSpinTarget(4016, spin);
        field->SetReadOnly(true);
    }
    // The event is delivered before this returns, so a test can read the zone at once. No button
    // is held, which makes it a plain hover.
    void move(QPoint at)
    {
        QMouseEvent e(
            QEvent::MouseMove, QPointF(at), btn->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(btn, &e);
    }

    QWidget parent;
    CNumEdit* field = nullptr;
    CNumSpin* spin = nullptr;
    CSpinBtn* btn = nullptr;
    plat::RecordingTarget target;
};

} // namespace

TEST_F(SpinBtnFixture, ZonesSplitTheButtonAtAFifthAndAHalf)
{
    EXPECT_EQ(btn->size(), QSize(110, 22));
    // The outer zones are 110 / 5.5 = 20 px wide and the middle takes the other 70. Each zone
    // starts where the last one ends, so column 19 is minus and column 20 already middle.
    EXPECT_EQ(btn->Zones().minus, QRect(0, 0, 20, 22));
    EXPECT_EQ(btn->Zones().middle, QRect(20, 0, 70, 22));
    EXPECT_EQ(btn->Zones().plus, QRect(90, 0, 20, 22));
    EXPECT_EQ(btn->ZoneAt(QPoint(19, 5)), CSpinBtn::ZoneMinus);
    EXPECT_EQ(btn->ZoneAt(QPoint(20, 5)), CSpinBtn::ZoneMiddle);
    EXPECT_EQ(btn->ZoneAt(QPoint(90, 5)), CSpinBtn::ZonePlus);
}

TEST_F(SpinBtnFixture, InactiveItShowsTheNoZonePictureWhateverThePointerDoes)
{
    move(QPoint(5, 5));
    EXPECT_EQ(btn->CurrentZone(), CSpinBtn::ZoneNone);
    EXPECT_EQ(btn->BitmapOfZone(btn->CurrentZone()), 804);
    // No new move follows: activating alone has to bring up the minus picture for the pointer at x
    // = 5.
    btn->SetActive(true);
    EXPECT_EQ(btn->BitmapOfZone(btn->CurrentZone()), 806);
    move(QPoint(100, 5));
    EXPECT_EQ(btn->BitmapOfZone(btn->CurrentZone()), 807);
}

TEST_F(SpinBtnFixture, ADoubleClickStepsOnceAndTheOwnerHearsTheDelayStep)
{
    btn->SetActive(true);
    // QTest sends presses and releases along with the double click, so going from 480 to just 481
    // shows that only one of these events steps.
    QTest::mouseDClick(btn, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_EQ(spin->StoredPos(), 481);
    EXPECT_EQ(field->text(), "10.021MS");
    EXPECT_EQ(btn->Caption(), field->text());
    EXPECT_EQ(target.count(ctl::WM_USER_DELAY_STEP), 1u);
}

TEST_F(SpinBtnFixture, HoldingTheMinusZoneRepeatsEvery100ms)
{
    btn->SetActive(true);
    move(QPoint(5, 5));
    QTest::mousePress(btn, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(spin->StoredPos(), 480); // a press alone does not step
    btn->OnHover(); // the hover notification starts the repeat
    // Waiting for two steps or more proves a repeat. A slow machine may have made more by then, so
    // the number is worked out after the release. The 60 s only bounds a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spin->StoredPos() <= 478; }, 60000));
    QTest::mouseRelease(btn, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const int steps = 480 - spin->StoredPos();
    EXPECT_EQ(target.count(ctl::WM_USER_DELAY_STEP), static_cast<std::size_t>(steps));
    const int after = spin->StoredPos();
    // Past the next repeats: released, the button steps no more.
    ASSERT_TRUE(ctltest::waitPastTimersDueWithin(3 * CSpinBtn::kRepeatMs));
    EXPECT_EQ(spin->StoredPos(), after);
}

TEST_F(SpinBtnFixture, TheWheelChangesNothing)
{
    btn->SetActive(true);
    // An angle of 120 is one ordinary wheel notch.
    QWheelEvent e(QPointF(50, 10), btn->mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(btn, &e);
    EXPECT_EQ(spin->StoredPos(), 480);
}
