// Equaliser band editing of the output page: fields, spins, faders, bypass
// buttons, the curve display's dragged points and the page-wide buttons.

#include "pages/output/COutputDlg.h"

#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputPageTables.h"
#include "platform/UserNotice.h"

#include <algorithm>
#include <mutex>

using namespace outpage;

namespace {

// Both values go to RunMessageBox as its type. Only the yes/no type changes what it answers when
// the page has no host.
constexpr unsigned kBoxOk = 0;
constexpr unsigned kBoxYesNo = 4;
// Field codes for finishBand and HighlightBandField. The latter tests for frequency and Q and
// takes every other value as gain.
constexpr int kFieldFreq = 0;
constexpr int kFieldQ = 1;
constexpr int kFieldGain = 2;

// The language flag is read on each call, so the code follows the current language just as the
// text picked beside it does.
int boxCode()
{
    return g_chineseUi != 0 ? -2 : -3;
}

} // namespace

// ---- shared helpers -----------------------------------------------------------------------

std::vector<CKTV_OutData*> COutputDlg::linkedOutputs()
{
    // The current output is left out, so a copy cannot write back to its source. Null outputs are
    // dropped as well, which lets the copy methods use each pointer without a test. The result is
    // empty when no output is selected or when the output is alone in its group.
    std::vector<CKTV_OutData*> out;
    const int cur = g_curOutput;
    if (cur < 0 || cur >= kOutputs)
        return out;
    for (int j = 0; j < kOutputs; ++j)
        if (j != cur && g_linkGroup[j] == g_linkGroup[cur])
            if (CKTV_OutData* o = output(j))
                out.push_back(o);
    return out;
}

// Unlike linkedOutputs, the result includes the channel itself, so an output on its own gives one
// entry and an invalid channel gives none.
std::vector<int> COutputDlg::groupOf(int channel) const
{
    std::vector<int> out;
    if (channel < 0 || channel >= kOutputs)
        return out;
    for (int j = 0; j < kOutputs; ++j)
        if (g_linkGroup[j] == g_linkGroup[channel])
            out.push_back(j);
    return out;
}

// Only the flag of the current output is set. The range test is needed because the index can lie
// outside the table while no output is selected.
void COutputDlg::markEdited()
{
    if (g_curOutput >= 0 && g_curOutput < kOutputs)
        g_outputEdited[g_curOutput] = 1;
}

int COutputDlg::RunMessageBox(const std::string& text, unsigned type, int code)
{
    // Without a host nobody can answer, so a question counts as declined. The callers that ask
    // first then leave the equaliser as it was.
    if (m_host == nullptr)
        return type == kBoxYesNo ? plat::IDNO : plat::IDOK;
    return m_host->RunMessageBox(text, type, code);
}

int COutputDlg::askYesNo(const char* cn, const char* en)
{
    return RunMessageBox(g_chineseUi != 0 ? cn : en, kBoxYesNo, boxCode());
}

void COutputDlg::tellOk(const char* cn, const char* en)
{
    RunMessageBox(g_chineseUi != 0 ? cn : en, kBoxOk, boxCode());
}

// Copies a band from the model into its controls. ShowBandFlat comes last because a flat band has
// to override the gain position set just before it.
void COutputDlg::showBandValues(int i, CFilter& band)
{
    Band& b = m_bands[i];
    b.freqSpin->SetPosClamped(band.GetFreq());
    b.qSpin->SetPosClamped(band.GetBandwidthIndex());
    b.gainSpin->SetPosClamped(band.GetGainIndex());
    b.fader->SetValue(std::clamp(band.GetGainIndex(), kGainIndexMin, kGainIndexMax));
    ShowBandFlat(band.IsFlat(), i);
}

// Common end of the band edits. It runs even when the value did not change, so the highlight
// follows the band the user touched.
void COutputDlg::finishBand(int i, int field)
{
    m_curve.Redraw(i);
    HighlightBandLabel(i, 1);
    HighlightBandField(i, field, 1);
    markEdited();
}

// ---- field and spin edits -------------------------------------------------------------

void COutputDlg::OnBandFreqChanged(int i)
{
    CKTV_OutData* out = current();
    if (out == nullptr || i < 0 || i >= kBands)
        return;
    CFilter* band = out->GetBand(i);
    // The spin position is limited first and then compared with the model. An equal value causes
    // no write and no group copy.
    const int hz = std::clamp(m_bands[i].freqSpin->GetPos(), kFreqMin, kFreqMax);
    if (hz != band->GetFreq()) {
        band->SetFreq(hz, 1);
        // The copy reads the frequency back from the current output's band, so it has to follow
        // SetFreq; before it, the group would receive the old value.
        CopyBandFreqToGroup(i);
    }
    finishBand(i, kFieldFreq);
}

void COutputDlg::OnBandQChanged(int i)
{
    CKTV_OutData* out = current();
    if (out == nullptr || i < 0 || i >= kBands)
        return;
    CFilter* band = out->GetBand(i);
    // The Q spin carries an index from 0 to kQIndexMax, not a Q value, and the model stores that
    // same index.
    const int index = std::clamp(m_bands[i].qSpin->GetPos(), 0, kQIndexMax);
    if (index != band->GetBandwidthIndex()) {
        band->SetBandwidthIndex(index);
        CopyBandQToGroup(i);
    }
    finishBand(i, kFieldQ);
}

void COutputDlg::OnBandGainChanged(int i)
{
    CKTV_OutData* out = current();
    if (out == nullptr || i < 0 || i >= kBands)
        return;
    CFilter* band = out->GetBand(i);
    const int index = std::clamp(m_bands[i].gainSpin->GetPos(), kGainIndexMin, kGainIndexMax);
    // The fader is moved before the comparison, so it matches the spin even when the model already
    // holds this gain.
    m_bands[i].fader->SetValue(index);
    if (index != band->GetGainIndex()) {
        band->SetGainIndex(index);
        // Setting the gain can make the band flat or end that state, so the bypass button is
        // refreshed from the model after the write. The page-wide button depends on all bands and
        // therefore follows.
        ShowBandFlat(band->IsFlat(), i);
        CopyBandGainToGroup(i);
        UpdateBypassAllButton();
    }
    finishBand(i, kFieldGain);
}

void COutputDlg::OnBandBypass(int i)
{
    CKTV_OutData* out = current();
    if (out == nullptr || i < 0 || i >= kBands)
        return;
    Band& b = m_bands[i];
    CFilter* band = out->GetBand(i);
    // The button still shows the old state here, so the request is its opposite: checked asks for
    // the band to be switched on, unchecked asks for off.
    const int requestedOff = b.bypass->GetCheck() ? 0 : 1;
    band->SetBandOff(requestedOff);
    // The display follows the band's resulting state, not the request. If the band is asked to
    // come back but still reports flat, the flat branch checks the button again.
    const int flat = band->IsFlat();
    if (flat) {
        ShowBandFlat(1, i);
    } else {
        // ShowBandFlat would only clear the button for a band that is not flat, so the restored
        // gain is put into the spin and the fader here.
        b.gainSpin->SetPosClamped(band->GetGainIndex());
        b.fader->SetValue(std::clamp(band->GetGainIndex(), kGainIndexMin, kGainIndexMax));
        b.bypass->SetCheck(0);
    }
    CopyBandOffToGroup(i);
    UpdateBypassAllButton();
    finishBand(i, kFieldGain);
    // finishBand has just made this band's gain field the highlighted one, so the focus lands
    // there.
    focusField(m_highlightField);
}

// Touches controls only, never the model. For a flat band it also moves the gain spin, text and
// fader to the flat position. Otherwise it just clears the button, and the caller must have shown
// the gain already.
void COutputDlg::ShowBandFlat(int flat, int i)
{
    if (i < 0 || i >= kBands)
        return;
    Band& b = m_bands[i];
    if (flat) {
        b.bypass->SetCheck(1);
        b.gainSpin->SetPosClamped(kGainIndexFlat);
        b.gain->setText(QStringLiteral("0.0"));
        b.fader->SetValue(kGainIndexFlat);
    } else {
        b.bypass->SetCheck(0);
    }
}

// The check is derived from the model, so it also turns on when the last band that was not flat is
// bypassed singly, and off when one band gets a gain again.
void COutputDlg::UpdateBypassAllButton()
{
    if (CKTV_OutData* out = current())
        m_allBypass.SetCheck(out->AreAllBandsFlat() ? 1 : 0);
}

// ---- link-group copies ------------------------------------------------------------------

void COutputDlg::CopyBandFreqToGroup(int i)
{
    // The copy methods use current() and the band index without testing them; their callers have
    // checked both.
    const int hz = current()->GetBand(i)->GetFreq();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetBand(i)->SetFreq(hz, 1);
}

void COutputDlg::CopyBandQToGroup(int i)
{
    const int index = current()->GetBand(i)->GetBandwidthIndex();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetBand(i)->SetBandwidthIndex(index);
}

void COutputDlg::CopyBandGainToGroup(int i)
{
    const int index = current()->GetBand(i)->GetGainIndex();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetBand(i)->SetGainIndex(index);
}

void COutputDlg::CopyBandOffToGroup(int i)
{
    // What is passed on is the source band's resulting flat state, not the button's request, so
    // the linked bands follow what the source really became.
    const int flat = current()->GetBand(i)->IsFlat();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetBand(i)->SetBandOff(flat);
}

// Used for dragged points, where one drag can change frequency and gain together, so the whole
// band is copied instead of a single value.
void COutputDlg::CopyBandToGroup(int i)
{
    CFilter* band = current()->GetBand(i);
    const auto linked = linkedOutputs();
    for (CKTV_OutData* o : linked) {
        CFilter* f = o->GetBand(i);
        f->SetFreq(band->GetFreq(), 1);
        f->SetBandwidthIndex(band->GetBandwidthIndex());
        f->SetGainIndex(band->GetGainIndex());
    }
    // The linked curves have changed too, so everything is repainted, but only if there was an
    // output to copy to.
    if (!linked.empty())
        m_curve.Redraw(-1);
}

void COutputDlg::BypassAllOnGroup(int state)
{
    // The current output is not in this list; OnBypassAll has already switched its bands. The
    // resend below runs over the whole group, the current output included, after all the models
    // are set.
    for (CKTV_OutData* o : linkedOutputs())
        o->BypassAllBands(state);
    if (m_host == nullptr)
        return;
    for (int j : groupOf(g_curOutput))
        m_host->ResendOutputChannel(j);
}

// ---- page-wide buttons ----------------------------------------------------------------------

void COutputDlg::OnBypassAll()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // The selection is dropped before the question is asked, so it stays cleared even if the user
    // declines.
    HighlightBandLabel(-1, 0);
    HighlightBandField(-1, 0, 0);
    m_curve.ClearPick();

    const int requested = m_allBypass.GetCheck() ? 0 : 1;
    // The model is switched before the question because its reaction decides what to ask: only
    // after a trial restore is it known whether any band has a gain to come back to.
    out->BypassAllBands(requested);
    if (requested == 0 && out->AreAllBandsFlat()) {
        // Nothing to restore: stay bypassed without asking.
        out->BypassAllBands(1);
        m_allBypass.SetCheck(1);
        return;
    }
    // Read back from the model and used from here on for the question, the undo and the group. 1
    // means everything is now bypassed, 0 means at least one band is active.
    const int state = out->AreAllBandsFlat() ? 1 : 0;
    const int answer = state ? askYesNo(g_textBypassAllEqCn, g_textBypassAllEqEn)
                             : askYesNo(g_textRestoreAllEqCn, g_textRestoreAllEqEn);
    if (answer != plat::IDYES) {
        // Declined, so the trial switch is reversed. With state 1 the bands are restored and the
        // button is cleared; with state 0 they are bypassed again and the button is checked.
        out->BypassAllBands(state ? 0 : 1);
        m_allBypass.SetCheck(state ? 0 : 1);
        return;
    }
    for (int i = 0; i < kBands; ++i) {
        CFilter* band = out->GetBand(i);
        // On a restore each gain is shown first, and ShowBandFlat then resets the bands that are
        // still flat. On a bypass all bands are flat, so ShowBandFlat alone sets the controls.
        if (!state) {
            m_bands[i].gainSpin->SetPosClamped(band->GetGainIndex());
            m_bands[i].fader->SetValue(std::clamp(band->GetGainIndex(), kGainIndexMin, kGainIndexMax));
        }
        ShowBandFlat(band->IsFlat(), i);
    }
    if (m_host != nullptr) {
        // The off switch and the block must sit together in the queue.
        std::lock_guard lock(g_sendLock);
        m_host->SendOutputOff(g_curOutput);
        // The lock is already held in this block, hence the variant that does not take it.
        m_host->ResendOutputChannelNoLock(g_curOutput);
    }
    BypassAllOnGroup(state);
    m_allBypass.SetCheck(state);
    m_curve.Redraw(-1);
    markEdited();
}

void COutputDlg::OnEqModeButton()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // Nothing changes until the question is answered: the target mode is the opposite of the
    // button, and a declined question leaves button, fields and model alone.
    const int graphic = m_eqMode.GetCheck() ? 0 : 1;
    const int answer
        = graphic ? askYesNo(g_textPeqToGeqCn, g_textPeqToGeqEn) : askYesNo(g_textGeqToPeqCn, g_textGeqToPeqEn);
    if (answer != plat::IDYES)
        return;
    // Button, fields and model all switch before MarkBandsOutsidePassBand, which asks
    // graphicMode() for the mode to draw.
    m_eqMode.SetCheck(graphic);
    ShowEqMode(graphic);
    out->SetEqMode(graphic);
    MarkBandsOutsidePassBand();
    // The equaliser is reset in both directions of the switch, so settings made in one mode are
    // not carried into the other.
    if (m_host != nullptr)
        m_host->ResetCurrentOutputEq();
    m_curve.Redraw(-1);
}

void COutputDlg::OnEqResetButton()
{
    if (current() == nullptr)
        return;
    if (askYesNo(g_textResetAllEqCn, g_textResetAllEqEn) != plat::IDYES)
        return;
    if (m_host != nullptr)
        m_host->ResetCurrentOutputEq();
    m_curve.Redraw(-1);
}

// Graphic mode leaves only the gain editable. fieldOrder leaves out the same fields, so keyboard
// navigation agrees with what is enabled here.
void COutputDlg::ShowEqMode(int graphic)
{
    for (Band& b : m_bands) {
        b.freq->EnableWindow(!graphic);
        b.q->EnableWindow(!graphic);
    }
}

void COutputDlg::MarkBandsOutsidePassBand()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    const int hp = out->GetHighPass()->GetFreq();
    const int lp = out->GetLowPass()->GetFreq();
    const bool graphic = graphicMode();
    for (int i = 0; i < kBands; ++i) {
        // A band exactly on a limit counts as inside. With a high-pass at 100 and a low-pass at
        // 8000, a band at 80 is marked and one at 100 is not. Outside graphic mode no band is
        // marked.
        const bool outside = graphic && (g_iso31Freqs[i] < hp || g_iso31Freqs[i] > lp);
        CBitmapSlider& f = *m_bands[i].fader;
        const int want = outside ? 612 : 611;
        // This runs on every step of a crossover drag, so faders that already show the right thumb
        // are neither reloaded nor repainted.
        if (f.ThumbBitmapId() == want)
            continue;
        if (outside)
            f.SetBitmapThumb(612, 612, true);
        else
            f.SetBitmapThumb(611, 613, true);
        f.update();
    }
}

// ---- curve display --------------------------------------------------------------------------

void COutputDlg::OnCurvePointEdited(int point, int)
{
    ApplyCurvePoint(point);
}

// The new values are read from the model's filters, not from arguments. The work here is to limit
// them and pass them to controls and group. Points below kBands are bands; the rest, up to
// kPointLowPass, are treated as the two crossover filters.
void COutputDlg::ApplyCurvePoint(int point)
{
    CKTV_OutData* out = current();
    if (out == nullptr || point < 0 || point > kPointLowPass)
        return;
    // Read once at the start, because the flag is cleared below. While the drag goes on only the
    // highlight moves; the keyboard focus follows on release.
    const bool released = m_curve.IsReleased() != 0;
    if (point < kBands) {
        CFilter* band = out->GetBand(point);
        // The display limits its drags; the page keeps the model inside the ranges
        // its own controls can show.
        if (band->GetGainIndex() < kGainIndexMin || band->GetGainIndex() > kGainIndexMax)
            band->SetGainIndex(std::clamp(band->GetGainIndex(), kGainIndexMin, kGainIndexMax));
        if (band->GetFreq() < kFreqMin || band->GetFreq() > kFreqMax)
            band->SetFreq(std::clamp(band->GetFreq(), kFreqMin, kFreqMax), 1);
        // Controls and group are updated after the limits above, so neither receives a value
        // outside the ranges.
        showBandValues(point, *band);
        CopyBandToGroup(point);
        UpdateBypassAllButton();
        HighlightBandLabel(point, 1);
        HighlightBandField(point, kFieldGain, 1);
        if (released) {
            m_curve.ClearReleased();
            focusField(m_highlightField);
        }
        markEdited();
        return;
    }
    // A crossover point belongs to no band, so the band label highlight is removed.
    HighlightBandLabel(-1, 0);
    CFilter* hp = out->GetHighPass();
    CFilter* lp = out->GetLowPass();
    const bool high = point == kPointHighPass;
    CFilter* f = high ? hp : lp;
    // High-pass at or below low-pass, also after a drag.
    if (high && hp->GetFreq() > lp->GetFreq())
        hp->SetFreq(lp->GetFreq(), 1);
    // The dragged filter gives way and the other one stays. A low-pass dragged to 80 while the
    // high-pass is at 120 ends at 120.
    if (!high && lp->GetFreq() < hp->GetFreq())
        lp->SetFreq(hp->GetFreq(), 1);
    (high ? m_hpSpin : m_lpSpin).SetPosClamped(f->GetFreq());
    if (high) {
        // f points to the filter limited above, so the cached frequency is the corrected one, not
        // the raw drag position.
        m_hpFreqCache = f->GetFreq();
        CopyHighPassFreqToGroup();
    } else {
        m_lpFreqCache = f->GetFreq();
        CopyLowPassFreqToGroup();
    }
    // Moving either limit changes which bands lie outside the pass band.
    MarkBandsOutsidePassBand();
    m_curve.Redraw(point);
    highlightField(high ? kIdHpFreq : kIdLpFreq);
    if (released) {
        m_curve.ClearReleased();
        focusField(m_highlightField);
    }
    markEdited();
}

void COutputDlg::OnCurvePointFocus(int point)
{
    if (point >= 0 && point < kBands) {
        HighlightBandLabel(point, 1);
        // The highlight has to be set before focusField, which is given the id stored by it.
        HighlightBandField(point, kFieldGain, 1);
        focusField(m_highlightField);
    } else if (point == kPointHighPass || point == kPointLowPass) {
        HighlightBandLabel(-1, 0);
        focusField(point == kPointHighPass ? kIdHpFreq : kIdLpFreq);
    }
}

// ---- faders -----------------------------------------------------------------------------------

void COutputDlg::ApplyFaderGain(int i)
{
    CKTV_OutData* out = current();
    if (out == nullptr || i < 0 || i >= kBands)
        return;
    Band& b = m_bands[i];
    CFilter* band = out->GetBand(i);
    const int index = std::clamp(b.fader->GetValue(), kGainIndexMin, kGainIndexMax);
    // The counterpart of OnBandGainChanged: here the fader is the source and the spin follows.
    // Marking the output as edited is left to OnSliderMoving.
    b.gainSpin->SetPosClamped(index);
    if (index != band->GetGainIndex()) {
        band->SetGainIndex(index);
        ShowBandFlat(band->IsFlat(), i);
        CopyBandGainToGroup(i);
        UpdateBypassAllButton();
    }
    m_curve.Redraw(i);
    HighlightBandLabel(i, 1);
    HighlightBandField(i, kFieldGain, 1);
}

plat::LParam COutputDlg::OnSliderMoving(int id, int)
{
    if (id >= kIdBandFader && id < kIdBandFader + kBands) {
        ApplyFaderGain(id - kIdBandFader);
    } else if (id == kIdLevelFader) {
        if (CKTV_OutData* out = current()) {
            const int v = std::clamp(m_levelFader.GetValue(), 0, kLevelMax);
            // An unchanged level does nothing, so a disabled output is switched on only by a real
            // change of level.
            if (v != out->GetGain()) {
                out->SetGain(v);
                m_levelSpin.SetPosClamped(v);
                if (!out->GetEnable())
                    out->SetEnable(1);
            }
        }
    }
    markEdited();
    return 1;
}

plat::LParam COutputDlg::OnSliderMoved(int id, int position)
{
    // The final position is applied like any other move. For a band fader this also sets
    // m_highlightField, which the focus call below needs.
    OnSliderMoving(id, position);
    if (id >= kIdBandFader && id < kIdBandFader + kBands)
        focusField(m_highlightField);
    else if (id == kIdLevelFader)
        focusField(kIdLevel);
    return 1;
}

// ---- highlights -------------------------------------------------------------------------------

void COutputDlg::HighlightBandLabel(int i, int on)
{
    // The previous label is restored before a new one is coloured, so at most one is red. Calling
    // with on at 0, or with a band out of range, just clears the highlight.
    if (m_highlightLabel >= 0 && m_highlightLabel < kBands) {
        m_bands[m_highlightLabel].label->SetTextColor(kLabelGrey);
        m_bands[m_highlightLabel].label->SetFontHeight(14);
    }
    m_highlightLabel = -1;
    if (on && i >= 0 && i < kBands) {
        m_bands[i].label->SetTextColor(kLabelRed);
        m_bands[i].label->SetFontHeight(14);
        m_highlightLabel = i;
    }
}

// Marks the band's label and repaints its curve only. Focus and field highlight remain with the
// caller.
void COutputDlg::SelectBand(int i)
{
    HighlightBandLabel(i, 1);
    m_curve.Redraw(i);
}

void COutputDlg::highlightField(int id)
{
    if (CNumEdit* old = fieldById(m_highlightField))
        old->SetHighlight(false);
    // 0 stands for no highlighted field. It stays that way if the new id names no field, which is
    // how HighlightBandField clears the highlight.
    m_highlightField = 0;
    if (CNumEdit* now = fieldById(id)) {
        now->SetHighlight(true);
        m_highlightField = id;
    }
}

void COutputDlg::HighlightBandField(int i, int field, int on)
{
    if (!on || i < 0 || i >= kBands) {
        highlightField(0);
        return;
    }
    // Field ids run in blocks of one per band, so the Q field of band index 3 is kIdBandQ + 3.
    const int base = field == kFieldFreq ? kIdBandFreq : field == kFieldQ ? kIdBandQ : kIdBandGain;
    highlightField(base + i);
}

void COutputDlg::ClearBandSelection()
{
    HighlightBandLabel(-1, 0);
    HighlightBandField(-1, 0, 0);
    m_curve.ClearPick();
}

void COutputDlg::focusField(int id)
{
    // Ids without a field are ignored, and so are disabled fields, such as frequency and Q in
    // graphic mode.
    if (CNumEdit* f = fieldById(id); f != nullptr && f->isEnabled())
        f->setFocus(Qt::OtherFocusReason);
}
