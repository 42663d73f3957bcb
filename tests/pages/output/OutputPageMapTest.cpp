// The output map (lock, reset, left/right joint adjustment with their prompts, map
// files), the delay linkage of speaker families and the operations the view calls.

#include "OutputPageFixture.h"

#include "controls/ControlMessages.h"
#include "model/DataDefine.h"
#include "model/ParamImage.h"
#include "pages/output/CAll_Link_Dlg.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/CReMap_Dlg.h"

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <array>
#include <memory>

namespace {

using outtest::OutputPageFixture;

// Defines the whole map in one call: outputs not listed drop to code 0, which means no position.
// Only g_outputSpeakerType is written; g_systemSpkType and the type held in each output's data
// stay as they were.
void assign(std::initializer_list<std::pair<int, int>> outputCodes)
{
    for (auto& t : g_outputSpeakerType)
        t = 0;
    for (auto [o, code] : outputCodes)
        g_outputSpeakerType[o] = static_cast<std::uint8_t>(code);
}

TEST_F(OutputPageFixture, MapLockNeedsAPositionOnTheFirstEightOutputs)
{
    // Outputs 8 and 11 do hold positions, but both lie beyond the first eight (0 to 7), so the map
    // still counts as empty for locking.
    assign({ { 8, 3 }, { 11, 22 } });
    EXPECT_FALSE(page->ToggleMapLock());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "All output map is empty, the output map could not be locked.");
    EXPECT_EQ(host.boxes[0].type, 0u);
    EXPECT_EQ(g_outputMapLocked, 0);

    assign({ { 2, 3 } });
    // With a position on output 2 the page gets as far as asking, and a no leaves the map
    // unlocked.
    host.answers = { plat::IDNO };
    EXPECT_FALSE(page->ToggleMapLock());
    EXPECT_EQ(g_outputMapLocked, 0);

    host.answers = { plat::IDYES };
    g_curOutput = 0; // holds no position: the first output that holds one becomes current
    EXPECT_TRUE(page->ToggleMapLock());
    EXPECT_EQ(host.boxes.back().text, "Whether locking output map?");
    EXPECT_EQ(g_outputMapLocked, 1);
    // The lock state is shown twice, on the page and on its delay panel, and both buttons have to
    // follow g_outputMapLocked.
    EXPECT_EQ(page->Button(COutputDlg::kIdLockMirror).GetCheck(), 1);
    EXPECT_EQ(page->DelayPanel().Button(CDelayDlg::kIdMapLock).GetCheck(), 1);
    EXPECT_TRUE(host.has("SelectChannel 2"));

    // Unlocking asks as well, so it needs a yes of its own; the earlier one was used up by the
    // lock.
    host.answers = { plat::IDYES };
    EXPECT_TRUE(page->ToggleMapLock());
    EXPECT_EQ(host.boxes.back().text, "Whether unlocked output map?");
    EXPECT_EQ(g_outputMapLocked, 0);
    EXPECT_EQ(page->Button(COutputDlg::kIdLockMirror).GetCheck(), 0);
    EXPECT_TRUE(host.has("RefreshPanels"));
}

TEST_F(OutputPageFixture, ResetToDefaultShowsTheMapAndUnlocks)
{
    g_outputMapLocked = 1;
    g_curOutput = 4;
    // Picks the default map only if the page really opened a CReMap_Dlg. For another dialog it
    // returns 0, the same value as a cancel, and the checks below fail.
    host.dialogAnswers.push_back([](QDialog& d) {
        auto* remap = dynamic_cast<CReMap_Dlg*>(&d);
        if (remap != nullptr)
            remap->m_result = CReMap_Dlg::kResultDefault;
        return remap != nullptr ? 1 : 0;
    });
    page->ResetOutputMap();
    // The map is kept in three places, the two global arrays and each output's own data, and a
    // reset must leave all three equal. Buttons are found by position code, while their tag
    // carries the output, so the click further down can select an output from its position.
    for (int i = 0; i < kOutputs; ++i) {
        const int code = kDefaultOutputSpeakerTypes[i];
        EXPECT_EQ(g_outputSpeakerType[i], code);
        EXPECT_EQ(g_systemSpkType[i], code);
        EXPECT_EQ(out(i).GetSpeakerType(), code);
        EXPECT_FALSE(page->PositionButton(code).isHidden()) << i;
        EXPECT_EQ(page->PositionButton(code).GetTag(), i);
        // Output 4 was made current before the reset, so its position is the one button shown
        // checked.
        EXPECT_EQ(page->PositionButton(code).GetCheck(), i == 4 ? 1 : 0);
    }
    EXPECT_EQ(g_outputMapLocked, 0);
    EXPECT_TRUE(host.has("SendSpeakerTypeChange 0 1"));
    EXPECT_TRUE(host.has("ApplyDefaultMix 11 23"));

    // A click on another output's position makes it current.
    page->PositionButton(kDefaultOutputSpeakerTypes[7]).click();
    EXPECT_EQ(g_curOutput, 7);
    EXPECT_EQ(page->PositionButton(kDefaultOutputSpeakerTypes[4]).GetCheck(), 0);

    // Emptying hides every button; RefreshAll hides them too.
    host.dialogAnswers.push_back([](QDialog& d) {
        static_cast<CReMap_Dlg&>(d).m_result = CReMap_Dlg::kResultEmpty;
        return 1;
    });
    page->ResetOutputMap();
    // Position codes start at 1, because 0 stands for an output without a position.
    for (int code = 1; code <= COutputDlg::kPositions; ++code)
        EXPECT_TRUE(page->PositionButton(code).isHidden()) << code;
    for (int i = 0; i < kOutputs; ++i)
        EXPECT_EQ(g_outputSpeakerType[i], 0);
}

// The position buttons a default map shows, and all 24 at once (a map file may
// hold every position), stand inside the page, clear of each other and of every
// other control the page shows.
TEST_F(OutputPageFixture, PositionButtonsStandApartInsideThePage)
{
    host.dialogAnswers.push_back([](QDialog& d) {
        static_cast<CReMap_Dlg&>(d).m_result = CReMap_Dlg::kResultDefault;
        return 1;
    });
    page->ResetOutputMap();
    page->show();
    QCoreApplication::processEvents();
    // The second pass builds on the first: the default positions are still shown when the loop
    // over the codes shows all of them.
    for (bool all : { false, true }) {
        if (all)
            for (int code = 1; code <= COutputDlg::kPositions; ++code)
                page->ShowPositionButton(code, 0, 0);
        (void)page->grab(); // image buttons take their pictures' sizes
        std::vector<QWidget*> positions;
        std::vector<QWidget*> others;
        // The page's children also include objects that are not widgets, and hidden controls;
        // neither takes up room, so both are skipped. The control ids 4600 to 4623 are the 24
        // position buttons, and every other visible child counts as an obstacle.
        for (QObject* o : page->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w == nullptr || w->isHidden())
                continue;
            const int id = ctl::controlId(w);
            (id >= 4600 && id <= 4623 ? positions : others).push_back(w);
        }
        EXPECT_EQ(positions.size(), all ? 24u : 12u);
        for (std::size_t a = 0; a < positions.size(); ++a) {
            const QRect r = positions[a]->geometry();
            const int id = ctl::controlId(positions[a]);
            // The page rectangle is shrunk by one pixel on each side, so a button lying on the
            // outermost pixel row or column fails too.
            EXPECT_TRUE(page->rect().adjusted(1, 1, -1, -1).contains(r)) << id;
            // Starting at a + 1 compares each pair once: 66 pairs for 12 buttons, 276 for 24.
            for (std::size_t b = a + 1; b < positions.size(); ++b)
                EXPECT_FALSE(r.intersects(positions[b]->geometry())) << id << " " << ctl::controlId(positions[b]);
            for (QWidget* w : others)
                EXPECT_FALSE(r.intersects(w->geometry()))
                    << id << " over " << ctl::controlId(w) << " " << w->metaObject()->className();
        }
    }
    page->hide();
}

TEST_F(OutputPageFixture, CancelledResetChangesNothing)
{
    // A copy is needed here, since the globals are plain arrays that a reset would overwrite in
    // place.
    const auto before = std::vector<int>(g_outputSpeakerType, g_outputSpeakerType + kOutputs);
    page->ResetOutputMap(); // the recorder cancels
    EXPECT_EQ(std::vector<int>(g_outputSpeakerType, g_outputSpeakerType + kOutputs), before);
    EXPECT_EQ(host.count("SendSpeakerTypeChange"), 0);
}

TEST_F(OutputPageFixture, LeftRightLinkingAsksThenLinksLocksAndUnlinks)
{
    // No mirror pairs: refused with its message.
    assign({ { 0, 3 }, { 1, 2 } });
    EXPECT_FALSE(page->ToggleLinkLR());
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().text, "No link L&R output !");
    EXPECT_EQ(g_linkAll, 0);
    EXPECT_EQ(host.count("RunModalDialog"), 0);

    // Pairs, but the dialog is cancelled.
    assign({ { 0, 3 }, { 1, 9 }, { 2, 2 }, { 3, 8 } });
    // Codes 9 and 8 beside 3 and 2 give the page something to pair, so it opens the dialog this
    // time. No dialog answer is queued, hence the recorder returns Rejected and neither the link
    // nor the lock is set.
    EXPECT_FALSE(page->ToggleLinkLR());
    EXPECT_EQ(g_linkAll, 0);
    EXPECT_EQ(g_outputMapLocked, 0);
    EXPECT_EQ(host.count("ApplyLRLinkPairs"), 0);

    // OK with right-to-left.
    host.dialogAnswers.push_back([](QDialog& d) {
        // The direction chosen in the dialog has to reach the host unchanged, as the argument of
        // ApplyLRLinkPairs.
        static_cast<CAll_Link_Dlg&>(d).m_direction = 1;
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_TRUE(page->ToggleLinkLR());
    EXPECT_TRUE(host.has("ApplyLRLinkPairs 1"));
    EXPECT_TRUE(host.has("RefreshAllPanels"));
    EXPECT_EQ(g_linkAll, 1);
    // Linking locks the map as well, without a separate question, so the two flags are set and
    // cleared together.
    EXPECT_EQ(g_outputMapLocked, 1);
    EXPECT_EQ(page->Button(COutputDlg::kIdLinkMirror).GetCheck(), 1);
    EXPECT_EQ(page->DelayPanel().Button(CDelayDlg::kIdLinkLR).GetCheck(), 1);

    // Off again: unlinked, unlocked, the view refreshes (which dissolves the groups).
    host.calls.clear();
    EXPECT_TRUE(page->ToggleLinkLR());
    EXPECT_EQ(g_linkAll, 0);
    EXPECT_EQ(g_outputMapLocked, 0);
    EXPECT_EQ(page->Button(COutputDlg::kIdLockMirror).GetCheck(), 0);
    EXPECT_EQ(page->DelayPanel().Button(CDelayDlg::kIdMapLock).GetCheck(), 0);
    EXPECT_TRUE(host.has("RefreshPanels"));
}

TEST_F(OutputPageFixture, MapFileCodesAndCrossoversAreCheckedBeforeUse)
{
    // Plays the part of the file reader: it fills the saved types and crossovers with partly
    // impossible values and reports success. Output 3 gets position code 200, output 5 gets corner
    // frequencies of 0 and 65000, and every output gets high-pass family 9 and slope 77.
    host.onReadMap = [] {
        for (int i = 0; i < kOutputs; ++i) {
            g_systemSpkType[i] = static_cast<std::uint8_t>(i == 3 ? 200 : kDefaultOutputSpeakerTypes[i]);
            CrossoverRecord c;
            c.highPassFreq = i == 5 ? 0 : 100;
            c.lowPassFreq = i == 5 ? 65000 : 8000;
            c.highPassFamily = 9;
            c.highPassSlope = 77;
            c.lowPassFamily = 1;
            c.lowPassSlope = 3;
            g_savedCrossovers[i] = c;
        }
        return 1;
    };
    // Locked beforehand, so that the 0 checked after loading shows that a loaded map unlocks.
    g_outputMapLocked = 1;
    page->OnLoadOutputMap();
    // A code outside the known positions becomes 0, no position, in both arrays; left at 200 it
    // would name a button that does not exist.
    EXPECT_EQ(g_outputSpeakerType[3], 0);
    EXPECT_EQ(g_systemSpkType[3], 0);
    for (int i = 0; i < kOutputs; ++i) {
        CFilter* hp = out(i).GetHighPass();
        CFilter* lp = out(i).GetLowPass();
        // Only the limits are checked, not the exact replacements: frequencies within 20 to 20000,
        // family at most 2, slope at most 8.
        EXPECT_GE(hp->GetFreq(), 20) << i;
        EXPECT_LE(lp->GetFreq(), 20000) << i;
        EXPECT_LE(hp->GetFamily(), 2) << i;
        EXPECT_LE(hp->GetSlope(), 8) << i;
    }
    EXPECT_TRUE(host.has("SendSpeakerTypeChange 0 1"));
    EXPECT_EQ(g_outputMapLocked, 0);

    // A failed read changes nothing.
    host.onReadMap = [] { return 0; };
    // A hand-written marker that has to survive, as a reader returning 0 must stop the load before
    // anything is applied.
    g_outputSpeakerType[0] = 5;
    page->OnLoadOutputMap();
    EXPECT_EQ(g_outputSpeakerType[0], 5);
}

TEST_F(OutputPageFixture, CentimetreStepMovesTheLinkedFamilyWithinRange)
{
    assign({ { 0, 13 }, { 2, 14 }, { 4, 13 } });
    auto& g = g_speakerFamilyGroups.rearLeft;
    g.state = 1;
    // Each slot of the group stands for the output with the same index; -1 marks a slot without a
    // member. Outputs 0, 2 and 4 are linked, and output 2 belongs although its code is 14 and not
    // 13.
    g.members.fill(-1);
    g.members[0] = 0;
    g.members[2] = 2;
    g.members[4] = 4;
    // Output 2 has room to move, output 4 already stands at the upper limit of 960, and output 6
    // has the same delay as output 2 but is no member.
    out(2).SetDelay(100);
    out(4).SetDelay(960);
    out(6).SetDelay(100);
    page->send(plat::WM_USER + 1100, COutputDlg::kIdDelayCmSpin, 1);
    EXPECT_EQ(out(2).GetDelay(), StepDelayByCentimetre(100, 1));
    // Guards the comparison above, which would also hold if the step function returned 100
    // unchanged.
    EXPECT_GT(out(2).GetDelay(), 100);
    EXPECT_EQ(out(4).GetDelay(), 960);
    EXPECT_EQ(out(6).GetDelay(), 100);
    // A group whose state is not 1 links nothing.
    g.state = 0;
    page->send(plat::WM_USER + 1100, COutputDlg::kIdDelayCmSpin, 1);
    // Still one step above 100, not two: the second message no longer reached output 2.
    EXPECT_EQ(out(2).GetDelay(), StepDelayByCentimetre(100, 1));
}

TEST_F(OutputPageFixture, ChannelOperationsChangeOnlyWhatDiffers)
{
    out(5).SetEnable(1);
    // Enabling output 5 may have marked it, so the marks are cleared here; what polling then finds
    // comes only from the two calls that follow. Both set the value already held and must mark
    // nothing, or the device would be sent needless writes.
    data->ClearChangedFlags(0);
    page->SetChannelEnable(5, 1);
    page->SetChannelDelay(5, out(5).GetDelay());
    EXPECT_TRUE(polledOutputItems().empty());

    // The level given for input 3 is what switching that input on writes to an output; switching
    // it off writes 0.
    page->SetInputMixLevel(3, 70);
    page->SetChannelInputMix3(5, 1);
    EXPECT_EQ(out(5).GetMixLevel(3), 70);
    page->SetChannelInputMix3(5, 0);
    EXPECT_EQ(out(5).GetMixLevel(3), 0);

    // Delays above the limit are cut to it: 5000 becomes 960.
    page->SetChannelDelay(5, 5000);
    EXPECT_EQ(out(5).GetDelay(), 960);
    page->SetChannelEnable(42, 0); // no such output: nothing
    page->SetChannelPolarity(5, 1);
    EXPECT_EQ(out(5).GetPolarity(), 1);
    EXPECT_EQ(out(4).GetPolarity(), 0);
}

// The operations nothing in the view calls: the master volume from the view's master
// strip, the strips' on/off from the model, the two state pictures and the source
// picture of any source.
TEST_F(OutputPageFixture, MasterVolumeStripsAndPicturesOfThePage)
{
    // g_systemData is global and outlives the fixture's page, so its bytes are saved and put back
    // once the volume checks are done.
    const auto savedSystem = std::to_array(g_systemData);
    g_systemData[kSystemMasterOnByte] = 0;
    WriteLe16(g_systemData + kSystemMasterVolumeByte, 60);
    page->ApplyMasterVolume(); // no master strip: nothing
    EXPECT_EQ(ReadLe16(g_systemData + kSystemMasterVolumeByte), 60);
    EXPECT_EQ(host.count("MarkMasterDirty"), 0);
    host.masterVolume = 42;
    page->ApplyMasterVolume();
    EXPECT_EQ(ReadLe16(g_systemData + kSystemMasterVolumeByte), 42);
    EXPECT_EQ(g_systemData[kSystemMasterOnByte], 1) << "a new volume switches the master on";
    EXPECT_TRUE(host.has("MarkMasterDirty 1"));
    std::copy(savedSystem.begin(), savedSystem.end(), g_systemData);

    std::vector<std::unique_ptr<COutRoute_Dlg>> strips;
    for (int j = 0; j < kOutputs; ++j) {
        strips.push_back(std::make_unique<COutRoute_Dlg>(nullptr, nullptr));
        // All strips start alike, so the differing states expected below can only come from the
        // model, where outputs 0, 3, 6 and 9 are off.
        strips.back()->SetMute(1);
        host.strips[static_cast<std::size_t>(j)] = strips.back().get();
        out(j).SetEnable(j % 3 == 0 ? 0 : 1);
    }
    page->ShowOwnStripsEnable();
    for (int j = 0; j < kOutputs; ++j)
        EXPECT_EQ(strips[static_cast<std::size_t>(j)]->OnState(), j % 3 == 0 ? 0 : 1) << "strip " << j;
    // The recorder holds bare pointers, and the strips die at the end of this test, before
    // TearDown destroys the page.
    host.strips = {};

    // Any value other than 0 counts as set, which 7 checks; the last 0 checks that the pictures
    // swap back.
    for (int flag : { 0, 1, 7, 0 }) {
        page->SwapStatePictures(flag);
        EXPECT_EQ(page->Control(5084)->isHidden(), flag != 0) << flag;
        EXPECT_EQ(page->Control(5085)->isHidden(), flag == 0) << flag;
    }

    page->Button(COutputDlg::kIdSourcePicture).setEnabled(false);
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        for (int source : { 0, 3, 6, 9 }) {
            page->ShowSourcePicture(source);
            // Each language has seven pictures, 452 to 458 and 459 to 465, and sources above 6
            // share the last one. Source 9 gives 458 or 465; without the cap, source 7 would land
            // on 459, the first Chinese picture.
            EXPECT_EQ(page->Button(COutputDlg::kIdSourcePicture).CurrentBitmapId(),
                (cn ? 459 : 452) + std::min(source, 6))
                << "source " << source << " chinese " << cn;
        }
    }
}

TEST_F(OutputPageFixture, DelayUnitGoesToTheStrips)
{
    page->DelayPanel().OnInchButton();
    // The unit reaches the strips through posted messages, so the event queue is drained before
    // looking for the call.
    drainPosts();
    EXPECT_TRUE(host.has("SetStripsDelayUnit 3"));
}

TEST_F(OutputPageFixture, LinkGroupRebuildMutesCopiesAndRestores)
{
    host.copyModel = true;
    // A recognisable gain on output 1 only, which shows up on output 3 if the copy ran in the
    // right direction.
    band(1, 7).SetGainIndex(260);
    out(3).SetEnable(1);
    out(1).SetEnable(1);
    // Outputs 2 and 4 (bits 1 and 3) form a group; output 6 names a group without itself.
    const int mask = (1 << 1) | (1 << 3);
    page->SetLinkMask(1, mask);
    page->SetLinkMask(3, mask);
    // The mask 1 names output 0 but lacks bit 6, output 6's own bit, so it is ignored: outputs 0
    // and 6 both stay in their own groups.
    page->SetLinkMask(6, 1 << 0);
    page->send(plat::WM_USER + 302, 1, 0);
    EXPECT_EQ(g_linkGroup[1], 1);
    EXPECT_EQ(g_linkGroup[3], 1);
    EXPECT_EQ(g_linkGroup[6], 6);
    EXPECT_EQ(g_linkGroup[0], 0);
    EXPECT_TRUE(host.has("CopyChannel 1 3"));
    // The count matches by prefix, so it also rules out a CopyChannelChecked; the group of two
    // needs exactly one copy, from its lowest output to the other.
    EXPECT_EQ(host.count("CopyChannel"), 1);
    EXPECT_EQ(band(3, 7).GetGainIndex(), 260);
    EXPECT_EQ(g_linkAll, 1);
    // Both muted with their basic item queued at once, then restored the same way.
    ASSERT_EQ(host.queuedEnable.size(), 4u);
    EXPECT_EQ(host.queuedEnable[0].enable, 0);
    EXPECT_EQ(host.queuedEnable[1].enable, 0);
    EXPECT_EQ(host.queuedEnable[2].enable, 1);
    EXPECT_EQ(host.queuedEnable[3].enable, 1);
    EXPECT_EQ(out(1).GetEnable(), 1);
    EXPECT_EQ(out(3).GetEnable(), 1);
    // The restored state was queued directly, so no change mark may remain for polling to pick up
    // as well.
    EXPECT_FALSE(out(1).IsBasicChanged());
}

TEST_F(OutputPageFixture, KeyboardNavigationFollowsTheFieldOrder)
{
    // Keyboard focus is only given to widgets in a visible window, so the page is shown and its
    // events are handled first.
    page->show();
    QCoreApplication::processEvents();
    // Enter in band 1's frequency field (parametric) goes to its Q field.
    page->OnFieldEnter(COutputDlg::kIdBandFreq);
    EXPECT_EQ(QApplication::focusWidget(), &page->BandQEdit(0));
    EXPECT_EQ(page->HighlightedLabel(), 0);
    // Tab after the last gain field in graphic mode skips the hidden level field.
    page->EqModeButton().SetCheck(1);
    page->FocusNextField(COutputDlg::kIdBandGain + 30);
    EXPECT_EQ(QApplication::focusWidget(), &page->HighPassEdit());
    // Going back from the high-pass field must skip the hidden level field too and land on gain
    // field 30, with the highlighted label moving along.
    page->FocusPreviousField(COutputDlg::kIdHpFreq);
    EXPECT_EQ(QApplication::focusWidget(), &page->BandGainEdit(30));
    EXPECT_EQ(page->HighlightedLabel(), 30);
    page->hide();
}

} // namespace
