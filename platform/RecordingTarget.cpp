/*
 * Passes posted and sent messages alike through record(), which runs the handler on the calling
 * thread, appends the message to a list and wakes waiting threads. The queries read that list
 * under the same mutex; messages() returns a copy, so later records do not alter it.
 */
#include "platform/RecordingTarget.h"

#include <algorithm>

namespace plat {

void RecordingTarget::post(unsigned msg, WParam wParam, LParam lParam) { record({msg, wParam, lParam}); }

LParam RecordingTarget::send(unsigned msg, WParam wParam, LParam lParam) { return record({msg, wParam, lParam}); }

void RecordingTarget::setHandler(std::function<LParam(const Message&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

LParam RecordingTarget::record(const Message& m)
{
    std::function<LParam(const Message&)> handler;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that it runs unlocked: a handler can then query this target, replace the
        // handler or send again. A message sent from inside it is recorded before the outer one.
        handler = m_handler;
    }
    LParam result = handler ? handler(m) : 0;
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(m);
    }
    m_cv.notify_all();
    return result;
}

std::vector<Message> RecordingTarget::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::size_t RecordingTarget::count(unsigned msg) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_messages.begin(), m_messages.end(), [msg](const Message& m) { return m.msg == msg; }));
}

void RecordingTarget::clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

bool RecordingTarget::waitFor(unsigned msg, std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Counts from the last clear(), so messages recorded before the call count too, and n = 0
    // succeeds at once.
    return m_cv.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count_if(m_messages.begin(), m_messages.end(),
                                                      [msg](const Message& m) { return m.msg == msg; })) >= n;
    });
}

std::optional<Message> RecordingTarget::last(unsigned msg) const
{
    std::lock_guard lock(m_mutex);
    // Searched from the end, so the newest match is found first.
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it)
        if (it->msg == msg)
            return *it;
    return std::nullopt;
}

} // namespace plat
