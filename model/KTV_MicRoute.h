#pragma once
// The microphone container of the data set: one CMIC_InData, created with the data
// set and owned by it.

#include "model/MIC_InData.h"

#include <memory>
#include <vector>

class CKTV_MicRoute {
public:
    static constexpr int kInputs = 1;

    CKTV_MicRoute();
    ~CKTV_MicRoute();
    CKTV_MicRoute(const CKTV_MicRoute&) = delete;
    CKTV_MicRoute& operator=(const CKTV_MicRoute&) = delete;

    void CreateInputs();
    void DeleteAll();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // nullptr outside 0..count-1.
    CMIC_InData* GetAt(int index) const;
    void LoadFromImage(const std::uint8_t* block, int index);
    void ClearChanged(int value);
    void Serialize(plat::ArchiveWriter& ar);
    void Serialize(plat::ArchiveReader& ar);

private:
    std::vector<std::unique_ptr<CMIC_InData>> m_items;
};
