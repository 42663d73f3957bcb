/*
 * Plays the device's side of a firmware upgrade over an in-process HID link and a loopback TCP
 * link, and builds image files to send. Either link cuts the received bytes into frames with a
 * RequestAssembler and passes each frame to a FirmwareScript, which records it and returns the
 * scripted reply. On HID this happens inside the caller's write() and the reply waits in a queue
 * for read(); on TCP the peer's own thread does it all. The script has its own mutex because it
 * can be queried while a link is feeding it.
 */
#include "tests/link/FirmwarePeer.h"

#include "link/FirmwareImage.h"
#include "link/FirmwarePacketizer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace fwtest {
namespace fr = dsplink::frame;

void FirmwareScript::setAnswer(std::uint8_t code, FwAnswer answer, int times)
{
    std::lock_guard lock(m_mutex);
    if (times < 0)
        m_rules[code].clear(); // a standing answer replaces what was scripted before
    m_rules[code].push_back({ answer, times });
}

// The code that selects the rules is the frame's channel byte. A frame that fails to parse is
// neither recorded nor answered. A parsed one is recorded and uses up a scripted answer even if it
// turns out below not to be a system write.
std::vector<std::uint8_t> FirmwareScript::onFrame(std::span<const std::uint8_t> frame)
{
    fr::FrameHeader h;
    std::vector<std::uint8_t> payload;
    if (!fr::parseFrame(frame, h, payload))
        return {};
    FwAnswer answer = FwAnswer::Accept;
    {
        std::lock_guard lock(m_mutex);
        m_packets.push_back({ h.channel, payload });
        auto& rules = m_rules[h.channel];
        if (!rules.empty()) {
            Rule& r = rules.front();
            answer = r.answer;
            // With times 2 the first packet leaves 1 and the second reaches 0 and drops the rule;
            // a standing rule with -1 is not counted down and stays in front. The answer is copied
            // first because pop_front destroys r.
            if (r.times > 0 && --r.times == 0)
                rules.pop_front();
        }
    }
    m_cv.notify_all();
    if (h.command != fr::kCommandWrite || h.blockType != fr::kBlockSystem || answer == FwAnswer::Silence)
        return {};
    return fr::makeReply(
        answer == FwAnswer::Accept ? fr::kReplyAck : fr::kReplyReject, h.preset, h.blockType, h.channel, h.item);
}

void FirmwareScript::onProbeReport()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_probeReports;
    }
    m_cv.notify_all();
}

std::vector<FwPacket> FirmwareScript::packets() const
{
    std::lock_guard lock(m_mutex);
    return m_packets;
}

int FirmwareScript::count(std::uint8_t code) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_packets.begin(), m_packets.end(), [code](const FwPacket& p) { return p.code == code; }));
}

int FirmwareScript::probeReports() const
{
    std::lock_guard lock(m_mutex);
    return m_probeReports;
}

bool FirmwareScript::waitForCount(std::uint8_t code, int n, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // The predicate runs with m_mutex held, so it counts for itself: count() would lock the same
    // non-recursive mutex again. The result is false if the limit passes with fewer than n
    // packets.
    return m_cv.wait_for(lock, limit, [&] {
        return std::count_if(m_packets.begin(), m_packets.end(), [code](const FwPacket& p) { return p.code == code; })
            >= n;
    });
}

// ---- HID -------------------------------------------------------------------------

bool FirmwareUsbPeer::open()
{
    std::lock_guard lock(m_mutex);
    m_replies.clear();
    m_assembler.reset();
    m_open.store(true);
    m_opens.fetch_add(1);
    return true;
}

void FirmwareUsbPeer::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_open.store(false);
        m_replies.clear();
    }
    // Wakes a read() in progress so that it reports Closed instead of sitting out its timeout.
    m_cv.notify_all();
}

bool FirmwareUsbPeer::write(std::span<const std::uint8_t> bytes)
{
    if (!m_open.load() || bytes.size() != dsplink::kHidReportSize)
        return false;
    bool pattern = true;
    // Byte 0 takes no part: byte 1 is compared with pattern[0], byte 2 with pattern[1], byte 3
    // with pattern[0] again. One differing byte makes the report ordinary frame data.
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if (bytes[i] != dsplink::kFirmwareEntryPattern[(i - 1) % 2])
            pattern = false;
    if (pattern) {
        m_script.onProbeReport();
        return true;
    }
    std::vector<std::vector<std::uint8_t>> frames;
    {
        std::lock_guard lock(m_mutex);
        frames = m_assembler.feed(bytes.subspan(1));
    }
    for (const auto& f : frames) {
        std::vector<std::uint8_t> reply = m_script.onFrame(f);
        if (reply.empty())
            continue;
        std::vector<std::uint8_t> report(dsplink::kHidReportSize, 0);
        // The reply starts at byte 1, behind a zero byte, with zeros after it; what does not fit
        // in the rest of the report is cut off.
        std::copy_n(reply.begin(), std::min(reply.size(), report.size() - 1), report.begin() + 1);
        {
            std::lock_guard lock(m_mutex);
            m_replies.push_back(std::move(report));
        }
        m_cv.notify_all();
    }
    return true;
}

dsplink::ReadResult FirmwareUsbPeer::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_cv.wait_for(lock, timeout, [&] { return !m_open.load() || !m_replies.empty(); }))
        return { dsplink::ReadStatus::Timeout, 0 };
    if (!m_open.load())
        return { dsplink::ReadStatus::Closed, 0 };
    const auto report = std::move(m_replies.front());
    m_replies.pop_front();
    // A buffer smaller than the report gets its first bytes and the rest is lost, since the report
    // has already left the queue.
    const std::size_t n = std::min(buffer.size(), report.size());
    std::copy_n(report.begin(), n, buffer.begin());
    return { dsplink::ReadStatus::Data, n };
}

// ---- TCP -------------------------------------------------------------------------

FirmwareTcpPeer::~FirmwareTcpPeer()
{
    stop();
}

bool FirmwareTcpPeer::start()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname reads it back, and m_port is set
    // before the thread starts.
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 4) != 0)
        return false;
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void FirmwareTcpPeer::stop()
{
    m_quit.store(true);
    // The join comes before the close so that serve() is no longer polling the descriptor. An idle
    // serve() notices m_quit after at most one 20 ms poll.
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

void FirmwareTcpPeer::serve()
{
    int client = -1;
    dsptest::RequestAssembler assembler;
    std::uint8_t last = 0;
    while (!m_quit.load()) {
        pollfd fds[2] = { { m_listen, POLLIN, 0 }, { client, POLLIN, 0 } };
        const int n = ::poll(fds, client >= 0 ? 2 : 1, 20);
        if (n <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                if (client >= 0)
                    ::close(client); // the newest connection wins, as the module does
                client = c;
                assembler.reset();
                m_connections.fetch_add(1);
            }
            // fds[1] may describe the client just closed, so its events are dropped and poll runs
            // again.
            continue;
        }
        if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::uint8_t buf[512];
            const ssize_t got = ::recv(client, buf, sizeof buf, 0);
            if (got <= 0) {
                ::close(client);
                client = -1;
                continue;
            }
            const std::span<const std::uint8_t> bytes(buf, static_cast<std::size_t>(got));
            // TCP has no report boundaries, so each adjacent pair of pattern bytes counts as one
            // probe report, even when split between two reads. The same bytes also go on to the
            // assembler.
            for (const std::uint8_t b : bytes) {
                if (last == dsplink::kFirmwareEntryPattern[0] && b == dsplink::kFirmwareEntryPattern[1])
                    m_script.onProbeReport();
                last = b;
            }
            for (const auto& f : assembler.feed(bytes)) {
                const std::vector<std::uint8_t> reply = m_script.onFrame(f);
                if (!reply.empty())
                    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
    }
    if (client >= 0)
        ::close(client);
}

// ---- files -----------------------------------------------------------------------

std::vector<std::uint8_t> mcuOnlyFile(std::size_t mcuBytes, std::uint8_t seed)
{
    std::vector<std::uint8_t> f(dsplink::kMcuImageOffsetSmall + mcuBytes);
    std::memcpy(f.data(), dsplink::kMcuMagic, dsplink::kFirmwareMagicBytes);
    for (std::size_t i = 0; i < mcuBytes; ++i)
        f[dsplink::kMcuImageOffsetSmall + i] = static_cast<std::uint8_t>(seed + i * 7);
    return f;
}

std::vector<std::uint8_t> dspFile(bool withMcu, std::size_t mcuBytes, std::uint8_t seed)
{
    std::vector<std::uint8_t> f(dsplink::kMcuMagicOffsetLarge);
    std::memcpy(f.data(), dsplink::kDspMagic, dsplink::kFirmwareMagicBytes);
    // i * 13 alone repeats every 256 bytes; adding i >> 8 makes those stretches differ. With seed
    // 3, byte 0 is 3 and byte 256 is 4.
    for (std::size_t i = 0; i < dsplink::kDspImageBytes; ++i)
        f[dsplink::kDspImageOffset + i] = static_cast<std::uint8_t>(seed + i * 13 + (i >> 8));
    if (withMcu) {
        f.resize(dsplink::kMcuImageOffsetLarge + mcuBytes);
        std::memcpy(f.data() + dsplink::kMcuMagicOffsetLarge, dsplink::kMcuMagic, dsplink::kFirmwareMagicBytes);
        for (std::size_t i = 0; i < mcuBytes; ++i)
            f[dsplink::kMcuImageOffsetLarge + i] = static_cast<std::uint8_t>(seed * 5 + i);
    }
    return f;
}

} // namespace fwtest
