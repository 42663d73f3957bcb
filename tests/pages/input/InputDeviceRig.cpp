/*
 * Brings up a complete link to a test server on the local host, so tests can look at the frames
 * that reach it. connect() loads the data, starts the server, opens the socket and then runs the
 * I/O thread, which draws its writes from the CKTV_Data change source. The link globals belong to
 * the process and are cleared both when a rig is made and when it goes.
 */
#include "tests/pages/input/InputDeviceRig.h"

#include "link/DeviceFrame.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitAllData.h"

#include <QCoreApplication>

#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        if (cond())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last look, in case the condition came true during the final sleep.
    return cond();
}

void clearLinkGlobals()
{
    std::lock_guard lock(g_sendLock);
    g_connectionKind = 0;
    g_netOpen = 0;
    g_usbOpen = 0;
    g_handshakeMode = 0;
    g_transferActive = 0;
    g_deviceSynced = 0;
}

} // namespace

InputDeviceRig::InputDeviceRig()
{
    clearLinkGlobals();
    m_command.SetOwner(&m_view);
    m_link.SetNetSocket(&m_net);
}

InputDeviceRig::~InputDeviceRig()
{
    // The I/O thread goes first, since it works with the socket and the data that are closed or
    // destroyed after it.
    if (m_started)
        m_link.StopIoThread(1);
    m_net.StopWatch(1);
    m_net.Close();
    server.stop();
    m_command.RemoveAllCommands();
    clearLinkGlobals();
    g_linkView = nullptr;
}

bool InputDeviceRig::connect()
{
    {
        std::lock_guard lock(g_sendLock);
        InitAllData();
        m_data = std::make_unique<CKTV_Data>();
        m_data->ClearChangedFlags(0);
        // The preset already carries the name "Custom": no renaming interleaves.
        CopyStringToFixedBuffer(g_deviceImage.data(), kPresetNameSize, "Custom");
        g_presetTitle = "Custom";
    }
    g_linkView = &m_view;
    if (!server.start(0))
        return false;
    m_net.SetDevice("127.0.0.1", server.port());
    m_net.StartWatch();
    if (!waitUntil([&] { return m_net.IsReachable() != 0; }, 3s))
        return false;
    m_net.StopWatch(1);
    g_connectionKind = kConnectionTcp;
    if (m_net.Connect() != 1)
        return false;
    m_link.state().m_connected.store(1);
    {
        std::lock_guard lock(g_sendLock);
        g_netOpen = 1;
    }
    CKTV_Data* d = m_data.get();
    // Installed before the thread starts. It holds a bare pointer, so m_data must outlive the
    // thread.
    m_link.SetChangeSource([d](PendingWrite& next) { d->GetNextCommand(next); });
    g_deviceSynced = 1;
    m_link.StartIoThread();
    m_started = true;
    // Drops the frames recorded while connecting, so that the waits and counts look at the test's
    // own writes.
    device.clearRecords();
    return true;
}

std::optional<dsptest::FrameRecord> InputDeviceRig::waitForWrite(
    std::uint8_t block, std::uint8_t channel, std::uint8_t item, std::chrono::milliseconds limit)
{
    std::optional<dsptest::FrameRecord> found;
    waitUntil(
        [&] {
            // Searches from the start of the records and removes none, so an earlier matching
            // write satisfies the wait at once.
            for (const dsptest::FrameRecord& r : device.requests())
                if (r.header.command == dsplink::frame::kCommandWrite && r.header.blockType == block
                    && r.header.channel == channel && r.header.item == item) {
                    found = r;
                    return true;
                }
            return false;
        },
        limit);
    return found;
}

int InputDeviceRig::countWrites(std::uint8_t block, std::uint8_t channel, std::uint8_t item) const
{
    // Counts what has arrived so far, without waiting or running events.
    int n = 0;
    for (const dsptest::FrameRecord& r : device.requests())
        n += (r.header.command == dsplink::frame::kCommandWrite && r.header.blockType == block
                 && r.header.channel == channel && r.header.item == item)
            ? 1
            : 0;
    return n;
}
