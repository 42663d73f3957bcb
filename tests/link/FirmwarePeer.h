#pragma once
// A device in firmware mode for the upgrade tests: it answers firmware packets
// (block type 9 writes whose item byte is a firmware code) as a script says -
// accept, reject or stay silent, per code and for a number of times - and records
// every packet and every entry-pattern report it got. Two links carry it: an
// in-process HID transport and a TCP server on 127.0.0.1.

#include "link/DeviceFrame.h"
#include "link/Transport.h"
#include "tests/support/RequestAssembler.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace fwtest {

enum class FwAnswer { Accept, Reject, Silence };

struct FwPacket {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> payload;
};

class FirmwareScript {
public:
    // The next `times` packets of `code` get `answer`, queued behind earlier scripts
    // (times < 0: every one from now on, replacing earlier scripts of the code).
    void setAnswer(std::uint8_t code, FwAnswer answer, int times = -1);
    // The reply to one request frame (empty: no answer). Records the packet.
    std::vector<std::uint8_t> onFrame(std::span<const std::uint8_t> frame);
    void onProbeReport();

    std::vector<FwPacket> packets() const;
    int count(std::uint8_t code) const;
    int probeReports() const;
    bool waitForCount(std::uint8_t code, int n, std::chrono::milliseconds limit) const;

private:
    struct Rule {
        FwAnswer answer;
        int times;
    };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::map<std::uint8_t, std::deque<Rule>> m_rules;
    std::vector<FwPacket> m_packets;
    int m_probeReports = 0;
};

// The device as a HID device: 65-byte reports in, 65-byte reports out.
class FirmwareUsbPeer : public dsplink::Transport {
public:
    explicit FirmwareUsbPeer(FirmwareScript& script)
        : m_script(script)
    {
    }

    dsplink::TransportKind kind() const override { return dsplink::TransportKind::UsbHid; }
    bool open() override;
    bool isOpen() const override { return m_open.load(); }
    void close() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    dsplink::ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;

    int opens() const { return m_opens.load(); }

private:
    FirmwareScript& m_script;
    std::atomic<bool> m_open { false };
    std::atomic<int> m_opens { 0 };
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::vector<std::uint8_t>> m_replies;
    dsptest::RequestAssembler m_assembler;
};

// The device's network module: one client at a time on 127.0.0.1.
class FirmwareTcpPeer {
public:
    explicit FirmwareTcpPeer(FirmwareScript& script)
        : m_script(script)
    {
    }
    ~FirmwareTcpPeer();
    bool start();
    void stop();
    std::uint16_t port() const { return m_port; }
    int connections() const { return m_connections.load(); }

private:
    void serve();
    FirmwareScript& m_script;
    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_quit { false };
    std::atomic<int> m_connections { 0 };
    std::thread m_thread;
};

// The whole of a firmware image file as the tests write it.
std::vector<std::uint8_t> mcuOnlyFile(std::size_t mcuBytes, std::uint8_t seed = 1);
std::vector<std::uint8_t> dspFile(bool withMcu, std::size_t mcuBytes = 0, std::uint8_t seed = 3);

} // namespace fwtest
