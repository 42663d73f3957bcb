#pragma once
// The music-input container of the data set: four CMusic_InData, created with the data
// set and owned by it.

#include "model/Music_InData.h"

#include <memory>
#include <vector>

class CKTV_MusicRoute {
public:
    static constexpr int kInputs = 4;

    CKTV_MusicRoute();
    ~CKTV_MusicRoute();
    CKTV_MusicRoute(const CKTV_MusicRoute&) = delete;
    CKTV_MusicRoute& operator=(const CKTV_MusicRoute&) = delete;

    void CreateInputs();
    void DeleteAll();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // nullptr outside 0..count-1.
    CMusic_InData* GetAt(int index) const;
    void LoadFromImage(const std::uint8_t* block, int index);
    void ClearChanged(int value);
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

private:
    std::vector<std::unique_ptr<CMusic_InData>> m_items;
};
