#pragma once
// A message target for tests: records every message, answers send() with a
// settable result, and lets a test wait for a message to arrive.

#include "platform/Messages.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace plat {

class RecordingTarget : public MessageTarget {
public:
    void post(unsigned msg, WParam wParam = 0, LParam lParam = 0) override;
    LParam send(unsigned msg, WParam wParam = 0, LParam lParam = 0) override;

    // Called (on the sender's thread) for every message before it is recorded.
    void setHandler(std::function<LParam(const Message&)> handler);

    std::vector<Message> messages() const;
    std::size_t count(unsigned msg) const;
    void clear();
    // Waits until a message `msg` has been recorded `n` times in all.
    bool waitFor(unsigned msg, std::size_t n = 1,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::optional<Message> last(unsigned msg) const;

private:
    LParam record(const Message& m);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Message> m_messages;
    std::function<LParam(const Message&)> m_handler;
};

} // namespace plat
