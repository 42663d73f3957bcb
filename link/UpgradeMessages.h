#pragma once
// What the firmware upgrade tells the upgrade dialog and the main view. Threads
// never touch the dialog: the worker and the poll thread post these messages to
// the dialog's message target, which shows them on the user-interface thread.

#include "platform/Messages.h"

namespace dsplink {

// To the main view: the update ended with the end packet accepted (lParam 57).
constexpr unsigned WM_FIRMWARE_DONE = plat::WM_USER + 151;
constexpr plat::LParam kFirmwareDoneMark = 57;
// To the main view: a network update could not reconnect.
constexpr unsigned WM_FIRMWARE_FAILED = plat::WM_USER + 158;

// To the dialog: result of a reopen attempt of the poll thread (lParam 1 opened, 0 failed).
constexpr unsigned WM_UPGRADE_REOPEN_RESULT = plat::WM_USER + 200;
// To the dialog: the status line shows wParam (an UpgradeStatus).
constexpr unsigned WM_UPGRADE_STATUS = plat::WM_USER + 201;
// To the dialog: the progress bar's range is 0 .. wParam.
constexpr unsigned WM_UPGRADE_PROGRESS_RANGE = plat::WM_USER + 202;
// To the dialog: the progress bar's position is wParam.
constexpr unsigned WM_UPGRADE_PROGRESS_POS = plat::WM_USER + 203;

enum class UpgradeStatus : int {
    Empty = 0,
    ConnectedUsb,
    ConnectedNet,
    Erasing,
    Begins,
    Programming,
    Done,
    Failed,
};

// The status line's text in the language g_chineseUi chooses (UTF-8).
const char* UpgradeStatusText(UpgradeStatus status, bool chinese);

} // namespace dsplink
