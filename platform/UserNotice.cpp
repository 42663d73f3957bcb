/*
 * Hands notices to a replaceable sink, or to the trace when none is installed.
 */
#include "platform/UserNotice.h"

#include "platform/Trace.h"

#include <mutex>

namespace plat {

namespace {
std::mutex g_sinkMutex;
NoticeSink g_sink;
} // namespace

void setNoticeSink(NoticeSink sink)
{
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void requestNotice(const std::string& text, unsigned type, int code)
{
    NoticeSink sink;
    {
        std::lock_guard lock(g_sinkMutex);
        // The copy lets the sink run unlocked, so it may itself call setNoticeSink without
        // deadlock.
        sink = g_sink;
    }
    if (sink)
        sink({text, type, code});
    else
        trace("notice: %s", text.c_str());
}

} // namespace plat
