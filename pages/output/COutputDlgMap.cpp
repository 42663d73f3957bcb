// The output map of the output page: speaker positions and their buttons, the
// map reset, the map lock, the map file and the left/right joint adjustment.

#include "pages/output/COutputDlg.h"

#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "pages/output/CAll_Link_Dlg.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/CReMap_Dlg.h"
#include "platform/UserNotice.h"

#include <QDialog>

#include <algorithm>

namespace {

// Code 0 fails here, so the button helpers can be called for an output without a position and
// simply do nothing.
bool validCode(int code)
{
    return code >= 1 && code <= kSpeakerTypeMax;
}

// A position code from outside (file, device): anything above 24 is no position.
int checkedCode(int code)
{
    return code >= 0 && code <= kSpeakerTypeMax ? code : kSpeakerNone;
}

// A crossover record from an output-map file, limited to what the filters take.
CrossoverRecord checkedCrossover(const CrossoverRecord& record)
{
    // The record's own check runs first, then both frequencies are clamped to the range the page's
    // editors use.
    CrossoverRecord c = record.Checked();
    c.highPassFreq
        = static_cast<std::uint16_t>(std::clamp<int>(c.highPassFreq, COutputDlg::kFreqMin, COutputDlg::kFreqMax));
    c.lowPassFreq
        = static_cast<std::uint16_t>(std::clamp<int>(c.lowPassFreq, COutputDlg::kFreqMin, COutputDlg::kFreqMax));
    // Compared after clamping, so the final values are in order: 5000 and 1000 become 1000 and
    // 1000. The high-pass gives way.
    if (c.highPassFreq > c.lowPassFreq)
        c.highPassFreq = c.lowPassFreq;
    return c;
}

// An index outside the outputs gives kSpeakerNone, so callers may pass g_curOutput without testing
// it.
int codeOf(int output)
{
    return output >= 0 && output < kOutputs ? checkedCode(g_outputSpeakerType[output]) : kSpeakerNone;
}

} // namespace

// ---- position buttons -------------------------------------------------------------------

void COutputDlg::OnPositionButton(int code)
{
    if (!validCode(code))
        return;
    CBtnPng& b = PositionButton(code);
    // A click on the button of the output already selected changes nothing.
    if (b.GetCheck() && b.GetTag() == g_curOutput)
        return;
    // The tag is the output index that ShowPositionButton stored when the position was assigned.
    const int tag = b.GetTag();
    if (tag < 0 || tag >= kOutputs)
        return;
    // The old button is unchecked while g_curOutput still names the old output; after the switch
    // below its code could no longer be found this way.
    SetPositionButtonCheck(codeOf(g_curOutput), 0);
    RedrawLinkedCurves(g_curOutput);
    m_positionOutput = tag;
    g_curOutput = tag;
    SetPositionButtonCheck(codeOf(g_curOutput), 1);
    RefreshOutputChannel();
}

// Ties the button to an output through its tag, which OnPositionButton later reads to select that
// output. Earlier linked buttons are dropped.
void COutputDlg::ShowPositionButton(int code, int checked, int outputIndex)
{
    if (!validCode(code))
        return;
    CBtnPng& b = PositionButton(code);
    b.SetCheck(checked ? 1 : 0);
    b.SetTag(outputIndex);
    b.SetLinkedButtons(nullptr, nullptr);
    b.ShowWindow(true);
}

// Only hides: check mark and tag stay as they were until the button is shown again.
void COutputDlg::HidePositionButton(int code)
{
    if (validCode(code))
        PositionButton(code).ShowWindow(false);
}

void COutputDlg::SetPositionButtonCheck(int code, int on)
{
    if (validCode(code))
        PositionButton(code).SetCheck(on ? 1 : 0);
}

void COutputDlg::SetPositionButtonVisible(int code, int show)
{
    if (validCode(code))
        PositionButton(code).ShowWindow(show != 0);
}

// Works on the buttons alone; the speaker type tables keep their assignments.
void COutputDlg::HideAllPositionButtons()
{
    for (auto& b : m_positions) {
        b->SetCheck(0);
        b->ShowWindow(false);
    }
}

// Finds the buttons through the codes in g_outputSpeakerType, so it must run before that table is
// overwritten. The table itself is not cleared here.
void COutputDlg::ClearPositionButtons()
{
    for (int i = 0; i < kOutputs; ++i) {
        const int code = codeOf(i);
        ReleaseSpeakerType(code, i);
        HidePositionButton(code);
    }
}

// Moves one output to a new position. Code 0 is accepted and leaves the output without a button,
// while a code above the maximum is ignored.
void COutputDlg::SetSpeakerType(int outputIndex, int code)
{
    CKTV_OutData* o = output(outputIndex);
    if (o == nullptr || code < 0 || code > kSpeakerTypeMax)
        return;
    const int old = codeOf(outputIndex);
    // The old code is released and its button hidden before the table entry is replaced.
    ReleaseSpeakerType(old, outputIndex);
    HidePositionButton(old);
    g_outputSpeakerType[outputIndex] = static_cast<std::uint8_t>(code);
    ShowPositionButton(code, outputIndex == g_curOutput, outputIndex);
    SelectSpeakerType(code, outputIndex);
    // Both tables hold the new code before the host is told to send the change.
    g_systemSpkType[outputIndex] = static_cast<std::uint8_t>(code);
    if (m_host != nullptr)
        m_host->SendSpeakerTypeChange(outputIndex, 0);
    if (outputIndex == g_curOutput)
        RefreshCrossover();
    UpdateDelayFieldsReadOnly();
    m_curve.Redraw(-1);
}

// ---- map reset and lock ------------------------------------------------------------------------

void COutputDlg::ResetOutputMap()
{
    CReMap_Dlg dlg(this);
    if (m_host != nullptr)
        m_host->RunModalDialog(dlg);
    const int result = dlg.m_result;
    // Any result other than the two reset choices leaves the map as it is.
    if (result != CReMap_Dlg::kResultEmpty && result != CReMap_Dlg::kResultDefault)
        return;
    ClearPositionButtons();
    for (int i = 0; i < kOutputs; ++i) {
        CKTV_OutData* o = output(i);
        // An empty reset gives every output kSpeakerNone; a default reset takes each code from the
        // table by output index.
        const int code = result == CReMap_Dlg::kResultEmpty ? kSpeakerNone : kDefaultOutputSpeakerTypes[i];
        g_outputSpeakerType[i] = static_cast<std::uint8_t>(code);
        if (code != kSpeakerNone)
            ShowPositionButton(code, i == g_curOutput, i);
        SelectSpeakerType(code, i);
        if (m_host != nullptr) {
            if (COutRoute_Dlg* s = m_host->Strip(i)) {
                s->SetChannel(o);
                s->UpdateCaption();
            }
            m_host->ApplyDefaultMix(i, code);
        }
        if (o != nullptr)
            o->SetSpeakerType(code);
        g_systemSpkType[i] = static_cast<std::uint8_t>(code);
        if (result == CReMap_Dlg::kResultEmpty && i == g_curOutput)
            RefreshCrossover();
    }
    if (result == CReMap_Dlg::kResultDefault)
        RefreshCrossover();
    UpdateDelayFieldsReadOnly();
    // One call after the loop covers the whole map, with 1 as second argument where a single
    // change passes 0.
    if (m_host != nullptr)
        m_host->SendSpeakerTypeChange(0, 1);
    m_curve.Redraw(-1);
    // A reset map does not stay locked.
    if (g_outputMapLocked)
        unlockMap();
    // Comes after the unlock, which refreshes the panels, and leaves only the current output's
    // strip selected.
    if (m_host != nullptr)
        for (int i = 0; i < kOutputs; ++i)
            if (COutRoute_Dlg* s = m_host->Strip(i))
                s->SetSelected(i == g_curOutput);
}

void COutputDlg::unlockMap()
{
    // The flag is cleared first because UpdateMapLockState chooses its branch by it.
    g_outputMapLocked = 0;
    SetLockMirrors(0);
    UpdateMapLockState();
}

// Returns true only if the lock changed; a refused question or an empty map gives false.
bool COutputDlg::ToggleMapLock()
{
    if (g_outputMapLocked) {
        if (askYesNo("是否解锁输出配置?", "Whether unlocked output map?") != plat::IDYES)
            return false;
        g_outputMapLocked = 0;
    } else {
        if (!HasAssignedSpeakerType()) {
            tellOk(
                "所有输出配置为空，输出配置不能锁定。", "All output map is empty, the output map could not be locked.");
            return false;
        }
        if (askYesNo("是否锁定输出配置?", "Whether locking output map?") != plat::IDYES)
            return false;
        // Tested again after the question, so that a map emptied in the meantime is not locked.
        if (!HasAssignedSpeakerType()) {
            tellOk("所有输出配置为空!", "All output map is null!");
            return false;
        }
        g_outputMapLocked = 1;
    }
    SetLockMirrors(g_outputMapLocked);
    UpdateMapLockState();
    return true;
}

int COutputDlg::firstOutputWithPosition() const
{
    for (int i = 0; i < kOutputs; ++i)
        if (codeOf(i) != kSpeakerNone)
            return i;
    return -1;
}

void COutputDlg::setStripSpeakerEnabled(bool enabled)
{
    if (m_host == nullptr)
        return;
    for (int i = 0; i < kOutputs; ++i)
        if (COutRoute_Dlg* s = m_host->Strip(i))
            s->SpeakerButton().setEnabled(enabled);
}

// While locked, the strips' speaker buttons are disabled and the selection moves off an output
// without a position. Unlocking enables them and has the host refresh its panels.
void COutputDlg::UpdateMapLockState()
{
    if (g_outputMapLocked) {
        setStripSpeakerEnabled(false);
        if (codeOf(g_curOutput) == kSpeakerNone) {
            const int first = firstOutputWithPosition();
            if (first >= 0 && m_host != nullptr)
                m_host->SelectChannel(first);
        }
        return;
    }
    setStripSpeakerEnabled(true);
    if (m_host != nullptr)
        m_host->RefreshPanels();
}

// A loaded lock is dropped if no output has a position. Otherwise the selection moves to the first
// output that has one, if the current one has none.
void COutputDlg::CheckMapLockAfterLoad()
{
    if (!g_outputMapLocked)
        return;
    if (!HasAssignedSpeakerType()) {
        unlockMap();
        return;
    }
    if (codeOf(g_curOutput) == kSpeakerNone) {
        const int first = firstOutputWithPosition();
        if (first >= 0)
            SelectOutputChannel(first);
    }
}

// ---- map file ----------------------------------------------------------------------------------

void COutputDlg::OnLoadOutputMap()
{
    // Any result but 1 from the reader ends here, before the buttons are cleared.
    if (m_host == nullptr || m_host->ReadOutputMapFile() != 1)
        return;
    ClearPositionButtons();
    for (int i = 0; i < kOutputs; ++i) {
        // What the file gave is checked before it indexes a button or reaches the device.
        const int code = checkedCode(g_systemSpkType[i]);
        // The checked code goes back into both tables, so a file value of 30 is kept as
        // kSpeakerNone.
        g_systemSpkType[i] = static_cast<std::uint8_t>(code);
        g_outputSpeakerType[i] = static_cast<std::uint8_t>(code);
        ShowPositionButton(code, i == g_curOutput, i);
        SelectSpeakerType(code, i);
        if (CKTV_OutData* o = output(i)) {
            o->SetSpeakerType(code);
            // The saved crossover is limited before the output receives it together with the code.
            o->SetSpeakerTypeAndCrossover(code, checkedCrossover(g_savedCrossovers[i]));
        }
        if (i == g_curOutput)
            RefreshCrossover();
        UpdateDelayFieldsReadOnly();
    }
    m_host->SendSpeakerTypeChange(0, 1);
    if (g_outputMapLocked)
        unlockMap();
}

void COutputDlg::OnSaveOutputMap()
{
    if (m_host != nullptr)
        m_host->SaveOutputMapFile();
}

// ---- left/right joint adjustment ---------------------------------------------------------------

bool COutputDlg::ToggleLinkLR()
{
    // Switching off clears the flag and mirrors before the unlock. Switching on needs at least one
    // mirror pair and an accepted dialog, and also locks the map.
    if (g_linkAll) {
        SetLinkMirrors(0);
        g_linkAll = 0;
        // Unlocking has the view refresh its panels, which dissolves the link groups.
        unlockMap();
        return true;
    }
    if (FindMirrorPairs() == 0) {
        tellOk("没有左右通道可以联调!", "No link L&R output !");
        return false;
    }
    CAll_Link_Dlg dlg(this);
    // Without a host the answer counts as Rejected, so the code below can use m_host unchecked.
    const int answer = m_host != nullptr ? m_host->RunModalDialog(dlg) : QDialog::Rejected;
    if (answer != QDialog::Accepted)
        return false;
    // Everything except 1 is taken as direction 0.
    const int direction = dlg.m_direction == 1 ? 1 : 0;
    if (!g_outputMapLocked) {
        g_outputMapLocked = 1;
        SetLockMirrors(1);
        UpdateMapLockState();
    }
    if (BuildLinkPairs() != 0) {
        // If the host reports that pairs were applied, all panels are refreshed; otherwise only
        // the strips of the pairs are updated.
        if (m_host->ApplyLRLinkPairs(direction))
            m_host->RefreshAllPanels();
        else
            ShowPairEnableStates(direction);
    }
    g_linkAll = 1;
    SetLinkMirrors(1);
    SelectLinkedStrips(g_curOutput);
    return true;
}

// Marks the other members of the group on their strips and position buttons; the given output is
// skipped. A group of one needs no redraw.
void COutputDlg::SelectLinkedStrips(int outputIndex)
{
    const std::vector<int> group = groupOf(outputIndex);
    for (int j : group) {
        if (j == outputIndex)
            continue;
        if (m_host != nullptr)
            if (COutRoute_Dlg* s = m_host->Strip(j))
                s->SetSelected(true);
        SetPositionButtonCheck(codeOf(j), 1);
    }
    if (group.size() > 1)
        m_curve.Redraw(-1);
}

// The direction is not used: both ends of every used pair are updated, skipping those without a
// strip or an output.
void COutputDlg::ShowPairEnableStates(int)
{
    if (m_host == nullptr)
        return;
    for (const LinkPair& pair : g_linkPairs) {
        if (!pair.used)
            continue;
        for (int j : { pair.from, pair.to })
            if (COutRoute_Dlg* s = m_host->Strip(j))
                if (CKTV_OutData* o = output(j))
                    s->SetMute(o->GetEnable());
    }
}
