#pragma once
// The TCP link to the device's Wi-Fi module: one blocking IPv4 client socket with
// fixed send and receive time-outs.

#include "link/Transport.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace dsplink {

constexpr std::chrono::milliseconds kNetSendTimeout{1000};
constexpr std::chrono::milliseconds kNetReceiveTimeout{1000};

class TcpTransport : public Transport {
public:
    // `address` must be dotted IPv4 text; anything else never opens.
    TcpTransport(std::string address, std::uint16_t port);
    ~TcpTransport() override;

    TransportKind kind() const override { return TransportKind::Tcp; }
    bool open() override;
    bool isOpen() const override;
    void close() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    ReadResult read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;

    std::string address() const;
    std::uint16_t port() const;
    // Takes effect at the next open().
    void setEndpoint(std::string address, std::uint16_t port);

    // The time-outs given to every new socket.
    void setTimeouts(std::chrono::milliseconds send, std::chrono::milliseconds receive);

private:
    struct Socket;
    std::shared_ptr<Socket> socket() const;

    std::string m_address;
    std::uint16_t m_port;
    std::chrono::milliseconds m_sendTimeout = kNetSendTimeout;
    std::chrono::milliseconds m_receiveTimeout = kNetReceiveTimeout;
    mutable std::mutex m_mutex;
    std::shared_ptr<Socket> m_socket;
};

// True for a dotted IPv4 address text ("a.b.c.d", each 0..255, digits only).
bool isDottedIPv4(const std::string& text);

} // namespace dsplink
