// The numeric spin: step rules by kind, the frequency grid and delay steps, the
// thinning of notifications while an arrow is held, and out-of-range positions.
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/KitGlobals.h"
#include "model/DataDefine.h"
#include "platform/Clock.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int kSpinId = 4003;

// Pairs a real field with a real spin and records what they send. Both controls report to the same
// target, so its message counts cover the pair, and notices collect in a list that tests can
// count. Time stands still unless hold() moves the clock.
class NumSpinFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 0 selects the English notice texts and 1 the Chinese ones, so the expected texts do not
        // depend on the machine's language.
        ctl::overrideChineseUi(0);
        field = new CNumEdit(&parent, 4002);
        spin = new CNumSpin(&parent, kSpinId);
        spin->SetBuddy(field);
        spin->setMessageTarget(&target);
        field->setMessageTarget(&target);
        spin->SetClock(&clock);
        plat::setNoticeSink([this](const plat::NoticeRequest& r) { notices.push_back(r); });
    }
    void TearDown() override
    {
        // The sink is global and its lambda holds a pointer to this fixture, so it must be gone
        // before the fixture is destroyed.
        plat::setNoticeSink({});
        ctl::overrideChineseUi(-1);
    }
    // A field of mode `mode` over min..max, the spin taking the mode as its kind.
    void bind(int mode, int min, int max, const QString& suffix = QString())
    {
        // The mode has to come first, because SetRange32 reads it from the buddy and makes it the
        // spin kind. A test that wants another kind calls SetSpinKind after bind(); set earlier,
        // it would be overwritten.
        field->SetMode(mode, suffix);
        spin->SetRange32(min, max);
    }
    // Runs the timers after every 10 ms slice, so repeats and notifications fall due one after
    // another instead of all at once after one large jump.
    void hold(std::chrono::milliseconds total)
    {
        for (auto t = 0ms; t < total; t += 10ms) {
            clock.advance(10ms);
            spin->ProcessTimers();
        }
    }

    QWidget parent;
    CNumEdit* field = nullptr;
    CNumSpin* spin = nullptr;
    plat::RecordingTarget target;
    plat::ManualClock clock;
    std::vector<plat::NoticeRequest> notices;
};

} // namespace

TEST_F(NumSpinFixture, CoarseKindStepsByFiveAboveTen)
{
    bind(33, -10, 100);
    spin->SetSpinKind(CNumSpin::kKindCoarse);
    spin->SetPos(10);
    const struct {
        int delta;
        // Each step starts where the previous one ended. 10 still moves by one, to 11; from there
        // the step is 5, giving 16, 11 and then 6, so a coarse step may cross 10.
        int expect;
    } steps[] = { { 1, 11 }, { 1, 16 }, { -1, 11 }, { -1, 6 } };
    for (const auto& s : steps) {
        spin->ArrowStep(s.delta);
        EXPECT_EQ(spin->StoredPos(), s.expect);
        EXPECT_EQ(field->RawValue(), s.expect);
    }
    spin->SetPos(10);
    spin->ArrowStep(-1);
    EXPECT_EQ(spin->StoredPos(), 9);
    // Going down from zero is coarse again: -1 lands on -5, not on -1.
    spin->SetPos(0);
    spin->ArrowStep(-1);
    EXPECT_EQ(spin->StoredPos(), -5);
}

TEST_F(NumSpinFixture, ReversedKindLowersOnTheUpArrow)
{
    bind(38, 0, 100, QStringLiteral("dB"));
    spin->SetSpinKind(CNumSpin::kKindReversed);
    spin->SetPos(60);
    spin->ArrowStep(1);
    EXPECT_EQ(spin->StoredPos(), 59);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 1u);
}

TEST_F(NumSpinFixture, SetRangeTakesTheBuddyModeAsKindAndResetsTheBuddy)
{
    field->SetMode(8, QString());
    // Set only to be replaced: the range call must discard this kind in favour of the buddy's mode
    // 8.
    spin->SetSpinKind(CNumSpin::kKindDelay);
    spin->SetRange32(20, 20000);
    EXPECT_EQ(spin->GetSpinKind(), 8);
    EXPECT_EQ(field->RawValue(), 20);
}

TEST_F(NumSpinFixture, FrequencyKindsWalkTheGrid)
{
    bind(8, 20, 20000);
    spin->SetPos(1000);
    const int e = NearestFreqIndex(1000);
    spin->ArrowStep(1);
    const int up = static_cast<int>(g_curveFreqs[static_cast<std::size_t>(e + 1)]);
    // Adding one would give 1001, so anything larger shows that the position jumped to the next
    // grid frequency.
    EXPECT_GT(up, 1001);
    EXPECT_EQ(spin->StoredPos(), up);
    EXPECT_EQ(field->text(), QString::number(up) + "Hz");

    // Back to 1000, since a step down from the upper neighbour would only return to index e.
    spin->SetPos(1000);
    spin->ArrowStep(-1);
    EXPECT_EQ(spin->StoredPos(), static_cast<int>(g_curveFreqs[static_cast<std::size_t>(e - 1)]));

    // At the top the value stays and the owner still hears of the step.
    target.clear();
    spin->SetPos(20000);
    spin->ArrowStep(1);
    EXPECT_EQ(spin->StoredPos(), 20000);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 1u);
}

TEST_F(NumSpinFixture, DelayKindMovesByWholeShownCentimetresAndTellsLinkedOutputs)
{
    bind(1, 0, 960);
    spin->SetSpinKind(CNumSpin::kKindDelay);
    // 480 delay steps show as 346 cm, about 0.72 cm each, so one more step need not be one more
    // centimetre. The arrow therefore goes through StepDelayByCentimetre.
    spin->SetPos(480);
    EXPECT_EQ(field->text(), "346");
    spin->ArrowStep(1);
    EXPECT_EQ(spin->StoredPos(), StepDelayByCentimetre(480, 1));
    EXPECT_EQ(field->text(), "347");
    const auto msgs = target.messages();
    // The order counts: the ordinary notification goes out first, then the link message with the
    // spin's id and the signed delta.
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].msg, plat::WM_COMMAND);
    EXPECT_EQ(msgs[1].msg, ctl::WM_USER_DELAY_STEP);
    EXPECT_EQ(msgs[1].wParam, static_cast<plat::WParam>(kSpinId));
    EXPECT_EQ(msgs[1].lParam, 1);

    // The step button's Step uses the same rule, with its own delta.
    target.clear();
    spin->Step(-1);
    EXPECT_EQ(field->text(), "346");
    ASSERT_TRUE(target.last(ctl::WM_USER_DELAY_STEP).has_value());
    EXPECT_EQ(target.last(ctl::WM_USER_DELAY_STEP)->lParam, -1);
}

TEST_F(NumSpinFixture, HoldingAnArrowThinsNotificationsToOnePer400ms)
{
    bind(33, 0, 1000);
    spin->SetPos(100);
    spin->PressArrow(1);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 0u); // a held step only moves the buddy
    EXPECT_EQ(field->RawValue(), 101);
    hold(2000ms);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 5u);
    // Five notifications in 2000 ms is one per 400 ms. Another 150 ms is too short for the next,
    // so the sixth comes from the release, which reports the final value. Repeats at 500, 600 and
    // so on up to 2100 ms make 17 steps.
    hold(150ms);
    spin->ReleaseArrow();
    EXPECT_EQ(target.count(plat::WM_COMMAND), 6u);
    // Every held step reached the buddy: the press, then every 100 ms from 500 ms.
    EXPECT_EQ(field->RawValue(), 101 + 17);
    EXPECT_EQ(spin->StoredPos(), field->RawValue());
    EXPECT_EQ(target.count(ctl::WM_USER_DELAY_STEP), 0u);
}

TEST_F(NumSpinFixture, HeldDelayStepsUsePlainSamplesAndNoLinkMessage)
{
    bind(1, 0, 960);
    spin->SetSpinKind(CNumSpin::kKindDelay);
    spin->SetPos(480);
    // The press moves 480 to 481 by itself, where ArrowStep would have moved a whole centimetre;
    // the release then sends the single notification.
    spin->PressArrow(1);
    spin->ReleaseArrow();
    EXPECT_EQ(spin->StoredPos(), 481);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 1u);
    EXPECT_EQ(target.count(ctl::WM_USER_DELAY_STEP), 0u);
}

TEST_F(NumSpinFixture, ATypedValueIsTheStartOfTheNextStep)
{
    bind(33, 0, 100);
    spin->SetPos(10);
    // Selecting everything makes the typed digits replace the shown 10. The spin last stored 10,
    // so reaching 51 proves that a step reads the buddy first.
    field->selectAll();
    QTest::keyClicks(field, "50");
    spin->ArrowStep(1);
    EXPECT_EQ(spin->StoredPos(), 51);
    EXPECT_EQ(field->text(), "51");
}

TEST_F(NumSpinFixture, OutOfRangePositionsAreClampedAndReportedOncePerRun)
{
    bind(23, 0, 600);
    spin->SetPos(601);
    EXPECT_EQ(spin->StoredPos(), 600);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Set Pos Error!");
    // A stream of bad status values does not stack up reports.
    for (int i = 0; i < 50; ++i)
        spin->SetPos(700 + i);
    EXPECT_EQ(notices.size(), 1u);
    // A valid position ends the run of errors, so the next bad one is reported again, in the
    // language in force at that moment.
    spin->SetPos(10);
    ctl::overrideChineseUi(1);
    spin->SetPos(-1);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].text, "设定Pos错误!");
    EXPECT_EQ(spin->StoredPos(), 0);
    // Values from the device or a file are clamped without a report.
    spin->SetPosClamped(9999);
    EXPECT_EQ(spin->StoredPos(), 600);
    EXPECT_EQ(field->RawValue(), 600);
    EXPECT_EQ(notices.size(), 2u);
}
