/*
 * Opens, uses and shuts one IPv4 stream socket behind the Transport interface. open() copies the
 * settings under m_mutex, connects without the lock and publishes the finished socket in m_socket
 * at the very end. write() and read() take a shared reference through socket() and then work
 * unlocked, so close() can detach the socket and shut it down while they are blocked. The settings
 * given by setEndpoint() and setTimeouts() are read only when a new socket is made.
 */
#include "link/TcpTransport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dsplink {

// Closes the descriptor only when the last user (a read in the worker, say) lets
// go, so a close from another thread can never hand a reused descriptor to a read.
struct TcpTransport::Socket {
    int fd = -1;
    explicit Socket(int f) : fd(f) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
};

namespace {

// Splits milliseconds into whole seconds and the rest in microseconds: 1500 ms gives 1 s and
// 500000 us. A zero result means no limit to SO_SNDTIMEO and SO_RCVTIMEO, not an immediate return.
timeval toTimeval(std::chrono::milliseconds ms)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

// Returns 0 on time-out, a negative value on failure and otherwise the events poll() reported.
// Those may be POLLERR or POLLHUP alone, so a positive result means only that the socket has news;
// the caller must still ask it what happened.
int pollOne(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return r;
        return p.revents;
    }
}

} // namespace

bool isDottedIPv4(const std::string& text)
{
    int parts = 0;
    std::size_t i = 0;
    // The bound is <= so that text ending in a dot gets one more pass: "1.2.3." comes back here at
    // its end, finds no digits and is refused. Empty text fails the same way.
    while (i <= text.size()) {
        std::size_t digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
            // Stopping at the fourth digit keeps value at 9999 or less, so a long run of digits
            // cannot overflow it.
            if (digits > 3)
                return false;
        }
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        if (i == text.size())
            break;
        // After a number only a dot may follow, and not after the fourth number, so "1.2.3.4." and
        // "1.2.3.4.5" both fail here.
        if (text[i] != '.' || parts == 4)
            return false;
        ++i;
    }
    return parts == 4;
}

TcpTransport::TcpTransport(std::string address, std::uint16_t port)
    : m_address(std::move(address)), m_port(port)
{
}

TcpTransport::~TcpTransport() { close(); }

std::string TcpTransport::address() const
{
    std::lock_guard lock(m_mutex);
    return m_address;
}

std::uint16_t TcpTransport::port() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

void TcpTransport::setEndpoint(std::string address, std::uint16_t port)
{
    std::lock_guard lock(m_mutex);
    m_address = std::move(address);
    m_port = port;
}

void TcpTransport::setTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds receive)
{
    std::lock_guard lock(m_mutex);
    m_sendTimeout = send;
    m_receiveTimeout = receive;
}

bool TcpTransport::open()
{
    std::chrono::milliseconds sendTimeout;
    std::chrono::milliseconds receiveTimeout;
    std::string address;
    std::uint16_t port = 0;
    {
        // The lock covers only the copying. Holding it through the connect would block close(),
        // isOpen() and the setters for as long as the send time-out.
        std::lock_guard lock(m_mutex);
        if (m_socket)
            return true;
        sendTimeout = m_sendTimeout;
        receiveTimeout = m_receiveTimeout;
        address = m_address;
        port = m_port;
    }
    if (!isDottedIPv4(address))
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
        return false;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // From here the descriptor belongs to sock, so each early return below closes it.
    auto sock = std::make_shared<Socket>(fd);
    const timeval snd = toTimeval(sendTimeout);
    const timeval rcv = toTimeval(receiveTimeout);
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd) != 0
        || ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv) != 0)
        return false;
    // Frames are small and each waits for its answer: send them at once.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    // Connect without blocking longer than the send time-out.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (rc != 0) {
        // On a non-blocking socket EINPROGRESS is the normal answer to connect(); other errors are
        // final.
        if (errno != EINPROGRESS)
            return false;
        if (pollOne(fd, POLLOUT, sendTimeout) <= 0)
            return false;
        // Becoming writable says only that the attempt has ended. SO_ERROR tells how: 0 when
        // connected, otherwise the errno of the failure.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return false;
    }
    ::fcntl(fd, F_SETFL, flags);

    std::lock_guard lock(m_mutex);
    // Another open() may have published its socket while this one was connecting. The first one
    // stays, and this one is closed when sock goes out of scope.
    if (!m_socket)
        m_socket = std::move(sock);
    return true;
}

bool TcpTransport::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_socket != nullptr;
}

void TcpTransport::close()
{
    std::shared_ptr<Socket> sock;
    {
        std::lock_guard lock(m_mutex);
        // After the swap new calls find no socket and a second close() has nothing to do, while
        // calls already under way keep their own reference.
        sock.swap(m_socket);
    }
    // Wakes a read or write blocked in another thread; the descriptor itself is
    // closed by whoever lets go of it last.
    if (sock)
        ::shutdown(sock->fd, SHUT_RDWR);
}

std::shared_ptr<TcpTransport::Socket> TcpTransport::socket() const
{
    std::lock_guard lock(m_mutex);
    return m_socket;
}

// Repeats send() until the whole span is out, since one call may take only a part. An expired send
// time-out also ends in false, and by then the first bytes of the frame may already be on the
// wire. An empty span succeeds without sending.
bool TcpTransport::write(std::span<const std::uint8_t> bytes)
{
    const std::shared_ptr<Socket> sock = socket();
    if (!sock)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a broken connection into an error return; without it SIGPIPE could
        // end the process.
        const ssize_t n = ::send(sock->fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The caller's time-out is kept by poll(), not by the socket's receive time-out. The buffer must
// not be empty, because a recv() of zero bytes returns 0 and would be reported as Closed.
ReadResult TcpTransport::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
{
    const std::shared_ptr<Socket> sock = socket();
    if (!sock)
        return {ReadStatus::Closed, 0};
    const int ev = pollOne(sock->fd, POLLIN, timeout);
    if (ev == 0)
        return {ReadStatus::Timeout, 0};
    if (ev < 0)
        return {ReadStatus::Error, 0};
    for (;;) {
        // MSG_DONTWAIT keeps a wake-up without data from blocking here; it comes back as Timeout
        // instead.
        const ssize_t n = ::recv(sock->fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0)
            return {ReadStatus::Data, static_cast<std::size_t>(n)};
        // Zero bytes mean an orderly end of the stream, by the peer or by the shutdown() in
        // close().
        if (n == 0)
            return {ReadStatus::Closed, 0};
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {ReadStatus::Timeout, 0};
        if (errno == ECONNRESET || errno == ECONNABORTED || errno == EPIPE)
            return {ReadStatus::Closed, 0};
        return {ReadStatus::Error, 0};
    }
}

} // namespace dsplink
