/*
 * Drives a real input page over a real data set and checks that a choice or edit shows up together
 * in the global state, in the selected music input's bands and in the page's own widgets. Actions
 * enter as window messages, Qt mouse and key events or direct handler calls. What the page asks of
 * its surroundings lands in a recording host, where the tests count the requests and check their
 * order. Page and data set are rebuilt for each test, but the globals outlive them, so the fixture
 * resets the input, sub-mode, mixing flag and language afterwards. Tests that write to the model
 * behind the page's back must make the page reload before they look at its widgets.
 */
#include "pages/input/CInPutDlg.h"

#include "InDialogTestSupport.h"
#include "InputPageTestSupport.h"

#include "pages/input/CLevel_Delay_Dlg.h"
#include "pages/output/CFStatic.h"

#include "controls/CBitmapSlider.h"
#include "controls/CFontStatic.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CXPButton.h"
#include "controls/ControlMessages.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/Music_InData.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using P = CInPutDlg;
using Row = std::array<int, 7>;

// The device's availability tables (sources 0..6 per input row), by sub-mode.
const std::vector<Row> kTableA = { { 0, 1, 1, 1, 1, 1, 1 }, { 1, 0, 1, 1, 0, 0, 1 }, { 1, 1, 0, 0, 1, 1, 1 },
    { 1, 1, 0, 0, 1, 1, 1 }, { 1, 0, 1, 1, 0, 1, 1 }, { 1, 0, 1, 1, 1, 0, 1 } };
// Five rows, so input 5 does not exist in sub-mode 1. The row count is the limit that the loops
// and the expected remapping go by. Column 6 is 1 in every row of the three tables, which is why
// source 6 can serve as the fallback.
const std::vector<Row> kTableB = { { 0, 1, 1, 1, 1, 0, 1 }, { 1, 0, 1, 0, 0, 0, 1 }, { 1, 1, 0, 0, 1, 0, 1 },
    { 1, 0, 0, 0, 1, 0, 1 }, { 1, 0, 1, 1, 0, 0, 1 } };
// Four rows: inputs 4 and 5 do not exist in sub-mode 2.
const std::vector<Row> kTableC
    = { { 0, 1, 1, 1, 0, 0, 1 }, { 1, 0, 1, 0, 0, 0, 1 }, { 1, 1, 0, 0, 0, 0, 1 }, { 1, 0, 0, 0, 0, 0, 1 } };
const std::vector<Row>& table(int sub)
{
    // Any sub-mode other than 0 and 1 yields table C, so callers must keep to 0..2 for the result
    // to mean anything.
    return sub == 0 ? kTableA : sub == 1 ? kTableB : kTableC;
}

// The host is declared first and so is destroyed last; the page keeps its address and may call it
// until the page itself is gone.
class InputPageTest : public ::testing::Test {
protected:
    // The data set is attached before ShowInput, so the page has bands to show when it selects its
    // input.
    void SetUp() override
    {
        InitAllData();
        g_chineseUi = 0;
        g_deviceSynced = 0;
        g_systemData[4] = 0;
        data = std::make_unique<CKTV_Data>();
        page = std::make_unique<CInPutDlg>(&host);
        page->Create(nullptr);
        page->AttachData(data.get());
        page->ShowInput();
        page->show();
        // Requests made while the page was being set up must not count in the tests, which compare
        // exact totals.
        host.systemCommands.clear();
    }
    // The page goes before the data set, because it links its faders into the set's filters and
    // has to undo that while they still exist. Input and sub-mode return to 0 here; several tests
    // rely on starting at input 0 without choosing it.
    void TearDown() override
    {
        page.reset();
        data.reset();
        g_chineseUi = 0;
        g_systemData[4] = 0;
        g_curInputSource = 0;
        g_inputSubMode = 0;
    }
    // The message is handled before send returns, so the tests can check the outcome on the next
    // line without running the event loop.
    void command(int id) { page->send(plat::WM_COMMAND, ctl::makeWParam(id, 0), 0); }
    CFilter* band(int input, int i) { return data->GetMusicIn(input)->GetBand(i); }

    RecordingInputHost host;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CInPutDlg> page;
};

// Publishing is tied to Create, not to the constructor: g_inputPage is set once the page is
// created and goes back to null with its destruction. The early reset is harmless to TearDown,
// which then resets an empty pointer.
TEST_F(InputPageTest, PublishesItselfUntilDestroyed)
{
    EXPECT_EQ(g_inputPage, page.get());
    page.reset();
    EXPECT_EQ(g_inputPage, nullptr);
    // A page that was never created publishes nothing.
    CInPutDlg member(&host);
    EXPECT_EQ(g_inputPage, nullptr);
}

TEST_F(InputPageTest, SubModeRemapsTheInputAndHidesItsButtons)
{
    struct Case {
        int input, fromSub, toSub, expectInput;
        bool aux2Shown, aux3Shown;
    };
    // An input that has a row in the new sub-mode's table is kept, and one beyond it becomes 3.
    // Input 4 stays 4 in sub-mode 1, which has five rows, but becomes 3 in sub-mode 2, which has
    // four; 6, meaning no input, becomes 3 in both.
    const Case cases[] = {
        { 5, 0, 2, 3, false, false },
        { 5, 0, 1, 3, true, false },
        { 4, 0, 1, 4, true, false },
        { 4, 0, 2, 3, false, false },
        { 6, 0, 1, 3, true, false },
        { 6, 0, 2, 3, false, false },
        { 1, 0, 2, 1, false, false },
        { 2, 1, 0, 2, true, true },
        { 3, 2, 0, 3, true, true },
        { 4, 1, 0, 4, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " sub " << c.fromSub << "->" << c.toSub);
        g_inputSubMode = c.fromSub;
        g_curInputSource = c.input;
        // The starting state was written straight into the globals, so the page has to take it
        // over first. Whatever that sends is cleared on the next line, leaving the count to the
        // sub-mode command alone.
        page->ShowInput();
        host.systemCommands.clear();
        command(P::kIdSubMode + c.toSub);
        EXPECT_EQ(g_inputSubMode, c.toSub);
        EXPECT_EQ(g_curInputSource, c.expectInput);
        // Byte 0 of the source set carries the input; byte 1, checked in the later tests, carries
        // the source.
        EXPECT_EQ(g_pcSourceSet[0], c.expectInput);
        EXPECT_EQ(host.countItem(P::kSysItemSourceSet), 1);
        EXPECT_EQ(!page->Button(P::kIdInput + 4).isHidden(), c.aux2Shown);
        EXPECT_EQ(!page->Button(P::kIdInput + 5).isHidden(), c.aux3Shown);
        EXPECT_EQ(page->Button(P::kIdSubMode + c.toSub).GetCheck(), 1);
        EXPECT_EQ(page->Button(P::kIdInput + c.expectInput).GetCheck(), 1);
        EXPECT_EQ(g_inputSourceState.flags, table(c.toSub)[static_cast<std::size_t>(c.expectInput)]);
        // The same arrangement again sends nothing.
        command(P::kIdSubMode + c.toSub);
        EXPECT_EQ(host.countItem(P::kSysItemSourceSet), 1);
    }
}

// Walks all 105 combinations: 6, 5 and 4 inputs in the three sub-modes, times 7 sources. In
// sub-mode 0, for example, input 1 does not offer source 1, so the current source must drop to 6
// and the stored byte to 255.
TEST_F(InputPageTest, AvailabilityTablesDecideTheSourceAndTheMenu)
{
    for (int sub = 0; sub < 3; ++sub)
        for (int input = 0; input < int(table(sub).size()); ++input)
            for (int source = 0; source < 7; ++source) {
                SCOPED_TRACE(testing::Message() << "sub " << sub << " input " << input << " source " << source);
                const Row& row = table(sub)[static_cast<std::size_t>(input)];
                g_inputSubMode = sub;
                g_curInputSource = input;
                g_inputSourceState.current = source;
                // "None" is source 6 in the page's state but 255 in the source set; 0..5 are
                // stored as they are.
                g_pcSourceSet[1] = static_cast<std::uint8_t>(source < 6 ? source : 255);
                page->ApplySourceAvailability(input, sub);
                EXPECT_EQ(g_inputSourceState.flags, row);
                if (row[static_cast<std::size_t>(source)]) {
                    EXPECT_EQ(g_inputSourceState.current, source);
                } else {
                    EXPECT_EQ(g_inputSourceState.current, 6);
                    EXPECT_EQ(g_pcSourceSet[1], 255);
                    EXPECT_EQ(page->Button(P::kIdSourceMenu).CurrentBitmapId(), 3126); // OFF
                }
                page->ShowSourceMenu();
                // The menu's actions stand in source order, so action n is enabled exactly when
                // column n of the row is set.
                for (int n = 0; n < 7; ++n)
                    EXPECT_EQ(page->SourceMenu().actions().at(n)->isEnabled(), row[static_cast<std::size_t>(n)] != 0);
            }
}

TEST_F(InputPageTest, SourceMenuChoosesOnlyOfferedSourcesAndSendsOnce)
{
    g_curInputSource = 1; // Hi.Level: S/PDIF, Phone, AUX1 and none offered
    // Row 1 of table A is 1, 0, 1, 1, 0, 0, 1, so source 1 is refused below while 3 and 6 are
    // accepted.
    page->ApplySourceAvailability(1, 0);
    host.systemCommands.clear();
    page->OnSourceMenuItem(P::kMenuFirstSource + 1); // greyed
    // Still 6 and nothing sent: the handler itself checks availability and does not rely on the
    // menu having greyed the entry.
    EXPECT_EQ(g_inputSourceState.current, 6);
    EXPECT_TRUE(host.systemCommands.empty());
    page->OnSourceMenuItem(P::kMenuFirstSource + 3);
    EXPECT_EQ(g_inputSourceState.current, 3);
    EXPECT_EQ(g_pcSourceSet[1], 3);
    EXPECT_EQ(host.countItem(P::kSysItemSourceSet), 1);
    page->OnSourceMenuItem(P::kMenuFirstSource + 3); // the current one again
    EXPECT_EQ(host.countItem(P::kSysItemSourceSet), 1);
    page->OnSourceMenuItem(P::kMenuFirstSource + 6);
    EXPECT_EQ(g_pcSourceSet[1], 255);
}

TEST_F(InputPageTest, InputButtonsAndModeStripSendTheSourceSet)
{
    // A click on the button of the input already chosen sends nothing.
    QTest::mouseClick(&page->Button(P::kIdInput + 0), Qt::LeftButton);
    EXPECT_EQ(host.countItem(P::kSysItemSourceSet), 0);
    QTest::mouseClick(&page->Button(P::kIdInput + 2), Qt::LeftButton);
    EXPECT_EQ(g_curInputSource, 2);
    EXPECT_EQ(g_pcSourceSet[0], 2);
    EXPECT_EQ(page->Button(P::kIdInput + 2).GetCheck(), 1);
    EXPECT_EQ(page->Button(P::kIdInput + 0).GetCheck(), 0);
    EXPECT_EQ(host.countItem(P::kSysItemSourceSet), 1);
    EXPECT_EQ(page->CurrentInput(), data->GetMusicIn(2));
    // One drain for two clicks: the click on the input already chosen stops before the drain as
    // well as before the send.
    EXPECT_EQ(host.drains, 1);
    // The same input on the mode strip is stored and sent again.
    page->send(P::kMsgModeStrip, 0, 2);
    // Unlike the button, the mode strip message does not skip an unchanged input, so the count
    // rises from 1 to 2.
    EXPECT_EQ(host.countItem(P::kSysItemSourceSet), 2);
}

TEST_F(InputPageTest, AnyChoiceClearsTheMixingFlagBeforeSending)
{
    g_systemData[4] = 1;
    page->RefreshInputChannel();
    EXPECT_FALSE(page->EqEditable());
    EXPECT_FALSE(page->GainField(0).isEnabled());
    EXPECT_EQ(page->Button(P::kIdInput + 0).CurrentBitmapId(), 8210); // the mixing look
    command(P::kIdInput + 3);
    EXPECT_EQ(g_systemData[4], 0);
    // Stops the test if the count is off, as the next two lines index the list. Their order
    // matters: the system data with the cleared flag goes out before the source set.
    ASSERT_EQ(host.systemCommands.size(), 2u);
    EXPECT_EQ(host.systemCommands[0].first, P::kSysItemSystemData);
    EXPECT_EQ(host.systemCommands[1].first, P::kSysItemSourceSet);
    EXPECT_TRUE(page->EqEditable());
    EXPECT_TRUE(page->GainField(0).isEnabled());
}

TEST_F(InputPageTest, InputsWithoutMusicChannelLockTheEqualiserAndTouchNothing)
{
    // Gains of the same band in all four music inputs, compared at the end to show that no edit
    // made under a locked input ended up in some other one.
    const int before[4] = { band(0, 3)->GetGainIndex(), band(1, 3)->GetGainIndex(), band(2, 3)->GetGainIndex(),
        band(3, 3)->GetGainIndex() };
    for (int input : { 4, 5 }) {
        SCOPED_TRACE(input);
        command(P::kIdInput + input);
        EXPECT_EQ(g_curInputSource, input);
        EXPECT_EQ(page->CurrentInput(), nullptr);
        EXPECT_FALSE(page->EqEditable());
        // The spin is moved first, so that a handler which wrongly went through would have a
        // different gain to store.
        page->GainSpin(3).SetPos(300);
        command(P::kIdGainSpin + 3);
        command(P::kIdBypass + 3);
        command(P::kIdBypassAll);
        command(P::kIdReset);
        command(P::kIdEqMode);
        // The message names the current input, so the rule that drops other inputs' codes does not
        // apply; the missing music channel alone has to stop it.
        page->send(P::kMsgCurvePoint, 3, input);
        EXPECT_TRUE(host.questions.empty());
        EXPECT_TRUE(host.resets.empty());
        EXPECT_TRUE(host.resends.empty());
    }
    // WM_USER+600 may name "none" too; above 6 changes nothing.
    page->send(P::kMsgSelectInput, 0, 6);
    EXPECT_EQ(g_curInputSource, 6);
    EXPECT_EQ(page->CurrentInput(), nullptr);
    page->send(P::kMsgSelectInput, 0, 9);
    EXPECT_EQ(g_curInputSource, 6);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(band(k, 3)->GetGainIndex(), before[k]);
}

TEST_F(InputPageTest, BandHandlersWriteTheSelectedInput)
{
    command(P::kIdInput + 1);
    // The filter is taken from the model directly, so the checks below see what was stored and not
    // just what the page displays.
    CFilter* f = band(1, 4);
    // Gain from the spin, the fader follows; 0 dB switches the band off.
    page->GainSpin(4).SetPos(260);
    command(P::kIdGainSpin + 4);
    EXPECT_EQ(f->GetGainIndex(), 260);
    EXPECT_EQ(page->Fader(4).GetValue(), 260);
    EXPECT_EQ(page->BypassButton(4).GetCheck(), 0);
    EXPECT_EQ(page->MarkedLabel(), 4);
    EXPECT_EQ(page->HighlightedField(), &page->GainField(4));
    page->GainSpin(4).SetPos(200);
    // The field's id takes the same path as the spin's. Gain indexes count tenths of a dB around
    // 200, so 200 reads "0.0" and the 260 above is +6.0 dB.
    command(P::kIdGain + 4);
    EXPECT_TRUE(f->IsFlat());
    EXPECT_EQ(page->BypassButton(4).GetCheck(), 1);
    EXPECT_EQ(page->GainField(4).text(), QStringLiteral("0.0"));
    // Bypassing a band at 0 dB keeps it flat and checked.
    page->BypassButton(4).SetCheck(0);
    // The look was unchecked by hand just before, so the handler has to derive the check from the
    // band's state: a band without gain has nothing to switch back on.
    command(P::kIdBypass + 4);
    EXPECT_TRUE(f->IsFlat());
    EXPECT_EQ(page->BypassButton(4).GetCheck(), 1);
    // Frequency and Q of a hidden band (its ids are still served).
    page->FreqSpin(20).SetPos(5000);
    command(P::kIdFreq + 20);
    EXPECT_EQ(band(1, 20)->GetFreq(), 5000);
    page->QSpin(20).SetPos(100);
    command(P::kIdQSpin + 20);
    EXPECT_EQ(band(1, 20)->GetBandwidthIndex(), 100);
    EXPECT_EQ(page->HighlightedField(), &page->QField(20));
    // The fader moves the gain.
    page->Fader(2).SetValue(300);
    page->send(ctl::WM_USER_FADER_MOVED, P::kIdFader + 2, 0);
    EXPECT_EQ(band(1, 2)->GetGainIndex(), 300);
    EXPECT_EQ(page->GainSpin(2).StoredPos(), 300);
    // Other inputs untouched.
    EXPECT_NE(band(0, 2)->GetGainIndex(), 300);
}

// Every filter can point at one slider, and a gain change made through that pointer moves the
// page's fader. Only the chosen input's bands may be linked, or edits to another input would move
// faders that show this one.
TEST_F(InputPageTest, OnlyTheShownBandsMoveThePageFaders)
{
    command(P::kIdInput + 1);
    ASSERT_NE(band(1, 2)->GetLinkedSlider(), nullptr);
    EXPECT_EQ(band(0, 2)->GetLinkedSlider(), nullptr);
    band(1, 2)->GetLinkedSlider()->SetValue(300); // a drag on the curve
    EXPECT_EQ(page->Fader(2).GetValue(), 300);
    // The data set outlives the page here. A link left in any band of any input would point at a
    // destroyed fader.
    page.reset();
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < P::kBands; ++i)
            EXPECT_EQ(band(k, i)->GetLinkedSlider(), nullptr) << k << "/" << i;
}

TEST_F(InputPageTest, CurveMessagesOfOtherInputsAreIgnored)
{
    // Written to the model alone, so the spin keeps its old position until the page accepts a
    // curve message. That makes the spin show whether a message was taken or dropped.
    band(0, 6)->SetGainIndex(250);
    page->send(P::kMsgCurvePoint, 6, 2); // another input's code
    EXPECT_NE(page->GainSpin(6).StoredPos(), 250);
    page->send(P::kMsgCurvePoint, 31, 0); // beyond the bands
    // -1 means no band is marked: neither ignored message got as far as the selection.
    EXPECT_EQ(page->MarkedLabel(), -1);
    page->send(P::kMsgCurvePoint, 6, 0);
    EXPECT_EQ(page->GainSpin(6).StoredPos(), 250);
    EXPECT_EQ(page->MarkedLabel(), 6);
    // Selecting a band on the curve marks its label and highlights its gain field, just as an edit
    // of the gain does.
    page->send(P::kMsgCurveSelect, 9, 0);
    EXPECT_EQ(page->MarkedLabel(), 9);
    EXPECT_EQ(page->HighlightedField(), &page->GainField(9));
}

TEST_F(InputPageTest, BypassAllAsksRestoresAndResends)
{
    CMusic_InData* in = data->GetMusicIn(0);
    band(0, 1)->SetGainIndex(260);
    // The page reads the new gain from the model before the bypass, so its widgets start out in
    // step with the bands.
    page->LoadInputEq();
    // No: everything as before.
    host.answer = false;
    command(P::kIdBypassAll);
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_FALSE(band(0, 1)->IsFlat());
    EXPECT_EQ(page->Button(P::kIdBypassAll).GetCheck(), 0);
    EXPECT_TRUE(host.resends.empty());
    // Yes: bypassed, looks follow, the input is sent again.
    host.answer = true;
    command(P::kIdBypassAll);
    EXPECT_TRUE(in->AreAllBandsFlat());
    EXPECT_EQ(page->Button(P::kIdBypassAll).GetCheck(), 1);
    EXPECT_EQ(page->BypassButton(1).GetCheck(), 1);
    EXPECT_EQ(host.resends, std::vector<int>({ 0 }));
    // Restore brings the band back with its gain.
    command(P::kIdBypassAll);
    // Bypassing keeps the gains aside, so index 260 returns exactly rather than as 0 dB.
    EXPECT_EQ(band(0, 1)->GetGainIndex(), 260);
    EXPECT_FALSE(band(0, 1)->IsFlat());
    EXPECT_EQ(page->GainSpin(1).StoredPos(), 260);
    EXPECT_EQ(page->Button(P::kIdBypassAll).GetCheck(), 0);
    // An input with nothing to restore stays bypassed and asks nothing.
    command(P::kIdInput + 2);
    ASSERT_TRUE(data->GetMusicIn(2)->AreAllBandsFlat());
    // Drops the questions asked for input 0, so the check below speaks for input 2 alone.
    host.questions.clear();
    page->Button(P::kIdBypassAll).SetCheck(1);
    command(P::kIdBypassAll);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(page->Button(P::kIdBypassAll).GetCheck(), 1);
}

TEST_F(InputPageTest, ModeChangeAndResetAskAndResetTheInput)
{
    command(P::kIdInput + 1);
    // The mode is read instead of assumed, so the test holds whichever of the two an input starts
    // in; the first accepted change flips it and the second brings it back.
    const int graphic = data->GetMusicIn(1)->GetEqMode();
    host.answer = false;
    command(P::kIdEqMode);
    EXPECT_EQ(data->GetMusicIn(1)->GetEqMode(), graphic);
    EXPECT_TRUE(host.resets.empty());
    host.answer = true;
    command(P::kIdEqMode);
    EXPECT_EQ(data->GetMusicIn(1)->GetEqMode(), graphic ? 0 : 1);
    EXPECT_EQ(page->Button(P::kIdEqMode).GetCheck(), graphic ? 0 : 1);
    command(P::kIdEqMode);
    EXPECT_EQ(data->GetMusicIn(1)->GetEqMode(), graphic);
    // One reset for each accepted mode change, both for input 1. The refused one left no entry.
    EXPECT_EQ(host.resets, std::vector<int>({ 1, 1 }));
    command(P::kIdReset);
    EXPECT_EQ(host.resets, std::vector<int>({ 1, 1, 1 }));
    host.answer = false;
    command(P::kIdReset);
    EXPECT_EQ(host.resets.size(), 3u);
}

TEST_F(InputPageTest, LayoutIsStableAndTheSecondBlockStaysHidden)
{
    for (int graphic : { 1, 0 }) {
        SCOPED_TRACE(graphic);
        page->SetEqLayout(graphic);
        std::vector<QRect> first;
        for (int i = 0; i < P::kShownBands; ++i)
            first.push_back(page->GainField(i).geometry() | page->Fader(i).geometry());
        // Applying the same layout again must not shift anything, which would happen if positions
        // were computed from the current ones.
        page->SetEqLayout(graphic);
        for (int i = 0; i < P::kShownBands; ++i)
            EXPECT_EQ(page->GainField(i).geometry() | page->Fader(i).geometry(), first[static_cast<std::size_t>(i)]);
        EXPECT_EQ(page->FreqField(0).isHidden(), graphic == 1);
        EXPECT_EQ(page->Button(P::kIdGainCaption).isHidden(), graphic == 0);
        for (int i = P::kShownBands; i < P::kBands; ++i) {
            EXPECT_TRUE(page->GainField(i).isHidden());
            EXPECT_TRUE(page->Fader(i).isHidden());
        }
    }
    // Graphic: the gain field takes the frequency field's place.
    page->SetEqLayout(1);
    // Both layouts are reached by switching, so the comparison also covers moving the fields back
    // and forth. A smaller y means higher on the page.
    page->SetEqLayout(0);
    const QRect paramGain = page->GainField(3).geometry();
    page->SetEqLayout(1);
    EXPECT_LT(page->GainField(3).y(), paramGain.y());
}

TEST_F(InputPageTest, KeysWalkTheFieldsOfTheLayout)
{
    page->SetEqLayout(0);
    // The layout and the mode button's check are set separately here and have to agree, as a real
    // mode change would leave them.
    page->Button(P::kIdEqMode).SetCheck(0);
    QApplication::setActiveWindow(page.get());
    // Qt gives keyboard focus only inside the active window, so without this the hasFocus checks
    // below would fail for reasons unrelated to the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    // Parametric: Enter moves down the column, from band 14's gain to band 0's frequency.
    page->GainField(14).setFocus();
    QTest::keyClick(&page->GainField(14), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->FreqField(0).hasFocus());
    EXPECT_EQ(page->MarkedLabel(), 0);
    QTest::keyClick(&page->FreqField(0), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->QField(0).hasFocus());
    // Left before band 0's frequency field is band 14's gain field.
    page->OnFieldNavigate(P::kIdFreq, P::kVkLeft);
    EXPECT_TRUE(page->GainField(14).hasFocus());
    // Tab runs the ring: gain 14 back to frequency 0.
    QTest::keyClick(&page->GainField(14), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->FreqField(0).hasFocus());
    // Graphic: the gain fields only, in a ring.
    page->SetEqLayout(1);
    page->Button(P::kIdEqMode).SetCheck(1);
    page->GainField(14).setFocus();
    QTest::keyClick(&page->GainField(14), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->GainField(0).hasFocus());
    // Another key reaches the field unchanged.
    page->GainField(0).selectAll();
    // The text was selected first, so the typed digit replaces it and the field holds exactly "5".
    QTest::keyClick(&page->GainField(0), Qt::Key_5);
    EXPECT_EQ(page->GainField(0).text(), QStringLiteral("5"));
}

// Choosing input 2 drains once; inside that drain input 1 is chosen, which must take effect
// without draining again. Hence one drain in total and input 1 at the end, since the inner choice
// comes after the outer one was stored. The counter lets the callback choose once only, so a
// broken guard shows up as a wrong count and not as endless recursion.
TEST_F(InputPageTest, DrainNeverRunsInsideItself)
{
    int nested = 0;
    host.onDrain = [&] {
        // A view message handled inside the drain chooses another input.
        if (nested++ == 0)
            page->OnInputButton(1);
    };
    command(P::kIdInput + 2);
    EXPECT_EQ(host.drains, 1);
    EXPECT_EQ(g_curInputSource, 1);
    // The callback refers to a local variable, while the host lives on past the end of the test.
    host.onDrain = nullptr;
    command(P::kIdInput + 3);
    // A later choice drains again, so the guard is released once the first drain is over.
    EXPECT_EQ(host.drains, 2);
}

TEST_F(InputPageTest, LevelPageHearsOfInputChanges)
{
    // The level page gets a host of its own, so its requests stay apart from the input page's.
    // Both are locals and are gone before TearDown frees the data set they use.
    RecordingInputHost levelHost;
    CLevel_Delay_Dlg level(&levelHost, data.get());
    level.Create();
    level.RefreshFromModel();
    EXPECT_EQ(g_levelDelayPage, &level);
    command(P::kIdInput + 3);
    // Pending events run first, so news that one page passes to the other through the event queue
    // has arrived before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(level.InputButton(3).GetCheck(), 1);
    // The level page's own choice reaches the page and its availability.
    level.send(plat::WM_COMMAND, ctl::makeWParam(CLevel_Delay_Dlg::kIdInputButton + 1, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(g_curInputSource, 1);
    EXPECT_EQ(g_inputSourceState.flags, kTableA[1]);
    EXPECT_EQ(page->Button(P::kIdInput + 1).GetCheck(), 1);
    EXPECT_EQ(page->Button(P::kIdInput + 3).GetCheck(), 0);
}

TEST_F(InputPageTest, RendersBothLanguages)
{
    // Index 280 is +8.0 dB and 140 is -6.0 dB, so the picture shows a raised and a lowered band.
    band(0, 2)->SetGainIndex(280);
    band(0, 9)->SetGainIndex(140);
    page->LoadInputEq();
    page->SelectBand(2);
    EXPECT_TRUE(renderTo(*page, QStringLiteral("input-page-en.png")));
    g_chineseUi = 1;
    command(P::kIdInput + 1);
    // Setting the language flag does not redraw existing controls; the page has to be told to take
    // it over.
    page->UpdateLanguage();
    EXPECT_EQ(page->Button(P::kIdIndicator).isEnabled(), false);
    EXPECT_TRUE(renderTo(*page, QStringLiteral("input-page-cn.png")));
}

} // namespace
