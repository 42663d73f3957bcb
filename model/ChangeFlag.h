#pragma once
// The change mark of one item. The UI thread's setters store the value first and
// then mark (release); the I/O worker's polling takes the mark (acquire) before it
// copies the item, so it always sees the values written before the mark, and a value
// written after it was taken marks the item again for the next poll. No lock needed.

#include <atomic>
#include <cstdint>

// Every mark set anywhere in the data sets is counted, after the mark (release):
// the change polling reads the count (acquire) before it looks, so a look that
// found nothing stays true until the count moves, and the ~170 polls a second of
// an idle link need not walk every band of every channel.
inline std::atomic<std::uint64_t> g_changeMarks { 0 };
inline void CountChangeMark() { g_changeMarks.fetch_add(1, std::memory_order_acq_rel); }

class ChangeFlag {
public:
    ChangeFlag() = default;
    explicit ChangeFlag(int v)
        : m_v(v)
    {
        if (v != 0)
            CountChangeMark();
    }
    ChangeFlag(const ChangeFlag&) = delete;
    ChangeFlag& operator=(const ChangeFlag&) = delete;

    void set(int v)
    {
        m_v.store(v, std::memory_order_release);
        if (v != 0)
            CountChangeMark();
    }
    // As set, and takes what a mark set meanwhile published with it (acquire), so a
    // record built next carries the values written before that mark.
    void exchange(int v)
    {
        m_v.exchange(v, std::memory_order_acq_rel);
        if (v != 0)
            CountChangeMark();
    }
    int get() const { return m_v.load(std::memory_order_acquire); }
    // Clears the mark and answers whether it was set.
    bool take() { return m_v.exchange(0, std::memory_order_acq_rel) != 0; }

private:
    std::atomic<int> m_v { 0 };
};
