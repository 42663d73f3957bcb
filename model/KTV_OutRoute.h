#pragma once
// The output container of the data set: twelve CKTV_OutData, created with the data
// set and owned by it.

#include "model/KTV_OutData.h"

#include <memory>
#include <vector>

class CKTV_OutRoute {
public:
    static constexpr int kOutputs = 12;

    CKTV_OutRoute();
    ~CKTV_OutRoute();
    CKTV_OutRoute(const CKTV_OutRoute&) = delete;
    CKTV_OutRoute& operator=(const CKTV_OutRoute&) = delete;

    void CreateOutputs();
    void DeleteAll();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // nullptr outside 0..count-1.
    CKTV_OutData* GetAt(int index) const;
    void LoadFromImage(const std::uint8_t* block, int index);
    void ClearChanged(int value);
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

private:
    std::vector<std::unique_ptr<CKTV_OutData>> m_items;
};
