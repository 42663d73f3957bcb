/*
 * Runs one thread that accepts a loopback client, serves it until either side ends the link, and
 * then accepts the next. Received bytes are collected into requests, the FakeDevice answers them,
 * and its writes go out in order on the same socket. stop() and dropConnection() only set atomic
 * flags for that thread, which looks at them between short polls, so no socket is closed while it
 * is in use.
 */
#include "tests/support/FakeTcpServer.h"

#include "tests/support/RequestAssembler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace dsptest {

namespace {

constexpr int kPollMs = 20;
constexpr std::size_t kReadChunk = 512;
// Between the single-byte writes of a split answer, so they travel apart.
constexpr auto kSplitPause = std::chrono::microseconds(300);

bool sendAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could end the whole test process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

FakeTcpServer::FakeTcpServer(FakeDevice& device)
    : m_device(device)
{
}

FakeTcpServer::~FakeTcpServer()
{
    stop();
}

bool FakeTcpServer::start(std::uint16_t port)
{
    if (m_thread.joinable())
        return true;
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    // Lets a fixed port be bound again soon after a stop, while old connections are still in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only, never another address
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 4) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    // With port 0 the kernel has chosen the number by now, so it is read back; port() is valid as
    // soon as start() returns true.
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void FakeTcpServer::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

void FakeTcpServer::dropConnection()
{
    // Takes effect when serve() next tests its loop condition, so the link may stay open briefly
    // after this returns.
    m_drop = true;
}

void FakeTcpServer::run()
{
    while (!m_stop) {
        pollfd p { m_listenFd, POLLIN, 0 };
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        // Further clients wait in the listen backlog until serve() returns.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Without this, Nagle's algorithm could merge the single-byte writes of a split answer.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++m_connections;
        // A drop asked for while no client was connected is forgotten here and does not hit the
        // new one.
        m_drop = false;
        m_clientOpen = true;
        serve(fd);
        m_clientOpen = false;
        ::close(fd);
    }
}

void FakeTcpServer::serve(int fd)
{
    // New for each connection, so half a request from one client never runs into the next.
    RequestAssembler assembler;
    std::uint8_t buf[kReadChunk];
    while (!m_stop && !m_drop) {
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return; // the program closed the link
        for (const auto& request : assembler.feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)))) {
            const DeviceOutput out = m_device.onRequest(request);
            // Returning is enough to close the link, as run() closes the socket; requests left
            // from this chunk go unanswered.
            if (out.closeLink)
                return;
            const auto delay = m_device.answerDelay();
            if (delay.count() > 0)
                std::this_thread::sleep_for(delay);
            for (std::size_t i = 0; i < out.writes.size(); ++i) {
                if (!sendAll(fd, out.writes[i]))
                    return;
                if (out.writes.size() > 1)
                    std::this_thread::sleep_for(kSplitPause);
            }
        }
    }
}

} // namespace dsptest
