// Saving and loading the PC files: round trips, refused files, failed saves.

#include "DocumentFixture.h"

#include "app/PresetFiles.h"
#include "model/DataDefine.h"
#include "model/KTV_OutData.h"
#include "platform/ByteArchive.h"

#include <csignal>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>

using namespace doctest;
namespace fs = std::filesystem;

namespace {

// Drives PresetFiles against real files in the fixture's folder and checks what a load or save
// leaves behind. The usual pattern is to save a known state, spoil the globals and the model, load
// the file and compare. For refused files, a SharedSnapshot taken before the load must equal one
// taken after it, and the send lock must be free again. Other tests cover failed saves, which must
// keep the old file, the error texts, and the names derived from a file title.
struct KindCase {
    PresetFileKind kind;
    const char* name;
    std::size_t size;
};
const KindCase kKinds[] = {
    { PresetFileKind::Preset, "p.dxfs", kPresetFileSize },
    { PresetFileKind::AllPresets, "a.dxfa", kAllPresetsFileSize },
    { PresetFileKind::OutputMap, "m.qvvc", kOutputMapFileSize },
    { PresetFileKind::ModeTable, "mode", kModeFileSize },
};

// Writes the model into g_deviceImage and returns a copy. The global changes too, so take any copy
// of the earlier image before calling this.
ParamImage filledImage(CKWM471Doc& doc)
{
    doc.GetData().FillImage();
    return g_deviceImage;
}

// Counts the direct entries of a folder, subfolders included but not their contents. It reveals
// temporary files that a save left behind.
std::size_t entriesIn(const fs::path& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST_F(DocumentTest, PresetRoundTripRestoresImageAndModel)
{
    setKnownModelState();
    PresetFiles files(*m_doc);
    ASSERT_TRUE(files.Save(PresetFileKind::Preset, path("live.dxfs")));
    EXPECT_EQ(readFile(path("live.dxfs")).size(), kPresetFileSize);
    // Copied after the save, because saving fills the live image from the model. An earlier copy
    // could lack the model's values.
    const ParamImage saved = g_deviceImage;

    // Spoils the model only. The load must rebuild it from the file, which the gain and delay
    // checks below confirm.
    m_doc->GetData().GetOutData(2)->SetGain(10);
    m_doc->GetData().GetOutData(7)->SetDelay(900);
    // A successful load must clear the modified flag, so it is raised first.
    g_dataModified = 1;
    ASSERT_TRUE(files.Load(PresetFileKind::Preset, path("live.dxfs")));
    EXPECT_EQ(g_dataModified, 0);
    EXPECT_EQ(m_doc->GetData().GetOutData(2)->GetGain(), 320);
    EXPECT_EQ(m_doc->GetData().GetOutData(7)->GetDelay(), 35);
    // Builds the image again from the loaded model. An equal result shows that the values survive
    // the whole way from file to image to model and back.
    const ParamImage again = filledImage(*m_doc);
    EXPECT_EQ(std::memcmp(again.bytes, saved.bytes, kParamImageSize), 0);
    EXPECT_TRUE(sendLockIsFree());
}

TEST_F(DocumentTest, AllPresetsRoundTripRestoresPresetsLiveImageAndSystemBytes)
{
    setKnownModelState();
    // Stored presets a device can hold, each told apart by its name and one level
    // (values outside the limits are limited on the way in).
    const ParamImage base = filledImage(*m_doc);
    for (int i = 0; i < kMachinePresets; ++i) {
        g_machinePresets[i] = base;
        CopyStringToFixedBuffer(g_machinePresets[i].presetName(), kPresetNameSize, "Stored " + std::to_string(i + 1));
        // Writes the gain word of output i in preset i: 100 for preset 0, up to 350 for preset 5.
        // Every preset thus differs from the others in another output block as well as in its
        // name.
        WriteLe16(g_machinePresets[i].output(i) + kOutItemBasic * kParamItemSize + 2, 100 + 50 * i);
    }
    g_pcSourceSet[0] = 2;
    WriteLe16(g_systemData, 55);
    g_systemData[6] = 1;
    g_advByteB = 3;
    g_advByteD = 9;
    g_presetLocked = 1;
    g_presetPassword = "qwerty";
    PresetFiles files(*m_doc);
    ASSERT_TRUE(files.Save(PresetFileKind::AllPresets, path("all.dxfa")));
    // Taken after the save, which itself updates the live image with the model and the lock
    // record.
    const SharedSnapshot saved = SharedSnapshot::take();

    for (auto& p : g_machinePresets)
        std::memset(p.bytes, 0, kParamImageSize);
    g_pcSourceSet[0] = 0;
    WriteLe16(g_systemData, 0);
    g_advByteB = 0;
    g_advByteD = 0;
    g_presetLocked = 0;
    m_doc->GetData().GetOutData(0)->SetGain(1);
    ASSERT_TRUE(files.Load(PresetFileKind::AllPresets, path("all.dxfa")));
    SharedSnapshot loaded = SharedSnapshot::take();
    // The modified flag belongs to the session and is not part of the file, so it is taken out of
    // the comparison.
    loaded.modified = saved.modified;
    EXPECT_TRUE(loaded == saved);
    EXPECT_EQ(g_presetLocked, 1);
    // The gain was set to 1 above. Reading 300 shows that the load also brought the live image
    // into the model.
    EXPECT_EQ(m_doc->GetData().GetOutData(0)->GetGain(), 300);
}

TEST_F(DocumentTest, OutputMapAndModeRoundTrip)
{
    setKnownModelState();
    for (int i = 0; i < 12; ++i)
        g_systemSpkType[i] = static_cast<std::uint8_t>(i + 3);
    // Selects row 1, which is bytes 24 to 47 of the table. The first and the last of them are
    // checked at the end.
    g_modeIndex = 1;
    std::memset(g_soundDelayField + 24, 0x33, kModeRowBytes);
    PresetFiles files(*m_doc);
    ASSERT_TRUE(files.Save(PresetFileKind::OutputMap, path("m.qvvc")));
    ASSERT_TRUE(files.Save(PresetFileKind::ModeTable, path("mode")));
    // Saving the output map fills g_savedCrossovers from the model, so the expected values are
    // read only now.
    const auto crossovers = g_savedCrossovers;
    g_savedCrossovers = {};
    std::memset(g_systemSpkType, 0, 12);
    std::memset(g_soundDelayField + 24, 0, kModeRowBytes);
    ASSERT_TRUE(files.Load(PresetFileKind::OutputMap, path("m.qvvc")));
    ASSERT_TRUE(files.Load(PresetFileKind::ModeTable, path("mode")));
    EXPECT_EQ(g_savedCrossovers, crossovers);
    EXPECT_EQ(g_systemSpkType[11], 14);
    EXPECT_EQ(g_soundDelayField[24], 0x33);
    EXPECT_EQ(g_soundDelayField[47], 0x33);
}

// Saving refills the live image from the model. This test makes sure that the refill leaves the
// effect block as the file delivered it.
TEST_F(DocumentTest, EffectBlockOfAFileSurvivesLoadAndSave)
{
    PresetFiles files(*m_doc);
    ASSERT_TRUE(files.Save(PresetFileKind::Preset, path("a.dxfs")));
    std::vector<std::uint8_t> f = readFile(path("a.dxfs"));
    // The pattern repeats every 7 bytes (0x90 to 0x96, then 0x90 again), so a block shifted by one
    // byte would not match.
    for (int i = 0; i < kEffectBlockSize; ++i)
        f[17 + kEffectBlockOffset + i] = static_cast<std::uint8_t>(0x90 + i % 7);
    writeFile(path("a.dxfs"), f);

    ASSERT_TRUE(files.Load(PresetFileKind::Preset, path("a.dxfs")));
    ASSERT_TRUE(files.Save(PresetFileKind::Preset, path("b.dxfs")));
    const std::vector<std::uint8_t> g = readFile(path("b.dxfs"));
    ASSERT_EQ(g.size(), kPresetFileSize);
    for (int i = 0; i < kEffectBlockSize; ++i)
        ASSERT_EQ(g[17 + kEffectBlockOffset + i], 0x90 + i % 7) << i;
}

TEST_F(DocumentTest, FileOfAnotherKindIsRefusedAndChangesNothing)
{
    PresetFiles files(*m_doc);
    for (const KindCase& k : kKinds)
        ASSERT_TRUE(files.Save(k.kind, path(k.name)));
    // Raised so that a refused load which still cleared the flag would show up in the snapshot.
    g_dataModified = 1;
    for (const KindCase& loader : kKinds) {
        // Tries each loader with the files of the other three kinds, 12 pairs in all. The magic
        // has to decide before anything is stored.
        for (const KindCase& file : kKinds) {
            if (loader.kind == file.kind)
                continue;
            const SharedSnapshot before = SharedSnapshot::take();
            const PresetFileOutcome r = files.Load(loader.kind, path(file.name));
            EXPECT_EQ(r.status, PresetFileStatus::WrongFormat) << loader.name << " <- " << file.name;
            EXPECT_TRUE(SharedSnapshot::take() == before) << loader.name << " <- " << file.name;
            EXPECT_TRUE(sendLockIsFree());
        }
    }
}

TEST_F(DocumentTest, TruncatedFilesAreRefusedChangeNothingAndReleaseTheLock)
{
    setKnownModelState();
    g_dataModified = 1;
    PresetFiles files(*m_doc);
    for (const KindCase& k : kKinds) {
        ASSERT_TRUE(files.Save(k.kind, path(k.name)));
        const std::vector<std::uint8_t> whole = readFile(path(k.name));
        ASSERT_EQ(whole.size(), k.size) << k.name;
        // A file that differs from the state everywhere, then cut short.
        for (std::size_t cut : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 5 }, k.size / 2, k.size - 1 }) {
            std::vector<std::uint8_t> f = whole;
            // The longest magic takes 1 + 19 = 20 bytes, so starting at 20 keeps the magic of all
            // four kinds intact. Without a valid magic the result would be a wrong format and not
            // a truncated file.
            for (std::size_t i = 20; i < f.size(); ++i) // past every magic
                f[i] ^= 0x01;
            f.resize(cut);
            writeFile(path("cut"), f);
            const SharedSnapshot before = SharedSnapshot::take();
            const PresetFileOutcome r = files.Load(k.kind, path("cut"));
            EXPECT_FALSE(r) << k.name << " cut at " << cut;
            // For an empty file the test only asks that the load fails and leaves the status open.
            if (cut > 0) {
                EXPECT_EQ(r.status, PresetFileStatus::Truncated) << k.name << " cut at " << cut;
            }
            // Even with one byte missing nothing may be stored. A loader must therefore have read
            // the whole file before it changes shared state.
            EXPECT_TRUE(SharedSnapshot::take() == before) << k.name << " cut at " << cut;
            EXPECT_TRUE(sendLockIsFree());
        }
    }
    const PresetFileOutcome r { PresetFileStatus::Truncated, "" };
    EXPECT_EQ(PresetFileErrorText(PresetFileKind::Preset, false, r, "/x/y.dxfs"),
        "An attempt was made to access /x/y.dxfs past its end.");
}

TEST_F(DocumentTest, HugeCountedStringLengthIsRefusedWithoutReadingOn)
{
    // The announced lengths go far beyond the few bytes that follow. The load must fail without
    // trusting the length and without changing any shared state.
    const std::vector<std::uint8_t> hostile[] = {
        { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'K', 'W' }, // 32-bit length
        { 0xFF, 0xFD, 0xFF, 'K' }, // 16-bit length
        { 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, // wide string
    };
    PresetFiles files(*m_doc);
    for (const auto& f : hostile) {
        writeFile(path("h"), f);
        const SharedSnapshot before = SharedSnapshot::take();
        EXPECT_FALSE(files.Load(PresetFileKind::AllPresets, path("h")));
        EXPECT_TRUE(SharedSnapshot::take() == before);
    }
}

TEST_F(DocumentTest, MissingFileIsReportedWithTheKindsText)
{
    PresetFiles files(*m_doc);
    const PresetFileOutcome r = files.Load(PresetFileKind::Preset, path("none.dxfs"));
    EXPECT_EQ(r.status, PresetFileStatus::CannotOpen);
    // A folder given as the file name counts as a file that cannot be opened, the same as a
    // missing one.
    EXPECT_EQ(files.Load(PresetFileKind::Preset, m_dir.string()).status, PresetFileStatus::CannotOpen);
    // The second argument tells saving from loading: false gives the read text here, and true
    // gives the save text further down.
    ReportPresetFileError(PresetFileKind::Preset, false, r, path("none.dxfs"));
    ASSERT_EQ(m_notices.size(), 1U);
    EXPECT_EQ(m_notices[0].text, "Read presets file  error!");
    EXPECT_EQ(m_notices[0].code, -3);
    g_chineseUi = 1;
    EXPECT_EQ(PresetFileErrorText(PresetFileKind::AllPresets, true, { PresetFileStatus::CannotWrite, "" }, ""),
        "保存整机场景文件错误!");
}

TEST_F(DocumentTest, FailedSaveLeavesTheOldFileAndNoLeftovers)
{
    PresetFiles files(*m_doc);
    // The old file has the same size as a real preset, so only its 0x42 content can prove that it
    // was not replaced.
    const std::vector<std::uint8_t> old(kPresetFileSize, 0x42);
    writeFile(path("keep.dxfs"), old);

    // The write itself fails part-way (file-size limit): the old file stays whole.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error. By default the signal would
    // end the test process.
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again. A preset file is longer
    // than 1000 bytes, so the write breaks off part-way.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const PresetFileOutcome r = files.Save(PresetFileKind::Preset, path("keep.dxfs"));
    // Restored before anything is checked, because the limit applies to the whole process and
    // would also stop later writes.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(r.status, PresetFileStatus::CannotWrite);
    EXPECT_EQ(readFile(path("keep.dxfs")), old);
    // Only keep.dxfs remains, so the broken save has removed whatever it had begun to write.
    EXPECT_EQ(entriesIn(m_dir), 1U);

    // The target is a folder.
    fs::create_directory(m_dir / "folder.dxfs");
    // The folder is not empty, and its content must survive the attempt to save over it.
    writeFile(m_dir / "folder.dxfs" / "inside", old);
    EXPECT_EQ(files.Save(PresetFileKind::Preset, path("folder.dxfs")).status, PresetFileStatus::CannotWrite);
    EXPECT_EQ(readFile(m_dir / "folder.dxfs" / "inside"), old);
    EXPECT_EQ(entriesIn(m_dir), 2U);

    // The folder does not exist.
    EXPECT_EQ(files.Save(PresetFileKind::OutputMap, path("no/such/m.qvvc")).status, PresetFileStatus::CannotWrite);

    // A successful save replaces the file whole.
    ASSERT_TRUE(files.Save(PresetFileKind::Preset, path("keep.dxfs")));
    EXPECT_EQ(readFile(path("keep.dxfs")).size(), kPresetFileSize);
    EXPECT_EQ(entriesIn(m_dir), 2U);
}

// The comparison is exact and case-sensitive: live.DXFS gets a second extension. Another kind's
// extension is kept and extended, and a dot in a folder name does not count as an extension.
TEST(PresetFileNames, DefaultExtensionIsAppendedUnlessExactlyPresent)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        { "live", "live.dxfs" },
        { "live.DXFS", "live.DXFS.dxfs" },
        { "live.dxfs", "live.dxfs" },
        { "/home/u/a.b/live", "/home/u/a.b/live.dxfs" },
        { "/home/u/live.dxfa", "/home/u/live.dxfa.dxfs" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithDefaultExtension(c.in, PresetFileExtension(PresetFileKind::Preset)), c.out) << c.in;
    EXPECT_STREQ(PresetFileExtension(PresetFileKind::AllPresets), "dxfa");
    EXPECT_STREQ(PresetFileExtension(PresetFileKind::OutputMap), "qvvc");
}

TEST_F(DocumentTest, PresetIsNamedAfterTheFileTitle)
{
    struct Case {
        const char* title;
        const char* device;
        const char* display;
    };
    // The device name takes only the single-byte characters, up to 13, and falls back to Custom
    // when none are left. The display name keeps double-byte characters; of plain letters it shows
    // 12.
    const Case cases[] = {
        { "live", "live", "live" },
        { "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLM", "ABCDEFGHIJKL" },
        { "ABCDEFGHIJKLM", "ABCDEFGHIJKLM", "ABCDEFGHIJKL" },
        // Double-byte characters only: no device name; 13 bytes shown, the cut half
        // of the seventh character left out.
        { "中文名字测试文件名", "Custom", "中文名字测试" },
        { "A中B", "AB", "A中B" },
    };
    for (const Case& c : cases) {
        const PresetNamesFromTitle names = MakePresetNamesFromTitle(c.title);
        EXPECT_EQ(names.deviceName, c.device) << c.title;
        EXPECT_EQ(names.displayName, c.display) << c.title;
    }

    // Old bytes fill the name field, so the comparison below fails unless the rest after the nine
    // characters is cleared with zeros.
    std::memset(g_deviceImage.presetName(), 'x', kPresetNameSize);
    g_presetNameChanged = 0;
    ApplyPresetNameFromTitle("Road trip");
    EXPECT_EQ(std::memcmp(g_deviceImage.presetName(), "Road trip\0\0\0\0\0\0\0", kPresetNameSize), 0);
    EXPECT_EQ(g_presetTitle, "Road trip");
    EXPECT_EQ(g_presetNameChanged, 1);
}

TEST_F(DocumentTest, BytesAfterTheLastFieldAreIgnoredAsBefore)
{
    setKnownModelState();
    PresetFiles files(*m_doc);
    ASSERT_TRUE(files.Save(PresetFileKind::Preset, path("p.dxfs")));
    const ParamImage saved = g_deviceImage;
    std::vector<std::uint8_t> f = readFile(path("p.dxfs"));
    // The loader reads as far as its last field and does not compare the file size, so 100000
    // extra bytes must make no difference.
    f.resize(f.size() + 100000, 0xCC);
    writeFile(path("p.dxfs"), f);
    // Moves the model away from the saved 310, so that the final check can only pass through the
    // load.
    m_doc->GetData().GetOutData(1)->SetGain(0);
    ASSERT_TRUE(files.Load(PresetFileKind::Preset, path("p.dxfs")));
    EXPECT_EQ(std::memcmp(g_deviceImage.bytes, saved.bytes, kParamImageSize), 0);
    EXPECT_EQ(m_doc->GetData().GetOutData(1)->GetGain(), 310);
}
