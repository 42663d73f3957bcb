/*
 * Keeps the link groups of the outputs when a strip's link button is clicked or a link command of
 * its menu is chosen. HandleClick works on shared group tables: an output joins, leaves or starts
 * a group, and a join copies an active member into the newcomer through the hooks. MenuCommand
 * works on one link mask per output instead and derives the group numbers from those masks.
 */
#include "pages/output/StripLinkGroups.h"

#include "controls/CBitButton.h"
#include "controls/ControlMessages.h"
#include "pages/output/COutRoute_Dlg.h"

// For clicks, group number n uses entry n - 1 of the three group tables, since number 0 means no
// group. The size counts active members, while the mask also keeps the bits of outputs set aside
// by a single click, so the two can differ.
std::array<int, kOutputs> g_linkGroupUsed {};
std::array<int, kOutputs> g_linkGroupSize {};
std::array<int, kOutputs> g_linkGroupMask {};
std::array<OutputLinkState, kOutputs> g_outputLinkState {};
int g_speakerMenuOpen = 0;

namespace striplink {

namespace {

bool validGroup(int g)
{
    return g >= 0 && g < kOutputs;
}

void setMark(int channel, bool on)
{
    if (COutRoute_Dlg* s = COutRoute_Dlg::Strip(channel))
        s->SetSelected(on);
}

bool markOf(int channel)
{
    COutRoute_Dlg* s = COutRoute_Dlg::Strip(channel);
    return s != nullptr && s->SelectButton().GetCheck() != 0;
}

int checkedBitmap(int g)
{
    if (!validGroup(g))
        g = 0;
    return g_chineseUi != 0 ? kCheckedCn[g] : kCheckedEn[g];
}

void setChecked(COutRoute_Dlg& strip, int g)
{
    strip.LinkButton().SetCheckedBitmaps(checkedBitmap(g));
}

// Leaving with the select marks as a removal leaves them.
void clearMarksOnLeave(int c)
{
    // An output that is not current loses its own mark; when the current one leaves, it keeps its
    // mark and the others lose theirs.
    if (c != g_curOutput) {
        setMark(c, false);
        return;
    }
    for (int j = 0; j < kOutputs; ++j)
        if (j != c)
            setMark(j, false);
}

// Takes c out of the active members of its group; the group index, or -1 when the
// output held no valid group number (the tables have no entry for number 0).
int leaveGroup(int c)
{
    // The mask bit of c stays set here: the caller either clears it or keeps it for a set-aside
    // output.
    const int g = g_linkGroup[c] - 1;
    g_linkGroup[c] = 0;
    if (!validGroup(g))
        return -1;
    if (g_linkGroupSize[g] > 0)
        g_linkGroupSize[g] -= 1;
    if (g_linkGroupSize[g] == 0)
        g_linkGroupUsed[g] = 0;
    return g;
}

// Needed once a group has no active member: a new group can take its entry, and a leftover record
// would let an old member return to the wrong group.
void forgetSetAside(int g)
{
    for (int j = 0; j < kOutputs; ++j)
        if (g_linkGroupMask[g] & (1 << j))
            g_outputLinkState[j].setAside = 0;
    g_linkGroupMask[g] = 0;
}

// Output s is the source and c the target. The mute hook gets 1 before the copy and 0 after it,
// and the curves are redrawn once g_linkAll is set.
void copyInto(int s, int c, int number)
{
    Hooks& h = hooks();
    if (h.muteGroupAroundCopy)
        h.muteGroupAroundCopy(s, 1);
    if (h.copyChannel)
        h.copyChannel(s, c);
    if (h.muteGroupAroundCopy)
        h.muteGroupAroundCopy(s, 0);
    if (h.syncLinkedStripGains)
        h.syncLinkedStripGains(s, number);
    g_linkAll = 1;
    if (h.redrawCurves)
        h.redrawCurves();
}

void joinNumber(COutRoute_Dlg& strip, int c, int from)
{
    const int number = g_linkGroup[from];
    g_linkGroup[c] = number;
    copyInto(from, c, number);
    const int g = number - 1;
    setChecked(strip, g);
    if (!validGroup(g))
        return;
    g_linkGroupSize[g] += 1;
    g_linkGroupMask[g] |= 1 << c;
    g_outputLinkState[c] = { 0, g };
}

void startGroup(COutRoute_Dlg& strip, int c, bool makeCurrent)
{
    // With entries 0 and 1 in use, k is 2 and the output gets number 3.
    const int k = FindFreeLinkGroup();
    setChecked(strip, k);
    g_linkGroup[c] = k + 1;
    if (makeCurrent) {
        for (int j = 0; j < kOutputs; ++j)
            setMark(j, j == c);
        g_curOutput = c;
        if (hooks().refreshOutputChannel)
            hooks().refreshOutputChannel();
    }
    // Lets a later single click on another output join c, until a leave clears the flag.
    g_linkSourcePending = 1;
    g_linkSourceChannel = c;
    g_linkGroupUsed[k] = 1;
    g_linkGroupSize[k] += 1;
    g_linkGroupMask[k] |= 1 << c;
    g_lastLinkGroup = k;
    g_outputLinkState[c] = { 0, k };
}

} // namespace

Hooks& hooks()
{
    static Hooks h;
    return h;
}

// A full table also gives 0, so the result alone does not tell it from a free entry 0.
int FindFreeLinkGroup()
{
    for (int g = 0; g < kOutputs; ++g)
        if (g_linkGroupUsed[g] == 0)
            return g;
    return 0;
}

void ResetLinkTables()
{
    g_linkGroupUsed.fill(0);
    g_linkGroupSize.fill(0);
    g_linkGroupMask.fill(0);
    g_outputLinkState.fill({});
    g_linkSourceChannel = -1;
    g_linkSourcePending = 0;
    g_lastLinkGroup = -1;
}

// Returns the check state the click leads to, 1 or 0, or -1 when the click is ignored.
int HandleClick(COutRoute_Dlg& strip, plat::WParam click)
{
    const int c = strip.ChannelIndex();
    if (c < 0 || c >= kOutputs)
        return -1;
    CBitButton& button = strip.LinkButton();
    int next = button.GetCheck() ? 0 : 1;

    // A right click removes for good: the mask bit goes too, so a later single click finds no
    // group to return to.
    if (click == ctl::kLinkClickRight) {
        if (!button.GetCheck())
            return -1;
        const int g = leaveGroup(c);
        clearMarksOnLeave(c);
        g_outputLinkState[c].setAside = 0;
        g_outputEdited[c] = 0;
        g_linkSourcePending = 0;
        if (g >= 0) {
            g_linkGroupMask[g] &= ~(1 << c);
            if (g_linkGroupUsed[g] == 0)
                forgetSetAside(g);
        }
        return next;
    }
    if (click != ctl::kLinkClickSingle && click != ctl::kLinkClickDouble)
        return -1;
    const bool dbl = click == ctl::kLinkClickDouble;
    strip.SetLinkClickKind(dbl ? 2 : 1);

    if (next == 1 && dbl) {
        OutputLinkState& st = g_outputLinkState[c];
        if (st.setAside == 1 && validGroup(st.group))
            g_linkGroupMask[st.group] &= ~(1 << c);
        startGroup(strip, c, true);
        return next;
    }
    if (next == 1) {
        OutputLinkState& st = g_outputLinkState[c];
        COutRoute_Dlg* cur = COutRoute_Dlg::Strip(g_curOutput);
        // An output set aside and not edited since returns to its old group. Otherwise it joins
        // the current output's group, failing that the pending source's, and failing both starts
        // its own.
        if (st.setAside == 1 && g_outputEdited[c] == 0 && validGroup(st.group)) {
            const int g = st.group;
            g_linkGroup[c] = g + 1;
            // The source must be an active member; other set-aside outputs still have a mask bit
            // but have left the group.
            int s = -1;
            for (int j = 0; j < kOutputs && s < 0; ++j)
                if (j != c && (g_linkGroupMask[g] & (1 << j)) && g_outputLinkState[j].setAside == 0)
                    s = j;
            if (s >= 0) // none left only when the tables were made elsewhere
                copyInto(s, c, g + 1);
            setChecked(strip, g);
            // One marked member is enough to mark them all, including c, whose number is already
            // set.
            bool anyMarked = false;
            for (int j = 0; j < kOutputs; ++j)
                if (j != c && g_linkGroup[j] == g + 1 && markOf(j))
                    anyMarked = true;
            if (anyMarked)
                for (int j = 0; j < kOutputs; ++j)
                    if (g_linkGroup[j] == g + 1)
                        setMark(j, true);
            g_linkGroupUsed[g] = 1;
            g_linkGroupSize[g] += 1;
            g_linkGroupMask[g] |= 1 << c;
            st = { 0, g };
        } else if (cur != nullptr && g_curOutput != c && cur->LinkButton().GetCheck()
            && g_linkGroup[g_curOutput] > 0) {
            joinNumber(strip, c, g_curOutput);
        } else if (c != g_curOutput && g_linkSourceChannel >= 0 && g_linkSourceChannel < kOutputs
            && g_linkSourcePending == 1 && g_linkGroup[g_linkSourceChannel] > 0) {
            joinNumber(strip, c, g_linkSourceChannel);
        } else {
            startGroup(strip, c, false);
        }
        return next;
    }
    // The button becomes unchecked.
    const int g = leaveGroup(c);
    // A double click on a linked output moves it straight into a new group, so the result stays 1.
    if (dbl) {
        if (g >= 0)
            g_linkGroupMask[g] &= ~(1 << c);
        g_outputLinkState[c].setAside = 0;
        g_outputEdited[c] = 0;
        g_linkSourcePending = 0;
        startGroup(strip, c, true);
        return 1;
    }
    clearMarksOnLeave(c);
    g_outputEdited[c] = 0;
    g_linkSourcePending = 0;
    if (g >= 0) {
        // With outputs 0 and 1 in entry 0, a single click on 1 lowers the size from 2 to 1 but
        // leaves the mask at 3, so the next click can bring it back. The record is written before
        // forgetSetAside, which clears it again when c was the last active member.
        g_outputLinkState[c] = { 1, g };
        if (g_linkGroupUsed[g] == 0)
            forgetSetAside(g);
    } else {
        g_outputLinkState[c].setAside = 0;
    }
    bool anyUsed = false;
    for (int u : g_linkGroupUsed)
        anyUsed = anyUsed || u != 0;
    if (!anyUsed)
        for (auto& st : g_outputLinkState)
            st.setAside = 0;
    return 0;
}

// The number is the lowest output holding the same mask: if outputs 2 and 5 both hold 0x24, both
// get 2. An output without its own bit, or without an earlier match, gets its own index.
int GroupNumberFromMasks(int i, const std::array<int, kOutputs>& masks)
{
    if (i < 0 || i >= kOutputs)
        return 0;
    const int m = masks[static_cast<std::size_t>(i)];
    if ((m & (1 << i)) == 0)
        return i;
    for (int j = 0; j < i; ++j)
        if (masks[static_cast<std::size_t>(j)] == m && (m & (1 << j)) != 0)
            return j;
    return i;
}

void MenuCommand(COutRoute_Dlg& strip, int command)
{
    const int c = strip.ChannelIndex();
    const int mask = strip.LinkMask();
    Hooks& h = hooks();
    if (command == kCmdNewGroup || command == kCmdJoinGroup) {
        const bool create = command == kCmdNewGroup;
        if (h.runLinkEditor)
            h.runLinkEditor(c, create ? 1 : 0, create ? 0 : 1, 0, mask);
        return;
    }
    if (command != kCmdLeaveGroup && command != kCmdDissolveGroup)
        return;
    constexpr int kAll = (1 << kOutputs) - 1;
    std::array<int, kOutputs> masks {};
    for (int i = 0; i < kOutputs; ++i)
        masks[static_cast<std::size_t>(i)]
            = (h.linkMaskOf ? h.linkMaskOf(i) : (i == c ? strip.LinkMask() : 0)) & kAll;
    auto storeMask = [&](int i, int newMask) {
        masks[static_cast<std::size_t>(i)] = newMask;
        if (h.setLinkMask)
            h.setLinkMask(i, newMask);
        else if (i == c)
            strip.SetLinkMask(newMask);
    };
    int touched = 0;
    for (int i = 0; i < kMenuOutputs; ++i) {
        if (!(mask & (1 << i)))
            continue;
        // Output 1 leaving mask 0x07 gets 0x02, and outputs 0 and 2 get 0x05; dissolving leaves
        // each output just its own bit.
        const bool own = i == c;
        int newMask = 1 << i;
        if (command == kCmdLeaveGroup && !own)
            newMask = masks[static_cast<std::size_t>(i)] & ~(1 << c);
        // The strip's own refresh runs while its old mask still stands; the others are refreshed
        // after the store.
        if (own && h.refreshLinkedStrips)
            h.refreshLinkedStrips(i, newMask);
        storeMask(i, newMask);
        touched |= 1 << i;
        if (!own && h.refreshLinkedStrips)
            h.refreshLinkedStrips(i, newMask);
    }
    // g_linkGroup holds group numbers, and the frames' link flag compares them.
    for (int i = 0; i < kMenuOutputs; ++i)
        if (touched & (1 << i))
            g_linkGroup[i] = GroupNumberFromMasks(i, masks);
    if (!h.setPageMark)
        return;
    // A leaving output that is not current loses just its own mark. In the other cases the old
    // group, taken from the mask read at the start, is unmarked except for the current output.
    if (command == kCmdLeaveGroup && c != g_curOutput) {
        h.setPageMark(c, false);
        return;
    }
    for (int i = 0; i < kMenuOutputs; ++i)
        if ((mask & (1 << i)) && i != g_curOutput)
            h.setPageMark(i, false);
}

} // namespace striplink
