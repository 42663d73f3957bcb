/*
 * Plays a HID bus in memory, so the program's HID code can run against a FakeDevice without
 * hardware. One mutex-guarded state block is shared by the backend and the handles and monitors it
 * gives out, so it lives as long as the last of them. Writing a report does the work on the
 * caller's thread: requests are reassembled, answered by the FakeDevice and cut into input reports
 * that wait in the handle's own queue until read. Where both locks are needed, the handle's mutex
 * is taken before the shared one.
 */
#include "tests/support/FakeHidBackend.h"

#include "tests/support/RequestAssembler.h"

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace dsptest {

namespace fr = dsplink::frame;

struct FakeHidBackend::Shared {
    // The open flag is set by open() and cleared by the handle's destructor, not by setPresent(),
    // so after a replug the path opens again only once its old handle is destroyed.
    struct Interface {
        dsplink::HidDeviceInfo info;
        FakeDevice* device = nullptr;
        bool open = false;
    };
    mutable std::mutex mutex;
    std::vector<Interface> interfaces;
    bool present = true;
    int openCount = 0;
    std::uint64_t generation = 0; // changes on every unplug, so old handles fail
    std::vector<std::vector<std::uint8_t>> written;
    bool changeNotes = false;
    int enumerations = 0;
    std::vector<int> noteFds; // of the monitors handed out and still alive

    // Caller holds the mutex.
    void note()
    {
        // An eventfd takes eight bytes per write and adds them to its counter, so notes that pile
        // up unread merge into one larger count.
        const std::uint64_t one = 1;
        for (int fd : noteFds)
            [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    }
};

namespace {

// An open handle. It borrows the FakeDevice by reference, so the device must outlive it. m_mutex
// guards the inbox and the two end flags, which lets one thread write while another waits in
// readReport().
class FakeHidDevice : public dsplink::HidDevice {
public:
    FakeHidDevice(
        std::shared_ptr<FakeHidBackend::Shared> shared, std::string path, FakeDevice& device, std::uint64_t generation)
        : m_shared(std::move(shared))
        , m_path(std::move(path))
        , m_device(device)
        , m_generation(generation)
    {
    }

    ~FakeHidDevice() override
    {
        std::lock_guard lock(m_shared->mutex);
        for (auto& i : m_shared->interfaces)
            if (i.info.path == m_path && i.open) {
                i.open = false;
                --m_shared->openCount;
            }
    }

    int writeReport(std::span<const std::uint8_t> report) override
    {
        if (!alive() || report.size() != fr::kHidReportBytes || report[0] != fr::kHidReportId)
            return -1;
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->written.emplace_back(report.begin(), report.end());
        }
        // The id byte is dropped before reassembly. A report that completes no request still
        // counts as written; it just brings no answer yet.
        for (const auto& request : m_assembler.feed(report.subspan(1))) {
            const DeviceOutput out = m_device.onRequest(request);
            const auto delay = m_device.answerDelay();
            if (delay.count() > 0)
                std::this_thread::sleep_for(delay);
            // Locked only after the delay, so a waiting reader can still time out or be
            // interrupted while the answer is held back.
            std::lock_guard lock(m_mutex);
            if (out.closeLink) {
                // Never cleared again: from here on reads fail, even with pieces still queued.
                m_gone = true;
            } else {
                // Everything the device answers travels as contiguous 64-byte pieces.
                std::vector<std::uint8_t> bytes;
                for (const auto& w : out.writes)
                    bytes.insert(bytes.end(), w.begin(), w.end());
                // An answer of 100 bytes becomes two pieces: 64 bytes, then 36 followed by 28
                // zeros. Copying starts at index 1, which leaves the id byte 0. An empty answer
                // queues nothing, so the reader runs into its timeout.
                for (std::size_t at = 0; at < bytes.size(); at += fr::kHidPieceBytes) {
                    std::vector<std::uint8_t> piece(fr::kHidReportBytes, 0);
                    const std::size_t n = std::min(fr::kHidPieceBytes, bytes.size() - at);
                    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, piece.begin() + 1);
                    m_inbox.push_back(std::move(piece));
                }
            }
            m_cv.notify_all();
        }
        return static_cast<int>(report.size());
    }

    // Returns the number of bytes copied, 0 on timeout and -1 once the handle is interrupted, gone
    // or unplugged. With a zero timeout and an empty inbox it returns 0 without waiting.
    int readReport(std::span<std::uint8_t> report, std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_mutex);
        const auto until = std::chrono::steady_clock::now() + timeout;
        // Unplugging is seen within one short wait.
        constexpr auto kStep = std::chrono::milliseconds(10);
        while (m_inbox.empty()) {
            if (m_interrupted || m_gone || !alive())
                return -1;
            const auto now = std::chrono::steady_clock::now();
            if (now >= until)
                return 0;
            // Unplugging changes the shared state without signalling m_cv, so a long timeout is
            // slept in short steps with alive() asked after each.
            m_cv.wait_for(lock, std::min<std::chrono::steady_clock::duration>(kStep, until - now));
        }
        // A filled inbox skips the loop above, so the end conditions are tested here too; pieces
        // queued before an unplug are not handed out after it.
        if (m_interrupted || m_gone || !alive())
            return -1;
        const std::vector<std::uint8_t> piece = std::move(m_inbox.front());
        m_inbox.pop_front();
        // A smaller buffer gets the front of the piece and the rest is lost, as the piece has
        // already left the queue.
        const std::size_t n = std::min(report.size(), piece.size());
        std::copy_n(piece.begin(), n, report.begin());
        return static_cast<int>(n);
    }

    void interrupt() override
    {
        std::lock_guard lock(m_mutex);
        // Stays set, so later reads fail as well as the one now waiting.
        m_interrupted = true;
        m_cv.notify_all();
    }

private:
    // A handle opened at generation 0 fails after an unplug raises it to 1, and keeps failing
    // after the replug: present is true again, but 1 is not 0.
    bool alive() const
    {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->present && m_shared->generation == m_generation;
    }

    std::shared_ptr<FakeHidBackend::Shared> m_shared;
    std::string m_path;
    FakeDevice& m_device;
    std::uint64_t m_generation;
    RequestAssembler m_assembler;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::vector<std::uint8_t>> m_inbox;
    bool m_interrupted = false;
    bool m_gone = false;
};

class FakeChangeMonitor : public dsplink::HidChangeMonitor {
public:
    FakeChangeMonitor(std::shared_ptr<FakeHidBackend::Shared> shared, int fd) : m_shared(std::move(shared)), m_fd(fd) {}
    ~FakeChangeMonitor() override
    {
        {
            // Taken off the list before the close, so note() cannot write to a descriptor number
            // that has been closed or reused.
            std::lock_guard lock(m_shared->mutex);
            std::erase(m_shared->noteFds, m_fd);
        }
        ::close(m_fd);
    }
    FakeChangeMonitor(const FakeChangeMonitor&) = delete;
    FakeChangeMonitor& operator=(const FakeChangeMonitor&) = delete;

    int fd() const override { return m_fd; }
    // Reading an eventfd returns its counter and resets it to zero, so three notes give one true
    // and then false. The descriptor is non-blocking: with nothing noted the read fails at once.
    bool drain() override
    {
        std::uint64_t count = 0;
        return ::read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
    }

private:
    std::shared_ptr<FakeHidBackend::Shared> m_shared;
    int m_fd;
};

} // namespace

FakeHidBackend::FakeHidBackend(FakeDevice& device)
    : m_shared(std::make_shared<Shared>())
{
    addInterface({ kFakeHidPath, kFakeVendorId, kFakeProductId, kFakeRelease }, &device);
}

FakeHidBackend::~FakeHidBackend() = default;

void FakeHidBackend::addInterface(const dsplink::HidDeviceInfo& info, FakeDevice* device)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->interfaces.push_back({ info, device, false });
    m_shared->note();
}

void FakeHidBackend::removeAllInterfaces()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->interfaces.clear();
    // The bus itself stays present here, so only the new generation makes the open handles fail.
    ++m_shared->generation;
    m_shared->note();
}

void FakeHidBackend::setPresent(bool present)
{
    std::lock_guard lock(m_shared->mutex);
    // Only the step from present to absent is an unplug; repeating setPresent(false) sends a note
    // but leaves the generation alone.
    if (m_shared->present && !present)
        ++m_shared->generation;
    m_shared->present = present;
    m_shared->note();
}

void FakeHidBackend::enableChangeNotes()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->changeNotes = true;
}

int FakeHidBackend::enumerateCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->enumerations;
}

std::unique_ptr<dsplink::HidChangeMonitor> FakeHidBackend::changeMonitor()
{
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->changeNotes)
        return nullptr;
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return nullptr;
    m_shared->noteFds.push_back(fd);
    return std::make_unique<FakeChangeMonitor>(m_shared, fd);
}

int FakeHidBackend::openCount() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->openCount;
}

std::vector<std::vector<std::uint8_t>> FakeHidBackend::writtenReports() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->written;
}

std::vector<dsplink::HidDeviceInfo> FakeHidBackend::enumerate()
{
    std::lock_guard lock(m_shared->mutex);
    std::vector<dsplink::HidDeviceInfo> list;
    // Counted ahead of the presence check, so looking at an unplugged bus counts too.
    ++m_shared->enumerations;
    if (!m_shared->present)
        return list;
    for (const auto& i : m_shared->interfaces)
        list.push_back(i.info);
    return list;
}

std::unique_ptr<dsplink::HidDevice> FakeHidBackend::open(const std::string& path)
{
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->present)
        return nullptr;
    for (auto& i : m_shared->interfaces) {
        if (i.info.path != path)
            continue;
        if (!i.device || i.open)
            return nullptr; // exclusive, as the real device
        i.open = true;
        ++m_shared->openCount;
        // The mutex is held from the presence check to here, so no unplug can slip in before the
        // handle takes its generation.
        return std::make_unique<FakeHidDevice>(m_shared, path, *i.device, m_shared->generation);
    }
    return nullptr;
}

} // namespace dsptest
