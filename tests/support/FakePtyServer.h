#pragma once
// Serves a FakeDevice on the master side of a pseudo-terminal, the way the device
// answers on its serial line. The program opens slavePath() as its COM port.
//
// The server keeps a descriptor of the slave open itself, so the master never
// reads as hung up before the program has opened the port; hangUp() closes the
// master, which the program's side sees as the line gone (POLLHUP, EIO).

#include "tests/support/FakeDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dsptest {

class FakePtyServer {
public:
    explicit FakePtyServer(FakeDevice& device);
    ~FakePtyServer();
    FakePtyServer(const FakePtyServer&) = delete;
    FakePtyServer& operator=(const FakePtyServer&) = delete;

    // Creates the pseudo-terminal pair and starts answering. False when no pair can
    // be had.
    bool start();
    void stop();
    // The device path of the slave ("/dev/pts/N"); empty before start().
    const std::string& slavePath() const { return m_slavePath; }
    // Closes the master: the line is gone for the program's side.
    void hangUp();
    bool isHungUp() const { return m_hungUp.load(); }
    // Writes raw bytes to the program, outside any request (noise, stray answers).
    bool inject(const std::vector<std::uint8_t>& bytes);
    // Bytes read from the program so far, request or not.
    std::size_t bytesReceived() const { return m_received.load(); }

private:
    void run();
    bool writeAll(const std::vector<std::uint8_t>& bytes);
    void closeMaster();

    FakeDevice& m_device;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_hangUpRequest { false };
    std::atomic<bool> m_hungUp { false };
    std::atomic<std::size_t> m_received { 0 };
    std::mutex m_writeMutex; // one writer on the master at a time
    int m_master = -1;
    int m_slaveHold = -1;
    std::string m_slavePath;
};

} // namespace dsptest
