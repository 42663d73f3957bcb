#pragma once
// The marks by which running instances of the program tell each other which USB
// device each has open: one value per open device path under the settings key
// "USB", shared by every instance through the settings file.
//
// A mark records the process that set it (pid and the process's start time), so a
// mark left behind by an instance that died counts as stale: it blocks nothing
// and is cleaned away by the next look at it. Checking and setting a mark happen
// under one file lock, so two instances cannot both claim the same device.

#include "platform/Settings.h"

#include <string>

namespace dsplink {

constexpr const char* kUsbMarkKey = "USB";

class UsbInUseMarks {
public:
    explicit UsbInUseMarks(plat::Settings& settings);

    // True when no live process (this one included) holds a mark for `path`.
    bool IsDeviceFree(const std::string& path);
    // Claims `path` for this process. False when another live process holds it;
    // this process's own mark is simply renewed.
    bool MarkDeviceInUse(const std::string& path);
    // Drops this process's mark of `path` (marks of other live processes stay).
    void UnmarkDeviceInUse(const std::string& path);
    // Drops every mark: used when no matching device is present at all, so no mark
    // can be valid.
    void ResetUsbKey();

    // The value name a path is stored under (the settings file keeps '/' and '\'
    // for its own groups).
    static std::string markName(const std::string& path);
    // The mark this process writes.
    static std::string ownMark();
    // Whether a mark names a process that is still running.
    static bool markIsLive(const std::string& mark);

private:
    // Holder of the mark of `path`: 0 none (or stale, then removed), 1 this process,
    // 2 another live process. The caller holds the file lock.
    int holderLocked(const std::string& path);

    plat::Settings& m_settings;
};

} // namespace dsplink
