#pragma once
// A fresh start-up state, one document and a temporary folder per test; notices
// recorded instead of shown.

#include "app/KWM471Doc.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "platform/UserNotice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace doctest {

// Everything a load may change, to tell that a refused load changed nothing.
struct SharedSnapshot {
    ParamImage live;
    std::array<ParamImage, kMachinePresets> presets;
    std::vector<std::uint8_t> system;
    std::array<CrossoverRecord, kOutputs> crossovers;
    int locked = 0;
    int modified = 0;
    std::uint8_t currentPreset = 0;

    static SharedSnapshot take();
    bool operator==(const SharedSnapshot& o) const;
};

// True when another thread can take g_sendLock right now.
bool sendLockIsFree();

std::vector<std::uint8_t> readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes);

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A recognisable model state: gains, delays and crossovers of the outputs.
    void setKnownModelState();
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    std::unique_ptr<CKWM471Doc> m_doc;
    std::filesystem::path m_dir;
    std::vector<plat::NoticeRequest> m_notices;
    std::mutex m_noticeMutex;
};

} // namespace doctest
