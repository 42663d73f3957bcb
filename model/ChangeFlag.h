#pragma once
// The change mark of one item. The UI thread's setters store the value first and
// then mark (release); the I/O worker's polling takes the mark (acquire) before it
// copies the item, so it always sees the values written before the mark, and a value
// written after it was taken marks the item again for the next poll. No lock needed.

#include <atomic>

class ChangeFlag {
public:
    ChangeFlag() = default;
    explicit ChangeFlag(int v)
        : m_v(v)
    {
    }
    ChangeFlag(const ChangeFlag&) = delete;
    ChangeFlag& operator=(const ChangeFlag&) = delete;

    void set(int v) { m_v.store(v, std::memory_order_release); }
    int get() const { return m_v.load(std::memory_order_acquire); }
    // Clears the mark and answers whether it was set.
    bool take() { return m_v.exchange(0, std::memory_order_acq_rel) != 0; }

private:
    std::atomic<int> m_v { 0 };
};
