#pragma once
// The framework socket the main view carries besides the TCP client. No operation of
// the program creates or connects it: the device link runs on CNet_Socket. It keeps
// its two callers: closing the network link closes it (nothing to close while it
// holds no socket), and the firmware write calls its send hook before every report
// or frame it sends.
//
// Given a connected socket (Attach), its receive handler hands what arrived, at most
// one network buffer (400 bytes), to the reply parser, and a blocking call on it is
// cancelled after one second.
//
// Threads: the user-interface thread only; the send hook from the worker (it does
// nothing).

#include <atomic>
#include <chrono>
#include <cstdint>

class CKTVCommand;

namespace dsplink {

constexpr std::chrono::milliseconds kClientSocketBlockingLimit { 1000 };

class CClientSocket {
public:
    explicit CClientSocket(CKTVCommand* parser = nullptr)
        : m_parser(parser)
    {
    }
    ~CClientSocket();
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;

    void SetParser(CKTVCommand* parser) { m_parser = parser; }
    // Takes a connected socket descriptor (owned from now on); false for none.
    bool Attach(int fd);
    bool IsOpen() const { return m_fd >= 0; }
    // Data arrived: one receive of up to 400 bytes into a buffer of its own (the
    // worker fills the shared network buffer), handed to the parser. Called without
    // g_sendLock: the parser takes it itself and posts its messages after it.
    // Returns the bytes handed over; 0 with no socket, an error code or no data.
    int OnReceive(int errorCode);
    // A blocking call that has been running for `elapsed`: true (cancel it) from one
    // second on.
    static bool OnMessagePending(std::chrono::milliseconds elapsed) { return elapsed >= kClientSocketBlockingLimit; }
    // Closes the socket; nothing happens without one.
    void Close();
    // Called before each firmware write with the report or frame; nothing to do.
    void OnSendHook(const std::uint8_t* report, int length);

    int SendHooks() const { return m_sendHooks.load(); }

private:
    CKTVCommand* m_parser = nullptr;
    int m_fd = -1;
    std::atomic<int> m_sendHooks { 0 };
};

} // namespace dsplink
