// The level controls of the level and delay page: master volume and its on button,
// the music inputs' levels with the input-source buttons, and the level, on/off and
// polarity of outputs 1 to 8.

#include "pages/input/CLevel_Delay_Dlg.h"

#include "pages/input/CInPutDlg.h"
#include "pages/input/InDialogHost.h"

#include "controls/CBitmapSlider.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"

#include <cstdint>

namespace {

// The data a command concerns is stored before the command is sent: g_pcSourceSet ahead of this
// one, g_systemData ahead of the next.
constexpr int kSysSourceSet = 2;
constexpr int kSysSystemData = 5;

// The volume lies in bytes 0 and 1, low byte first: 300 is stored as 44 and 1, and read back as 44
// + 256.
int storedMaster()
{
    return g_systemData[0] | (g_systemData[1] << 8);
}

void storeMaster(int v)
{
    // Only 16 bits are kept, so a value outside 0 to 65535 would not read back the same.
    g_systemData[0] = static_cast<std::uint8_t>(v & 0xFF);
    g_systemData[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

} // namespace

// Changing the volume switches the master on. Marking the master data dirty is left to the
// callers, which do it right after.
void CLevel_Delay_Dlg::masterOnIfOff()
{
    if (g_systemData[kMasterOnByte] == 0) {
        g_systemData[kMasterOnByte] = 1;
        m_masterOn->SetCheck(1);
    }
}

void CLevel_Delay_Dlg::OnMasterOnButton()
{
    // The new state is the opposite of the check shown now, and the handler sets the check itself
    // below.
    const int on = m_masterOn->GetCheck() ? 0 : 1;
    g_systemData[kMasterOnByte] = static_cast<std::uint8_t>(on);
    if (m_host)
        m_host->MarkMasterDirty(1);
    m_masterOn->SetCheck(on);
    SelectOutput(-1);
}

// The field and the fader edit the same stored value, and each handler brings the other control
// into line. Comparing with the stored value first means an unchanged volume neither switches the
// master on nor marks anything dirty.
void CLevel_Delay_Dlg::OnMasterVolumeEdited()
{
    const int v = m_masterSpin->GetPos();
    if (v != storedMaster()) {
        storeMaster(v);
        masterOnIfOff();
        m_masterFader->SetValue(v);
        if (m_host)
            m_host->MarkMasterDirty(1);
    }
    SelectOutput(-1);
}

void CLevel_Delay_Dlg::OnMasterFader(bool released)
{
    const int v = m_masterFader->GetValue();
    if (v != storedMaster()) {
        storeMaster(v);
        masterOnIfOff();
        m_masterSpin->SetPosClamped(v);
        if (m_host)
            m_host->MarkMasterDirty(1);
    }
    SelectOutput(-1);
    // Focus moves to the field only when the fader is let go, not during the drag.
    if (released)
        m_masterField->setFocus(Qt::OtherFocusReason);
}

void CLevel_Delay_Dlg::OnInputLevelEdited(int k)
{
    // Strips 5 and 6 have no music input behind them.
    CMusic_InData* in = music(k);
    if (in) {
        const int v = m_inSpin[k]->GetPos();
        if (v != in->GetEffectiveGain())
            in->SetGain(v);
        // The fader follows the spin even when the gain is unchanged.
        m_inFader[k]->SetValue(v);
    }
    SelectOutput(-1);
}

void CLevel_Delay_Dlg::OnInputFader(int k, bool released)
{
    CMusic_InData* in = music(k);
    if (!in)
        return;
    const int v = m_inFader[k]->GetValue();
    if (v != in->GetEffectiveGain()) {
        in->SetGain(v);
        m_inSpin[k]->SetPosClamped(v);
    }
    SelectOutput(-1);
    if (released)
        m_inField[k]->setFocus(Qt::OtherFocusReason);
}

void CLevel_Delay_Dlg::OnOutputLevelEdited(int k)
{
    CKTV_OutData* o = out(k);
    // There are level controls only for the first kOutputColumns outputs, so a larger k must not
    // reach the arrays below.
    if (!o || k >= kOutputColumns)
        return;
    const int v = m_outSpin[k]->GetPos();
    if (v != o->GetGain()) {
        o->SetGain(v); // the model repeats it on the outputs of the link group
        m_outFader[k]->SetValue(v);
        // A new level switches a muted output on; confirming the same level leaves it off.
        if (!o->GetEnable()) {
            o->SetEnable(1);
            m_outOn[k]->SetCheck(1);
        }
    }
    RefreshLinkedGains(k);
    SelectOutputIfChanged(k);
}

void CLevel_Delay_Dlg::OnOutputFader(int k, bool released)
{
    CKTV_OutData* o = out(k);
    if (!o)
        return;
    const int v = m_outFader[k]->GetValue();
    if (v != o->GetGain()) {
        o->SetGain(v);
        m_outSpin[k]->SetPosClamped(v);
        if (!o->GetEnable()) {
            o->SetEnable(1);
            m_outOn[k]->SetCheck(1);
        }
    }
    RefreshLinkedGains(k);
    SelectOutputIfChanged(k);
    if (released)
        m_outField[k]->setFocus(Qt::OtherFocusReason);
}

// Copies gains from the model to the controls of the other columns in k's link group, so it must
// run after SetGain. With groups 3, 3 and 5 in the first three columns, k = 0 refreshes column 1
// and leaves column 2 alone.
void CLevel_Delay_Dlg::RefreshLinkedGains(int k)
{
    const int group = g_linkGroup[static_cast<std::size_t>(k)];
    for (int j = 0; j < kOutputColumns; ++j) {
        if (j == k || g_linkGroup[static_cast<std::size_t>(j)] != group)
            continue;
        if (CKTV_OutData* o = out(j)) {
            m_outSpin[j]->SetPosClamped(o->GetGain());
            // The fader takes the spin's stored position, so both show the same clamped value.
            m_outFader[j]->SetValue(m_outSpin[j]->StoredPos());
            CheckMarker(j);
        }
    }
}

void CLevel_Delay_Dlg::OnOutputOnButton(int k)
{
    CKTV_OutData* o = out(k);
    if (!o)
        return;
    const int on = m_outOn[k]->GetCheck() ? 0 : 1;
    o->SetEnable(on);
    m_outOn[k]->SetCheck(on);
    SelectOutput(k);
}

void CLevel_Delay_Dlg::OnPhaseButton(int k)
{
    CKTV_OutData* o = out(k);
    if (!o)
        return;
    const int inverted = m_polarity[k]->GetCheck() ? 0 : 1;
    o->SetPolarity(inverted);
    m_polarity[k]->SetCheck(inverted);
    SelectOutput(k);
}

// Gives the other columns of the link group the on state of output k, writing both model and
// button. With quiet set, the CheckMarker call for each changed column is left out.
void CLevel_Delay_Dlg::SetLinkedEnable(int k, bool quiet)
{
    CKTV_OutData* o = out(k);
    if (!o)
        return;
    const int on = o->GetEnable();
    const int group = g_linkGroup[static_cast<std::size_t>(k)];
    for (int j = 0; j < kOutputColumns; ++j) {
        if (j == k || g_linkGroup[static_cast<std::size_t>(j)] != group)
            continue;
        if (CKTV_OutData* other = out(j)) {
            other->SetEnable(on);
            m_outOn[j]->SetCheck(on);
            if (!quiet)
                CheckMarker(j);
        }
    }
}

void CLevel_Delay_Dlg::NotifyInputPage(int k)
{
    // Posted before ClearMixingFlag and before the source changes, so the message carries the old
    // mixing state and the old source. Sent later, the mixing value would be 0.
    if (g_inputPage)
        g_inputPage->post(kMsgMixingState, g_systemData[kMixingByte], g_curInputSource);
    ClearMixingFlag();
    if (k != g_curInputSource && k >= 0 && k < kInputStrips) {
        // Only music inputs have a check to set, so a strip at or above kMusicInputs leaves none
        // of them checked.
        for (int i = 0; i < kMusicInputs; ++i)
            m_inButton[i]->SetCheck(i == k);
        g_curInputSource = k;
        g_pcSourceSet[0] = static_cast<std::uint8_t>(k);
        if (g_inputPage)
            g_inputPage->ApplySourceAvailability(k, g_inputSubMode);
        if (m_host)
            m_host->SendSystemCommand(kSysSourceSet, 0);
    }
    SelectOutput(-1);
}

void CLevel_Delay_Dlg::ClearMixingFlag()
{
    if (g_systemData[kMixingByte] == 0)
        return;
    g_systemData[kMixingByte] = 0;
    if (m_host)
        m_host->SendSystemCommand(kSysSystemData, 0);
    // The pictures depend on the mixing byte, so this has to follow its reset.
    RefreshInputButtonBitmaps();
}

// Each look is a base number plus the strip. For strip 2 in Chinese the pictures are 4852, 4862
// and 4872; its checked picture is 4882 while mixing and 4872 otherwise.
void CLevel_Delay_Dlg::RefreshInputButtonBitmaps()
{
    const bool cn = g_chineseUi != 0;
    const bool mixing = g_systemData[kMixingByte] != 0;
    // Strips 5 and 6 edit nothing but show their names in the same look.
    for (int k = 0; k < kInputStrips; ++k) {
        const int normal = (cn ? 4850 : 4810) + k;
        const int hover = (cn ? 4860 : 4820) + k;
        const int pressed = (cn ? 4870 : 4830) + k;
        const int checked = mixing ? (cn ? 4880 : 4840) + k : pressed;
        m_inButton[k]->SetBitmaps(normal, hover, pressed, checked, checked, checked);
    }
}

void CLevel_Delay_Dlg::OnInputSourceMessage(int input)
{
    // A message about an input that is no longer the current one is dropped, so a late arrival
    // cannot move the check back.
    if (input != g_curInputSource)
        return;
    for (int i = 0; i < kMusicInputs; ++i)
        m_inButton[i]->SetCheck(i == input);
}

void CLevel_Delay_Dlg::OnMixingStateMessage(int mixing, int)
{
    if (mixing != g_systemData[kMixingByte])
        RefreshInputButtonBitmaps();
    // The buttons show the input the input page has chosen.
    for (int i = 0; i < kMusicInputs; ++i)
        m_inButton[i]->SetCheck(i == g_curInputSource);
}
