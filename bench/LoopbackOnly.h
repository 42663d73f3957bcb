#pragma once
// The benchmarks' child processes run the program with the settings their parent
// wrote (device address 127.0.0.1 in a temporary folder). Started by hand with other
// settings they would reach for a real device's address, so they refuse instead.

#include "platform/Settings.h"

#include <cstdio>
#include <string>

namespace bench {

inline bool settingsAreLoopback()
{
    const plat::Settings settings;
    const std::string ip = settings.readString("Net", "DeviceIp", std::string());
    if (ip.rfind("127.", 0) == 0)
        return true;
    std::fprintf(stderr, "the device address in the settings is not on 127.0.0.0/8; run the benchmark without arguments\n");
    return false;
}

} // namespace bench
