#pragma once
// Messages that the command object sends its owner (the main view) and the
// transfer window's progress bar when replies arrive. All are posted, except
// kMsgSystemDataReceived for the speaker-type items, which is sent and waited for.

#include "platform/Messages.h"

namespace dsplink {

// wParam preset number, lParam 0: the last output block of a read is in the live image.
constexpr unsigned kMsgPresetReceived = plat::WM_USER + 110;
// wParam 6: the last block of the all-presets read arrived.
constexpr unsigned kMsgAllPresetsReceived = plat::WM_USER + 111;
// wParam 0 (item 6, or after the mode table) or 1 (item 7).
constexpr unsigned kMsgSystemDataReceived = plat::WM_USER + 112;
// lParam the number of status values stored.
constexpr unsigned kMsgDeviceStatus = plat::WM_USER + 113;
// lParam 1 write batch, 0 read batch: the last packet of a bulk transfer was answered.
constexpr unsigned kMsgTransferDone = plat::WM_USER + 150;
// A data reply without data: the device has no valid firmware.
constexpr unsigned kMsgFirmwareRequired = plat::WM_USER + 160;
// The firmware version text arrived in g_deviceVersion.
constexpr unsigned kMsgVersionReceived = plat::WM_USER + 161;
// lParam 1 acknowledged, 0 rejected: a long command was answered.
constexpr unsigned kMsgLongCommandDone = plat::WM_USER + 300;

// To the progress bar: wParam the new position.
constexpr unsigned kMsgProgressSetPos = plat::WM_USER + 2; // the progress bar's own set-position message

} // namespace dsplink
