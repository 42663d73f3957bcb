/*
 * Simulates a HID device in memory: reports written to an open handle drive a scripted peer, and
 * the peer's answers come back as input reports. A write feeds the script on the caller's thread
 * and queues each non-empty reply; a read sleeps on the condition variable until a reply, an
 * interrupt, an unplug or the timeout. Backend and handles share one state block, whose mutex
 * guards presence, counters and every handle's reply queue.
 */
#include "tests/linkwin/FirmwareHidBackend.h"

#include "link/FirmwarePacketizer.h"
#include "link/HidDiscovery.h"
#include "tests/support/RequestAssembler.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace fwtest {

// Held by shared_ptr from the backend and each handle, so a handle may outlive the backend; the
// script is only referenced and must outlive both.
struct FirmwareHidBackend::Shared {
    explicit Shared(FirmwareScript& s)
        : script(s)
    {
    }
    FirmwareScript& script;
    std::mutex mutex;
    std::condition_variable cv;
    bool present = true;
    int opens = 0;
    int refusals = 0;
    unsigned generation = 0; // bumped by every unplug
};

namespace {

class FirmwareHidDevice : public dsplink::HidDevice {
public:
    FirmwareHidDevice(std::shared_ptr<FirmwareHidBackend::Shared> shared, unsigned generation)
        : m_shared(std::move(shared))
        , m_generation(generation)
    {
    }

    int writeReport(std::span<const std::uint8_t> report) override
    {
        if (!alive() || report.size() != dsplink::kHidReportSize)
            return -1;
        bool pattern = true;
        // Byte 0 is skipped, so report[1] is compared with pattern[0], report[2] with pattern[1],
        // report[3] with pattern[0] again. One differing byte makes it frame data.
        for (std::size_t i = 1; i < report.size(); ++i)
            if (report[i] != dsplink::kFirmwareEntryPattern[(i - 1) % 2])
                pattern = false;
        if (pattern) {
            m_shared->script.onProbeReport();
            return static_cast<int>(report.size());
        }
        for (const auto& frame : m_assembler.feed(report.subspan(1))) {
            const std::vector<std::uint8_t> reply = m_shared->script.onFrame(frame);
            if (reply.empty())
                continue;
            // Byte 0 stays zero and the reply starts at byte 1; the rest is zero padding, and a
            // longer reply is cut to fit.
            std::vector<std::uint8_t> out(dsplink::kHidReportSize, 0);
            std::copy_n(reply.begin(), std::min(reply.size(), out.size() - 1), out.begin() + 1);
            {
                std::lock_guard lock(m_shared->mutex);
                m_replies.push_back(std::move(out));
            }
            m_shared->cv.notify_all();
        }
        return static_cast<int>(report.size());
    }

    int readReport(std::span<std::uint8_t> report, std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(m_shared->mutex);
        const bool woke = m_shared->cv.wait_for(
            lock, timeout, [&] { return m_interrupted || !aliveLocked() || !m_replies.empty(); });
        // Checked before the queue, so an interrupt or unplug wins over waiting replies. The
        // interrupt is used up by one read, while a lost device fails every later one.
        if (m_interrupted || !aliveLocked()) {
            m_interrupted = false;
            return -1;
        }
        if (!woke)
            return 0;
        const std::vector<std::uint8_t> r = std::move(m_replies.front());
        m_replies.pop_front();
        const std::size_t n = std::min(r.size(), report.size());
        std::copy_n(r.begin(), n, report.begin());
        return static_cast<int>(n);
    }

    void interrupt() override
    {
        {
            std::lock_guard lock(m_shared->mutex);
            m_interrupted = true;
        }
        m_shared->cv.notify_all();
    }

private:
    // The caller must hold the mutex. The generation keeps an old handle dead after replugging:
    // opened at 0, it still fails once an unplug has made it 1.
    bool aliveLocked() const { return m_shared->present && m_shared->generation == m_generation; }
    bool alive() const
    {
        std::lock_guard lock(m_shared->mutex);
        return aliveLocked();
    }

    std::shared_ptr<FirmwareHidBackend::Shared> m_shared;
    unsigned m_generation;
    dsptest::RequestAssembler m_assembler; // the writer's own (one worker writes)
    std::deque<std::vector<std::uint8_t>> m_replies; // under the shared mutex
    bool m_interrupted = false;
};

} // namespace

FirmwareHidBackend::FirmwareHidBackend(FirmwareScript& script)
    : m_shared(std::make_shared<Shared>(script))
{
}

FirmwareHidBackend::~FirmwareHidBackend() = default;

void FirmwareHidBackend::setPresent(bool present)
{
    {
        std::lock_guard lock(m_shared->mutex);
        // Only the change from present to absent counts, so repeating setPresent(false) leaves the
        // generation alone.
        if (m_shared->present && !present)
            ++m_shared->generation;
        m_shared->present = present;
    }
    m_shared->cv.notify_all();
}

void FirmwareHidBackend::refuseOpens(int n)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->refusals = n;
}

bool FirmwareHidBackend::present() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->present;
}

int FirmwareHidBackend::opens() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->opens;
}

std::vector<dsplink::HidDeviceInfo> FirmwareHidBackend::enumerate()
{
    if (!present())
        return {};
    return { { kFirmwareHidPath, dsplink::kHidVendorId, dsplink::kHidProductId, dsplink::kHidVersion } };
}

std::unique_ptr<dsplink::HidDevice> FirmwareHidBackend::open(const std::string& path)
{
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->present || path != kFirmwareHidPath)
        return nullptr;
    // After refuseOpens(3), three opens of the present device return null and the fourth succeeds;
    // refused ones are not counted in opens.
    if (m_shared->refusals > 0) {
        --m_shared->refusals;
        return nullptr;
    }
    ++m_shared->opens;
    return std::make_unique<FirmwareHidDevice>(m_shared, m_shared->generation);
}

} // namespace fwtest
