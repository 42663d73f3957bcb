#pragma once
// A connected program side for the link tests and the benchmark: command queue,
// worker, bulk operations and TCP client wired to a fake device served on
// 127.0.0.1 or through the in-process fake HID device.

#include "link/BulkTransfer.h"
#include "link/CKTVCommand.h"
#include "link/CNet_Socket.h"
#include "link/DeviceLink.h"
#include "link/HidTransport.h"
#include "link/NetProbe.h"
#include "platform/RecordingTarget.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/FakeTcpServer.h"

#include "model/KTV_Data.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dsplink {

enum class Wire { Tcp, Usb };

// The subnet test and the ping, answered as a test says.
class ScriptedProbe : public NetProbe {
public:
    std::atomic<bool> subnet{true};
    std::atomic<bool> answer{true};
    bool subnetReachable(const std::string&) override { return subnet.load(); }
    bool ping(const std::string& ip) override { return answer.load() && ip == "127.0.0.1"; }
};

// The transfer window and message boxes of the view.
class RecordingUi : public TransferUi {
public:
    void ShowTransferProgress(int show) override { m_shown.store(show); }
    void SetTransferProgressRange(int upper) override { m_upper.store(upper); }
    void SetFactoryResetMode() override { m_factoryMode.store(true); }
    void ShowMessageBox(const std::string&, int) override { ++m_boxes; }
    bool ChooseAllPresetsFile() override { return m_choose.load(); }

    int rangeUpper() const { return m_upper.load(); }
    int shown() const { return m_shown.load(); }
    int boxes() const { return m_boxes.load(); }
    std::atomic<bool> m_choose{true};

private:
    std::atomic<int> m_shown{-1};
    std::atomic<int> m_upper{-1};
    std::atomic<bool> m_factoryMode{false};
    std::atomic<int> m_boxes{0};
};

// A view whose synchronous messages wait for a user-interface thread that never
// comes: only cancelSends releases them. Posts are recorded in `record`.
class BlockingTarget : public plat::MessageTarget {
public:
    explicit BlockingTarget(plat::RecordingTarget& record) : m_record(record) {}
    void post(unsigned msg, plat::WParam w, plat::LParam l) override { m_record.post(msg, w, l); }
    plat::LParam send(unsigned msg, plat::WParam w, plat::LParam l) override;
    void cancelSends() override;
    bool waitForBlockedSend(std::chrono::milliseconds limit);

private:
    plat::RecordingTarget& m_record;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_blocked = 0;
    int m_generation = 0;
};

// A recognisable image: every byte of the channel blocks depends on its offset and the seed.
dsptest::FakeImage patternImage(int seed);
// Equal in the music-input and output blocks (what the bulk transfers carry).
bool blocksEqual(const dsptest::FakeImage& a, const dsptest::FakeImage& b);

class LinkRig {
    bool m_blocking; // first: the members below are wired to the target it picks

public:
    explicit LinkRig(bool blockingSends = false);
    ~LinkRig();

    bool connect(Wire wire);
    void disconnect();
    // Waits until the start-up reads have been answered and only status requests remain.
    void settle();

    // The model side: an output item changed (bytes in the live image, then the
    // polling hands it to the worker).
    void changeOutputItem(int output, int item, const std::uint8_t bytes[8]);
    // A real data set (start-up defaults) whose change polling feeds the worker
    // from now on, its setters marking changes as for a synchronised device.
    CKTV_Data& useDataSet();
    std::unique_ptr<CKTV_Data> data;
    void setStoredPreset(int preset, const dsptest::FakeImage& image);

    std::string deviceVersion() const;
    std::vector<std::uint8_t> systemData() const;
    std::vector<std::uint8_t> sourceSet() const;
    bool liveBlocksEqual(const dsptest::FakeImage& image) const;
    bool storedBlocksEqual(int preset, const dsptest::FakeImage& image) const;

    std::optional<dsptest::FrameRecord> waitForRequest(const std::function<bool(const dsptest::FrameRecord&)>& pred,
                                                       std::chrono::milliseconds limit) const;
    int countRequests(std::uint8_t command, std::uint8_t block, std::uint8_t channel) const;
    bool waitForRequestCount(std::uint8_t command, std::uint8_t block, std::uint8_t channel, int n,
                             std::chrono::milliseconds limit) const;
    bool waitSystemByte(std::size_t index, std::uint8_t value, std::chrono::milliseconds limit) const;
    // Waits until no packet of `block` is at the head of the queue.
    bool waitQueueWithout(std::uint8_t block, std::chrono::milliseconds limit);
    // The progress bar got `top` and never went backwards.
    bool progressRoseTo(int top) const;

    dsptest::FakeDevice device;
    dsptest::FakeTcpServer server{device};
    dsptest::FakeHidBackend hid{device};
    std::unique_ptr<HidTransport> usb;
    plat::RecordingTarget view;
    BlockingTarget blockingView{view};
    plat::RecordingTarget progress;
    ScriptedProbe probe;
    CKTVCommand command;
    CNet_Socket net;
    DeviceLink link;
    RecordingUi ui;
    BulkTransfer bulk{link, ui};

private:
    plat::MessageTarget* target();
    std::deque<PendingWrite> m_pending; // under g_sendLock
};

// Polls `cond` every few milliseconds until it holds or `limit` passed.
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit);

} // namespace dsplink
