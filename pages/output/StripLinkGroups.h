#pragma once
// Link groups built with the strips' link buttons. Group numbers are 1..12 in
// g_linkGroup (0 = no group); group number n keeps its bookkeeping in entry n - 1.

#include "model/Globals.h"
#include "platform/Messages.h"

#include <array>
#include <functional>

class COutRoute_Dlg;
class QWidget;

extern std::array<int, kOutputs> g_linkGroupUsed;
extern std::array<int, kOutputs> g_linkGroupSize;
extern std::array<int, kOutputs> g_linkGroupMask;
struct OutputLinkState {
    int setAside = 0;
    int group = 0;
};
extern std::array<OutputLinkState, kOutputs> g_outputLinkState;
extern int g_speakerMenuOpen; // 1 while a strip's speaker menu is tracked
extern QWidget* g_masterVolumeField; // the field after the last strip's delay field

namespace striplink {

constexpr int kLinkGroupByte = 287; // of an output block: low byte of the group number
constexpr std::array<int, kOutputs> kCheckedCn { 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1101, 1102, 1103,
    1104 };
constexpr std::array<int, kOutputs> kCheckedEn { 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1105, 1106, 1107,
    1108 };

// What the view and the output page do around a link change; empty = nothing.
struct Hooks {
    std::function<void(int from, int to)> copyChannel; // equaliser, gain, EQ mode
    std::function<void(int channel, int begin)> muteGroupAroundCopy;
    std::function<void(int channel, int groupNumber)> syncLinkedStripGains;
    std::function<void()> refreshOutputChannel;
    std::function<void()> redrawCurves;
    // Output page: its strip of an output takes a new link mask / select mark.
    std::function<void(int channel, int mask)> refreshLinkedStrips;
    std::function<void(int channel, bool on)> setPageMark;
    // The link mask of output i's strip on the output page, and its store. Without
    // them the menu reaches only its own strip.
    std::function<int(int channel)> linkMaskOf;
    std::function<void(int channel, int mask)> setLinkMask;
    // The link-group editor, run modally for a strip (create or join mode).
    std::function<void(int channel, int create, int join, int groupNumber, int mask)> runLinkEditor;
};
Hooks& hooks();

// Index of the first unused group, 0 when all twelve are used.
int FindFreeLinkGroup();
// Back to the start state (tables zero, no source, no last group).
void ResetLinkTables();
// Runs a click of the strip's link button (513, 515, 516) on the tables and the
// strips; returns the button's new check state, or -1 when nothing changes.
int HandleClick(COutRoute_Dlg& strip, plat::WParam click);

// Commands of the strip's menu 962.
constexpr int kCmdNewGroup = 32771;
constexpr int kCmdJoinGroup = 32772;
constexpr int kCmdLeaveGroup = 32773;
constexpr int kCmdDissolveGroup = 32774;
constexpr int kMenuOutputs = 8; // the commands act on the first eight outputs
// Leave (32773) and dissolve (32774) write the new link masks into the strips; the
// outputs they touch get the group number the masks give, never a raw mask.
void MenuCommand(COutRoute_Dlg& strip, int command);
// The group number of output i from all twelve link masks: outputs whose equal
// masks name themselves form one group, numbered by its lowest output; any other
// output is alone under its own index (0..11, the link-group editor's numbering).
int GroupNumberFromMasks(int i, const std::array<int, kOutputs>& masks);

} // namespace striplink
