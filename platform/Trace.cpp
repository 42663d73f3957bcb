/*
 * Formats developer messages onto standard error; trace lines depend on an environment switch,
 * while failed assertions are printed regardless.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace plat {

bool traceEnabled()
{
    // Read once, on the first call; a variable set to an empty value also counts.
    static const bool enabled = std::getenv("DSP_TRACE") != nullptr;
    return enabled;
}

void trace(const char* format, ...)
{
    if (!traceEnabled())
        return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void reportAssert(const char* expr, const char* file, int line)
{
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expr, file, line);
}

} // namespace plat
