#pragma once
// Serves a FakeDevice over TCP on 127.0.0.1, one connection at a time, the way the
// device's Wi-Fi module does. Port 0 picks an ephemeral port.

#include "tests/support/FakeDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace dsptest {

class FakeTcpServer {
public:
    explicit FakeTcpServer(FakeDevice& device);
    ~FakeTcpServer();
    FakeTcpServer(const FakeTcpServer&) = delete;
    FakeTcpServer& operator=(const FakeTcpServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port). False when the port cannot be had.
    bool start(std::uint16_t port = 0);
    void stop();
    std::uint16_t port() const { return m_port; }
    // Closes the connection of the moment (the peer sees the link closed).
    void dropConnection();
    // Connections accepted so far.
    int connectionCount() const { return m_connections.load(); }
    bool hasClient() const { return m_clientOpen.load(); }

private:
    void run();
    void serve(int fd);

    FakeDevice& m_device;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_drop { false };
    std::atomic<int> m_connections { 0 };
    std::atomic<bool> m_clientOpen { false };
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
};

} // namespace dsptest
