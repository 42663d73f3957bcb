#pragma once
// The main view's own link fields that the worker and the bulk operations share.
// The view owns one of these (through DeviceLink); the worker reads the connected
// flag without a lock, so it is atomic. The packet counter and the saved master
// byte belong to the user-interface thread.

#include <atomic>

namespace dsplink {

struct LinkState {
    // 1 from the moment a link is being started until it is closed.
    std::atomic<int> m_connected{0};
    // The next progress index of a bulk transfer.
    int m_packetCounter = 0;
    // Byte 6 of the system data (master on/off) while a bulk operation muted the outputs.
    int m_savedMasterOn = 0;
};

} // namespace dsplink
