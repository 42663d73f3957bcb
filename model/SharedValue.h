#pragma once
// A value the UI thread writes and the I/O worker reads (or the other way round)
// without a lock: each field stands alone, so relaxed single-word atomics are all
// the polling needs, and they keep the access defined.

#include <atomic>

template <typename T> class SharedValue {
public:
    SharedValue() = default;
    SharedValue(T v)
        : m_v(v)
    {
    } // NOLINT: used like the plain field it stands for
    SharedValue(const SharedValue& o)
        : m_v(o.load())
    {
    }
    SharedValue& operator=(const SharedValue& o)
    {
        store(o.load());
        return *this;
    }
    SharedValue& operator=(T v)
    {
        store(v);
        return *this;
    }
    operator T() const { return load(); } // NOLINT
    T load() const { return m_v.load(std::memory_order_relaxed); }
    void store(T v) { m_v.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> m_v {};
};
