// Crossover editing of the output page: family, slope and frequency of the
// current output's high-pass and low-pass filters, repeated on its link group.
// The high-pass frequency never rises above the low-pass frequency.

#include "pages/output/COutputDlg.h"

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"

#include <algorithm>

// Sends a pick in one of the four crossover lists to its handler. Any other id returns before the
// band label call, so picks elsewhere leave the labels alone. For these four the call runs even if
// the handler found no current output.
void COutputDlg::OnComboPicked(int notifyId, int)
{
    switch (notifyId) {
    case kNotifyHpFamily:
        OnHighPassTypeChanged();
        break;
    case kNotifyHpSlope:
        OnHighPassSlopeChanged();
        break;
    case kNotifyLpFamily:
        OnLowPassTypeChanged();
        break;
    case kNotifyLpSlope:
        OnLowPassSlopeChanged();
        break;
    default:
        return;
    }
    HighlightBandLabel(-1, 0);
}

// A slope code of 0 disables the family list. Every id other than kIdLpFamily means the high-pass
// list.
void COutputDlg::EnableFamilyList(int slope, int listId)
{
    CComBoxBtn& list = listId == kIdLpFamily ? m_lpFamily : m_hpFamily;
    list.EnableWindow(slope != 0);
}

namespace {

// A list selection as a model code; -1 when nothing valid is selected.
int pickedCode(const CComBoxBtn& list, int count)
{
    // The list index is itself the model code, so the entries must stay in the order of the codes.
    const int sel = list.GetCurSel();
    return sel >= 0 && sel < count ? sel : -1;
}

} // namespace

// The filter is written before the group copy, because the copy reads the family back from the
// current output's model.
void COutputDlg::OnHighPassTypeChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    const int family = pickedCode(m_hpFamily, kFamilies);
    CFilter* hp = out->GetHighPass();
    // Picking the family already set writes and copies nothing, yet the curve redraw and
    // markEdited below still run.
    if (family >= 0 && family != hp->GetFamily()) {
        hp->SetFamily(family, 1);
        m_hpFamilyCache = family;
        CopyHighPassFamilyToGroup();
    }
    m_curve.Redraw(kPointHighPass);
    markEdited();
}

void COutputDlg::OnHighPassSlopeChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    const int slope = pickedCode(m_hpSlope, kSlopes);
    CFilter* hp = out->GetHighPass();
    if (slope >= 0 && slope != hp->GetSlope()) {
        hp->SetSlope(slope, 1);
        m_hpSlopeCache = slope;
        // The family list follows the slope: it is switched on or off first, then set again from
        // the filter.
        EnableFamilyList(slope, kIdHpFamily);
        // The clamp only keeps the shown index inside the list; the family in the model is not
        // changed.
        m_hpFamily.SetCurSel(std::clamp(hp->GetFamily(), 0, kFamilies - 1));
        CopyHighPassSlopeToGroup();
    }
    m_curve.Redraw(kPointHighPass);
    markEdited();
}

void COutputDlg::OnLowPassTypeChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    const int family = pickedCode(m_lpFamily, kFamilies);
    CFilter* lp = out->GetLowPass();
    if (family >= 0 && family != lp->GetFamily()) {
        lp->SetFamily(family, 1);
        m_lpFamilyCache = family;
        CopyLowPassFamilyToGroup();
    }
    m_curve.Redraw(kPointLowPass);
    markEdited();
}

// Low-pass twin of OnHighPassSlopeChanged, with the same order: filter, cache, family list, then
// group.
void COutputDlg::OnLowPassSlopeChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    const int slope = pickedCode(m_lpSlope, kSlopes);
    CFilter* lp = out->GetLowPass();
    if (slope >= 0 && slope != lp->GetSlope()) {
        lp->SetSlope(slope, 1);
        m_lpSlopeCache = slope;
        EnableFamilyList(slope, kIdLpFamily);
        m_lpFamily.SetCurSel(std::clamp(lp->GetFamily(), 0, kFamilies - 1));
        CopyLowPassSlopeToGroup();
    }
    m_curve.Redraw(kPointLowPass);
    markEdited();
}

// With the low-pass at 2000, entering 3000 stores 2000 and puts 2000 back in the spin.
void COutputDlg::OnHighPassFreqChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    CFilter* hp = out->GetHighPass();
    CFilter* lp = out->GetLowPass();
    int hz = std::clamp(m_hpSpin.GetPos(), kFreqMin, kFreqMax);
    // The test uses the value before it is capped. With both filters at 2000, entering 3000 still
    // passes, and 2000 is written and copied again.
    if (hz != hp->GetFreq()) {
        if (hz > lp->GetFreq()) {
            hz = lp->GetFreq();
            m_hpSpin.SetPosClamped(hz);
        }
        // The cap has to come first, so that model, cache and group all receive the limited value.
        hp->SetFreq(hz, 1);
        m_hpFreqCache = hz;
        MarkBandsOutsidePassBand();
        CopyHighPassFreqToGroup();
    } else {
        // The field may show what was typed outside the range; show the model.
        m_hpSpin.SetPosClamped(hz);
    }
    m_curve.Redraw(kPointHighPass);
    HighlightBandLabel(-1, 0);
    markEdited();
}

// Here the high-pass is the floor: with it at 500, entering 300 stores 500. The other filter is
// never moved to make room.
void COutputDlg::OnLowPassFreqChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    CFilter* hp = out->GetHighPass();
    CFilter* lp = out->GetLowPass();
    int hz = std::clamp(m_lpSpin.GetPos(), kFreqMin, kFreqMax);
    if (hz != lp->GetFreq()) {
        if (hz < hp->GetFreq()) {
            hz = hp->GetFreq();
            m_lpSpin.SetPosClamped(hz);
        }
        lp->SetFreq(hz, 1);
        m_lpFreqCache = hz;
        MarkBandsOutsidePassBand();
        CopyLowPassFreqToGroup();
    } else {
        m_lpSpin.SetPosClamped(hz);
    }
    m_curve.Redraw(kPointLowPass);
    HighlightBandLabel(-1, 0);
    markEdited();
}

// ---- link-group copies ----------------------------------------------------------------------

void COutputDlg::CopyHighPassFamilyToGroup()
{
    // Dereferences current() unchecked, as the other copies do; the handlers have already returned
    // if it is null.
    const int family = current()->GetHighPass()->GetFamily();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetHighPass()->SetFamily(family, 1);
}

void COutputDlg::CopyHighPassSlopeToGroup()
{
    const int slope = current()->GetHighPass()->GetSlope();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetHighPass()->SetSlope(slope, 1);
}

// Linked outputs can end up with different values: 800 goes to an output whose low-pass is 500 as
// 500.
void COutputDlg::CopyHighPassFreqToGroup()
{
    const int hz = current()->GetHighPass()->GetFreq();
    for (CKTV_OutData* o : linkedOutputs()) {
        // A linked output keeps its own order of high-pass and low-pass too.
        o->GetHighPass()->SetFreq(std::min(hz, o->GetLowPass()->GetFreq()), 1);
    }
}

void COutputDlg::CopyLowPassFamilyToGroup()
{
    const int family = current()->GetLowPass()->GetFamily();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetLowPass()->SetFamily(family, 1);
}

void COutputDlg::CopyLowPassSlopeToGroup()
{
    const int slope = current()->GetLowPass()->GetSlope();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetLowPass()->SetSlope(slope, 1);
}

// Each linked output's own high-pass is the floor: 300 becomes 400 where that filter stands at
// 400.
void COutputDlg::CopyLowPassFreqToGroup()
{
    const int hz = current()->GetLowPass()->GetFreq();
    for (CKTV_OutData* o : linkedOutputs())
        o->GetLowPass()->SetFreq(std::max(hz, o->GetHighPass()->GetFreq()), 1);
}
