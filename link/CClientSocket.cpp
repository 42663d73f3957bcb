/*
 * Owns at most one socket descriptor and passes what a single non-blocking read yields to the
 * reply parser.
 */
#include "link/CClientSocket.h"

#include "link/CKTVCommand.h"
#include "model/Globals.h"

#include <array>
#include <cerrno>
#include <span>
#include <sys/socket.h>
#include <unistd.h>

namespace dsplink {

CClientSocket::~CClientSocket()
{
    Close();
}

bool CClientSocket::Attach(int fd)
{
    if (fd < 0)
        return false;
    // Releases the descriptor held so far, which would otherwise leak when m_fd is overwritten.
    Close();
    m_fd = fd;
    return true;
}

int CClientSocket::OnReceive(int errorCode)
{
    if (errorCode != 0 || m_fd < 0 || m_parser == nullptr)
        return 0;
    std::array<std::uint8_t, kNetReceiveBufferSize> buffer {};
    ssize_t n = 0;
    // Only an interrupted call is repeated; with MSG_DONTWAIT an empty socket fails at once and
    // ends up as 0 below, as does a closed peer.
    do {
        n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    m_parser->OnNetData(std::span<std::uint8_t>(buffer), static_cast<int>(n));
    return static_cast<int>(n);
}

void CClientSocket::Close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

void CClientSocket::OnSendHook(const std::uint8_t* /*report*/, int /*length*/)
{
    // Nothing is sent on this socket; the count lets a test see the hook was reached.
    ++m_sendHooks;
}

} // namespace dsplink
