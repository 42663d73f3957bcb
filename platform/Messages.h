#pragma once
// Window-message numbers and the target they are sent to. Components talk upward
// with (msg, wParam, lParam) triples exactly as the device program always did;
// the receiving side decides which thread handles them.

#include <cstdint>

namespace plat {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;

constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_NOTIFY = 0x004E;
constexpr unsigned WM_TIMER = 0x0113;

struct Message {
    unsigned msg = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    bool operator==(const Message&) const = default;
};

// Receiver of posted and sent messages. post() never blocks. send() runs the
// handler and returns its result; when called from another thread it blocks until
// the handler has run on the receiver's thread, or until cancelSends() is called
// (then it returns 0 without the handler having run).
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void post(unsigned msg, WParam wParam = 0, LParam lParam = 0) = 0;
    virtual LParam send(unsigned msg, WParam wParam = 0, LParam lParam = 0) = 0;
    // Releases every send() that is waiting now; used by a thread that is about
    // to wait for the sender to finish, so the two can never wait on each other.
    virtual void cancelSends() {}
};

} // namespace plat
