// The view as the switchboard of its panels: the output strips, the master strip,
// the mixer page, the two source lists, the channel copies of the linking code, the
// page buttons, the window drag, minimise and close, and a long command's result.

#include "app/KWM471View.h"

#include "app/CDisplayDlg.h"
#include "app/MessageBoxes.h"
#include "controls/CBitButton.h"
#include "controls/CComBoxBtn.h"
#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "pages/input/CAdv_Seting.h"
#include "pages/input/CGainDlg.h"
#include "pages/input/CMixInPutCom.h"
#include "pages/input/MixerMessages.h"
#include "pages/output/CCurSYSDlg.h"
#include "pages/output/COutRoute_Dlg.h"
#include "platform/UserNotice.h"

#include <QApplication>

#include <array>
#include <mutex>

namespace {

// List position -> source code (the type list has "OFF" as its sixth item).
constexpr std::array<int, 6> kSourceCodes = { 1, 3, 0, 2, 5, 255 };
// The input list uses only the first five entries of kSourceCodes, positions 0 to 4, and so has no
// "OFF".
constexpr int kInputListItems = 5;
// Must stay the index of kSourceTypeOff in kSourceCodes, since unknown codes in the type list are
// shown at this position.
constexpr int kTypeOffPosition = 5;
constexpr int kSourceTypeOff = 255;

constexpr int kHighUnitMinHz = 20;
constexpr int kOpenLowPassHz = 20000;
// These two are slope codes, not frequencies. CopyChannelChecked swaps the first for the second on
// a tweeter's high-pass.
constexpr int kSlopeOff = 8;
constexpr int kSlopeSteepest = 7;

} // namespace

// Position 1 gives code 3 in both lists. Position 5 gives 255 in the type list but -1 in the input
// list, and a negative position gives -1 in both.
int CKWM471View::SourceCodeOfPosition(int position, bool typeList)
{
    const int items = typeList ? static_cast<int>(kSourceCodes.size()) : kInputListItems;
    return position >= 0 && position < items ? kSourceCodes[static_cast<std::size_t>(position)] : -1;
}

// The reverse lookup: code 2 gives position 3. A code not in the table, say 7, gives -1 for the
// input list but the "OFF" position 5 for the type list.
int CKWM471View::PositionOfSourceCode(int code, bool typeList)
{
    const int items = typeList ? static_cast<int>(kSourceCodes.size()) : kInputListItems;
    for (int i = 0; i < items; ++i)
        if (kSourceCodes[static_cast<std::size_t>(i)] == code)
            return i;
    return typeList ? kTypeOffPosition : -1;
}

int CKWM471View::SourceHighlight(int source, int type)
{
    // With source 1, or with the type off, the highlight is on only when both are equal: (1, 1)
    // gives 1, while (1, 3) and (3, 255) give 0. Otherwise any type but 1 lights it: (3, 2) gives
    // 1 and (3, 1) gives 0.
    if (source == 1 || type == kSourceTypeOff)
        return source == type ? 1 : 0;
    return type != 1 ? 1 : 0;
}

void CKWM471View::SelectChannel(int channel)
{
    // Picking the current output again is ignored, so it causes no repainting.
    if (channel < 0 || channel >= kOutputs || channel == g_curOutput)
        return;
    const int old = g_curOutput;
    // All strips are cleared first, because the old selection may cover a whole link group and not
    // just one strip.
    for (COutRoute_Dlg* s : m_strips)
        s->SetSelected(false);
    for (int i = 0; i < kOutputs; ++i)
        MixerPage()->Column(i).ResetSliderSkins();
    MixerPage()->update(MixerPage()->ColumnRects()[static_cast<std::size_t>(old)]);
    // Must come before g_curOutput changes: pageRedrawLinkedCurves passes that global to the page,
    // so here it still redraws for the output being left.
    pageRedrawLinkedCurves();
    g_curOutput = channel;
    // Selects the whole link group of the new output. The output always matches its own group, so
    // an unlinked one is still selected.
    for (int i = 0; i < kOutputs; ++i)
        if (g_linkGroup[static_cast<std::size_t>(i)] == g_linkGroup[static_cast<std::size_t>(channel)])
            m_strips[static_cast<std::size_t>(i)]->SetSelected(true);
    for (int i = 0; i < kOutputs; ++i)
        MixerPage()->Column(i).UpdateSelectionSkin();
    pageRefreshOutputChannel();
    MixerPage()->update(MixerPage()->ColumnRects()[static_cast<std::size_t>(channel)]);
}

void CKWM471View::OnStripGainChanged(int channel, int gain)
{
    CKTV_OutData* out = m_data->GetOutData(channel);
    if (out == nullptr)
        return;
    // Clamped before the comparison, so a request beyond the range counts as a change only if the
    // clamped value differs.
    gain = std::clamp(gain, 0, COutRoute_Dlg::kLevelMax);
    // Only a real change of gain enables the output; a repeated report of the same value leaves
    // the enable state alone.
    if (out->GetGain() != gain) {
        out->SetGain(gain);
        out->SetEnable(1);
        if (Strip(channel)->OnState() == 0)
            Strip(channel)->SetMute(1);
    }
    // The other strips of the group each show the gain held in their own output data. No gain is
    // copied between outputs here.
    for (int i = 0; i < kOutputs; ++i) {
        if (i == channel || g_linkGroup[static_cast<std::size_t>(i)] != g_linkGroup[static_cast<std::size_t>(channel)])
            continue;
        if (CKTV_OutData* other = m_data->GetOutData(i))
            Strip(i)->SetLevel(other->GetGain());
    }
}

void CKWM471View::OnMixInputToggled(int input, int channel, int on)
{
    if (input < 1 || input > COutRoute_Dlg::kInputs || channel < 0 || channel >= kOutputs)
        return;
    CRouteMixCom& column = MixerPage()->Column(channel);
    // Switching on an input whose level is 0 would have no effect, so it starts at kLevelMax. One
    // that still has a level, say 40, comes back at 40. Switching off shows 0.
    if (on != 0 && column.Level(input) == 0)
        column.SetLevel(input, CRouteMixCom::kLevelMax);
    const int shown = on != 0 ? column.Level(input) : 0;
    column.Spin(input).SetPosClamped(shown);
    column.Field(input).SetValue(shown);
    column.Fader(input).SetValue(shown);
    // Inputs 1 to 6 go through the output page, which also updates its own mix controls. Higher
    // inputs are written straight to the output's data.
    if (input <= 6)
        pageSetChannelInputMix(channel, input, shown);
    else if (CKTV_OutData* out = m_data->GetOutData(channel))
        out->SetMixLevel(input, shown);
}

void CKWM471View::OnSpeakerTypeChanged(int channel, int type)
{
    CKTV_OutData* out = m_data->GetOutData(channel);
    if (out == nullptr || type < 0 || type > kSpeakerTypeMax)
        return;
    // The old type is read from g_outputSpeakerType, so it must be released before the entry is
    // overwritten. Changing from type 2 to 5 releases 2, stores 5, then selects 5.
    ReleaseSpeakerType(g_outputSpeakerType[channel], channel);
    g_outputSpeakerType[channel] = static_cast<std::uint8_t>(type);
    SelectSpeakerType(type, channel);
    updateStripCaption(channel);
    g_systemSpkType[channel] = static_cast<std::uint8_t>(type);
    m_resend.SendSpeakerTypeChange(channel, 0, type);
    // The crossover fields show only the current output, so they need refreshing only when that
    // one changed; the curves are redrawn in either case.
    if (channel == g_curOutput)
        pageRefreshCrossover();
    pageRedrawAllCurves();
    OnMixerColumnType(channel, type);
}

void CKWM471View::updateStripCaption(int channel)
{
    if (COutRoute_Dlg* s = Strip(channel))
        s->UpdateCaption();
}

// Also reached directly from a message with unchecked values, so the output range is tested here.
void CKWM471View::OnMixerColumnType(int channel, int type)
{
    if (channel >= 0 && channel < kOutputs)
        MixerPage()->Column(channel).SetDefaultMix(type);
}

void CKWM471View::ApplyDefaultMix(int channel, int type) { OnMixerColumnType(channel, type); }

void CKWM471View::OnRouteLampsChanged(plat::LParam pair, int /*level*/)
{
    // The pair belongs to one of the columns and is read when the message is
    // handled; its level is read from the same column then, so row and level agree.
    for (int i = 0; i < kOutputs; ++i) {
        CRouteMixCom& column = MixerPage()->Column(i);
        // The address is only compared, not followed, so a pair that belongs to no column ends the
        // loop with nothing done.
        if (reinterpret_cast<plat::LParam>(&column.Selection()) != pair)
            continue;
        // The selection names both the output and the row. Row 0 or one beyond kInputs has no lamp
        // on the strip and is dropped.
        const MixSelection sel = column.Selection();
        COutRoute_Dlg* s = Strip(sel.output);
        if (s == nullptr || sel.row < 1 || sel.row > COutRoute_Dlg::kInputs)
            return;
        s->SetInputState(sel.row, column.Level(sel.row) != 0 ? 1 : 0);
        return;
    }
}

void CKWM471View::OnMasterVolumeChanged()
{
    if (m_master != nullptr)
        m_masterGuard.OnStripReport(*m_master, this);
}

// The output page and the mixer page take turns in the same view. Even with show at 0,
// pageShow(true) keeps the output page hidden while g_presetLocked is set.
void CKWM471View::ShowMixerPage(int show)
{
    if (show != 0) {
        pageShow(false);
        MixerPage()->show();
        MixerPage()->SetHighlightedRow(0);
    } else {
        pageShow(true);
        MixerPage()->hide();
    }
    update();
}

void CKWM471View::OnMixerButton()
{
    // The new state is the opposite of the button's present check, and the button is set by hand
    // once the pages have been switched.
    const int state = m_mixerButton->GetCheck() != 0 ? 0 : 1;
    ShowMixerPage(state);
    m_mixerButton->SetCheck(state);
}

// Switches the pages as OnMixerButton does, but keeps its state in the second button and leaves
// the highlighted row as it was.
void CKWM471View::OnMixerButton2()
{
    const int state = m_mixerButton2->GetCheck() != 0 ? 0 : 1;
    if (state != 0) {
        pageShow(false);
        MixerPage()->show();
    } else {
        pageShow(true);
        MixerPage()->hide();
    }
    update();
    m_mixerButton2->SetCheck(state);
}

void CKWM471View::OnLinkLRButton()
{
    const int state = m_linkLRButton->GetCheck() != 0 ? 0 : 1;
    // The button changes only when the page accepts the toggle; without an output page the call
    // returns false and the check stays.
    if (pageToggleLinkLR())
        m_linkLRButton->SetCheck(state);
}

void CKWM471View::OnComboSelected(int control, int position)
{
    if (control == kIdInputSourceList) {
        const int code = SourceCodeOfPosition(position, false);
        // A position outside the list gives -1. Picking the source already in use also stops here,
        // so it sends nothing.
        if (code < 0 || code == g_pcSourceSet[0])
            return;
        StartVolumeGuardTimer();
        SetInputSource(code, 1);
    } else if (control == kSourceTypeNotifyId) {
        const int code = SourceCodeOfPosition(position, true);
        if (code < 0 || code == g_pcSourceSet[1])
            return;
        // Started before the command is queued, as in ReadAllPresetsFile, so that a status reply
        // does not put the old source back.
        StartVolumeGuardTimer();
        g_pcSourceSet[1] = static_cast<std::uint8_t>(code);
        SendSystemCommand(2, 0);
        g_sourceHighlight = SourceHighlight(g_pcSourceSet[0], g_pcSourceSet[1]);
        m_typeList->SetAlert(g_sourceHighlight != 0);
        m_typeList->update();
    }
}

void CKWM471View::SetInputSource(int source, int sendIt)
{
    // A code that is not in the input list leaves the list's selection unchanged.
    const int position = PositionOfSourceCode(source, false);
    if (position >= 0)
        m_sourceList->SetCurSel(position);
    if (sendIt != 0) {
        // SendSystemCommand is not given the source, so the new value has to be stored before
        // command 2 goes out.
        g_pcSourceSet[0] = static_cast<std::uint8_t>(source);
        // A set flag is cleared and sent as command 5 ahead of the source change; when it is
        // already 0 that extra command is saved.
        if (g_systemData[4] != 0) {
            g_systemData[4] = 0;
            SendSystemCommand(5, 0);
        }
        SendSystemCommand(2, 0);
    }
    SyncSourceTypeCombo();
    g_sourceHighlight = SourceHighlight(g_pcSourceSet[0], g_pcSourceSet[1]);
    m_typeList->SetAlert(g_sourceHighlight != 0);
    m_typeList->update();
}

// A type code missing from the table selects the "OFF" position, as PositionOfSourceCode never
// returns -1 for the type list.
void CKWM471View::SyncSourceTypeCombo() { m_typeList->SetCurSel(PositionOfSourceCode(g_pcSourceSet[1], true)); }

void CKWM471View::CopyChannel(int from, int to)
{
    CKTV_OutData* src = m_data->GetOutData(from);
    CKTV_OutData* dst = m_data->GetOutData(to);
    if (src == nullptr || dst == nullptr || src == dst)
        return;
    // The copy is made in memory even without a connection; only the sending below depends on one.
    dst->CopyEqFrom(*src);
    if (Connected() == 0)
        return;
    std::lock_guard lock(g_sendLock);
    // Fills the image before the packet is built, since the builder receives only the block type
    // and output index, not dst. The lock keeps both steps together and may already be held by
    // ApplyLRLinkPairs.
    dst->FillImage();
    m_bulk.link().command().AddCommand(BuildBlockWritePacket(0, kBlockTypeOutput, to, true, true));
}

void CKWM471View::CopyChannelChecked(int from, int to)
{
    CKTV_OutData* src = m_data->GetOutData(from);
    CKTV_OutData* dst = m_data->GetOutData(to);
    if (src == nullptr || dst == nullptr || src == dst)
        return;
    dst->CopyEqFrom(*src);
    // A tweeter never takes an open high-pass from another output.
    if (IsHighUnitSpeakerType(dst->GetSpeakerType())) {
        // Worked on as a copy and loaded back whole. High-pass 0 with low-pass 0 becomes 20 and
        // 20000; high-pass 10 with low-pass 5000 becomes 20 and 5000. A high-pass of 80 stays.
        CrossoverRecord x = dst->GetCrossover();
        if (x.highPassFreq < kHighUnitMinHz) {
            x.highPassFreq = kHighUnitMinHz;
            if (x.lowPassFreq < kHighUnitMinHz)
                x.lowPassFreq = kOpenLowPassHz;
        }
        // Tested apart from the frequency, because a high-pass with a valid frequency can still
        // have its slope switched off.
        if (x.highPassSlope == kSlopeOff)
            x.highPassSlope = kSlopeSteepest;
        dst->LoadCrossoverItem(x);
    }
    if (Connected() == 0)
        return;
    std::lock_guard lock(g_sendLock);
    // The mute, the block and the restore are queued under one lock, so other senders that take
    // g_sendLock cannot get between them.
    m_bulk.MuteAroundBulk(0);
    dst->FillImage();
    m_bulk.link().command().AddCommand(BuildBlockWritePacket(0, kBlockTypeOutput, to, true, true));
    m_bulk.MuteAroundBulk(1);
}

bool CKWM471View::ApplyLRLinkPairs(int direction)
{
    // Direction 0 copies from each pair's first output to its second, direction 1 the other way;
    // other values change nothing.
    if (direction != 0 && direction != 1)
        return false;
    std::lock_guard lock(g_sendLock);
    // Read once, so the mute and its restore stay paired even if the connection changes during the
    // loop.
    const bool connected = Connected() != 0;
    if (connected)
        m_bulk.MuteAroundBulk(0);
    bool copied = false;
    for (const LinkPair& pair : g_linkPairs) {
        if (pair.used == 0)
            continue;
        // For a pair from 0 to 1, direction 0 copies 0 onto 1 and direction 1 copies 1 onto 0.
        const int source = direction == 0 ? pair.from : pair.to;
        const int target = direction == 0 ? pair.to : pair.from;
        if (source < 0 || source >= kOutputs || target < 0 || target >= kOutputs)
            continue;
        // The target's group becomes the source's index, so after copying 0 onto 1, g_linkGroup[1]
        // is 0.
        g_linkGroup[static_cast<std::size_t>(target)] = source;
        CopyChannel(source, target);
        copied = true;
    }
    if (connected)
        m_bulk.MuteAroundBulk(1);
    // True means at least one usable pair was handled, with or without a connection.
    return copied;
}

void CKWM471View::SyncLinkedStripGains(int channel, int group)
{
    // One checked link button is enough to check the whole group, so all strips are looked at
    // before any is changed.
    bool anyChecked = false;
    for (int i = 0; i < kOutputs; ++i)
        if (g_linkGroup[static_cast<std::size_t>(i)] == group && Strip(i)->LinkButton().GetCheck() != 0)
            anyChecked = true;
    CKTV_OutData* src = m_data->GetOutData(channel);
    for (int i = 0; i < kOutputs; ++i) {
        if (g_linkGroup[static_cast<std::size_t>(i)] != group)
            continue;
        Strip(i)->LinkButton().SetCheck(anyChecked ? 1 : 0);
        // The other strips are shown at the given channel's gain; this moves their faders and does
        // not write their output data here.
        if (i != channel && src != nullptr)
            Strip(i)->SetLevel(src->GetGain());
    }
}

void CKWM471View::SetStripsDelayUnit(int unit)
{
    for (COutRoute_Dlg* s : m_strips)
        s->SetDelayUnit(unit);
}

void CKWM471View::OnLongCommandDone(int ok)
{
    if (Connected() == 0)
        return;
    const bool chinese = g_chineseUi != 0;
    // The settings dialog is refreshed only if it exists, so that it shows the address just set.
    auto showAddress = [] {
        if (g_advSettingsDlg != nullptr)
            static_cast<CAdv_Seting*>(g_advSettingsDlg)->LoadSettings();
    };
    if (g_connectionKind == 1) {
        // The transfer is over whether it succeeded or failed, so the flag drops before the result
        // is looked at.
        g_transferActive = 0;
        if (ok != 0) {
            plat::requestNotice(chinese ? "恢复WIFI出厂设置成功" : "Load WIFI factory default success", plat::MB_OK,
                plat::kCodePromptTimed);
            // After a factory reset the device is expected at the default address, so both the
            // globals and m_net are moved there.
            g_deviceIp = kWifiDefaultIp;
            g_devicePort = kWifiDefaultPort;
            m_net.SetDevice(g_deviceIp, static_cast<std::uint16_t>(g_devicePort));
            showAddress();
        } else {
            plat::requestNotice(chinese ? "恢复WIFI出厂设置失败" : "Load WIFI factory default failure", plat::MB_OK,
                plat::kCodePromptTimed);
        }
        return;
    }
    if (g_connectionKind == 2) {
        g_deviceIp = kWifiDefaultIp;
        g_devicePort = kWifiDefaultPort;
        m_connection.OnConnectButton();
        m_net.ClearReachable();
        // Set a second time so that SetDevice gets the defaults whatever the connect button's
        // handler left in these globals.
        g_deviceIp = kWifiDefaultIp;
        g_devicePort = kWifiDefaultPort;
        m_net.SetDevice(g_deviceIp, static_cast<std::uint16_t>(g_devicePort));
        showAddress();
        plat::requestNotice(chinese ? "连接失败  请检查WIFI是否已连接到设备或\n该设备已经连接上了另一软件!" : "Connection failure!",
            plat::MB_OK, plat::kCodePromptTimed);
    }
}

void CKWM471View::OnLimiterButton()
{
    CCurSYSDlg dialog(this);
    dialog.SetData(m_data);
    runModal(dialog);
}

void CKWM471View::OnPageButton(int page)
{
    // Pressing the button of the page already shown does nothing. kMsgShowPage2 calls ShowPage
    // directly and skips this test.
    if (page != g_curPage)
        ShowPage(page, 1);
}

void CKWM471View::OnMinimise() { window()->showMinimized(); }

void CKWM471View::OnCloseButton()
{
    // The link stops first, and m_closing is set before close(), so code that runs during the
    // close already sees it.
    stopLink();
    m_closing = true;
    window()->close();
}
