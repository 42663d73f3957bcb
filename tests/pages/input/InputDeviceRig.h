#pragma once
// A connected program side for the page tests: the command queue and the I/O
// worker talking TCP to the fake device on 127.0.0.1, with a real data set whose
// change polling feeds the worker, its setters marking changes as for a
// synchronised device. What a page edits then travels as it would to hardware.

#include "link/CKTVCommand.h"
#include "link/CNet_Socket.h"
#include "link/DeviceLink.h"
#include "link/NetProbe.h"
#include "model/KTV_Data.h"
#include "platform/RecordingTarget.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeTcpServer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class InputDeviceRig {
public:
    InputDeviceRig();
    ~InputDeviceRig();
    InputDeviceRig(const InputDeviceRig&) = delete;
    InputDeviceRig& operator=(const InputDeviceRig&) = delete;

    // Serves the fake device, connects, starts the worker and binds the data set.
    bool connect();
    CKTV_Data& data() { return *m_data; }

    // The first write request to (block, channel, item) after the records were
    // cleared, waiting up to `limit` while the UI thread's events run.
    std::optional<dsptest::FrameRecord> waitForWrite(
        std::uint8_t block, std::uint8_t channel, std::uint8_t item, std::chrono::milliseconds limit);
    int countWrites(std::uint8_t block, std::uint8_t channel, std::uint8_t item) const;

    dsptest::FakeDevice device;
    dsptest::FakeTcpServer server { device };

private:
    class LoopbackProbe : public dsplink::NetProbe {
    public:
        bool subnetReachable(const std::string&) override { return true; }
        bool ping(const std::string& ip) override { return ip == "127.0.0.1"; }
    };

    LoopbackProbe m_probe;
    plat::RecordingTarget m_view;
    CKTVCommand m_command;
    dsplink::CNet_Socket m_net { m_probe, &m_view };
    dsplink::DeviceLink m_link { m_command, &m_view };
    std::unique_ptr<CKTV_Data> m_data;
    bool m_started = false;
};
