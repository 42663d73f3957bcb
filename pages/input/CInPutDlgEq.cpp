// The input page's equaliser editing: reload from the selected music input, the
// band handlers, bypass all, reset, the EQ mode and the curve display's reports.
// The page changes bands through their setters, which mark them for the device
// link; whole-input operations go through the main view.

#include "pages/input/CInPutDlg.h"

#include "pages/input/InputPageHost.h"
#include "pages/output/CFStatic.h"

#include "controls/CBitmapSlider.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CXPButton.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/Music_InData.h"

#include <string>

namespace {

constexpr int kGainZero = 200; // 0 dB
// Highest band index the curve may report, one below kBands, so it also covers the sixteen hidden
// bands.
constexpr int kLastPoint = 30;

} // namespace

// Walks the bands of all four music inputs in the attached data set, but clears a link only where
// it still points at this page's own fader for that band, so a link set by another owner stays. It
// works on m_data, so it has to run before that pointer is replaced.
void CInPutDlg::unlinkFaders()
{
    if (!m_data)
        return;
    for (int input = 0; input < kMusicInputs; ++input) {
        CMusic_InData* in = m_data->GetMusicIn(input);
        for (int i = 0; in && i < kBands; ++i)
            if (CFilter* f = in->GetBand(i); f && f->GetLinkedSlider() == &m_faderLinks[i])
                f->SetLinkedSlider(nullptr);
    }
}

// The old data set is unlinked first, while m_data still names it; otherwise its bands would keep
// pointers into this page. m_music belonged to the old set, so it is dropped too. Until
// LoadInputEq chooses an input again, EqEditable is false and the band handlers do nothing.
CInPutDlg* CInPutDlg::AttachData(CKTV_Data* data)
{
    unlinkFaders();
    m_music = nullptr;
    m_data = data;
    if (!data)
        return this;
    m_curve->SetOwnerWnd(this);
    m_curve->AttachData(data, CFStatic::kAttachMusic);
    m_curve->SelectMusicInput(0);
    m_curve->SetMode(CFStatic::kModeMusic);
    return this;
}

// Returns null for a bad index as well as for a missing input. The handlers rely on this as their
// range check: they index the control arrays with i only after a filter was found.
CFilter* CInPutDlg::band(int i) const
{
    if (!m_music || i < 0 || i >= kBands)
        return nullptr;
    return m_music->GetBand(i);
}

// Byte 4 of the system data is the mixing flag, which OnInputChanged clears when the user chooses
// an input.
bool CInPutDlg::EqEditable() const
{
    return m_music != nullptr && g_systemData[4] == 0;
}

// Rebuilds the equaliser part of the page from g_curInputSource. It reads the model and changes
// only the fader links there, so it can be called again whenever the input's values were changed
// elsewhere.
void CInPutDlg::LoadInputEq()
{
    // Inputs 4..6 (AUX2, AUX3, none) have no music input behind them.
    const int input = g_curInputSource;
    m_music = (m_data && input >= 0 && input < kMusicInputs) ? m_data->GetMusicIn(input) : nullptr;
    // Only the bands shown move the page's faders.
    unlinkFaders();
    if (m_music) {
        m_allFlat = m_music->AreAllBandsFlat();
        m_bypassAll.SetCheck(m_allFlat);
        m_eqModeValue = m_music->GetEqMode() ? 1 : 0;
        m_eqMode.SetCheck(m_eqModeValue);
        SetEqLayout(m_eqModeValue);
        for (int i = 0; i < kShownBands; ++i) {
            CFilter* f = m_music->GetBand(i);
            if (!f)
                continue;
            setBandControls(i);
            f->SetLinkedSlider(&m_faderLinks[i]);
            // Has to follow setBandControls: for a flat band it replaces the gain just loaded with
            // the 0 dB position.
            ShowBandBypass(f->IsFlat(), i);
        }
    }
    MarkBandLabel(0, 0);
    HighlightField(0, kKindGain, 0);
    UpdateSourceIndicator();
    UpdateSourceButton();
    if (m_music) {
        m_curve->SelectMusicInput(input);
        m_curve->SetMode(CFStatic::kModeMusic);
    }
    // Comes last because it enables or locks the controls according to the m_music chosen above.
    RefreshInputChannel();
}

// Copies one band from the model to its controls. The fader takes the position the gain spin
// stored, not the raw index, so both agree when the spin had to clamp the value.
void CInPutDlg::setBandControls(int i)
{
    CFilter* f = band(i);
    if (!f)
        return;
    m_freqHz = f->GetFreq();
    m_bandwidth = f->GetBandwidthIndex();
    m_gainIndex = f->GetGainIndex();
    m_freqSpin[i]->SetPosClamped(m_freqHz);
    m_qSpin[i]->SetPosClamped(m_bandwidth);
    m_gainSpin[i]->SetPosClamped(m_gainIndex);
    m_fader[i]->SetValue(m_gainSpin[i]->StoredPos());
}

// For a flat band this checks the button and puts spin, field and fader at 0 dB. For any other
// band only the check is cleared and the gain controls stay as they are, so a caller that restores
// a band has to load its gain itself.
void CInPutDlg::ShowBandBypass(int flat, int i)
{
    if (i < 0 || i >= kBands)
        return;
    if (flat) {
        m_bypass[i]->SetCheck(1);
        m_gainSpin[i]->SetPosClamped(kGainZero);
        m_gain[i]->setText(QStringLiteral("0.0"));
        m_fader[i]->SetValue(kGainZero);
    } else {
        m_bypass[i]->SetCheck(0);
    }
}

void CInPutDlg::UpdateBypassAllCheck()
{
    if (!m_music)
        return;
    m_allFlat = m_music->AreAllBandsFlat();
    m_bypassAll.SetCheck(m_allFlat);
}

// Common end of the band handlers: the curve is redrawn for the band, and the label and the edited
// field are marked. It runs even when the value was unchanged, so touching a control still marks
// its band.
void CInPutDlg::bandTail(int i, int kind)
{
    m_curve->Redraw(i);
    MarkBandLabel(i, 1);
    HighlightField(i, kind, 1);
}

void CInPutDlg::OnBandFreqChanged(int i)
{
    m_filter = EqEditable() ? band(i) : nullptr;
    if (!m_filter)
        return;
    m_freqHz = m_freqSpin[i]->GetPos();
    // The setter marks the band for the device link, so it is skipped when the value is already
    // the filter's.
    if (m_freqHz != m_filter->GetFreq())
        m_filter->SetFreq(m_freqHz, 1);
    bandTail(i, kKindFreq);
}

void CInPutDlg::OnBandQChanged(int i)
{
    m_filter = EqEditable() ? band(i) : nullptr;
    if (!m_filter)
        return;
    m_bandwidth = m_qSpin[i]->GetPos();
    if (m_bandwidth != m_filter->GetBandwidthIndex())
        m_filter->SetBandwidthIndex(m_bandwidth);
    bandTail(i, kKindQ);
}

// Spin and fader show the same gain index: this handler carries the spin's value to the fader, and
// OnFaderMoved does the reverse. A new gain may change whether the band counts as flat, so both
// handlers then refresh the band's bypass button and the bypass-all check.
void CInPutDlg::OnBandGainChanged(int i)
{
    m_filter = EqEditable() ? band(i) : nullptr;
    if (!m_filter)
        return;
    m_gainIndex = m_gainSpin[i]->GetPos();
    m_fader[i]->SetValue(m_gainIndex);
    if (m_gainIndex != m_filter->GetGainIndex()) {
        m_filter->SetGainIndex(m_gainIndex);
        ShowBandBypass(m_filter->IsFlat(), i);
        UpdateBypassAllCheck();
    }
    bandTail(i, kKindGain);
}

void CInPutDlg::OnFaderMoved(int i)
{
    m_filter = EqEditable() ? band(i) : nullptr;
    if (!m_filter)
        return;
    m_gainIndex = m_fader[i]->GetValue();
    m_gainSpin[i]->SetPosClamped(m_gainIndex);
    if (m_gainIndex != m_filter->GetGainIndex()) {
        m_filter->SetGainIndex(m_gainIndex);
        ShowBandBypass(m_filter->IsFlat(), i);
        UpdateBypassAllCheck();
    }
    bandTail(i, kKindGain);
}

void CInPutDlg::OnBandBypass(int i)
{
    m_filter = EqEditable() ? band(i) : nullptr;
    if (!m_filter)
        return;
    // The button still shows the state before the click: checked gives 0 and restores the band,
    // unchecked gives 1 and bypasses it.
    const int off = m_bypass[i]->GetCheck() ? 0 : 1;
    m_filter->SetBandOff(off);
    // The filter's answer decides what is shown, not the value requested. A band that is still
    // flat after being restored keeps its check and stays at 0 dB.
    m_flat = m_filter->IsFlat();
    if (m_flat) {
        ShowBandBypass(1, i);
    } else {
        m_gainSpin[i]->SetPosClamped(m_filter->GetGainIndex());
        m_fader[i]->SetValue(m_gainSpin[i]->StoredPos());
        m_bypass[i]->SetCheck(0);
    }
    UpdateBypassAllCheck();
    bandTail(i, kKindGain);
    focusField(m_gain[i]);
}

// Without a host the answer is no, so reset and mode change do nothing and bypass all is rolled
// back.
bool CInPutDlg::ask(const char* cn, const char* en)
{
    if (!m_host)
        return false;
    return m_host->ConfirmYesNo(g_chineseUi ? cn : en);
}

// The change is made in the model first, then confirmed, and undone on a no. From an unchecked
// button target is 1: all bands are bypassed and the question follows; on a no, BypassAllBands(0)
// restores them and the check returns to 0. The controls and the host are touched only after a
// yes.
void CInPutDlg::OnBypassAll()
{
    if (!EqEditable())
        return;
    MarkBandLabel(0, 0);
    HighlightField(0, kKindGain, 0);
    m_curve->SelectMusicInput(g_curInputSource); // drops the picked band, no selection
    const int target = m_bypassAll.GetCheck() ? 0 : 1;
    m_music->BypassAllBands(target);
    if (target == 0 && m_music->AreAllBandsFlat()) {
        // Nothing to restore: everything stays bypassed, unasked.
        m_music->BypassAllBands(1);
        m_bypassAll.SetCheck(1);
        return;
    }
    m_allFlat = m_music->AreAllBandsFlat();
    const bool yes = m_allFlat ? ask("是否直通所有均衡?", "Whether ByPass All EQ?")
                               : ask("是否恢复所有均衡?", "Whether Restore All EQ?");
    if (!yes) {
        m_music->BypassAllBands(target ? 0 : 1);
        m_bypassAll.SetCheck(target ? 0 : 1);
        return;
    }
    for (int i = 0; i < kBands; ++i) {
        CFilter* f = band(i);
        if (!f)
            continue;
        // Restored bands need their gain loaded again, because bypassing had moved the controls to
        // 0 dB. When bypassing, ShowBandBypass sets that position itself.
        if (target == 0) {
            m_gainSpin[i]->SetPosClamped(f->GetGainIndex());
            m_fader[i]->SetValue(m_gainSpin[i]->StoredPos());
        }
        ShowBandBypass(f->IsFlat(), i);
    }
    if (m_host)
        m_host->ResendInputChannel(g_curInputSource);
    m_allFlat = m_music->AreAllBandsFlat();
    m_bypassAll.SetCheck(m_allFlat);
    m_curve->Redraw(-1);
}

void CInPutDlg::OnResetEq()
{
    if (!EqEditable())
        return;
    if (!ask("是否重置所有均衡?", "Whether the reset All EQ?"))
        return;
    if (m_host)
        m_host->ResetInputEq(g_curInputSource);
    // Shown at once, so the page never shows values the input no longer has.
    LoadInputEq();
    m_curve->Redraw(-1);
}

// Switching between parametric and graphic also resets the input's equaliser, so it is confirmed
// before anything changes.
void CInPutDlg::OnEqModeButton()
{
    if (!EqEditable())
        return;
    const int graphic = m_eqMode.GetCheck() ? 0 : 1;
    const bool yes = graphic
        ? ask("是否把参量均衡模式转换为图示均衡模式?", "Whether the PEQ Mode convert to GEQ Mode?")
        : ask("是否把图示均衡模式转换为参量均衡模式?", "Whether the GEQ Mode convert to PEQ Mode?");
    if (!yes)
        return;
    m_eqModeValue = graphic;
    m_eqMode.SetCheck(graphic);
    SetEqLayout(graphic);
    // The mode has to be in the model before LoadInputEq, which reads it back and would otherwise
    // return the button and the layout to the old mode.
    m_music->SetEqMode(graphic);
    if (m_host)
        m_host->ResetInputEq(g_curInputSource);
    LoadInputEq();
    m_curve->Redraw(-1);
}

// Brings one band's controls up to date after the curve reported a change. It only reads the
// filter and never sets it.
void CInPutDlg::LoadBand(int i)
{
    CFilter* f = band(i);
    if (!f)
        return;
    setBandControls(i);
    m_flat = f->IsFlat();
    ShowBandBypass(m_flat, i);
    UpdateBypassAllCheck();
    MarkBandLabel(i, 1);
    HighlightField(i, kKindGain, 1);
    // The released state is used once: it is cleared here, and only then does the focus move to
    // the marked field. Reports without it leave the focus where it is.
    if (m_curve->IsReleased()) {
        m_curve->ClearReleased();
        focusField(m_highlighted);
    }
}

// The code is the number of the input the report belongs to, so a late report from a previously
// shown input is dropped rather than loaded.
void CInPutDlg::OnCurvePointMsg(int point, int code)
{
    if (code != g_curInputSource || point < 0 || point > kLastPoint || !m_music)
        return;
    LoadBand(point);
}

// A selection changes no value, so the band is only marked and its gain field focused, without
// reloading the controls.
void CInPutDlg::OnCurveSelectMsg(int bandIndex, int input)
{
    if (input != g_curInputSource || bandIndex < 0 || bandIndex >= kBands || !m_music)
        return;
    MarkBandLabel(bandIndex, 1);
    HighlightField(bandIndex, kKindGain, 1);
    focusField(m_highlighted);
}

// Covers all 31 bands, hidden ones included, so a band that is not displayed follows the same
// lock.
void CInPutDlg::setEqControlsEnabled(bool on)
{
    m_bypassAll.setEnabled(on);
    m_eqMode.setEnabled(on);
    m_reset.setEnabled(on);
    for (int i = 0; i < kBands; ++i) {
        m_freq[i]->EnableWindow(on);
        m_q[i]->EnableWindow(on);
        m_gain[i]->EnableWindow(on);
        m_fader[i]->Enable(on);
        m_bypass[i]->setEnabled(on);
    }
    m_curve->EnableDisplay(on);
}
