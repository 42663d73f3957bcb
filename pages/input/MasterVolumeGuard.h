#pragma once
// The view's side of the master strip: the 1.5 s guard that keeps device status
// replies from moving the volume back while the user is moving it, and the steps
// the view takes on a strip report, on a status reply and on a full refresh. The
// view owns one guard; the clock is injectable so the hold can be tested.

#include "platform/Clock.h"

#include <chrono>

class CGainDlg;
class InDialogHost;

class MasterVolumeGuard {
public:
    static constexpr std::chrono::milliseconds kHold { 1500 };
    static constexpr int kVolumeDefault = 60; // 0 dB, for a stored value out of range

    explicit MasterVolumeGuard(const plat::Clock* clock = nullptr);

    void Start();
    void Stop() { m_running = false; }
    bool IsRunning() const;

    // WM_USER+8024: takes the strip's volume when it differs from the stored one,
    // starts the guard, unmutes and marks the system block. True when it was taken.
    bool OnStripReport(CGainDlg& strip, InDialogHost* view);
    // A status reply's master volume: shown only while the guard is not running.
    bool OnDeviceVolume(CGainDlg& strip, int volume);
    // A full refresh: the stored volume (out of range: 0 dB) and the mute state.
    static void Refresh(CGainDlg& strip);

    // Bytes 0-1 of g_systemData, low byte first.
    static int StoredVolume();
    static void StoreVolume(int volume);

private:
    const plat::Clock* m_clock;
    plat::Clock::time_point m_until {};
    bool m_running = false;
};
