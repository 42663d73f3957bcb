/*
 * Runs one thread that polls the master of a pseudo-terminal, collects the bytes into requests,
 * passes them to the FakeDevice and writes the answers back. While that thread runs, it alone
 * closes the master; other threads ask for it through atomic flags, which it checks between polls.
 * m_writeMutex covers writes and the close, so inject() can be called from a test while answers
 * are going out.
 */
#include "tests/support/FakePtyServer.h"

#include "tests/support/RequestAssembler.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace dsptest {

namespace {

constexpr int kPollMs = 20;
constexpr std::size_t kReadChunk = 512;
// Between the single-byte writes of a split answer, so they travel apart.
constexpr auto kSplitPause = std::chrono::microseconds(300);
// Limit for one wait on a full line, not for a whole answer; each bit of progress allows a fresh
// wait.
constexpr auto kWriteWaitMs = 1000;

} // namespace

FakePtyServer::FakePtyServer(FakeDevice& device)
    : m_device(device)
{
}

FakePtyServer::~FakePtyServer()
{
    stop();
}

bool FakePtyServer::start()
{
    // A running server is left as it is, even after a hang-up; a new pair needs stop() first.
    if (m_thread.joinable())
        return true;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return false;
    }
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    const int hold = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hold < 0) {
        ::close(master);
        return false;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slaveHold = hold;
    m_slavePath = name;
    m_stop = false;
    m_hangUpRequest = false;
    m_hungUp = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void FakePtyServer::stop()
{
    m_stop = true;
    // Joined before the descriptors are closed, so run() never polls a closed one. The thread
    // notices m_stop after at most one poll when idle.
    if (m_thread.joinable())
        m_thread.join();
    closeMaster();
    if (m_slaveHold >= 0) {
        ::close(m_slaveHold);
        m_slaveHold = -1;
    }
}

void FakePtyServer::hangUp()
{
    // The wait below is at most 200 steps of 5 ms, about one second. Without a running thread
    // nobody would act on the flag, so the master is closed directly.
    m_hangUpRequest = true;
    // Wait (bounded) until the server thread has closed the master, so a test can
    // rely on the line being gone when this returns.
    for (int i = 0; i < 200 && m_thread.joinable() && !m_hungUp; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!m_thread.joinable())
        closeMaster();
}

void FakePtyServer::closeMaster()
{
    std::lock_guard lock(m_writeMutex);
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
        // Set only when a master was really closed; stop() comes through here too, so isHungUp()
        // is also true after it, until the next start().
        m_hungUp = true;
    }
}

bool FakePtyServer::inject(const std::vector<std::uint8_t>& bytes)
{
    return writeAll(bytes);
}

bool FakePtyServer::writeAll(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(m_writeMutex);
    if (m_master < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        // The master is non-blocking, so a full buffer shows as EAGAIN; wait for room and go on
        // from the bytes already written.
        pollfd p { m_master, POLLOUT, 0 };
        if (::poll(&p, 1, kWriteWaitMs) <= 0)
            return false;
    }
    return true;
}

void FakePtyServer::run()
{
    RequestAssembler assembler;
    std::uint8_t buf[kReadChunk];
    while (!m_stop) {
        if (m_hangUpRequest.exchange(false)) {
            closeMaster();
            // Half a request from before the hang-up must not be joined to later bytes.
            assembler.reset();
        }
        int fd;
        {
            std::lock_guard lock(m_writeMutex);
            // The copy stays valid without the lock, because only this thread closes the master
            // while it runs.
            fd = m_master;
        }
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
            continue;
        }
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready <= 0 || !(p.revents & POLLIN))
            continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            continue;
        m_received += static_cast<std::size_t>(n);
        for (const auto& request : assembler.feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)))) {
            const DeviceOutput out = m_device.onRequest(request);
            if (out.closeLink) {
                closeMaster();
                // Further requests from the same chunk are dropped with the line.
                break;
            }
            const auto delay = m_device.answerDelay();
            if (delay.count() > 0)
                std::this_thread::sleep_for(delay);
            for (const auto& w : out.writes) {
                if (!writeAll(w))
                    break;
                // Only an answer in several writes is paced; a single write goes out without a
                // pause.
                if (out.writes.size() > 1)
                    std::this_thread::sleep_for(kSplitPause);
            }
        }
    }
}

} // namespace dsptest
