#pragma once
// Messages of the master volume strip and the mixer page, as the main view hears
// them (posted; wParam and lParam as listed).

#include "platform/Messages.h"

namespace mixmsg {

// Master strip -> view. wParam: the strip's child-window id (read by nobody).
constexpr unsigned kMasterVolume = plat::WM_USER + 8024; // lParam: new volume 0..66
constexpr unsigned kDelayUnitPicked = plat::WM_USER + 8025; // lParam: list index + 1
constexpr unsigned kMixerButton = plat::WM_USER + 8026; // lParam: new button state

// Column -> page.
constexpr unsigned kRowSelected = plat::WM_USER + 8028; // wParam: row 1..16, 0 none
constexpr unsigned kColumnSelected = plat::WM_USER + 8029; // wParam: output index
constexpr unsigned kColumnValue = plat::WM_USER + 8030; // wParam: MixSelection*, lParam: level

// Page -> view.
constexpr unsigned kMixLevel = plat::WM_USER + 8031; // as kColumnValue
constexpr unsigned kSelectOutput = plat::WM_USER + 8032; // as kColumnSelected

} // namespace mixmsg

// What a column's value report points at: the column's output and the row that
// changed last. The view reads it when the message arrives.
struct MixSelection {
    int output = 0; // 0..11
    int row = 0; // 0 none, 1..16
};
