/*
 * Drives real output strips with commands, typed text and key events, then checks what they show,
 * what they report and what they leave in the model, the link tables and the device image. Control
 * enters at a strip and its reports end in a recording target standing in for the main view, so a
 * reported value changes no table by itself. Link code reaches copies, masks and the editor
 * through replaceable hooks, which the tests point at local recorders. Because group numbers, the
 * current output, edit marks and speaker types are globals, the fixtures put them into a known
 * state and set them back or clear them afterwards. Tests that count messages clear the recorder
 * first.
 */
#include "OutDialogTestSupport.h"

#include "controls/ControlMessages.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/StripLinkGroups.h"
#include "platform/RecordingTarget.h"
#include "res/Skin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using S = COutRoute_Dlg;

constexpr unsigned kLevel = S::WM_USER_STRIP_LEVEL;

// Twelve strips on one host, as the main view lays them out, reporting to a recorder.
struct StripFixture : ::testing::Test {
    // The first value says the device is synchronised, the second picks English. Change marks
    // depend on the first: the link tests expect limiter marks, which are not set while the device
    // is out of step.
    outtest::UiState ui { 1, 0 };
    plat::RecordingTarget view;
    QWidget host;
    std::array<CKTV_OutData, kOutputs> outs;
    // Each strip has two owners, this vector and its Qt parent. Declared after host, view and
    // outs, the strips are destroyed first and take themselves off the host, so nothing is deleted
    // twice and no strip outlives the target and model it points to.
    std::vector<std::unique_ptr<S>> strips;
    // Member initialisers run before the constructor body, so this and the current output are
    // saved before the body overwrites them.
    std::array<int, kOutputs> savedGroups = g_linkGroup;
    int savedCurrent = g_curOutput;
    std::vector<std::pair<int, int>> copies;

    StripFixture()
    {
        host.resize(S::kStripX0 + S::kStripStepX * kOutputs, S::kStripY + S::kStripHeight);
        striplink::ResetLinkTables();
        // Records each requested copy as a (from, to) pair instead of copying a channel. The
        // lambda holds this, so the hook must not outlive the fixture.
        striplink::hooks().copyChannel = [this](int from, int to) { copies.emplace_back(from, to); };
        g_curOutput = 0;
        for (int i = 0; i < kOutputs; ++i) {
            g_linkGroup[i] = 0; // the strips' scheme: 0 = no group
            g_outputEdited[i] = 0;
            auto s = std::make_unique<S>(&host, &view);
            s->SetBackgroundBitmap(1151);
            // Each strip takes its own three consecutive pictures: strip 0 uses 817 to 819 and
            // strip 11 uses 850 to 852.
            s->SetChannelButtonBitmaps(818 + 3 * i, 817 + 3 * i, 819 + 3 * i);
            s->SetSliderChannelBitmap(281, 281, false, CBitmapSlider::kColourFromPixel, 0, 0);
            s->SetSliderThumbBitmap(358, 280, false, CBitmapSlider::kColourFromPixel, 0, 0);
            s->move(S::kStripX0 + S::kStripStepX * i, S::kStripY);
            s->SetChannelIndex(i);
            s->SetChannel(&outs[i]);
            s->SetSelected(false);
            // A mask with only the strip's own bit means that the output is linked to no other.
            s->SetLinkMask(1 << i);
            strips.push_back(std::move(s));
        }
        // Agrees with g_curOutput, set to 0 above; the double-click test relies on strip 0
        // starting as the selected one.
        strips[0]->SetSelected(true);
    }
    ~StripFixture() override
    {
        // The hooks go first, as they hold references to this fixture or to locals of a test that
        // has already ended. The saved group numbers are written after the table reset so that
        // they have the last word.
        striplink::hooks() = {};
        striplink::ResetLinkTables();
        g_linkGroup = savedGroups;
        g_curOutput = savedCurrent;
        g_outputEdited.fill(0);
    }
    S& strip(int i) { return *strips[i]; }
    // Hands the click kind straight to the strip as its link button's message, so no mouse event
    // or enabled button is needed.
    void link(int i, plat::WParam click) { strip(i).send(ctl::WM_USER_LINK_CLICK, click); }
    // Reads the group number stored for output i in the device image, under the lock that guards
    // the image. A caller that writes the image itself should let go of the lock before calling
    // this.
    static int byte287(int i)
    {
        std::lock_guard lock(g_sendLock);
        return g_deviceImage.bytes[ImageOutputOffset(i) + striplink::kLinkGroupByte];
    }
};

// Delivers events already queued, so that a check for silence or for focus does not run ahead of
// them.
void drain()
{
    QCoreApplication::processEvents();
}

// The reported value is the new on state, not a mute flag: a strip starts at 1, the first click
// sends 0 and the second sends 1.
TEST_F(StripFixture, MuteTwiceReportsOffThenOnAndEndsWithTheOnFaces)
{
    outtest::command(strip(3), S::kIdMute);
    EXPECT_EQ(strip(3).OnState(), 0);
    EXPECT_EQ(strip(3).MuteButton().CurrentBitmapId(), 528);
    outtest::command(strip(3), S::kIdMute);
    EXPECT_EQ(strip(3).OnState(), 1);
    EXPECT_EQ(strip(3).MuteButton().CurrentBitmapId(), 526);
    const auto m = view.messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], (plat::Message { S::WM_USER_STRIP_MUTE, 3, 0 }));
    EXPECT_EQ(m[1], (plat::Message { S::WM_USER_STRIP_MUTE, 3, 1 }));
}

TEST_F(StripFixture, SelectAndInputTogglesReportToTheView)
{
    outtest::command(strip(5), S::kIdSelect);
    EXPECT_EQ(view.last(S::WM_USER_STRIP_SELECT), (plat::Message { S::WM_USER_STRIP_SELECT, 5, 0 }));
    // Input 9 is toggle 2833 and reports as WM_USER+217.
    outtest::command(strip(5), 2833);
    EXPECT_EQ(view.last(plat::WM_USER + 217), (plat::Message { plat::WM_USER + 217, 5, 1 }));
    EXPECT_EQ(strip(5).InputState(9), 1);
    outtest::command(strip(5), 2833);
    // Both toggles use the same message, so last() now finds the second one, with 0 for off.
    EXPECT_EQ(view.last(plat::WM_USER + 217)->lParam, 0);
    // The view shows a mix level: any level above 0 is on (enabled to see its faces).
    strip(5).InputButton(16).setEnabled(true);
    strip(5).SetInputState16(40);
    EXPECT_EQ(strip(5).InputButton(16).CurrentBitmapId(), 1087);
    strip(5).SetInputState16(0);
    EXPECT_EQ(strip(5).InputButton(16).CurrentBitmapId(), 1086);
}

TEST_F(StripFixture, LevelFromSpinFaderAndFieldIsReportedAndMarksTheOutputEdited)
{
    // The position is placed first and the command then makes the strip read it, as a click on the
    // spin would. The same 400 must reach the view and the fader.
    strip(2).LevelSpin().SetPosClamped(400);
    outtest::command(strip(2), S::kIdLevelSpin);
    EXPECT_EQ(view.last(kLevel), (plat::Message { kLevel, 2, 400 }));
    EXPECT_EQ(strip(2).Fader().GetValue(), 400);
    EXPECT_EQ(g_outputEdited[2], 1);

    // Cleared again so that the mark seen below can only come from the fader, not from the spin
    // before it.
    g_outputEdited[2] = 0;
    strip(2).Fader().SetValue(250);
    EXPECT_EQ(strip(2).send(ctl::WM_USER_FADER_MOVED, S::kIdFader), 1);
    EXPECT_EQ(view.last(kLevel), (plat::Message { kLevel, 2, 250 }));
    EXPECT_EQ(strip(2).LevelSpin().GetPos(), 250);
    EXPECT_EQ(strip(2).LastLevel(), 250);
    EXPECT_EQ(g_outputEdited[2], 1);

    // A fader that merely gains the focus reports its unchanged level.
    view.clear();
    EXPECT_EQ(strip(2).send(ctl::WM_USER_FADER_MOVING, S::kIdFader), 1);
    EXPECT_EQ(view.last(kLevel), (plat::Message { kLevel, 2, 250 }));
    // Another control id reports nothing but still marks the edit.
    view.clear();
    g_outputEdited[2] = 0;
    strip(2).send(ctl::WM_USER_FADER_MOVED, 1234);
    EXPECT_EQ(view.count(kLevel), 0u);
    EXPECT_EQ(g_outputEdited[2], 1);

    view.clear();
    // The scale runs in tenths of a decibel from -60 dB at 0, so -10.0 gives (-10 + 60) * 10 =
    // 500.
    outtest::commitText(strip(2).LevelField(), QStringLiteral("-10.0"));
    // Stops here if nothing was reported, since the next line dereferences the optional.
    ASSERT_TRUE(view.last(kLevel).has_value());
    EXPECT_EQ(view.last(kLevel)->lParam, 500);
}

TEST_F(StripFixture, LevelFieldShowsDecibelsWithOneDecimal)
{
    struct Case {
        int raw;
        int chinese;
        const char* text;
    };
    // The text is raw / 10 - 60: 600 gives 0.0, the top of the scale, and 20 gives -58.0. The last
    // two cases differ only in language, which must not change the text.
    for (const Case& c : { Case { 0, 0, "-60.0dB" }, Case { 600, 0, "0.0dB" }, Case { 20, 0, "-58.0dB" },
             Case { 20, 1, "-58.0dB" } }) {
        outtest::UiState lang(1, c.chinese);
        strip(1).SetLevel(c.raw);
        strip(1).LevelField().RefreshText();
        EXPECT_EQ(strip(1).LevelField().text(), QString::fromUtf8(c.text)) << c.raw;
        EXPECT_EQ(strip(1).Fader().GetValue(), c.raw);
    }
    // Device values outside the scale reach the controls clamped.
    strip(1).SetLevel(900);
    EXPECT_EQ(strip(1).LevelSpin().GetPos(), 600);
    strip(1).SetDelay(-5);
    EXPECT_EQ(strip(1).DelaySpin().GetPos(), 0);
    EXPECT_TRUE(view.messages().empty()); // setters report nothing
}

// The fader's picture ends where the strip's field and buttons begin: at every
// level its thumb stays whole inside the fader and off the field beside it, and the
// longest level text fits the field.
TEST_F(StripFixture, FaderStaysBesideTheLevelFieldAndButtons)
{
    // The first and last strips stand for the row, and the levels below are both ends and the
    // middle of the fader's travel.
    for (int i : { 0, 11 }) {
        S& s = strip(i);
        const QRect fader = s.Fader().geometry();
        for (QWidget* w : std::initializer_list<QWidget*> { &s.LevelField(), &s.PhaseButton(), &s.MuteButton() })
            EXPECT_FALSE(fader.intersects(w->geometry())) << i << " " << w->metaObject()->className();
        for (int raw : { 0, 300, 600 }) {
            s.SetLevel(raw);
            const QRect thumb = s.Fader().ThumbRect();
            EXPECT_TRUE(QRect(QPoint(0, 0), fader.size()).contains(thumb)) << i << " at " << raw;
            // ThumbRect is in the fader's own coordinates, while the field's geometry is in the
            // strip's. Without the shift the two rectangles could not be compared.
            EXPECT_FALSE(thumb.translated(fader.topLeft()).intersects(s.LevelField().geometry())) << i << " at " << raw;
        }
        // Level 0 gives "-60.0dB", the longest text on the scale.
        s.SetLevel(0);
        s.LevelField().RefreshText();
        const QLineEdit& field = s.LevelField();
        // The 4 pixels are the line edit's own margins, two on each side.
        EXPECT_LE(field.fontMetrics().horizontalAdvance(field.text()), field.width() - 4) << i;
        // QRect::right() is the last column inside the rectangle, hence the strip's width less
        // one.
        EXPECT_LE(field.geometry().right(), S::kStripWidth - 1) << i;
    }
}

TEST_F(StripFixture, DelaySpinAndUnitFollowTheView)
{
    strip(7).SetDelay(480);
    outtest::command(strip(7), S::kIdDelaySpin);
    EXPECT_EQ(view.last(S::WM_USER_STRIP_DELAY), (plat::Message { S::WM_USER_STRIP_DELAY, 7, 480 }));
    // Typed in milliseconds at 48 raw steps each: 10.000 * 48 = 480, the value the spin has just
    // reported.
    outtest::commitText(strip(7).DelayField(), QStringLiteral("10.000"));
    ASSERT_TRUE(view.last(S::WM_USER_STRIP_DELAY).has_value());
    EXPECT_EQ(view.last(S::WM_USER_STRIP_DELAY)->lParam, 480);
    // Unit 1 is milliseconds and puts the field in mode 0; the distance units use mode 1. A number
    // past the three units, such as 4, also ends in mode 1.
    strip(7).SetDelayUnit(2);
    EXPECT_EQ(strip(7).DelayField().GetMode(), 1);
    strip(7).SetDelayUnit(4);
    EXPECT_EQ(strip(7).DelayField().GetMode(), 1);
    strip(7).SetDelayUnit(1);
    EXPECT_EQ(strip(7).DelayField().GetMode(), 0);
}

// A delay typed into the strip is the strip's delay: every unit change shows it in
// the new unit, whether it was committed by leaving the field or was still being
// typed when the unit button (which takes no focus) was clicked. Committed values
// are reported once; switching units reports nothing more.
TEST_F(StripFixture, TypedDelayIsShownInEveryUnit)
{
    struct Case {
        const char* typed;
        int raw;
        const char* ms;
        const char* cm;
        const char* inch;
    };
    // Raw is milliseconds times 48, so 1.5 gives 72. Distances are rounded to whole numbers: 10 ms
    // is 346 cm, so 1.5 ms is 51.9 cm and shows as 52.
    const Case cases[] = {
        { "1.5", 72, "1.500", "52", "20" },
        { "0.5", 24, "0.500", "17", "7" },
        { "10", 480, "10.000", "346", "136" },
        { "20", 960, "20.000", "692", "273" },
        { "0", 0, "0.000", "0", "0" },
    };
    S& s = strip(4);
    for (bool committed : { true, false }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (committed ? " committed" : " still typed"));
            s.SetDelayUnit(1);
            s.SetDelay(c.raw == 0 ? 300 : 0); // a different delay shown before typing
            view.clear();
            if (committed) {
                outtest::commitText(s.DelayField(), QString::fromLatin1(c.typed));
            } else {
                s.DelayField().setText(QString::fromLatin1(c.typed));
                // QLineEdit::setText alone is not typing, so the field is marked as modified by
                // hand to look as if the user were still in it.
                s.DelayField().SetModified(1);
            }
            // In the still typed case this switch has to take over the pending text before
            // changing the unit; the single report counted below comes from here.
            s.SetDelayUnit(2);
            EXPECT_EQ(s.DelayField().text(), QString::fromLatin1(c.cm));
            s.SetDelayUnit(3);
            EXPECT_EQ(s.DelayField().text(), QString::fromLatin1(c.inch));
            // Leaving the field without typing changes nothing.
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(&s.DelayField(), &out);
            s.SetDelayUnit(1);
            EXPECT_EQ(s.DelayField().text(), QString::fromLatin1(c.ms));
            EXPECT_EQ(s.DelayField().RawValue(), c.raw);
            EXPECT_EQ(s.DelaySpin().GetPos(), c.raw);
            // Exactly one report, although the unit has changed three times and the field has lost
            // the focus since the value was typed.
            ASSERT_EQ(view.count(S::WM_USER_STRIP_DELAY), 1u);
            EXPECT_EQ(view.last(S::WM_USER_STRIP_DELAY), (plat::Message { S::WM_USER_STRIP_DELAY, 4, c.raw }));
        }
    }
    // A shown inch is several samples wide: the distance shown after a commit is not
    // read again when the unit changes, so the committed delay stays as it was.
    s.SetDelayUnit(3);
    // By the table 960 steps span 273 inches, about 3.5 steps to an inch, so 70, 71 and 72 all
    // show as 20. Reading the shown 20 again could therefore move the delay.
    view.clear();
    outtest::commitText(s.DelayField(), QStringLiteral("20"));
    ASSERT_EQ(view.count(S::WM_USER_STRIP_DELAY), 1u);
    // The raw value is taken from the field rather than written out, because the test is about it
    // staying the same, not about which step 20 inches picks.
    const int committed = s.DelayField().RawValue();
    s.SetDelayUnit(1);
    s.SetDelayUnit(3);
    EXPECT_EQ(s.DelayField().RawValue(), committed);
    EXPECT_EQ(view.count(S::WM_USER_STRIP_DELAY), 1u);
}

TEST_F(StripFixture, PhaseButtonRunsThePhaseDialogForTheOutput)
{
    int ranFor = -1;
    EXPECT_EQ(strip(9).PhaseButton().CurrentBitmapId(), 4380); // strips start in Chinese: 正相
    // The dialog inverts the output; the button then states the inverted phase.
    strip(9).SetPhaseDialogRunner([&ranFor](CPhaseSettingDlg& d) {
        // The runner takes the place of the modal run, so the dialog is worked by command without
        // waiting for a user. InitOnce loads the output before the button inverts its polarity
        // from 0 to 1.
        ranFor = d.ChannelIndex();
        d.InitOnce();
        outtest::command(d, CPhaseSettingDlg::kIdPolarityButton);
    });
    outtest::command(strip(9), S::kIdPhase);
    EXPECT_EQ(ranFor, 9);
    EXPECT_EQ(outs[9].GetPolarity(), 1);
    EXPECT_EQ(strip(9).PhaseButton().CurrentBitmapId(), 4383); // 反相
    // A language switch keeps stating the output's phase.
    strip(9).SetLanguage(0);
    EXPECT_EQ(strip(9).PhaseButton().CurrentBitmapId(), 4373); // 180°
    outs[9].SetPolarity(0);
    // After a change in the model the strip is told the phase here. Strip 8 below gets no such
    // call: its language switch alone must read the polarity from the model.
    strip(9).SetPhase(outs[9].GetPolarity());
    EXPECT_EQ(strip(9).PhaseButton().CurrentBitmapId(), 4370); // 0°
    outs[8].SetPolarity(1);
    strip(8).SetLanguage(0);
    EXPECT_EQ(strip(8).PhaseButton().CurrentBitmapId(), 4373);
}

TEST_F(StripFixture, TabInAFieldGoesToTheViewAndCtrlCopyChangesNothing)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&strip(4).DelayField(), &tab);
    // Tab is passed on as a step to the right, with the field's id in wParam and the direction in
    // lParam.
    EXPECT_EQ(view.last(S::WM_USER_FIELD_TAB),
        (plat::Message { S::WM_USER_FIELD_TAB, S::kIdDelayField, S::kKeyRight }));
    view.clear();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&strip(4).LevelField(), &copy);
    // A report that was only queued would otherwise arrive after the check and go unnoticed.
    drain();
    EXPECT_TRUE(view.messages().empty());
}

// Adds a known speaker map to the strips: outputs 2 and 3 have front tweeters and the others have
// none. The type and menu tables are plain global arrays, so they are copied out before the reset
// and back in the destructor.
struct SpeakerFixture : StripFixture {
    std::uint8_t savedTypes[kOutputs];
    SpeakerItemState savedStates[kSpeakerMenuItems];
    SpeakerFixture()
    {
        std::copy(std::begin(g_outputSpeakerType), std::end(g_outputSpeakerType), savedTypes);
        std::copy(std::begin(g_speakerMenuState), std::end(g_speakerMenuState), savedStates);
        ResetSpeakerMenuStates();
        for (int i = 0; i < kOutputs; ++i)
            g_outputSpeakerType[i] = kSpeakerNone;
        g_outputSpeakerType[2] = kSpFlTweeter;
        g_outputSpeakerType[3] = kSpFrTweeter;
        // The menu states are worked out from the types, so this must follow the assignments
        // above.
        RecomputeSpeakerMenuStates();
    }
    ~SpeakerFixture() override
    {
        std::copy(std::begin(savedTypes), std::end(savedTypes), g_outputSpeakerType);
        std::copy(std::begin(savedStates), std::end(savedStates), g_speakerMenuState);
    }
};

TEST_F(SpeakerFixture, MenuShowsTheStatesAsIfTheOutputHadNoTypeAndRestoresThem)
{
    std::uint8_t before[kSpeakerMenuItems];
    std::copy(std::begin(g_speakerMenuState), std::end(g_speakerMenuState), before);

    // The menu is computed as if output 2 had given up its type; otherwise its own tweeter would
    // count as taken and be grayed. The type and the shared states must be back in place on
    // return.
    const auto own = strip(2).ComputeSpeakerMenu();
    EXPECT_TRUE(own[kSpFlTweeter].checked);
    EXPECT_TRUE(own[kSpFlTweeter].enabled);
    EXPECT_TRUE(own[kSpeakerNone].enabled);
    EXPECT_EQ(g_outputSpeakerType[2], kSpFlTweeter);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(g_speakerMenuState)));

    // From another output the type of output 2 is taken: checked and grayed.
    const auto other = strip(6).ComputeSpeakerMenu();
    const auto& snap = strip(6).SpeakerSnapshot();
    // The snapshot holds the menu item states first and the outputs' types after them, so output
    // 2's type stands at kSpeakerMenuItems + 2.
    EXPECT_EQ(snap[kSpeakerMenuItems + 2], kSpFlTweeter);
    // Starts at 1 because item 0 is "no speaker", which is no type that another output could take.
    for (int i = 1; i <= kSpeakerTypeMax; ++i) {
        const auto st = snap[i];
        if (st == kSpeakerTaken) {
            EXPECT_TRUE(other[i].checked && !other[i].enabled) << i;
        } else if (st == kSpeakerBlocked) {
            EXPECT_TRUE(!other[i].checked && !other[i].enabled) << i;
        } else if (st == kSpeakerFree) {
            EXPECT_TRUE(!other[i].checked && other[i].enabled) << i;
        }
    }
    EXPECT_EQ(snap[kSpFlTweeter], kSpeakerTaken);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(g_speakerMenuState)));
}

TEST_F(SpeakerFixture, PickingATypeReportsItUnlessTheOutputHasItAlready)
{
    // A menu command's id is the base plus the type number, and the type number is what gets
    // reported.
    outtest::command(strip(2), kSpeakerMenuIdBase + kSpFlTweeter);
    EXPECT_EQ(view.count(S::WM_USER_STRIP_SPEAKER), 0u);
    outtest::command(strip(2), kSpeakerMenuIdBase + kSpeakerNone);
    EXPECT_EQ(view.last(S::WM_USER_STRIP_SPEAKER), (plat::Message { S::WM_USER_STRIP_SPEAKER, 2, 0 }));
    outtest::command(strip(6), kSpeakerMenuIdBase + kSpeakerNone);
    EXPECT_EQ(view.count(S::WM_USER_STRIP_SPEAKER), 1u); // output 6 has no type already
    outtest::command(strip(6), kSpeakerMenuIdBase + kSpSubMono);
    EXPECT_EQ(view.last(S::WM_USER_STRIP_SPEAKER)->lParam, kSpSubMono);

    // The speaker button opens the menu with those states, the caption follows the type.
    outtest::command(strip(2), S::kIdSpeaker);
    ASSERT_NE(strip(2).SpeakerMenu(), nullptr);
    // The command returns with the menu still open, so the flag can be read here and must fall
    // back to 0 once the menu hides.
    EXPECT_EQ(g_speakerMenuOpen, 1);
    // The own type is checked in Front > Left; item 0 heads the popup.
    QMenu* menu = strip(2).SpeakerMenu();
    EXPECT_EQ(menu->actions().at(0)->data().toInt(), kSpeakerMenuIdBase);
    QAction* own = menu->actions().at(1)->menu()->actions().at(0)->menu()->actions().at(0);
    EXPECT_EQ(own->data().toInt(), kSpeakerMenuIdBase + kSpFlTweeter);
    EXPECT_TRUE(own->isChecked());
    EXPECT_TRUE(own->isEnabled());
    strip(2).SpeakerMenu()->hide();
    EXPECT_EQ(g_speakerMenuOpen, 0);
    // The picks above only reached the recorder and output 2's type never changed, so the caption
    // still names the front tweeter.
    strip(2).UpdateCaption();
    EXPECT_EQ(strip(2).SpeakerButton().text(), QString::fromUtf8(g_speakerTypeNamesEn[kSpFlTweeter]));
}

TEST_F(StripFixture, LinkClicksBuildAGroupAndWriteTheGroupNumberIntoTheImage)
{
    outtest::UiState synced(1, 0);
    // Taking the mark clears it, so a mark found after the clicks was set by them.
    for (auto& o : outs)
        o.TakeLimiterChanged();
    link(4, ctl::kLinkClickSingle); // starts group 0 (number 1), becomes the source
    link(5, ctl::kLinkClickSingle); // joins it
    link(6, ctl::kLinkClickSingle);
    for (int i : { 4, 5, 6 }) {
        EXPECT_EQ(g_linkGroup[i], 1) << i;
        EXPECT_EQ(byte287(i), 1) << i;
        EXPECT_EQ(outs[i].IsLimiterChanged(), 1) << i;
        EXPECT_EQ(strip(i).LinkButton().GetCheck(), 1) << i;
        EXPECT_EQ(strip(i).LinkClickKind(), 1);
    }
    // The source is copied to each joiner as it joins; starting the group copies nothing.
    EXPECT_EQ(copies, (std::vector<std::pair<int, int>> { { 4, 5 }, { 4, 6 } }));
    EXPECT_EQ(g_linkGroupSize[0], 3);
    // Bits 4, 5 and 6 make 0x70. Group numbers start at 1 while the tables start at 0, so group 1
    // is entry 0.
    EXPECT_EQ(g_linkGroupMask[0], 0x70);

    // Set aside and back without editing: returns to group 1, copying the lowest member.
    link(6, ctl::kLinkClickSingle);
    EXPECT_EQ(g_linkGroup[6], 0);
    EXPECT_EQ(byte287(6), 0);
    EXPECT_EQ(g_outputLinkState[6].setAside, 1);
    link(6, ctl::kLinkClickSingle);
    EXPECT_EQ(g_linkGroup[6], 1);
    EXPECT_EQ(copies.back(), (std::pair<int, int> { 4, 6 }));

    // Edited while set aside: joins the source's group rather than returning.
    link(6, ctl::kLinkClickSingle);
    g_outputEdited[6] = 1;
    // With no source waiting there is no group to join, so the edited output starts group 2
    // instead of returning to group 1.
    g_linkSourcePending = 0;
    link(6, ctl::kLinkClickSingle);
    EXPECT_EQ(g_linkGroup[6], 2); // a new group of its own
}

TEST_F(StripFixture, RightClickRemovesForGoodAndIgnoresAnUnlinkedButton)
{
    outtest::UiState synced(1, 0);
    outs[8].TakeLimiterChanged();
    {
        // The braces release the lock before the click and before byte287, which takes it again.
        std::lock_guard lock(g_sendLock);
        // Any value the link code would not write here serves as a marker: if the click touched
        // the byte, 77 would be gone.
        g_deviceImage.bytes[ImageOutputOffset(8) + striplink::kLinkGroupByte] = 77;
    }
    link(8, ctl::kLinkClickRight);
    EXPECT_EQ(byte287(8), 77);
    EXPECT_EQ(outs[8].IsLimiterChanged(), 0);

    link(8, ctl::kLinkClickSingle);
    link(9, ctl::kLinkClickSingle);
    link(9, ctl::kLinkClickSingle); // set aside
    link(8, ctl::kLinkClickRight); // last active member: the group is freed
    EXPECT_EQ(byte287(8), 0);
    EXPECT_EQ(strip(8).LinkButton().GetCheck(), 0);
    EXPECT_EQ(g_linkGroupUsed[0], 0);
    EXPECT_EQ(g_linkGroupMask[0], 0);
    // Output 9 was set aside from the group just freed, so its mark must go too, or a later click
    // would return it to a group that no longer exists.
    EXPECT_EQ(g_outputLinkState[9].setAside, 0);
}

TEST_F(StripFixture, DoubleClickMakesTheOutputCurrentInAGroupOfItsOwn)
{
    link(3, ctl::kLinkClickSingle); // group 1
    link(7, ctl::kLinkClickDouble);
    EXPECT_EQ(g_curOutput, 7);
    EXPECT_EQ(g_linkGroup[7], 2);
    EXPECT_EQ(strip(7).LinkClickKind(), 2);
    EXPECT_EQ(strip(7).SelectButton().GetCheck(), 1);
    // Strip 0 was selected by the fixture; making output 7 current has to deselect it as well.
    EXPECT_EQ(strip(0).SelectButton().GetCheck(), 0);
    strip(7).LinkButton().setEnabled(true); // created disabled; enabled to see its face
    EXPECT_EQ(strip(7).LinkButton().CurrentBitmapId(), 1029); // group 2, English
}

TEST_F(StripFixture, ACheckedButtonWithGroupNumberZeroLeavesTheTablesAlone)
{
    // Another part reset g_linkGroup to each output's own index: output 0 holds 0.
    link(0, ctl::kLinkClickSingle);
    // Group n uses table entry n - 1, so 0 has no entry. The button is still checked, and the
    // right click must uncheck it without touching the sizes.
    g_linkGroup[0] = 0;
    const auto size = g_linkGroupSize;
    link(0, ctl::kLinkClickRight);
    EXPECT_EQ(g_linkGroupSize, size);
    EXPECT_EQ(strip(0).LinkButton().GetCheck(), 0);
    link(0, ctl::kLinkClickSingle);
    link(0, ctl::kLinkClickSingle);
    g_linkGroup[0] = 0;
    link(0, ctl::kLinkClickSingle);
    // Whatever number the output ends up with, the image and the table must hold the same one.
    EXPECT_EQ(byte287(0), g_linkGroup[0]);
}

TEST_F(StripFixture, RenderedStripsAreWrittenToAPicture)
{
    for (int i = 0; i < kOutputs; ++i) {
        // Spreads the faders over their travel: strip 10 reaches 600, and strip 11 asks for 660
        // and is held at 600.
        strip(i).SetLevel(60 * i);
        strip(i).SetDelay(40 * i);
        strip(i).SetMute(i % 3 != 0);
        strip(i).SetLanguage(i % 2);
    }
    strip(2).SetSelected(true);
    host.show();
    drain();
    EXPECT_TRUE(outtest::savePng(host, QStringLiteral("output-strips")));
    EXPECT_TRUE(outtest::savePng(strip(1), QStringLiteral("output-strip")));
    // The pictures could be saved even without the strip's background, so its presence in the skin
    // is checked separately.
    EXPECT_TRUE(res::Skin::instance().contains(1151));
}

TEST_F(StripFixture, EnterAndArrowsMoveAlongTheRingOfStripFields)
{
    // Lives on the stack as a child of the fixture's host and goes first, at the end of the test.
    // The global pointer to it is therefore cleared on the last line.
    QLineEdit master(&host);
    g_masterVolumeField = &master;
    host.show();
    // Keyboard focus can only be followed in a shown, active window.
    host.activateWindow();
    drain();
    auto press = [](QWidget& w, int key) {
        w.setFocus(Qt::OtherFocusReason);
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
        drain();
        return QApplication::focusWidget();
    };
    // The order is level fields 0 to 11, delay fields 0 to 11, then the master volume. Enter and
    // Right step forward, so the last level leads to the first delay, and Left steps back.
    EXPECT_EQ(press(strip(3).DelayField(), Qt::Key_Return), &strip(4).DelayField());
    EXPECT_EQ(press(strip(11).LevelField(), Qt::Key_Return), &strip(0).DelayField());
    EXPECT_EQ(press(strip(11).DelayField(), Qt::Key_Right), &master);
    EXPECT_EQ(press(strip(0).DelayField(), Qt::Key_Left), &strip(11).LevelField());
    EXPECT_EQ(press(strip(5).LevelField(), Qt::Key_Left), &strip(4).LevelField());
    // Left from the first level field: the ring has no field before it.
    EXPECT_EQ(press(strip(0).LevelField(), Qt::Key_Left), &strip(0).LevelField());
    g_masterVolumeField = nullptr;
}

TEST_F(StripFixture, LeaveAndDissolveCommandsRewriteTheMasksOfTheFirstEightOutputs)
{
    std::vector<std::pair<int, int>> refreshed;
    std::vector<int> unmarked;
    // These hooks write into the two vectors above by reference, recording which strips are
    // refreshed with which mask and which outputs lose their page mark.
    striplink::hooks().refreshLinkedStrips = [&](int i, int m) { refreshed.emplace_back(i, m); };
    striplink::hooks().setPageMark = [&](int i, bool on) {
        if (!on)
            unmarked.push_back(i);
    };
    // The commands read and write other strips' masks only through this pair; the end of the test
    // takes them away to show the difference.
    striplink::hooks().linkMaskOf = [&](int i) { return strip(i).LinkMask(); };
    striplink::hooks().setLinkMask = [&](int i, int m) { strip(i).SetLinkMask(m); };
    // Outputs 1, 2, 3 and 9 in one mask (scheme of the link-group editor).
    const int group = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 9);
    for (int i : { 1, 2, 3, 9 }) {
        strip(i).SetLinkMask(group);
        // No expected result below is 5, so a 5 that remains shows an output the command did not
        // renumber, such as output 9.
        g_linkGroup[i] = 5;
    }
    g_curOutput = 0;
    outtest::command(strip(3), striplink::kCmdLeaveGroup);
    // The masks go to the strips ...
    EXPECT_EQ(strip(3).LinkMask(), 1 << 3);
    // The mask of bits 1, 2, 3 and 9 is 0x20E; without bit 3 it is 0x206.
    EXPECT_EQ(strip(1).LinkMask(), group & ~(1 << 3));
    EXPECT_EQ(strip(2).LinkMask(), group & ~(1 << 3));
    EXPECT_EQ(strip(9).LinkMask(), group); // beyond the first eight
    // ... and g_linkGroup keeps group numbers: 1 and 2 share one, 3 is alone.
    EXPECT_EQ(g_linkGroup[1], 1);
    EXPECT_EQ(g_linkGroup[2], 1);
    EXPECT_EQ(g_linkGroup[3], 3);
    EXPECT_EQ(g_linkGroup[9], 5);
    EXPECT_EQ(IsLinkGroupShared(2), 1);
    EXPECT_EQ(IsLinkGroupShared(3), 0);
    const int rest = group & ~(1 << 3);
    EXPECT_EQ(refreshed, (std::vector<std::pair<int, int>> { { 1, rest }, { 2, rest }, { 3, 1 << 3 } }));
    EXPECT_EQ(unmarked, std::vector<int> { 3 });

    refreshed.clear();
    unmarked.clear();
    // Output 1 is now both the current output and the one dissolving its group. It keeps its page
    // mark, so only 2 is reported as unmarked below.
    g_curOutput = 1;
    outtest::command(strip(1), striplink::kCmdDissolveGroup);
    for (int i : { 1, 2 }) {
        EXPECT_EQ(strip(i).LinkMask(), 1 << i) << i;
        EXPECT_EQ(g_linkGroup[i], i) << i;
    }
    EXPECT_EQ(strip(9).LinkMask(), group);
    EXPECT_EQ(g_linkGroup[9], 5);
    EXPECT_EQ(IsLinkGroupShared(1), 0);
    EXPECT_EQ(refreshed, (std::vector<std::pair<int, int>> { { 1, 1 << 1 }, { 2, 1 << 2 } }));
    EXPECT_EQ(unmarked, std::vector<int> { 2 });

    // Without the page's masks the command reaches only its own strip.
    striplink::hooks().linkMaskOf = nullptr;
    striplink::hooks().setLinkMask = nullptr;
    strip(4).SetLinkMask((1 << 4) | (1 << 5));
    strip(5).SetLinkMask((1 << 4) | (1 << 5));
    outtest::command(strip(4), striplink::kCmdDissolveGroup);
    EXPECT_EQ(strip(4).LinkMask(), 1 << 4);
    EXPECT_EQ(strip(5).LinkMask(), (1 << 4) | (1 << 5));
    EXPECT_EQ(g_linkGroup[4], 4);
    EXPECT_EQ(g_linkGroup[5], 5);

    int editorCreate = -1;
    // Packs channel and create flag into one number: 31 is strip 3 with create set, and -1 would
    // mean the editor was never run.
    striplink::hooks().runLinkEditor = [&](int ch, int create, int, int, int) { editorCreate = ch * 10 + create; };
    outtest::command(strip(3), striplink::kCmdNewGroup);
    EXPECT_EQ(editorCreate, 31);
}

TEST_F(StripFixture, LanguageSwitchGivesTheLinkButtonTheFacesOfItsGroup)
{
    link(4, ctl::kLinkClickSingle); // number 1
    strip(4).LinkButton().setEnabled(true);
    // The argument is the language, 0 for English and 1 for Chinese. Group 1 has a face in each,
    // and an output without a group, like strip 5, gets the plain one.
    strip(4).ResetLinkBitmaps(0);
    EXPECT_EQ(strip(4).LinkButton().CurrentBitmapId(), 1028);
    strip(4).ResetLinkBitmaps(1);
    EXPECT_EQ(strip(4).LinkButton().CurrentBitmapId(), 1020);
    strip(5).LinkButton().setEnabled(true);
    strip(5).ResetLinkBitmaps(0);
    EXPECT_EQ(strip(5).LinkButton().CurrentBitmapId(), 1019);
}

} // namespace
