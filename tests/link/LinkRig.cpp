/*
 * Runs the program's link side against a fake device and lets tests wait for and compare the
 * outcome. Connecting brings up TCP or the fake HID device, queues the start-up reads and only
 * then starts the worker; settle waits until those reads are through. Later changes reach the
 * worker through a change source, at first the rig's own list and after useDataSet the data set's
 * polling. The images and flags are globals shared with the worker, guarded by g_sendLock. The rig
 * resets them when it is built and destroyed, so two rigs must not be alive at once.
 */
#include "tests/link/LinkRig.h"

#include "link/FrameBuilders.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/DataDefine.h"

#include <cstring>
#include <thread>

namespace dsplink {
namespace {

using namespace dsplink::frame;
using namespace std::chrono_literals;

constexpr std::size_t kMusicOffset = 296;
constexpr std::size_t kOutputOffset = 1448;
// Exclusive end of the range that patterns and comparisons cover, starting at kMusicOffset. Bytes
// before it, such as the preset name at offset 0, are never compared.
constexpr std::size_t kBlocksEnd = kOutputOffset + kOutputChannels * kOutputBlockBytes;

const std::uint8_t* liveBytes() { return g_deviceImage.data(); }
// Presets count from 1 and the array from 0, so preset 1 is element 0 and a preset of 0 would
// reach outside the array.
const std::uint8_t* storedBytes(int preset) { return g_machinePresets[preset - 1].data(); }

// Takes g_sendLock itself. The destructor calls it only after the worker, the watch and the server
// have stopped, so that nothing writes to the globals after the reset.
void resetGlobals()
{
    std::lock_guard lock(g_sendLock);
    g_connectionKind = 0;
    g_usbOpen = 0;
    g_netOpen = 0;
    g_emptyReplySeen = 0;
    g_handshakeMode = 0;
    g_transferActive = 0;
    g_firmwareMode = 0;
    g_firmwareAborting = 0;
    g_firmwareUpdateDone = 0;
    g_presetLocked = 0;
    g_unlockPending = 0;
    g_dataModified = 0;
    g_deviceSynced = 0;
    g_keepEdits = 0;
    std::memset(g_deviceImage.data(), 0, kParamImageSize);
    for (int p = 1; p <= kStoredPresets; ++p)
        std::memset(g_machinePresets[p - 1].data(), 0, kParamImageSize);
}

} // namespace

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    // One last check catches a condition that came true during the final sleep, and makes sure it
    // is tested at least once even with a limit of zero.
    return cond();
}

plat::LParam BlockingTarget::send(unsigned msg, plat::WParam w, plat::LParam l)
{
    // Recorded before the wait, so a test can see the message while its sender is still held.
    m_record.post(msg, w, l);
    std::unique_lock lock(m_mutex);
    // A cancel releases the sends that wait at that moment, as each compares against the
    // generation it started with. A send that comes later takes the new number and blocks again.
    const int gen = m_generation;
    ++m_blocked;
    // Wakes waitForBlockedSend, which shares this condition variable. Other held senders wake too,
    // find their generation unchanged and go on waiting.
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_generation != gen; });
    --m_blocked;
    return 0;
}

void BlockingTarget::cancelSends()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
    }
    m_cv.notify_all();
}

bool BlockingTarget::waitForBlockedSend(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, limit, [&] { return m_blocked > 0; });
}

dsptest::FakeImage patternImage(int seed)
{
    dsptest::FakeImage img{};
    // With seed 1 the byte at offset 296 is (2072 + 13) & 0xFF = 37, with seed 2 it is 50. Seeds
    // give the same image only if they differ by a multiple of 256. Everything outside the range
    // stays zero.
    for (std::size_t i = kMusicOffset; i < kBlocksEnd; ++i)
        img[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 13) & 0xFF);
    return img;
}

bool blocksEqual(const dsptest::FakeImage& a, const dsptest::FakeImage& b)
{
    return std::memcmp(a.data() + kMusicOffset, b.data() + kMusicOffset, kBlocksEnd - kMusicOffset) == 0;
}

LinkRig::LinkRig(bool blockingSends)
    : m_blocking(blockingSends), net(probe, blockingSends ? static_cast<plat::MessageTarget*>(&blockingView) : &view),
      link(command, blockingSends ? static_cast<plat::MessageTarget*>(&blockingView) : &view)
{
    resetGlobals();
    command.SetOwner(target());
    command.SetProgressTarget(&progress);
    link.SetNetSocket(&net);
    // Hands over one write per call, oldest first, and leaves next untouched when none waits. It
    // takes no lock itself, as m_pending belongs under g_sendLock.
    link.SetChangeSource([this](PendingWrite& next) {
        if (m_pending.empty())
            return;
        next = m_pending.front();
        m_pending.pop_front();
    });
}

LinkRig::~LinkRig()
{
    // Has to come first: the worker polls the data set through a plain pointer, so it must have
    // stopped before the set is freed.
    disconnect();
    if (data) {
        data.reset();
        for (auto& p : g_outputData)
            p = nullptr;
        // The view it points to is a member of this rig and is about to go.
        g_linkView = nullptr;
        g_deviceSynced = 0;
    }
    net.StopWatch(0);
    server.stop();
    resetGlobals();
}

plat::MessageTarget* LinkRig::target() { return m_blocking ? static_cast<plat::MessageTarget*>(&blockingView) : &view; }

bool LinkRig::connect(Wire wire)
{
    // Drops what an earlier connection left in the queue, so that the start-up reads come first.
    command.RemoveAllCommands();
    if (wire == Wire::Tcp) {
        if (!server.start(0))
            return false;
        net.SetDevice("127.0.0.1", server.port());
        // Connect refuses until the device is known to be reachable, so the watch has to run until
        // the scripted probe has answered.
        net.StartWatch();
        if (!waitUntil([&] { return net.IsReachable() != 0; }, 3s))
            return false;
        net.StopWatch(1);
        g_connectionKind = 2;
        if (net.Connect() != 1)
            return false;
        link.state().m_connected.store(1);
        // The lock ends with this branch, before the worker is started below.
        std::lock_guard lock(g_sendLock);
        g_netOpen = 1;
        bulk.RequestDeviceState(0);
    } else {
        usb = std::make_unique<HidTransport>(hid, dsptest::kFakeHidPath);
        if (!usb->open())
            return false;
        link.SetUsbTransport(usb.get());
        g_connectionKind = 1;
        g_usbOpen = 1;
        link.state().m_connected.store(1);
        std::lock_guard lock(g_sendLock);
        bulk.RequestDeviceState(0);
    }
    // Started last, when the transport, the connection kind and the queued reads are all in place.
    // A return of false before this point leaves the cleaning up to disconnect, which the
    // destructor calls.
    link.StartIoThread();
    return true;
}

void LinkRig::disconnect()
{
    // The worker stops before the socket and the transport it uses are closed. The transport
    // object itself is kept, because the link still holds its pointer.
    link.StopIoThread(1);
    net.StopWatch(1);
    net.Close();
    if (usb)
        usb->close();
    command.RemoveAllCommands();
    g_connectionKind = 0;
    g_netOpen = 0;
}

void LinkRig::settle()
{
    // The start-up reads are answered when only status requests cycle.
    waitUntil(
        [&] {
            std::lock_guard lock(g_sendLock);
            // One command may remain, since status requests keep cycling. The outcome of the wait
            // is dropped: after 3 s the test goes on regardless.
            return command.GetCommandCount() <= 1 && g_handshakeMode == 0;
        },
        3s);
    std::this_thread::sleep_for(20ms);
}

void LinkRig::changeOutputItem(int output, int item, const std::uint8_t bytes[8])
{
    std::lock_guard lock(g_sendLock);
    // The pending write names only block, output and item, not the bytes, so these have to be in
    // the image first; one lock covers both steps. After useDataSet the rig's list is no longer
    // polled, and a change made here would not reach the worker.
    std::memcpy(g_deviceImage.data() + kOutputOffset + output * kOutputBlockBytes + item * kItemBytes, bytes,
                kItemBytes);
    m_pending.push_back(PendingWrite::itemWrite(kBlockOutput, static_cast<std::uint8_t>(output),
                                                static_cast<std::uint8_t>(item)));
}

CKTV_Data& LinkRig::useDataSet()
{
    std::lock_guard lock(g_sendLock);
    // The start-up defaults, but the link that is up stays up.
    const int netOpen = g_netOpen;
    InitAllData();
    g_netOpen = netOpen;
    g_linkView = target();
    data = std::make_unique<CKTV_Data>();
    // Without this, flags left from construction could be sent as if a test had made the changes.
    data->ClearChangedFlags(0);
    // The preset already carries the name "Custom": no renaming interleaves.
    CopyStringToFixedBuffer(g_deviceImage.data(), kPresetNameSize, "Custom");
    g_presetTitle = "Custom";
    g_currentPreset = 0;
    g_deviceSynced = 1;
    // A plain pointer: the set must live as long as the worker may poll it.
    CKTV_Data* d = data.get();
    link.SetChangeSource([d](PendingWrite& next) { d->GetNextCommand(next); });
    return *data;
}

void LinkRig::setStoredPreset(int preset, const dsptest::FakeImage& image)
{
    std::lock_guard lock(g_sendLock);
    std::memcpy(g_machinePresets[preset - 1].data(), image.data(), kParamImageSize);
}

std::string LinkRig::deviceVersion() const
{
    std::lock_guard lock(g_sendLock);
    // Built with an explicit length, so zero bytes are kept and no terminator is needed.
    return std::string(reinterpret_cast<const char*>(&g_deviceVersion[0]), kVersionBytes);
}

std::vector<std::uint8_t> LinkRig::systemData() const
{
    std::lock_guard lock(g_sendLock);
    return {std::begin(g_systemData), std::begin(g_systemData) + kSystemBlockBytes};
}

std::vector<std::uint8_t> LinkRig::sourceSet() const
{
    std::lock_guard lock(g_sendLock);
    return {std::begin(g_pcSourceSet), std::begin(g_pcSourceSet) + kSystemBlockBytes};
}

bool LinkRig::liveBlocksEqual(const dsptest::FakeImage& image) const
{
    std::lock_guard lock(g_sendLock);
    return std::memcmp(liveBytes() + kMusicOffset, image.data() + kMusicOffset, kBlocksEnd - kMusicOffset) == 0;
}

bool LinkRig::storedBlocksEqual(int preset, const dsptest::FakeImage& image) const
{
    std::lock_guard lock(g_sendLock);
    return std::memcmp(storedBytes(preset) + kMusicOffset, image.data() + kMusicOffset, kBlocksEnd - kMusicOffset) == 0;
}

std::optional<dsptest::FrameRecord>
LinkRig::waitForRequest(const std::function<bool(const dsptest::FrameRecord&)>& pred, std::chrono::milliseconds limit) const
{
    std::optional<dsptest::FrameRecord> found;
    waitUntil(
        [&] {
            // Each poll searches the whole record from its beginning, so a request made before
            // this call matches too. The first match is returned, or nothing once the limit has
            // passed.
            for (const auto& r : device.requests())
                if (pred(r)) {
                    found = r;
                    return true;
                }
            return false;
        },
        limit);
    return found;
}

int LinkRig::countRequests(std::uint8_t cmd, std::uint8_t block, std::uint8_t channel) const
{
    int n = 0;
    for (const auto& r : device.requests())
        if (r.header.command == cmd && r.header.blockType == block && r.header.channel == channel)
            ++n;
    return n;
}

bool LinkRig::waitForRequestCount(std::uint8_t cmd, std::uint8_t block, std::uint8_t channel, int n,
                                  std::chrono::milliseconds limit) const
{
    // The count runs from the start of the device's record, so a test that waits for new requests
    // adds the earlier count to n.
    return waitUntil([&] { return countRequests(cmd, block, channel) >= n; }, limit);
}

bool LinkRig::waitSystemByte(std::size_t index, std::uint8_t value, std::chrono::milliseconds limit) const
{
    return waitUntil(
        [&] {
            std::lock_guard lock(g_sendLock);
            return g_systemData[index] == value;
        },
        limit);
}

bool LinkRig::waitQueueWithout(std::uint8_t block, std::chrono::milliseconds limit)
{
    return waitUntil(
        [&] {
            std::lock_guard lock(g_sendLock);
            const CSendData* head = command.GetCurCommand();
            // Only the head is looked at, so packets of the block may still wait further back. An
            // empty queue counts as success.
            return head == nullptr || head->GetFrame()[kOffBlockType] != block;
        },
        limit);
}

bool LinkRig::progressRoseTo(int top) const
{
    // Starting at -1 lets a first position of 0 pass. With top 100, the positions 0, 40, 40, 100
    // give true, while 0, 60, 40, 100 fail at the 40. No position at all gives false.
    int last = -1;
    bool reached = false;
    for (const plat::Message& m : progress.messages()) {
        if (m.msg != kMsgProgressSetPos)
            continue;
        const int pos = static_cast<int>(m.wParam);
        if (pos < last)
            return false;
        last = pos;
        reached = reached || pos == top;
    }
    return reached;
}

} // namespace dsplink
