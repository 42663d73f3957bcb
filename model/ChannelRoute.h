#pragma once
// What the three channel containers of the data set have in common: a fixed list of
// channel objects, created by the container and owned by it, that is walked in
// array order for files, image loads and change resets. A data-set file carries the
// objects one after the other with no count, so the list never changes size after
// the container has created it.

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

template <typename Channel> class ChannelRoute {
public:
    ChannelRoute() = default;
    ChannelRoute(const ChannelRoute&) = delete;
    ChannelRoute& operator=(const ChannelRoute&) = delete;

    void DeleteAll() { m_items.clear(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // nullptr outside 0..count-1.
    Channel* GetAt(int index) const
    {
        return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // The element of that index loads the block; an index outside the list is ignored.
    void LoadFromImage(const std::uint8_t* block, int index)
    {
        if (Channel* c = GetAt(index))
            c->LoadFromImage(block);
    }
    // Every element's set-all-changed operation with the value.
    void ClearChanged(int value)
    {
        for (auto& c : m_items)
            c->SetAllChanged(value);
    }
    void Serialize(plat::ArchiveWriter& ar)
    {
        for (auto& c : m_items)
            c->Serialize(ar);
    }
    void Serialize(plat::ArchiveReader& ar)
    {
        for (auto& c : m_items)
            c->Serialize(ar);
    }

protected:
    ~ChannelRoute() = default;
    std::vector<std::unique_ptr<Channel>> m_items;
};
