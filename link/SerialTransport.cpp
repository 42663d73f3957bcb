/*
 * Drives a serial port through termios with raw, non-blocking I/O, leaving the waiting to poll.
 * Each operation takes its own shared reference to the Port, and read and write poll its wake
 * eventfd together with the port. Closing detaches the Port and signals that eventfd, which ends a
 * pending wait. The mutex protects only the m_port pointer, not the I/O itself.
 */
#include "link/SerialTransport.h"

#include "platform/Trace.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace dsplink {

namespace {

struct SpeedEntry {
    int baud;
    speed_t speed;
};

// A rate must be listed here to be usable: speed_t values are codes that need not equal the
// number, so baud is not passed through.
constexpr SpeedEntry kSpeeds[] = {
    { 1200, B1200 },
    { 2400, B2400 },
    { 4800, B4800 },
    { 9600, B9600 },
    { 19200, B19200 },
    { 38400, B38400 },
    { 57600, B57600 },
    { 115200, B115200 },
    { 230400, B230400 },
};

bool speedFor(int baud, speed_t& out)
{
    for (const auto& e : kSpeeds)
        if (e.baud == baud) {
            out = e.speed;
            return true;
        }
    return false;
}

tcflag_t sizeFlag(int dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    case 8:
        return CS8;
    default:
        return 0;
    }
}

} // namespace

// The descriptor and the wake-up eventfd travel together, so a read that is still
// polling when another thread closes the port keeps valid descriptors until it
// returns.
struct SerialTransport::Port {
    int fd = -1;
    int wake = -1;
    ~Port()
    {
        if (fd >= 0)
            ::close(fd);
        if (wake >= 0)
            ::close(wake);
    }
};

SerialTransport::SerialTransport(std::string portName, SerialSettings settings)
    : m_portName(std::move(portName))
    , m_settings(settings)
{
}

SerialTransport::~SerialTransport()
{
    close();
}

std::string SerialTransport::devicePathFor(const std::string& portName)
{
    // "ttyS0" becomes "/dev/ttyS0"; a name that contains a slash is taken as a path already.
    if (portName.find('/') != std::string::npos)
        return portName;
    return "/dev/" + portName;
}

std::string SerialTransport::devicePath() const
{
    return devicePathFor(m_portName);
}

void SerialTransport::setSetupErrorHandler(SetupErrorHandler handler)
{
    // Set this before open, which calls the handler on its own thread while configuring; no lock
    // guards the handler.
    m_onSetupError = std::move(handler);
}

std::shared_ptr<SerialTransport::Port> SerialTransport::port() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

bool SerialTransport::open()
{
    if (isOpen())
        return true;
    if (m_portName.empty())
        return false;
    const std::string path = devicePath();
    auto p = std::make_shared<Port>();
    // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the port from becoming
    // the controlling terminal.
    p->fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (p->fd < 0) {
        plat::trace("serial port %s cannot be opened (errno %d)", path.c_str(), errno);
        return false;
    }
    // From here on an early return drops p, and the Port destructor closes whatever descriptors it
    // holds.
    if (!::isatty(p->fd)) {
        plat::trace("%s is not a serial port", path.c_str());
        return false;
    }
    p->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (p->wake < 0)
        return false;
    // Nobody else may open the port while we hold it.
    ::ioctl(p->fd, TIOCEXCL);
    // A setup failure is reported by configure and does not fail open. The flush that follows
    // drops bytes received under the earlier settings.
    configure(p->fd);
    ::tcflush(p->fd, TCIOFLUSH);
    std::lock_guard lock(m_mutex);
    m_port = std::move(p);
    return true;
}

void SerialTransport::configure(int fd)
{
    // The error code comes in as an argument because tracing could change errno before the handler
    // sees it.
    auto fail = [this](const char* step, int error) {
        plat::trace("serial port %s: %s failed (errno %d)", m_portName.c_str(), step, error);
        if (m_onSetupError)
            m_onSetupError(step, error);
    };

    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) {
        fail(kStepGetState, errno);
        return;
    }
    speed_t speed = 0;
    const tcflag_t size = sizeFlag(m_settings.dataBits);
    const char parity = m_settings.parity;
    // Checked before anything is applied, so a refused combination leaves the port with the
    // settings it had. No system call has failed here, hence the explicit EINVAL.
    if (!speedFor(m_settings.baud, speed) || size == 0 || (parity != 'N' && parity != 'E' && parity != 'O')
        || (m_settings.stopBits != 1 && m_settings.stopBits != 2)) {
        fail(kStepBuildState, EINVAL);
        return;
    }
    // Raw bytes both ways: no echo, no line editing, no signal characters, no
    // CR/LF translation, no XON/XOFF; the frames carry every byte value.
    ::cfmakeraw(&tio);
    // The size, parity and stop fields are cleared first because the new values are only ORed in.
    // CLOCAL ignores the modem status lines and CREAD enables the receiver.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | CLOCAL | CREAD;
    // 'E' sets PARENB alone, 'O' adds PARODD, and 'N' leaves both clear.
    if (parity != 'N') {
        tio.c_cflag |= PARENB;
        if (parity == 'O')
            tio.c_cflag |= PARODD;
    }
    if (m_settings.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Reads never block in the driver; waiting is done with poll().
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        fail(kStepSetState, errno);
        return;
    }
    // RTS on, as the device expects; a port without modem lines (a pseudo-terminal)
    // has none to raise, which is fine.
    int rts = TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &rts);
}

bool SerialTransport::isOpen() const
{
    return port() != nullptr;
}

void SerialTransport::close()
{
    std::shared_ptr<Port> p;
    {
        std::lock_guard lock(m_mutex);
        p = std::move(m_port);
        m_port.reset();
    }
    if (p) {
        // Nothing drains this eventfd, so it stays readable for each thread that still holds the
        // Port. A later open makes a new Port with its own eventfd and does not inherit the
        // signal.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(p->wake, &one, sizeof one);
    }
}

bool SerialTransport::write(std::span<const std::uint8_t> bytes)
{
    const auto p = port();
    if (!p)
        return false;
    // The driver may take only part of the data, so done advances until everything is accepted.
    // False can therefore come after some bytes have already gone out.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(p->fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd fds[2] = { { p->fd, POLLOUT, 0 }, { p->wake, POLLIN, 0 } };
        // The time limit applies to each wait, not to the whole write; every accepted piece starts
        // a fresh one.
        const int ready = ::poll(fds, 2, static_cast<int>(kSerialWriteTimeout.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (fds[1].revents & POLLIN) || (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            return false;
    }
    return true;
}

ReadResult SerialTransport::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
{
    const auto p = port();
    if (!p)
        return { ReadStatus::Closed, 0 };
    if (buffer.empty())
        return { ReadStatus::Timeout, 0 };
    pollfd fds[2] = { { p->fd, POLLIN, 0 }, { p->wake, POLLIN, 0 } };
    int ready;
    do {
        // A negative timeout waits without limit; close still ends it through the wake descriptor.
        ready = ::poll(fds, 2, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return { ReadStatus::Error, 0 };
    // Tested before the port itself, so a close wins even when received bytes are waiting.
    if (fds[1].revents & POLLIN)
        return { ReadStatus::Closed, 0 };
    if (ready == 0)
        return { ReadStatus::Timeout, 0 };
    if (fds[0].revents & POLLNVAL)
        return { ReadStatus::Error, 0 };
    // The read comes before the hang-up test, so bytes that arrived before the other end left are
    // still delivered.
    const ssize_t n = ::read(p->fd, buffer.data(), buffer.size());
    if (n > 0)
        return { ReadStatus::Data, static_cast<std::size_t>(n) };
    // Nothing was lost in this case, so it counts as a time-out and the caller can simply read
    // again.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return { ReadStatus::Timeout, 0 };
    // Ready but nothing to read, or EIO: the other end hung up.
    if (n == 0 || errno == EIO || (fds[0].revents & POLLHUP))
        return { ReadStatus::Closed, 0 };
    return { ReadStatus::Error, 0 };
}

bool SerialTransport::purge()
{
    const auto p = port();
    return p && ::tcflush(p->fd, TCIOFLUSH) == 0;
}

bool SerialTransport::purgeInput()
{
    const auto p = port();
    return p && ::tcflush(p->fd, TCIFLUSH) == 0;
}

int SerialTransport::bytesWaiting() const
{
    // 0 means open with nothing received; -1 means closed or that the query failed.
    const auto p = port();
    if (!p)
        return -1;
    int n = 0;
    if (::ioctl(p->fd, FIONREAD, &n) != 0)
        return -1;
    return n;
}

bool SerialTransport::hungUp() const
{
    const auto p = port();
    if (!p)
        return true;
    // No events are requested because poll reports hang-up, error and invalid descriptors
    // regardless. The zero timeout makes this a look without waiting.
    pollfd fd { p->fd, 0, 0 };
    // An interrupted poll says nothing about the line, so it does not count as a hang-up.
    if (::poll(&fd, 1, 0) < 0)
        return errno != EINTR;
    return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int SerialTransport::nativeHandle() const
{
    // The descriptor stays owned by the Port, and the reference taken here ends on return, so the
    // number is valid only while the transport stays open.
    const auto p = port();
    return p ? p->fd : -1;
}

} // namespace dsplink
