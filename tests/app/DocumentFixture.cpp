/*
 * Gives document tests a known starting point and the means to compare shared state before and
 * after an operation. Before a test, the globals are initialised and a new document is loaded from
 * g_deviceImage, so both begin with the same image. Notices are collected in m_notices under
 * m_noticeMutex. Snapshots copy the globals under g_sendLock, so that a comparison works on one
 * consistent state.
 */
#include "DocumentFixture.h"

#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>

namespace doctest {

SharedSnapshot SharedSnapshot::take()
{
    std::lock_guard lock(g_sendLock);
    SharedSnapshot s;
    s.live = g_deviceImage;
    s.presets = g_machinePresets;
    // Joins the raw arrays end to end; their order and sizes are fixed, so equal vectors mean
    // equal arrays.
    auto add = [&s](const std::uint8_t* p, int n) { s.system.insert(s.system.end(), p, p + n); };
    add(g_pcSourceSet, kPcSourceSetSize);
    add(g_systemData, kSystemDataSize);
    add(g_systemSpkType, kSystemSpkTypeSize);
    add(g_soundDelayField, kSoundDelayFieldSize);
    add(g_advSettings, kAdvSettingsSize);
    s.crossovers = g_savedCrossovers;
    s.locked = g_presetLocked;
    s.modified = g_dataModified;
    s.currentPreset = g_currentPreset;
    return s;
}

bool SharedSnapshot::operator==(const SharedSnapshot& o) const
{
    if (std::memcmp(live.bytes, o.live.bytes, kParamImageSize) != 0)
        return false;
    for (int i = 0; i < kMachinePresets; ++i)
        if (std::memcmp(presets[i].bytes, o.presets[i].bytes, kParamImageSize) != 0)
            return false;
    return system == o.system && crossovers == o.crossovers && locked == o.locked && modified == o.modified
        && currentPreset == o.currentPreset;
}

bool sendLockIsFree()
{
    // The attempt needs its own thread: a caller already holding the lock would succeed on a
    // recursive mutex, and on a plain one try_lock is undefined.
    return std::async(std::launch::async, [] {
        if (!g_sendLock.try_lock())
            return false;
        g_sendLock.unlock();
        return true;
    }).get();
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened yields an empty vector, just as an empty file does.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DocumentTest::SetUp()
{
    // The test program points XDG_CONFIG_HOME at a folder of its own.
    ASSERT_NE(std::getenv("XDG_CONFIG_HOME"), nullptr);
    InitAllData();
    g_presetLocked = 0;
    g_presetPassword.clear();
    g_dataModified = 0;
    g_chineseUi = 0;
    m_doc = std::make_unique<CKWM471Doc>();
    m_doc->GetData().LoadFromImage(g_deviceImage, CKTV_Data::kLoadKindLive);
    plat::setNoticeSink([this](const plat::NoticeRequest& r) {
        std::lock_guard lock(m_noticeMutex);
        m_notices.push_back(r);
    });
    char pattern[] = "/tmp/dsp-doc-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so pattern must be a writable array; m_dir then keeps
    // its own copy.
    const char* dir = ::mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    m_dir = dir;
}

void DocumentTest::TearDown()
{
    // The sink captures this, so it is replaced before the fixture goes away.
    plat::setNoticeSink({});
    m_doc.reset();
    std::error_code ec;
    // Gives the owner access again in case a test took it from the folder, which would block the
    // removal; ec keeps both calls from throwing.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_dir, ec);
}

void DocumentTest::setKnownModelState()
{
    CKTV_Data& data = m_doc->GetData();
    for (int j = 0; j < kOutputs; ++j) {
        CKTV_OutData* out = data.GetOutData(j);
        // Output 3, for example, gets gain 330, delay 15, high pass 43 with family 0 and slope 3,
        // and low pass 15003 with family 1 and slope 5. Gain, delay and frequencies differ for
        // each output, so swapped outputs show up.
        out->SetGain(300 + 10 * j);
        out->SetDelay(5 * j);
        CrossoverRecord x;
        x.highPassFreq = static_cast<std::uint16_t>(40 + j);
        x.highPassFamily = static_cast<std::uint8_t>(j % 3);
        x.highPassSlope = static_cast<std::uint8_t>(j % 8);
        x.lowPassFreq = static_cast<std::uint16_t>(15000 + j);
        x.lowPassFamily = static_cast<std::uint8_t>((j + 1) % 3);
        x.lowPassSlope = static_cast<std::uint8_t>((j + 2) % 8);
        out->LoadCrossoverItem(x);
    }
}

} // namespace doctest
