#pragma once
// Trace lines for developers (the debugger output of the device program). They go
// to standard error when DSP_TRACE is set in the environment.

namespace plat {

void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool traceEnabled();
// Consistency check that reports the source position and goes on.
void reportAssert(const char* expr, const char* file, int line);

} // namespace plat

#define DSP_ASSERT(cond)                                                                                       \
    do {                                                                                                       \
        if (!(cond))                                                                                           \
            ::plat::reportAssert(#cond, __FILE__, __LINE__);                                                   \
    } while (0)
