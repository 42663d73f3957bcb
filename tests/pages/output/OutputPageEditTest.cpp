// Band and crossover editing on the output page: every way of editing a band ends
// in the same model value, edits reach every output of the link group (and only
// those) as change marks, and the crossover keeps its order and limits.

#include "OutputPageFixture.h"

#include "model/CurveGeometry.h"
#include "model/DataDefine.h"

#include <QTest>

#include <functional>

namespace {

using outtest::OutputPageFixture;

// Takes the gain a drag produces as the reference and reaches it again by typing and by stepping.
// Gain index 200 is 0 dB and one step is 0.1 dB; band indexes count from 0, so index 6 is band 7.
TEST_F(OutputPageFixture, FieldSpinAndDragEndInTheSameGain)
{
    // Drag band 7's handle up on the curve display, reported through WM_USER+100.
    CFStatic& curve = page->Curve();
    // The handle's position depends on the display's size, so size, geometry and page refresh come
    // before the handle is looked up.
    curve.resize(900, 200);
    curve.CalcGeometry();
    page->RefreshOutputChannel();
    const curve::Rect h = curve.HandleRect(&band(0, 6));
    const curve::Point from { (h.left + h.right) / 2, (h.top + h.bottom) / 2 };
    const curve::Point to { from.x, from.y - 25 };
    // Moving without a button picks the band under the pointer; the press that follows then drags
    // the picked band.
    curve.OnMouseMove(from);
    ASSERT_EQ(curve.PickedFilter(), &band(0, 6));
    curve.OnLButtonDown(from);
    curve.OnMouseMove({ from.x, from.y - 12 });
    curve.OnMouseMove(to);
    curve.OnLButtonUp(to);
    // Called by hand instead of waiting for the timer. The report is posted, so the page has taken
    // the new gain only after the posts are drained.
    curve.OnTimer(CFStatic::kReportTimerId);
    drainPosts();
    const int dragged = band(0, 6).GetGainIndex();
    ASSERT_GT(dragged, 200);
    ASSERT_LE(dragged, COutputDlg::kGainIndexMax);
    EXPECT_EQ(page->BandGainSpin(6).StoredPos(), dragged);
    EXPECT_EQ(page->BandFader(6).GetValue(), dragged);
    EXPECT_EQ(page->HighlightedField(), COutputDlg::kIdBandGain + 6);
    EXPECT_EQ(g_outputEdited[0], 1);

    // The same gain typed into band 5's field: the text the drag left on band 7.
    outtest::commitText(page->BandGainEdit(4), page->BandGainEdit(6).text());
    EXPECT_EQ(band(0, 4).GetGainIndex(), dragged);

    // And stepped up on band 6's spin from 0 dB.
    for (int k = 0; k < dragged - 200; ++k)
        page->BandGainSpin(5).ArrowStep(+1);
    // Counts on band 6 starting at 200: a dragged index of 230, for example, takes 30 steps of
    // one.
    EXPECT_EQ(band(0, 5).GetGainIndex(), dragged);
    EXPECT_EQ(page->BandGainEdit(5).text(), page->BandGainEdit(6).text());
}

TEST_F(OutputPageFixture, BandEditsReachExactlyTheLinkGroup)
{
    // Output 2 is selected and shares its group with 6 and 8; output 5 is outside and serves as
    // the control.
    link({ 2, 6, 8 });
    select(2);
    const int freqBefore = band(5, 4).GetFreq();

    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<bool(int)> landed; // on output j
    };
    // Each case pairs an edit through one kind of control with a check that runs on any output.
    // Typed gain becomes 200 + 10 * dB, so -6.5 lands on 135. The Q case compares with output 2,
    // since its value depends on where the spin started.
    const std::vector<Case> cases {
        { "gain field", [&] { outtest::commitText(page->BandGainEdit(4), QStringLiteral("-6.5")); },
            [&](int j) { return band(j, 4).GetGainIndex() == 135; } },
        { "frequency field", [&] { outtest::commitText(page->BandFreqEdit(4), QStringLiteral("1234")); },
            [&](int j) { return band(j, 4).GetFreq() == 1234; } },
        { "Q spin",
            [&] {
                for (int k = 0; k < 5; ++k)
                    page->BandQSpin(4).ArrowStep(+1);
            },
            [&](int j) { return band(j, 4).GetBandwidthIndex() == band(2, 4).GetBandwidthIndex(); } },
        { "fader",
            [&] {
                // Setting the fader's value does not stand for a user's move by itself; the
                // message with the fader's id tells the page to read it.
                page->BandFader(4).SetValue(300);
                page->send(plat::WM_USER + 9426, COutputDlg::kIdBandFader + 4, 0);
            },
            [&](int j) { return band(j, 4).GetGainIndex() == 300; } },
    };
    for (const Case& c : cases) {
        // Drops the marks of the previous case, so the poll below sees this edit alone.
        data->ClearChangedFlags(0);
        c.edit();
        for (int j : { 2, 6, 8 })
            EXPECT_TRUE(c.landed(j)) << c.name << " output " << j;
        // The band item of the three outputs is what the worker will send, nothing else.
        EXPECT_EQ(polledOutputItems(), (std::set<std::pair<int, int>> { { 2, 4 }, { 6, 4 }, { 8, 4 } })) << c.name;
    }
    // After all four edits output 5 still has its old frequency and a flat gain.
    EXPECT_EQ(band(5, 4).GetFreq(), freqBefore);
    EXPECT_EQ(band(5, 4).GetGainIndex(), 200);
}

TEST_F(OutputPageFixture, GainAtZeroIsFlatAndTheLastFlatBandChecksAllBypass)
{
    for (int i = 0; i < COutputDlg::kBands; ++i)
        band(0, i).SetGainIndex(200);
    // With both crossover slopes off and the other bands at 200, band 10 at 260 is the one thing
    // left that is not flat.
    out(0).GetHighPass()->SetSlope(CFilter::kSlopeOff, 1);
    out(0).GetLowPass()->SetSlope(CFilter::kSlopeOff, 1);
    band(0, 9).SetGainIndex(260);
    page->RefreshOutputChannel();
    // The button is compared with the model's own answer, before and after the edit, so the two
    // cannot drift apart.
    ASSERT_EQ(page->AllBypassButton().GetCheck(), out(0).AreAllBandsFlat() ? 1 : 0);
    outtest::commitText(page->BandGainEdit(9), QStringLiteral("0.0"));
    EXPECT_EQ(page->BandBypass(9).GetCheck(), 1);
    EXPECT_EQ(page->BandGainEdit(9).text(), QStringLiteral("0.0"));
    EXPECT_EQ(page->BandFader(9).GetValue(), 200);
    EXPECT_EQ(page->AllBypassButton().GetCheck(), out(0).AreAllBandsFlat() ? 1 : 0);
}

// By the 0.1 dB scale 19.0 would be index 390 and -40 would be -200; both must end inside the
// fader's limits.
TEST_F(OutputPageFixture, GainFieldKeepsTheFadersRange)
{
    outtest::commitText(page->BandGainEdit(2), QStringLiteral("19.0"));
    EXPECT_LE(band(0, 2).GetGainIndex(), COutputDlg::kGainIndexMax);
    outtest::commitText(page->BandGainEdit(2), QStringLiteral("-40"));
    EXPECT_GE(band(0, 2).GetGainIndex(), COutputDlg::kGainIndexMin);
}

TEST_F(OutputPageFixture, AllBypassAsksAndResendsTheGroup)
{
    link({ 0, 3 });
    band(0, 1).SetGainIndex(250);
    page->RefreshOutputChannel();
    ASSERT_EQ(page->AllBypassButton().GetCheck(), 0);

    // The recorder answers the page's question from this list. No must leave gain, flat state and
    // button as they were and resend nothing.
    host.answers = { plat::IDNO };
    page->AllBypassButton().click();
    EXPECT_EQ(band(0, 1).GetGainIndex(), 250);
    EXPECT_FALSE(band(0, 1).IsFlat());
    EXPECT_EQ(page->AllBypassButton().GetCheck(), 0);
    EXPECT_EQ(host.count("Resend"), 0);

    host.answers = { plat::IDYES };
    page->AllBypassButton().click();
    // One question per click: the first box was refused, the second accepted.
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].text, g_textBypassAllEqEn);
    EXPECT_EQ(host.boxes[1].code, -3);
    EXPECT_TRUE(out(0).AreAllBandsFlat());
    EXPECT_TRUE(out(3).AreAllBandsFlat());
    EXPECT_EQ(page->AllBypassButton().GetCheck(), 1);
    EXPECT_EQ(page->BandBypass(1).GetCheck(), 1);
    // The order is part of the check: output 0 is switched off first, then resent, then both
    // members of the group are resent. The list is not cleared after the refusal, so it also shows
    // that No led to no call.
    EXPECT_EQ(host.calls,
        (std::vector<std::string> {
            "SendOutputOff 0", "ResendOutputChannelNoLock 0", "ResendOutputChannel 0", "ResendOutputChannel 3" }));

    // Restore gives every band its previous state back.
    host.answers = { plat::IDYES };
    page->AllBypassButton().click();
    // The 250 comes back although the band was flat in between, so bypassing must not lose the
    // gain.
    EXPECT_FALSE(band(0, 1).IsFlat());
    EXPECT_EQ(band(0, 1).GetGainIndex(), 250);
    EXPECT_EQ(page->AllBypassButton().GetCheck(), 0);
}

// All Bypass and the end of a band selection leave no band of the curve display
// picked (shaded, its label red), whatever picked it: the page or the pointer.
TEST_F(OutputPageFixture, AllBypassAndClearedSelectionDropTheCurvePick)
{
    struct Case {
        const char* what;
        std::function<void()> clear;
    };
    const Case cases[] = {
        { "All Bypass, answered No", [&] { host.answers = { plat::IDNO }; page->AllBypassButton().click(); } },
        { "All Bypass, answered Yes", [&] { host.answers = { plat::IDYES }; page->AllBypassButton().click(); } },
        { "band selection cleared", [&] { page->ClearBandSelection(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from a band that is not flat and an unchecked button, because the
        // round answered Yes leaves the button checked.
        band(0, 6).SetGainIndex(260);
        page->AllBypassButton().SetCheck(0);
        page->SelectBand(6);
        ASSERT_EQ(page->Curve().PickedFilter(), &band(0, 6));
        c.clear();
        // Three places hold the selection: the display's picked filter, its selection argument and
        // the page's red label. All of them have to be reset together.
        EXPECT_EQ(page->Curve().PickedFilter(), nullptr);
        EXPECT_EQ(page->Curve().SelectionArgument(), -1);
        EXPECT_EQ(page->HighlightedLabel(), -1);
    }
}

TEST_F(OutputPageFixture, CurvePointsOutsideTheEqualiserChangeNothing)
{
    const int hp = out(0).GetHighPass()->GetFreq();
    // Curve reports carry a point number. 33 and 200 lie outside the ones the page edits, so
    // neither the high pass nor a change mark may move.
    page->send(plat::WM_USER + 100, 33, 0);
    page->send(plat::WM_USER + 100, 200, 0);
    EXPECT_EQ(out(0).GetHighPass()->GetFreq(), hp);
    EXPECT_TRUE(polledOutputItems().empty());
}

// ---- crossover -------------------------------------------------------------------------

TEST_F(OutputPageFixture, CrossoverKeepsHighPassAtOrBelowLowPassAndInRange)
{
    link({ 0, 4, 7 });
    select(0);
    // The low pass comes down first to act as the ceiling: a high pass of 5000 is then held at
    // 3000, and a low pass of 100 is held at the high pass's 3000.
    outtest::commitText(page->LowPassEdit(), QStringLiteral("3000"));
    outtest::commitText(page->HighPassEdit(), QStringLiteral("5000"));
    EXPECT_EQ(out(0).GetHighPass()->GetFreq(), 3000);
    EXPECT_EQ(page->HighPassSpin().StoredPos(), 3000);
    // Only the start is compared, as the field adds its unit after the number.
    EXPECT_TRUE(page->HighPassEdit().text().startsWith(QStringLiteral("3000")));
    outtest::commitText(page->LowPassEdit(), QStringLiteral("100"));
    EXPECT_EQ(out(0).GetLowPass()->GetFreq(), 3000);

    struct Case {
        const char* typed;
        int expected;
    };
    // The lower limit is 20, so 5 and 0 both give 20; 2000 is under the low pass of 3000 and is
    // stored as typed.
    for (const Case& c : { Case { "5", 20 }, Case { "0", 20 }, Case { "2000", 2000 } }) {
        outtest::commitText(page->HighPassEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(out(0).GetHighPass()->GetFreq(), c.expected) << c.typed;
    }
    outtest::commitText(page->LowPassEdit(), QStringLiteral("90000"));
    EXPECT_EQ(out(0).GetLowPass()->GetFreq(), 20000);
    for (int j : { 4, 7 }) {
        EXPECT_EQ(out(j).GetHighPass()->GetFreq(), 2000) << j;
        EXPECT_EQ(out(j).GetLowPass()->GetFreq(), 20000) << j;
        EXPECT_LE(out(j).GetHighPass()->GetFreq(), out(j).GetLowPass()->GetFreq());
    }
}

TEST_F(OutputPageFixture, SlopeSixDisablesTheFamilyAndLinkedOutputsFollow)
{
    link({ 1, 5, 9 });
    // Output 0 is outside the group; a known family here lets the last check show that it did not
    // follow.
    out(0).GetLowPass()->SetFamily(0, 1);
    select(1);
    CComBoxBtn& slope = page->ComboList(COutputDlg::kIdLpSlope);
    CComBoxBtn& family = page->ComboList(COutputDlg::kIdLpFamily);
    // Choosing the entry and then sending the list's notification is how a user's choice is
    // played; the page acts on the notification.
    slope.SetCurSel(0);
    page->send(plat::WM_USER + 802, COutputDlg::kNotifyLpSlope, 0);
    EXPECT_FALSE(family.isEnabled());
    for (int j : { 1, 5, 9 })
        EXPECT_EQ(out(j).GetLowPass()->GetSlope(), 0) << j;
    // Leaving slope 0 enables the family list again, and it has to show the family held in the
    // model.
    slope.SetCurSel(1);
    page->send(plat::WM_USER + 802, COutputDlg::kNotifyLpSlope, 0);
    EXPECT_TRUE(family.isEnabled());
    EXPECT_EQ(family.GetCurSel(), out(1).GetLowPass()->GetFamily());

    family.SetCurSel(2);
    page->send(plat::WM_USER + 802, COutputDlg::kNotifyLpFamily, 0);
    for (int j : { 1, 5, 9 })
        EXPECT_EQ(out(j).GetLowPass()->GetFamily(), 2) << j;
    EXPECT_NE(out(0).GetLowPass()->GetFamily(), 2);
}

TEST_F(OutputPageFixture, GraphicModeMarksFadersOutsideThePassBand)
{
    // Switching the mode asks first, so the answer has to be waiting before the click. The mode
    // resets the equaliser through the host and locks the frequency fields.
    host.answers = { plat::IDYES };
    page->EqModeButton().click();
    ASSERT_EQ(page->EqModeButton().GetCheck(), 1);
    EXPECT_TRUE(host.has("ResetCurrentOutputEq"));
    EXPECT_FALSE(page->BandFreqEdit(3).isEnabled());
    // The low pass is opened to its limit first so that it cannot hold the high pass below 1000.
    // Bands under 1000 then get thumb 612 and the others 611; a band exactly at 1000 counts as
    // inside.
    outtest::commitText(page->LowPassEdit(), QStringLiteral("20000"));
    outtest::commitText(page->HighPassEdit(), QStringLiteral("1000"));
    for (int i = 0; i < COutputDlg::kBands; ++i)
        EXPECT_EQ(page->BandFader(i).ThumbBitmapId(), g_iso31Freqs[i] < 1000 ? 612 : 611) << i;
}

TEST_F(OutputPageFixture, LanguageSwitchedTwiceKeepsEverySelection)
{
    // The high pass slope gets entry 8, its OFF entry, and the other lists entry 1, so a list
    // reset to its first entry would be noticed.
    for (int id : { COutputDlg::kIdHpFamily, COutputDlg::kIdLpFamily, COutputDlg::kIdHpSlope, COutputDlg::kIdLpSlope })
        page->ComboList(id).SetCurSel(id == COutputDlg::kIdHpSlope ? 8 : 1);
    for (int cn : { 1, 0 }) {
        // The global is changed first, since the update takes its texts from it. Going to Chinese
        // and back leaves English texts to compare.
        g_chineseUi = cn;
        page->UpdateLanguage();
    }
    EXPECT_EQ(page->ComboList(COutputDlg::kIdHpSlope).GetCurSel(), 8);
    EXPECT_EQ(page->ComboList(COutputDlg::kIdHpSlope).GetItemText(8), QStringLiteral("OFF"));
    EXPECT_EQ(page->ComboList(COutputDlg::kIdLpFamily).GetCurSel(), 1);
    EXPECT_EQ(page->ComboList(COutputDlg::kIdLpFamily).GetItemText(1), QStringLiteral("Butter_W"));
}

} // namespace

TEST_F(OutputPageFixture, AClickedBandFieldTakesTheTypedValueWhole)
{
    // A click gives the field the focus with its whole text selected: what the user
    // types then replaces the shown value, wherever on the text the click landed.
    page->show();
    // Real clicks and key presses need an active window, or the field would not get the focus.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // `model` reads the stored value back after each commit. The gain row types 3, meaning 3.0 dB,
    // and expects 200 + 30 = 230.
    struct Case {
        CNumEdit* field;
        const char* typed;
        std::function<int()> model;
        int expected;
    };
    const Case cases[] = {
        { &page->BandFreqEdit(8), "130", [this] { return band(0, 8).GetFreq(); }, 130 },
        { &page->BandFreqEdit(20), "1800", [this] { return band(0, 20).GetFreq(); }, 1800 },
        { &page->BandGainEdit(4), "3", [this] { return band(0, 4).GetGainIndex(); }, 230 },
    };
    for (const Case& c : cases) {
        CNumEdit& f = *c.field;
        // Clicks near the left edge and in the middle, where a plain caret would land at different
        // places in the text.
        for (const QPoint at : { QPoint(2, f.height() / 2), QPoint(f.width() / 2, f.height() / 2) }) {
            // Takes the focus off the field, so that each click is a first click and selects the
            // text again.
            page->setFocus();
            QTest::mouseClick(&f, Qt::LeftButton, {}, at);
            EXPECT_TRUE(f.hasFocus());
            EXPECT_EQ(f.selectedText(), f.text()) << c.typed;
            QTest::keyClicks(&f, QString::fromLatin1(c.typed));
            // Tab commits the value by moving the focus on; posted messages are drained before the
            // model is read.
            QTest::keyClick(&f, Qt::Key_Tab);
            drainPosts();
            EXPECT_EQ(c.model(), c.expected) << c.typed;
        }
    }
}
