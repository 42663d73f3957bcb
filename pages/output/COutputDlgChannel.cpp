// Delay, level and polarity of the output page, the per-output operations the
// view forwards from its strips, the link groups and the keyboard navigation
// between the band fields.

#include "pages/output/COutputDlg.h"

#include "controls/ControlMessages.h"
#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "model/ValueLimits.h"
#include "pages/output/COutRoute_Dlg.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include <algorithm>
#include <mutex>

namespace {

// One bit per output, used to cut link masks to outputs that exist. Twelve outputs give 4095, bits
// 0 to 11.
constexpr int kGroupBits = (1 << kOutputs) - 1;
constexpr int kModeRows = 4;
// Each row of the delay table holds two bytes per output, so twelve outputs make rows of 24 bytes.
constexpr int kModeRowBytes = 2 * kOutputs;

bool validChannel(int channel)
{
    return channel >= 0 && channel < kOutputs;
}

// The delay-link group of a speaker position, null for full-range positions and none.
SpeakerFamilyGroup* familyGroupOf(int code, int*& membersState)
{
    // The two front groups have a type of their own and cannot be returned through this pointer.
    // For them the result is null and membersState points to the group's state, which tells
    // delayGroup to fetch it itself. Codes between the ranges, such as 6 or 12, leave both null.
    membersState = nullptr;
    auto& g = g_speakerFamilyGroups;
    if (code >= 1 && code <= 5) {
        membersState = &g.frontLeft.state;
        return nullptr;
    }
    if (code >= 7 && code <= 11) {
        membersState = &g.frontRight.state;
        return nullptr;
    }
    if (code == 13 || code == 14)
        return &g.rearLeft;
    if (code == 16 || code == 17)
        return &g.rearRight;
    if (code == 19 || code == 20)
        return &g.centre;
    if (code == 22 || code == 23)
        return &g.subwoofers;
    return nullptr;
}

// State and members of the delay-link group of a position; false without a group.
bool delayGroup(int code, int& state, std::array<int, kOutputs>& members)
{
    int* frontState = nullptr;
    if (SpeakerFamilyGroup* g = familyGroupOf(code, frontState)) {
        state = g->state;
        members = g->members;
        return true;
    }
    if (frontState != nullptr) {
        // A set frontState means the code is 1 to 5 or 7 to 11, so one comparison is enough: 4
        // takes the left group and 8 the right one.
        const FrontFamilyGroup& f = code <= 5 ? g_speakerFamilyGroups.frontLeft : g_speakerFamilyGroups.frontRight;
        state = f.state;
        members = f.members;
        return true;
    }
    // state and members are left untouched here, so the caller's starting values, such as a state
    // of -1, remain in force.
    return false;
}

int currentSpeakerCode()
{
    if (!validChannel(g_curOutput))
        return 0;
    const int code = g_outputSpeakerType[g_curOutput];
    // Codes above the maximum are treated like no position at all; 0 belongs to no delay group.
    return code <= kSpeakerTypeMax ? code : 0;
}

} // namespace

// ---- delay ----------------------------------------------------------------------------------

void COutputDlg::OnDelayMsChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // The three spins share one step count, each through its own unit. The value is therefore
    // passed on unconverted, and the delay does not drift through rounding between units.
    const int v = std::clamp(m_delaySpins[0]->GetDelayPos(), 0, kDelayMax);
    m_delaySpins[1]->SetPosClamped(v);
    m_delaySpins[2]->SetPosClamped(v);
    // The model is written only when the delay differs, so a repeated notification with the same
    // position does nothing.
    if (v != out->GetDelay())
        out->SetDelay(v);
}

void COutputDlg::OnDelayCmChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // Here the centimetre spin is the source, and the other two receive the same step count.
    const int v = std::clamp(m_delaySpins[1]->GetDelayPos(), 0, kDelayMax);
    m_delaySpins[0]->SetPosClamped(v);
    m_delaySpins[2]->SetPosClamped(v);
    if (v != out->GetDelay())
        out->SetDelay(v);
}

void COutputDlg::OnDelayInchChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // Here the inch spin is the source, and the other two receive the same step count.
    const int v = std::clamp(m_delaySpins[2]->GetDelayPos(), 0, kDelayMax);
    m_delaySpins[0]->SetPosClamped(v);
    m_delaySpins[1]->SetPosClamped(v);
    if (v != out->GetDelay())
        out->SetDelay(v);
}

void COutputDlg::OnDelayLink(int spinId, int delta)
{
    // The starting state of -1 is never equal to 1, so a position without a group, or with an
    // unlinked one, stops here.
    int state = -1;
    std::array<int, kOutputs> members {};
    if (!delayGroup(currentSpeakerCode(), state, members) || state != 1)
        return;
    // The current output is skipped because its own spin handler sets its delay. Members that are
    // not valid output indexes are passed over.
    for (int m : members)
        if (validChannel(m) && m != g_curOutput)
            StepLinkedDelay(m, delta, spinId);
}

void COutputDlg::StepLinkedDelay(int outputIndex, int delta, int spinId)
{
    CKTV_OutData* o = output(outputIndex);
    if (o == nullptr)
        return;
    // Linked outputs move by the same step instead of taking the same value, so differences
    // between them survive. Delays of 100 and 140 with a millisecond delta of 1 become 101 and
    // 141.
    int d = o->GetDelay();
    if (spinId == kIdDelayMsSpin)
        d += delta;
    else if (spinId == kIdDelayCmSpin)
        d = StepDelayByCentimetre(d, delta);
    else if (spinId == kIdDelayInchSpin)
        d = StepDelayByInch(d, delta);
    // At the ends of the range the difference can shrink: a delay of 2 moved by -5 stops at 0, not
    // at -3.
    d = std::clamp(d, 0, kDelayMax);
    if (d != o->GetDelay())
        o->SetDelay(d);
}

void COutputDlg::ShowDelayLinkState()
{
    int state = -1;
    std::array<int, kOutputs> members {};
    // The result is not needed. Without a group the state stays at -1, and that is what the flag
    // display receives.
    delayGroup(currentSpeakerCode(), state, members);
    ShowDelayLinkFlag(state);
    // Whether the fields are locked is read from the lock picture, so this comes after the flag
    // display.
    UpdateDelayFieldsReadOnly();
}

void COutputDlg::UpdateDelayFieldsReadOnly()
{
    // The picture's visibility is itself the lock state. isHidden() reports whether the picture
    // was hidden explicitly, so the answer also holds while the page is not on screen, where
    // isVisible() would be false in either case.
    const bool readOnly = !m_pictures[kIdDelayLockPicture - kIdPictureFirst]->isHidden();
    for (auto& e : m_delayEdits)
        e->SetReadOnly(readOnly);
}

void COutputDlg::LoadDelaysFromModeTable()
{
    const int row = g_modeIndex;
    if (row < 0 || row >= kModeRows || !validChannel(g_curOutput))
        return;
    // Rows are sound modes and columns are outputs. With twelve outputs, row 2 and output 3 give
    // the offset 2 * 24 + 6 = 54.
    const std::uint8_t* p = g_soundDelayField + row * kModeRowBytes + 2 * g_curOutput;
    // The low byte comes first: 0x2C followed by 0x01 gives 300. Only the spins are set here; the
    // output's own delay is not written.
    const int delay = std::clamp(p[0] | (p[1] << 8), 0, kDelayMax);
    for (auto& s : m_delaySpins)
        s->SetPosClamped(delay);
}

// ---- level and polarity ------------------------------------------------------------------

void COutputDlg::OnLevelChanged()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    const int v = std::clamp(m_levelSpin.GetPos(), 0, kLevelMax);
    // An equal level ends here, before the enable step below, so it cannot switch on an output
    // that was turned off.
    if (v == out->GetGain())
        return;
    out->SetGain(v);
    if (!out->GetEnable())
        out->SetEnable(1);
    m_levelFader.SetValue(v);
}

void COutputDlg::OnPolarityButton()
{
    CKTV_OutData* out = current();
    if (out == nullptr)
        return;
    // The new state is the opposite of the button's present check. Button and model are then set
    // from the same value, which keeps them in step.
    const int inverted = m_polarity.GetCheck() ? 0 : 1;
    m_polarity.SetCheck(inverted);
    out->SetPolarity(inverted);
}

void COutputDlg::OnDelayUnitChanged(int, int unit)
{
    // The test relies on the unit constants being ordered from kUnitMs to kUnitInch. Only the
    // strips are told of the new unit.
    if (unit < CDelayDlg::kUnitMs || unit > CDelayDlg::kUnitInch)
        return;
    if (m_host != nullptr)
        m_host->SetStripsDelayUnit(unit);
}

void COutputDlg::ToggleChannelEnable(int channel)
{
    // Changes this output alone; CopyEnableToGroup is the step that carries the result to its
    // group.
    if (CKTV_OutData* o = output(channel))
        o->SetEnable(o->GetEnable() ? 0 : 1);
}

void COutputDlg::CopyEnableToGroup(int channel)
{
    CKTV_OutData* src = output(channel);
    if (src == nullptr)
        return;
    // Outputs that already match are not written again. The source channel is a member of its own
    // group and is skipped explicitly.
    for (int j : groupOf(channel))
        if (CKTV_OutData* o = output(j); o != nullptr && j != channel && o->GetEnable() != src->GetEnable())
            o->SetEnable(src->GetEnable());
}

// ---- the view's channel operations ----------------------------------------------------------

void COutputDlg::SetChannelEnable(int channel, int on)
{
    CKTV_OutData* o = output(channel);
    // Any non-zero value becomes 1, so the comparison with the stored state works: 5 against a
    // stored 1 counts as no change.
    const int v = on ? 1 : 0;
    if (o != nullptr && o->GetEnable() != v)
        o->SetEnable(v);
}

void COutputDlg::SetChannelDelay(int channel, int steps)
{
    CKTV_OutData* o = output(channel);
    // The value is in the same steps as the page's delay spins and is limited to the same range.
    const int v = std::clamp(steps, 0, kDelayMax);
    if (o != nullptr && o->GetDelay() != v)
        o->SetDelay(v);
}

void COutputDlg::SetChannelPolarity(int channel, int inverted)
{
    CKTV_OutData* o = output(channel);
    const int v = inverted ? 1 : 0;
    if (o != nullptr && o->GetPolarity() != v)
        o->SetPolarity(v);
}

void COutputDlg::SetInputMixLevel(int input, int level)
{
    // Inputs are numbered from 1, so input 1 uses element 0. The level is only remembered here;
    // SetChannelInputMix is what writes it to an output.
    if (input >= 1 && input <= 6)
        m_inputMixLevels[input - 1] = std::clamp(level, 0, kMixLevelFull);
}

int COutputDlg::InputMixLevel(int input) const
{
    return input >= 1 && input <= 6 ? m_inputMixLevels[input - 1] : 0;
}

void COutputDlg::SetChannelInputMix(int channel, int input, int on)
{
    CKTV_OutData* o = output(channel);
    if (o == nullptr || input < 1 || input > 6)
        return;
    // Switching an input off writes 0 to the output but keeps the remembered level. Switching it
    // on again brings that level back.
    o->SetMixLevel(input, on ? m_inputMixLevels[input - 1] : 0);
}

void COutputDlg::SetChannelLevel(int channel, int level)
{
    CKTV_OutData* o = output(channel);
    const int v = std::clamp(level, 0, kLevelMax);
    // An unchanged level returns before the output is enabled and before any strip is touched.
    if (o == nullptr || o->GetGain() == v)
        return;
    o->SetGain(v);
    if (!o->GetEnable())
        o->SetEnable(1);
    if (m_host == nullptr)
        return;
    // All strips of the group show the new level, this output's own included. Of the outputs, only
    // the given channel has its gain written here.
    for (int j : groupOf(channel))
        if (COutRoute_Dlg* s = m_host->Strip(j))
            s->SetLevel(v);
}

void COutputDlg::SelectOutputChannel(int channel)
{
    if (!validChannel(channel) || channel == g_curOutput)
        return;
    // currentSpeakerCode() reads g_curOutput, so the old position button must be cleared before
    // the index changes. Afterwards it would name the new output and the old button would stay
    // pressed.
    SetPositionButtonCheck(currentSpeakerCode(), 0);
    RedrawLinkedCurves(g_curOutput);
    g_curOutput = channel;
    SetPositionButtonCheck(currentSpeakerCode(), 1);
    // The page is reloaded last, when g_curOutput already names the new output.
    RefreshOutputChannel();
}

void COutputDlg::RedrawLinkedCurves(int channel)
{
    // One repaint shows every linked curve; the display draws them all at once.
    if (HasLinkedOutputs(channel))
        m_curve.Redraw(-1);
}

int COutputDlg::HasLinkedOutputs(int channel) const
{
    // groupOf counts the channel itself, so a link needs at least two entries. An invalid channel
    // has none and gives 0.
    return groupOf(channel).size() > 1 ? 1 : 0;
}

void COutputDlg::OnPasteChannel(int from, int to)
{
    if (!validChannel(from) || !validChannel(to) || from == to)
        return;
    if (m_host != nullptr)
        m_host->CopyChannelChecked(from, to);
    // The page is reloaded after the copy, because the target can be the output now on display.
    RefreshOutputChannel();
}

// Called in pairs around a copy: begin 1 switches the affected outputs off and remembers their
// state, begin 0 puts it back. Nothing happens while the device is not in sync.
void COutputDlg::MuteGroupAroundCopy(int channel, int begin)
{
    if (!g_deviceSynced || !validChannel(channel))
        return;
    if (begin) {
        // The outputs a copy can reach: the channel's link group and its mask.
        const int mask = GetLinkMask(channel) & kGroupBits;
        for (int j = 0; j < kOutputs; ++j) {
            const bool affected = g_linkGroup[j] == g_linkGroup[channel] || (mask & (1 << j)) != 0;
            CKTV_OutData* o = output(j);
            // An output that is already muted is skipped. A second begin would otherwise save the
            // muted state over the real one, and the output would stay off after the copy.
            if (!affected || o == nullptr || m_muted[j])
                continue;
            m_savedEnable[j] = o->GetEnable();
            m_muted[j] = true;
            o->SetEnable(0);
            // The item is queued directly below instead of being left to the changed flag, so the
            // mute stands in the queue ahead of what the copy adds.
            o->SetBasicChanged(0);
            if (m_host != nullptr)
                m_host->QueueOutputBasicItem(j);
        }
        return;
    }
    // The way back follows m_muted, not the groups or masks, so exactly those outputs that were
    // muted are restored, even if the links changed in between.
    for (int j = 0; j < kOutputs; ++j) {
        CKTV_OutData* o = output(j);
        if (!m_muted[j] || o == nullptr)
            continue;
        m_muted[j] = false;
        // The saved state is written, not simply 1, so an output that was off before the copy is
        // off again afterwards.
        o->SetEnable(m_savedEnable[j]);
        o->SetBasicChanged(0);
        if (m_host != nullptr)
            m_host->QueueOutputBasicItem(j);
    }
}

void COutputDlg::CopyToLinkedChannels(int channel, int)
{
    if (!validChannel(channel) || m_host == nullptr)
        return;
    bool copied = false;
    for (int j : groupOf(channel))
        if (j != channel) {
            m_host->CopyChannel(channel, j);
            // Remembered so that g_linkAll is set only when another output really received a copy.
            // An output alone in its group leaves it unchanged.
            copied = true;
        }
    if (copied)
        g_linkAll = 1;
}

int COutputDlg::GetLinkMask(int outputIndex) const
{
    if (!validChannel(outputIndex))
        return 0;
    // A strip's own mask takes precedence. The page's stored mask is used when there is no host or
    // no strip for this output.
    if (m_host != nullptr)
        if (COutRoute_Dlg* s = m_host->Strip(outputIndex))
            return s->LinkMask();
    return m_ownMasks[outputIndex];
}

void COutputDlg::SetLinkMask(int outputIndex, int mask)
{
    if (!validChannel(outputIndex))
        return;
    // The mask is stored here as well as in the strip, so GetLinkMask gives the same answer if the
    // strip is absent. Bits beyond the last output are dropped: with twelve outputs 0x1003 becomes
    // 0x003.
    m_ownMasks[outputIndex] = mask & kGroupBits;
    if (m_host != nullptr)
        if (COutRoute_Dlg* s = m_host->Strip(outputIndex))
            s->SetLinkMask(mask & kGroupBits);
}

void COutputDlg::OnLinkGroupsChanged(int channel)
{
    if (!validChannel(channel))
        return;
    // Outputs with equal masks that name themselves form one group, numbered by its
    // lowest output; any other output stays alone. Group numbers stay 0..11.
    std::array<int, kOutputs> masks {};
    // All masks are collected first, so every comparison below works on the same set.
    for (int i = 0; i < kOutputs; ++i)
        masks[i] = GetLinkMask(i) & kGroupBits;
    for (int i = 0; i < kOutputs; ++i) {
        // Starting from its own number keeps a lone output apart, since no other group can carry
        // that number.
        g_linkGroup[i] = i;
        if ((masks[i] & (1 << i)) == 0)
            continue;
        // The search runs upwards and stops at the first match, which gives the lowest output. If
        // outputs 0, 1 and 4 each have mask 0x13, all three get group 0. Output 5 with the same
        // mask does not name itself and stays in group 5.
        for (int j = 0; j < i; ++j)
            if (masks[j] == masks[i] && (masks[j] & (1 << j)) != 0) {
                g_linkGroup[i] = j;
                break;
            }
    }
    const int mask = masks[channel];
    // Mute, copy and restore run under one lock, so no other user of it can queue anything between
    // them. The groups have to be final by now, because both the muting and the copying read
    // g_linkGroup.
    std::lock_guard lock(g_sendLock);
    MuteGroupAroundCopy(channel, 1);
    CopyToLinkedChannels(channel, mask);
    MuteGroupAroundCopy(channel, 0);
    RefreshLinkedStrips(channel, mask);
}

void COutputDlg::RefreshLinkedStrips(int channel, int mask)
{
    if (m_host == nullptr)
        return;
    for (int j = 0; j < kOutputs; ++j) {
        // The strips are chosen by the mask, not by the group number. Link buttons of strips
        // outside the mask are left as they are.
        if ((mask & (1 << j)) == 0)
            continue;
        COutRoute_Dlg* s = m_host->Strip(j);
        CKTV_OutData* o = output(j);
        if (s == nullptr || o == nullptr)
            continue;
        s->LinkButton().SetCheck(1);
        // The source strip already shows its own values, so only its link button is set.
        if (j == channel)
            continue;
        // Each strip shows its own output: the copy made the gains equal, the
        // other values stay the output's own.
        s->SetLevel(o->GetGain());
        s->SetDelay(o->GetDelay());
        s->SetMute(o->GetEnable());
        s->SetPhase(o->GetPolarity());
        // Strips show an input as on or off only, so any mix level other than 0 counts as on.
        for (int k = 1; k <= 6; ++k)
            s->SetInputState(k, o->GetMixLevel(k) != 0 ? 1 : 0);
    }
}

void COutputDlg::MarkAllOutputsChanged()
{
    // Only sets the changed flags; nothing is queued here.
    for (int j = 0; j < kOutputs; ++j)
        if (CKTV_OutData* o = output(j))
            o->SetBasicChanged(1);
}

void COutputDlg::ShowLinkMarkers(int on)
{
    for (int k = 0; k < 3; ++k)
        m_pictures[k]->setVisible(on != 0);
}

void COutputDlg::SwapStatePictures(int flag)
{
    // The two pictures are complementary, so exactly one of them is set visible for any flag. A
    // picture's place in the array is its id minus kIdPictureFirst.
    m_pictures[5084 - kIdPictureFirst]->setVisible(flag == 0);
    m_pictures[5085 - kIdPictureFirst]->setVisible(flag != 0);
}

void COutputDlg::ShowSourcePicture(int source)
{
    // Each language has seven consecutive pictures. Source 3 gives 455 in English and 462 in
    // Chinese. Clamping stops a larger source from running out of the English block into the
    // Chinese one.
    const int id = (g_chineseUi != 0 ? 459 : 452) + std::clamp(source, 0, 6);
    m_sourcePicture.SetDisabledBitmaps(id, id);
}

void COutputDlg::ApplyMasterVolume()
{
    const int volume = m_host != nullptr ? m_host->MasterStripVolume() : -1;
    // A missing host also gives -1, so m_host is known to be set for the call at the end.
    if (volume < 0)
        return;
    {
        // The volume and the on byte change under one lock, so another holder of it cannot see one
        // without the other. The block ends before the host is told.
        std::lock_guard lock(g_sendLock);
        WriteLe16(g_systemData + kSystemMasterVolumeByte, std::min(volume, limits::kMasterVolumeMax));
        // A value that is already non-zero is kept as it is; only 0 is replaced.
        if (g_systemData[kSystemMasterOnByte] == 0)
            g_systemData[kSystemMasterOnByte] = 1;
    }
    m_host->MarkMasterDirty(1);
}

void COutputDlg::ShowOwnStripsEnable()
{
    if (m_host == nullptr)
        return;
    for (int j = 0; j < kOutputs; ++j)
        if (COutRoute_Dlg* s = m_host->Strip(j); s != nullptr && output(j) != nullptr)
            s->SetMute(output(j)->GetEnable());
}

// ---- keyboard navigation ----------------------------------------------------------------------

namespace {

// The order in which the keyboard walks the fields: all frequencies, all Q values, all gains, then
// the single fields. Graphic mode starts at the gains, since ShowEqMode disables the other two
// blocks there.
std::vector<int> fieldOrder(bool graphic)
{
    std::vector<int> order;
    if (!graphic) {
        for (int i = 0; i < COutputDlg::kBands; ++i)
            order.push_back(COutputDlg::kIdBandFreq + i);
        for (int i = 0; i < COutputDlg::kBands; ++i)
            order.push_back(COutputDlg::kIdBandQ + i);
    }
    for (int i = 0; i < COutputDlg::kBands; ++i)
        order.push_back(COutputDlg::kIdBandGain + i);
    for (int id : { COutputDlg::kIdLevel, COutputDlg::kIdHpFreq, COutputDlg::kIdLpFreq, COutputDlg::kIdDelayMs,
             COutputDlg::kIdDelayCm, COutputDlg::kIdDelayInch })
        order.push_back(id);
    return order;
}

// Gives the band index for a field of any of the three blocks, so kIdBandQ + 7 gives 7. Level,
// crossover and delay fields give -1.
int bandOfField(int id)
{
    for (int base : { COutputDlg::kIdBandFreq, COutputDlg::kIdBandQ, COutputDlg::kIdBandGain })
        if (id >= base && id < base + COutputDlg::kBands)
            return id - base;
    return -1;
}

} // namespace

bool COutputDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, e);
    auto* field = qobject_cast<QWidget*>(watched);
    // Only edits placed directly on the page take part; keys for other widgets go the normal way.
    if (field == nullptr || !isEdit(field) || field->parentWidget() != this)
        return QWidget::eventFilter(watched, e);
    const int id = ctl::controlId(field);
    auto* key = static_cast<QKeyEvent*>(e);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In graphic mode Enter moves on like the right arrow. Otherwise OnFieldEnter leads
        // through frequency, Q and gain of one band before going to the next.
        if (graphicMode())
            post(kMsgFieldNavigate, static_cast<plat::WParam>(id), kKeyRight);
        else
            post(kMsgFieldEnter, static_cast<plat::WParam>(id), 0);
        // Returning false lets the edit handle the key as well, so it can still react to Enter
        // itself.
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Our own order, never Qt's focus chain (Shift is not told apart).
        post(kMsgFieldNavigate, static_cast<plat::WParam>(id), kKeyRight);
        return true;
    case Qt::Key_Right:
        post(kMsgFieldNavigate, static_cast<plat::WParam>(id), kKeyRight);
        return false;
    case Qt::Key_Left:
        post(kMsgFieldNavigate, static_cast<plat::WParam>(id), kKeyLeft);
        return false;
    case Qt::Key_Escape:
        // The page takes the focus, so no field is being edited any more, and the key goes no
        // further.
        setFocus(Qt::OtherFocusReason);
        return true;
    default:
        return QWidget::eventFilter(watched, e);
    }
}

void COutputDlg::OnFieldNavigate(int id, int key)
{
    if (key == kKeyLeft)
        FocusPreviousField(id);
    else if (key == kKeyRight)
        FocusNextField(id);
    // Keep the pointer from driving the curve display while the keyboard is used.
    const QRect curve(m_curve.mapToGlobal(QPoint(0, 0)), m_curve.size());
    // QRect::bottom() is the last row inside the rectangle, so adding 2 puts the pointer clearly
    // below it. A curve from row 100 with height 200 ends at 299, and the pointer goes to 301.
    if (curve.contains(QCursor::pos()))
        QCursor::setPos(curve.left(), curve.bottom() + 2);
}

void COutputDlg::FocusNextField(int id)
{
    const bool graphic = graphicMode();
    const std::vector<int> order = fieldOrder(graphic);
    auto at = std::find(order.begin(), order.end(), id);
    // An id outside the order is taken as the one just before the wanted field, so the target is
    // id + 1. FocusFirstBandEdit uses this.
    if (at == order.end()) {
        // 4999 and 5199: the entry into the first gain or frequency field.
        const int target = id + 1;
        if (CNumEdit* f = fieldById(target); f != nullptr && f->isEnabled()) {
            f->setFocus(Qt::TabFocusReason);
            if (graphic)
                SelectBand(bandOfField(target));
        }
        return;
    }
    std::size_t k = static_cast<std::size_t>(at - order.begin());
    // Fields the page keeps hidden (level, delays) are passed over.
    for (std::size_t n = 0; n < order.size(); ++n) {
        // The index wraps from the last field to the first. The loop makes at most one full round
        // and ends at the starting field, so it stops even if no other field can take the focus.
        k = (k + 1) % order.size();
        const int next = order[k];
        CNumEdit* f = fieldById(next);
        if (f == nullptr || f->isHidden() || !f->isEnabled())
            continue;
        // Going forward from the low-pass field leaves the crossover pair. This must happen before
        // SelectBand below, or it would wipe out the new selection.
        if (id == kIdLpFreq)
            ClearBandSelection();
        f->setFocus(Qt::TabFocusReason);
        // Band fields select their band and the crossover fields repaint their own point. Level
        // and delay fields have nothing on the curve to show.
        if (bandOfField(next) >= 0)
            SelectBand(bandOfField(next));
        else if (next == kIdHpFreq)
            m_curve.Redraw(kPointHighPass);
        else if (next == kIdLpFreq)
            m_curve.Redraw(kPointLowPass);
        return;
    }
}

void COutputDlg::FocusPreviousField(int id)
{
    const std::vector<int> order = fieldOrder(graphicMode());
    auto at = std::find(order.begin(), order.end(), id);
    // An unlisted id has no predecessor; the entry through id + 1 exists only in the forward
    // direction.
    if (at == order.end())
        return;
    std::size_t k = static_cast<std::size_t>(at - order.begin());
    for (std::size_t n = 0; n < order.size(); ++n) {
        // The size is added before subtracting because k is unsigned and 0 - 1 would wrap to a
        // huge number. With 37 fields, k = 0 gives 36, the last one.
        k = (k + order.size() - 1) % order.size();
        const int prev = order[k];
        CNumEdit* f = fieldById(prev);
        if (f == nullptr || f->isHidden() || !f->isEnabled())
            continue;
        // The mirror of the forward case: going back from the high-pass field leaves the crossover
        // pair.
        if (id == kIdHpFreq)
            ClearBandSelection();
        f->setFocus(Qt::BacktabFocusReason);
        if (bandOfField(prev) >= 0)
            SelectBand(bandOfField(prev));
        else if (prev == kIdHpFreq)
            m_curve.Redraw(kPointHighPass);
        else if (prev == kIdLpFreq)
            m_curve.Redraw(kPointLowPass);
        return;
    }
}

void COutputDlg::OnFieldEnter(int id)
{
    // Stays 0 for the last band's gain and for fields outside the bands. No field is found for it,
    // and the move falls back to the general order.
    int target = 0;
    if (id >= kIdBandFreq && id < kIdBandFreq + kBands)
        target = kIdBandQ + (id - kIdBandFreq);
    else if (id >= kIdBandQ && id < kIdBandQ + kBands)
        target = kIdBandGain + (id - kIdBandQ);
    else if (id >= kIdBandGain && id < kIdBandGain + kBands - 1)
        target = kIdBandFreq + (id - kIdBandGain) + 1;
    CNumEdit* f = fieldById(target);
    if (f == nullptr || !f->isEnabled()) {
        FocusNextField(id);
        return;
    }
    f->setFocus(Qt::TabFocusReason);
    SelectBand(bandOfField(target));
}

void COutputDlg::FocusFirstBandEdit()
{
    // If some edit already has the focus, the user's place is left alone.
    if (isEdit(QApplication::focusWidget()))
        return;
    // The id sent is one below the first field, which FocusNextField turns into the first gain
    // field in graphic mode or the first frequency field otherwise.
    post(kMsgFieldNavigate, static_cast<plat::WParam>(graphicMode() ? kIdBandGain - 1 : kIdBandFreq - 1), kKeyRight);
    HighlightBandField(-1, 0, 0);
}
