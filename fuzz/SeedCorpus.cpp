// Writes the seed corpus of every fuzz target under the folder it is given, one
// folder per target, with the project's own save functions (the document's
// serializers, the JSON record, the grid's record writer, the GBK encoder) and
// the fake device's answers, so the fuzzers start from inputs that get deep.
//   fuzz_seeds <folder>

#include "fuzz/FuzzSupport.h"

#include "app/Json_Data.h"
#include "grid/GridText.h"
#include "link/DeviceFrame.h"
#include "link/FirmwareImage.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "platform/ByteArchive.h"
#include "platform/Gbk.h"
#include "tests/support/FakeDevice.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace fuzzsupport;

namespace {

using Bytes = std::vector<std::uint8_t>;

class Corpus {
public:
    explicit Corpus(fs::path root)
        : m_root(std::move(root))
    {
    }
    void add(const std::string& target, const Bytes& bytes)
    {
        const fs::path dir = m_root / target;
        fs::create_directories(dir);
        const fs::path file = dir / ("seed-" + std::to_string(m_count[target]++));
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
    }
    void add(const std::string& target, const std::string& text) { add(target, Bytes(text.begin(), text.end())); }

private:
    fs::path m_root;
    std::map<std::string, int> m_count;
};

// A model state unlike the defaults: levels, delays, crossovers and a lock.
void changeModel(bool locked)
{
    CKTV_Data& data = document().GetData();
    for (int j = 0; j < kOutputs; ++j) {
        CKTV_OutData* out = data.GetOutData(j);
        out->SetGain(100 + 37 * j);
        out->SetDelay(13 * j);
        out->SetLimiterThreshold(400 - j);
    }
    std::lock_guard lock(g_sendLock);
    g_presetLocked = locked ? 1 : 0;
    g_presetPassword = locked ? "ab12cd" : "";
    g_modeIndex = locked ? 2 : 1;
}

void presetFiles(Corpus& c)
{
    for (int variant = 0; variant < 3; ++variant) {
        resetModel();
        if (variant > 0)
            changeModel(variant == 2);
        CKWM471Doc& doc = document();
        const struct {
            const char* target;
            int (CKWM471Doc::*store)(plat::ArchiveWriter&);
        } kinds[] = {
            { "fuzz_preset_file", &CKWM471Doc::SerializePreset },
            { "fuzz_all_presets_file", &CKWM471Doc::SerializeAllPresets },
            { "fuzz_output_map_file", &CKWM471Doc::SerializeOutputMap },
            { "fuzz_mode_file", &CKWM471Doc::SerializeModeTable },
        };
        for (const auto& k : kinds) {
            plat::ArchiveWriter w;
            check((doc.*k.store)(w) == 1, "a seed file could not be stored");
            c.add(k.target, w.data());
        }
    }
    // The program's own all-presets file edited past every system range: each run
    // starts by loading it, so a byte that gets through unlimited fails at once.
    resetModel();
    plat::ArchiveWriter w;
    check(document().SerializeAllPresets(w) == 1, "a seed file could not be stored");
    Bytes edited = w.data();
    check(edited.size() == kAllPresetsFileSize, "the all-presets seed has another size");
    constexpr std::size_t kSystemDataAt = 35028; // g_systemData, then the positions, then g_advSettings
    constexpr std::size_t kAdvSettingsAt = 35048;
    edited[kSystemDataAt + kSystemSettingByte2] = 255;
    edited[kSystemDataAt + kSystemNoiseThresholdByte] = 200;
    edited[kSystemDataAt + kSystemSourcePickedByte] = 9;
    edited[kSystemDataAt + kSystemNoiseValueByte] = 250;
    edited[kSystemDataAt + kSystemMasterOnByte] = 7;
    edited[kSystemDataAt + kSystemSettingByte7] = 255;
    edited[kAdvSettingsAt + kAdvByteBIndex] = 200;
    edited[kAdvSettingsAt + kAdvByteDIndex] = 0;
    c.add("fuzz_all_presets_file", edited);
}

void archives(Corpus& c)
{
    // Field runs: the mode byte (even), the plan byte (which field kinds follow),
    // then the fields.
    for (std::size_t n : { 0u, 3u, 254u, 255u }) {
        plat::ArchiveWriter w;
        w.writeU8(0);
        w.writeU8(0xFF); // strings throughout
        w.writeString(std::string(n, 'k'));
        w.writeString("KWM4710_File_2.0");
        c.add("fuzz_byte_archive", w.data());
    }
    plat::ArchiveWriter mixed;
    mixed.writeU8(0);
    mixed.writeU8(0xB1);
    mixed.writeU16(0x1234);
    mixed.writeI32(-5);
    mixed.writeDouble(0.25);
    mixed.writeString("abc");
    c.add("fuzz_byte_archive", mixed.data());
    // A string of 16-bit characters.
    c.add("fuzz_byte_archive", Bytes { 0, 0xFF, 0xFF, 0xFE, 0xFF, 3, 'M', 0, 0x29, 0x59, 'p', 0 });
    // Chosen lengths (mode byte odd, 16-bit length, cut, content), around the
    // places where the length forms change.
    for (unsigned n : { 0xFEu, 0xFFu, 0xFF00u, 0xFFFDu, 0xFFFEu, 0xFFFFu }) {
        c.add("fuzz_byte_archive",
            Bytes { 1, static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8), 0, 'K', 'W', 'M' });
    }
}

void jsonRecords(Corpus& c)
{
    for (bool locked : { false, true }) {
        resetModel();
        changeModel(locked);
        CJson_Data record;
        c.add("fuzz_json_record", record.ToJson());
    }
}

void firmwareFiles(Corpus& c)
{
    // Layout byte first (0 as it is, 1 large, 2 small), then the rest.
    Bytes small = { 0, 'W', 'M', 'C', 'U' };
    for (int i = 0; i < 60; ++i)
        small.push_back(static_cast<std::uint8_t>(i * 7));
    c.add("fuzz_firmware_file", small);
    c.add("fuzz_firmware_file", Bytes { 2, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    c.add("fuzz_firmware_file", Bytes { 1, 0, 0, 0x5A, 0xA5 }); // DSP image only
    c.add("fuzz_firmware_file", Bytes { 1, 1, 53, 9, 8, 7, 6 }); // DSP and MCU images
    c.add("fuzz_firmware_file", Bytes { 1, 2, 0, 'X' }); // bytes after the DSP image
}

void gridTexts(Corpus& c)
{
    const std::vector<std::vector<std::string>> table = {
        { "No.", "Name", "Time" },
        { "1", "Music, loud", "2024-01-01" },
        { "2", "say \"hi\"", "" },
        { "3", "two\nlines", "x" },
    };
    std::string text;
    for (const auto& r : table)
        text += gridtext::JoinRecord(r) + "\r\n";
    c.add("fuzz_grid_text", text);
    c.add("fuzz_grid_text", std::string("a\tb,c\n\n d ,e\n"));
}

void gbkTexts(Corpus& c)
{
    for (const char* utf8 : { "Music 1", "前左高音", "天气 ok", "中置", "" }) {
        const auto gbk = plat::utf8ToGbk(utf8);
        check(gbk.has_value(), "a seed text has no GBK form");
        c.add("fuzz_gbk", *gbk);
        c.add("fuzz_gbk", std::string(utf8));
    }
}

void replies(Corpus& c)
{
    // kind, a, b, c as the target reads them (see requestForFuzz).
    const std::uint8_t requests[][4] = {
        { 0, dsplink::frame::kSysVersion, 0, 0 }, { 0, dsplink::frame::kSysSpeakerTypesLow, 0, 0 },
        { 0, dsplink::frame::kSysSpeakerTypesHigh, 0, 0 }, { 0, dsplink::frame::kSysCurrentPreset, 0, 0 },
        { 0, dsplink::frame::kSysPresetName, 0, 3 }, { 0, dsplink::frame::kSysStatus, 0, 0 },
        { 0, dsplink::frame::kSysModeTable, 0, 0 }, { 0, dsplink::frame::kSysSourceSet, 0, 0 },
        { 1, 1, 4, 0 }, // output 4, live
        { 1, 1, 11, 6 }, // output 11 of stored preset 6
        { 1, 0, 2, 0 }, // music input 2
        { 2, 3, 5, 32 }, // output 5's crossover item
        { 3, 2, 0, 0 }, // a write of the system data (the third item that takes one)
    };
    // One packet waits and the device answers it.
    for (std::uint8_t transport = 0; transport < 4; ++transport) {
        for (const auto& r : requests) {
            c.add("fuzz_reply_parser",
                Bytes { transport, static_cast<std::uint8_t>(transport == 0 ? 7 : 64), 0, r[0], r[1], r[2], r[3], 0x01,
                    0x00, 0 });
        }
    }
    // Several packets: a bulk read of three blocks, the last ending the batch, each
    // answered in turn; one answer with changed data and one rejected first.
    c.add("fuzz_reply_parser",
        Bytes { 0, 9, 2, 1, 1, 0, 1, 0x01, 1, 1, 1, 1, 0x01, 1, 0, 3, 0, 0x05, 0x00, 0, 0x18, 0, 0x10, 4, 1, 2, 3, 4,
            0x20, 0 });
    // The handshake awaited: a data reply first (dropped), then the handshake answer.
    c.add("fuzz_reply_parser",
        Bytes { 0x04, 16, 1, 0, dsplink::frame::kSysHandshake, 0, 0, 0, 0, dsplink::frame::kSysVersion, 0, 0, 0, 0x10,
            0, 0x00, 0 });
    // Locked data: an output block written and read back.
    c.add("fuzz_reply_parser", Bytes { 0x08, 32, 1, 2, 3, 0, 0, 0x03, 1, 1, 0, 0, 0x05, 0x00, 0, 0x10, 0 });
    // Firmware packets with a progress step listening, answered and rejected.
    c.add("fuzz_reply_parser", Bytes { 0x20, 64, 1, 0, 1, 0, 0, 0x11, 0, 6, 0, 0, 0x11, 0x04, 0, 0x18, 0 });
    // A long command (the factory defaults) that waits for its answer.
    c.add("fuzz_reply_parser", Bytes { 0, 64, 0, 3, 7, 0, 0, 0x08, 0x04, 0 });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    try {
        Corpus c { fs::path(argv[1]) };
        presetFiles(c);
        archives(c);
        jsonRecords(c);
        firmwareFiles(c);
        gridTexts(c);
        gbkTexts(c);
        replies(c);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
