// The main view's menu commands as the running program carries them out: the PC
// preset files with their dialogs, remembered folders and after-load steps, all
// presets read from the device into a file, the machine items that need a device,
// the factory reset, and screenshots of the output page with bands and crossovers.

#include "tests/app/ProgramRig.h"

#include "app/KWM471Doc.h"
#include "app/ViewMenus.h"
#include "controls/CBitButton.h"
#include "controls/ControlMessages.h"
#include "link/DeviceFrame.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/ValueLimits.h"
#include "pages/input/CGainDlg.h"
#include "pages/input/CInPutDlg.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/COutputDlg.h"
#include "platform/Settings.h"

#include <QAction>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using apptest::ProgramRig;
using apptest::RigOptions;

std::size_t fileSize(const std::string& path)
{
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::size_t>(n);
}

// The file dialog answers with `path` and remembers what it was asked.
struct Chooser {
    QString path;
    int asked = 0;
    bool lastSave = false;
    QString lastFolder;
    void install(CKWM471View& view)
    {
        view.SetFileChooser([this](bool save, const QString&, const QString&, const QString& folder) {
            ++asked;
            lastSave = save;
            lastFolder = folder;
            return path;
        });
    }
};

int gainOf(ProgramRig& rig, int output)
{
    return rig.view().Data().GetOutData(output)->GetGain();
}

TEST(ProgramFilesTest, APresetSavedAndReadBackRestoresTheModelAndNamesThePreset)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    Chooser chooser;
    chooser.install(rig.view());
    rig.view().Data().GetOutData(1)->SetGain(321);
    g_dataModified = 1;

    // Save as "live": the default extension is added and the folder remembered.
    chooser.path = QString::fromStdString(rig.dir + "/live");
    rig.view().OnMenuCommand(ViewMenus::kCmdSavePresetFile);
    const std::string saved = rig.dir + "/live.dxfs";
    EXPECT_TRUE(chooser.lastSave);
    EXPECT_EQ(fileSize(saved), kPresetFileSize);
    EXPECT_EQ(g_dataModified.load(), 0);
    EXPECT_EQ(rig.view().Button(CKWM471View::kIdPresetName)->text(), QStringLiteral("live"));
    plat::Settings settings;
    EXPECT_EQ(settings.readString("PC_File", "File_Path", std::string()), rig.dir);

    // Change the model, read the file back: the saved values return, nothing is
    // sent (no device) and no box is shown.
    rig.view().Data().GetOutData(1)->SetGain(100);
    chooser.path = QString::fromStdString(saved);
    rig.view().OnMenuCommand(ViewMenus::kCmdReadPresetFile);
    rig.run(20ms);
    EXPECT_EQ(gainOf(rig, 1), 321);
    EXPECT_EQ(rig.view().Strip(1)->LevelSpin().GetPos(), 321);
    EXPECT_FALSE(chooser.lastSave);
    EXPECT_EQ(chooser.lastFolder, QString::fromStdString(rig.dir));
    EXPECT_TRUE(rig.notices().empty());

    // Cancel changes nothing.
    chooser.path.clear();
    rig.view().Data().GetOutData(1)->SetGain(99);
    rig.view().OnMenuCommand(ViewMenus::kCmdReadPresetFile);
    EXPECT_EQ(gainOf(rig, 1), 99);
    rig.stop();
}

TEST(ProgramFilesTest, AFileOfAnotherKindIsRefusedWithItsMessageAndChangesNothing)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    Chooser chooser;
    chooser.install(rig.view());
    // An output map is not a preset file.
    chooser.path = QString::fromStdString(rig.dir + "/map.qvvc");
    ASSERT_EQ(rig.view().SaveOutputMapFile(), 1);
    rig.view().Data().GetOutData(0)->SetGain(222);
    rig.view().OnMenuCommand(ViewMenus::kCmdReadPresetFile);
    rig.run(20ms);
    EXPECT_TRUE(rig.noticed("Read presets file  error!"));
    EXPECT_EQ(gainOf(rig, 0), 222);
    rig.stop();
}

TEST(ProgramFilesTest, APresetReadWhileConnectedIsSentToTheDevice)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    Chooser chooser;
    chooser.install(rig.view());
    rig.view().Data().GetOutData(6)->SetGain(480);
    chooser.path = QString::fromStdString(rig.dir + "/stage.dxfs");
    ASSERT_EQ(rig.view().SavePresetFile(), 1);
    rig.view().Data().GetOutData(6)->SetGain(10);
    rig.device.clearRecords();
    rig.view().OnMenuCommand(ViewMenus::kCmdReadPresetFile);
    // The whole live preset goes out; the device ends up holding the file's level.
    ASSERT_TRUE(rig.runUntil(
        [&] {
            const auto live = rig.device.liveImage();
            const std::uint8_t* basic = live.data() + ImageOutputOffset(6) + 31 * 8;
            return g_transferActive == 0 && (basic[2] | basic[3] << 8) == 480;
        },
        10s));
    EXPECT_GE(rig.writesOf(kBlockTypeOutput, 11, 0), 1);
    rig.stop();
}

TEST(ProgramFilesTest, AllPresetsAreReadFromTheDeviceIntoTheChosenFile)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    Chooser chooser;
    chooser.install(rig.view());
    chooser.path = QString::fromStdString(rig.dir + "/car");
    rig.view().OnMenuCommand(ViewMenus::kCmdSaveAllPresetsFile);
    const std::string path = rig.dir + "/car.dxfa";
    ASSERT_TRUE(rig.runUntil([&] { return fileSize(path) == kAllPresetsFileSize; }, 15s));
    EXPECT_EQ(g_transferActive.load(), 0);
    rig.stop();
}

std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The all-presets file the program saves at `path` (empty when the save failed).
std::vector<std::uint8_t> savedAllPresetsFile(ProgramRig& rig, const std::string& path)
{
    g_allPresetsFilePath = path;
    if (rig.view().SaveAllPresetsFile() != 1)
        return {};
    return readBytes(path);
}

// Offsets in an all-presets file.
constexpr std::size_t kFileLiveAt = 20 + kMachinePresets * kParamImageSize;
constexpr std::size_t kFileMasterVolumeAt = 35028;
constexpr std::size_t kFilePositionsAt = 35036;
constexpr std::size_t kFileAdvSettingsAt = 35048;
constexpr std::size_t storedPresetAt(int p)
{
    return 20 + static_cast<std::size_t>(p - 1) * kParamImageSize;
}

std::uint8_t* itemAt(std::uint8_t* block, int item)
{
    return block + item * kParamItemSize;
}

// Every write the device got holds values it can take: whole blocks and items that
// limiting leaves as they are, tweeters with their high-pass on, and a master
// volume the strip can show. Returns how many writes were looked at.
int expectOnlyLimitedWrites(const std::vector<dsptest::FrameRecord>& requests, const std::uint8_t* positions)
{
    namespace fr = dsplink::frame;
    int looked = 0;
    for (const dsptest::FrameRecord& r : requests) {
        if (r.header.command != fr::kCommandWrite)
            continue;
        const auto& h = r.header;
        SCOPED_TRACE("preset " + std::to_string(h.preset) + " block " + std::to_string(h.blockType) + " channel "
            + std::to_string(h.channel) + " item " + std::to_string(h.item));
        std::vector<std::uint8_t> p = r.payload;
        if (h.blockType == fr::kBlockOutput && p.size() == kOutputBlockSize) {
            ++looked;
            limits::OutputBlock(p.data(), h.channel);
            EXPECT_EQ(p, r.payload);
            if (IsHighUnitSpeakerType(positions[h.channel])) {
                const CrossoverRecord x = CrossoverRecord::FromBytes(p.data() + kOutItemCrossover * kParamItemSize);
                EXPECT_NE(x.highPassSlope, kSlopeCodeOff);
                EXPECT_GE(x.highPassFreq, 20);
            }
        } else if (h.blockType == fr::kBlockOutput && p.size() == kParamItemSize && h.item == kOutItemBasic) {
            ++looked;
            const int gain = static_cast<std::int16_t>(ReadLe16(p.data() + 2));
            const int delay = static_cast<std::int16_t>(ReadLe16(p.data() + 4));
            EXPECT_TRUE(gain >= 0 && gain <= 600) << gain;
            EXPECT_TRUE(delay >= 0 && delay <= 960) << delay;
        } else if (h.blockType == fr::kBlockMusic && p.size() == kMusicBlockSize) {
            ++looked;
            limits::MusicBlock(p.data());
            EXPECT_EQ(p, r.payload);
        } else if (h.blockType == fr::kBlockSystem && h.channel == fr::kSysSystemData) {
            ++looked;
            EXPECT_EQ(ReadLe16(p.data()), 60);
        }
    }
    return looked;
}

TEST(ProgramFilesTest, AnEditedAllPresetsFileReachesModelScreenAndDeviceOnlyWithinTheLimits)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    Chooser chooser;
    chooser.install(rig.view());

    // A file the program wrote, then edited by hand.
    const std::string path = rig.dir + "/edited.dxfa";
    std::vector<std::uint8_t> f = savedAllPresetsFile(rig, path);
    ASSERT_EQ(f.size(), kAllPresetsFileSize);
    std::uint8_t positions[kOutputs];
    std::copy(kDefaultOutputSpeakerTypes.begin(), kDefaultOutputSpeakerTypes.end(), positions);
    std::copy_n(positions, kOutputs, f.data() + kFilePositionsAt);
    const int tweeter = 4;
    ASSERT_TRUE(IsHighUnitSpeakerType(positions[tweeter]));
    f[kFileMasterVolumeAt] = 200;
    f[kFileMasterVolumeAt + 1] = 0;
    for (int p = 1; p <= kMachinePresets; ++p)
        std::copy_n(f.data() + kFileLiveAt, kParamImageSize, f.data() + storedPresetAt(p));
    // Live output 3 at a gain code of -23131.
    WriteLe16(itemAt(f.data() + kFileLiveAt + ImageOutputOffset(2), kOutItemBasic) + 2, 0xA5A5);
    // Stored preset 3: bands, gains and slopes out of range, the tweeter's high-pass off.
    std::uint8_t* three = f.data() + storedPresetAt(3);
    for (int j = 0; j < kOutputs; ++j) {
        WriteLe16(itemAt(three + ImageOutputOffset(j), 5), 42405);
        itemAt(three + ImageOutputOffset(j), 9)[6] = 77;
        WriteLe16(itemAt(three + ImageOutputOffset(j), kOutItemBasic) + 2, 0x9000);
        itemAt(three + ImageOutputOffset(j), kOutItemCrossover)[7] = 250;
    }
    std::uint8_t* x = itemAt(three + ImageOutputOffset(tweeter), kOutItemCrossover);
    WriteLe16(x, 5);
    x[3] = kSlopeCodeOff;
    WriteLe16(itemAt(three + ImageMusicOffset(1), kMusicItemBasic) + 6, 9999);
    writeBytes(path, f);

    rig.device.clearRecords();
    chooser.path = QString::fromStdString(path);
    rig.view().OnMenuCommand(ViewMenus::kCmdReadAllPresetsFile);
    ASSERT_TRUE(rig.runUntil(
        [&] { return g_transferActive == 0 && rig.writesOf(kBlockTypeSystem, dsplink::frame::kSysSystemData, 0) >= 1; },
        20s));
    EXPECT_TRUE(rig.notices().empty());

    // The model and the screen.
    EXPECT_EQ(ReadLe16(g_systemData + kSystemMasterVolumeByte), 60);
    EXPECT_EQ(rig.view().MasterStrip()->GetVolume(), 60);
    EXPECT_EQ(gainOf(rig, 2), 0);
    EXPECT_EQ(rig.view().Strip(2)->LevelSpin().GetPos(), 0);
    {
        std::lock_guard lock(g_sendLock);
        ParamImage stored = g_machinePresets[2];
        EXPECT_EQ(ReadLe16(itemAt(stored.output(0), 5)), 20000);
        EXPECT_EQ(CrossoverRecord::FromBytes(itemAt(stored.output(tweeter), kOutItemCrossover)).highPassSlope, 7);
        // The device holds the blocks of stored preset 3 as the program keeps them
        // (the send writes the music inputs and the outputs, which end the image).
        const dsptest::FakeImage atDevice = rig.device.storedImage(3);
        const int blocksAt = ImageMusicOffset(0);
        EXPECT_EQ(std::memcmp(atDevice.data() + blocksAt, stored.data() + blocksAt, kParamImageSize - blocksAt), 0);
    }
    // Every frame of the send: the live blocks, the six stored presets, the system block.
    EXPECT_GE(expectOnlyLimitedWrites(rig.device.requests(), positions), 7 * (kMusicInputs + kOutputs) + 1);

    // A mute click writes the system block again, with the volume as shown.
    rig.device.clearRecords();
    rig.view().MasterStrip()->send(plat::WM_COMMAND, ctl::makeWParam(CGainDlg::kIdMute, 0), 0);
    ASSERT_TRUE(
        rig.runUntil([&] { return rig.writesOf(kBlockTypeSystem, dsplink::frame::kSysSystemData, 0) >= 1; }, 10s));
    EXPECT_GE(expectOnlyLimitedWrites(rig.device.requests(), positions), 1);

    // And the next file keeps it.
    std::vector<std::uint8_t> next = savedAllPresetsFile(rig, rig.dir + "/next.dxfa");
    ASSERT_EQ(next.size(), kAllPresetsFileSize);
    EXPECT_EQ(ReadLe16(next.data() + kFileMasterVolumeAt), 60);
    EXPECT_EQ(ReadLe16(itemAt(next.data() + storedPresetAt(3) + ImageOutputOffset(0), 5)), 20000);
    rig.stop();
}

TEST(ProgramFilesTest, AnAllPresetsFilesSystemBytesGoOutAsTheProgramsOwnControlsCouldSetThem)
{
    namespace fr = dsplink::frame;
    ProgramRig rig;
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());
    Chooser chooser;
    chooser.install(rig.view());

    // The program's own file, edited: a noise threshold of 200 (the dialog goes to
    // 80), an attenuation of 250 (to 100) and master on 7 (a switch); of the
    // advanced settings, which no write carries but the next file keeps,
    // g_advByteB 200 (to 120) and g_advByteD 0 (2..30).
    const std::string path = rig.dir + "/system.dxfa";
    std::vector<std::uint8_t> f = savedAllPresetsFile(rig, path);
    ASSERT_EQ(f.size(), kAllPresetsFileSize);
    std::uint8_t* system = f.data() + kFileMasterVolumeAt; // g_systemData as the file holds it
    system[kSystemNoiseThresholdByte] = 200;
    system[kSystemNoiseValueByte] = 250;
    system[kSystemMasterOnByte] = 7;
    f[kFileAdvSettingsAt + kAdvByteBIndex] = 200;
    f[kFileAdvSettingsAt + kAdvByteDIndex] = 0;
    std::vector<std::uint8_t> expected(system, system + kSystemDataSize);
    writeBytes(path, f);
    expected[kSystemNoiseThresholdByte] = 80;
    expected[kSystemNoiseValueByte] = 100;

    rig.device.clearRecords();
    chooser.path = QString::fromStdString(path);
    rig.view().OnMenuCommand(ViewMenus::kCmdReadAllPresetsFile);
    ASSERT_TRUE(rig.runUntil(
        [&] { return g_transferActive == 0 && rig.writesOf(kBlockTypeSystem, fr::kSysSystemData, 0) >= 2; }, 20s));
    EXPECT_TRUE(rig.notices().empty());

    // The send mutes the outputs with the first write and switches them on again
    // with the last; both carry the rest of the block as the dialogs could set it.
    std::vector<std::vector<std::uint8_t>> writes;
    for (const dsptest::FrameRecord& r : rig.device.requests())
        if (r.header.command == fr::kCommandWrite && r.header.blockType == fr::kBlockSystem
            && r.header.channel == fr::kSysSystemData)
            writes.push_back(r.payload);
    ASSERT_EQ(writes.size(), 2u);
    std::vector<std::uint8_t> muted = expected;
    muted[kSystemMasterOnByte] = 0;
    std::vector<std::uint8_t> on = expected;
    on[kSystemMasterOnByte] = 1;
    EXPECT_EQ(writes[0], muted);
    EXPECT_EQ(writes[1], on);

    // The next file keeps what went out.
    const std::vector<std::uint8_t> next = savedAllPresetsFile(rig, rig.dir + "/system-next.dxfa");
    ASSERT_EQ(next.size(), kAllPresetsFileSize);
    EXPECT_EQ(std::vector<std::uint8_t>(
                  next.begin() + kFileMasterVolumeAt, next.begin() + kFileMasterVolumeAt + kSystemDataSize),
        on);
    EXPECT_EQ(next[kFileAdvSettingsAt + kAdvByteBIndex], 120);
    EXPECT_EQ(next[kFileAdvSettingsAt + kAdvByteDIndex], 2);
    rig.stop();
}

TEST(ProgramFilesTest, MachineItemsNeedADeviceAndTheFactoryResetSaysSo)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.view().OnMenuCommand(CKWM471View::kIdPresetMenu);
    rig.run(20ms);
    for (int command : { 720, 721, 722, 724, 726 })
        EXPECT_FALSE(rig.view().Menus()->Action(command)->isEnabled()) << command;
    for (int command : { 723, 725 })
        EXPECT_TRUE(rig.view().Menus()->Action(command)->isEnabled()) << command;
    rig.view().Menus()->PresetMenu()->hide();

    // The warning is answered OK: without a device nothing is sent and the box says why.
    rig.view().SetModalRunner([](QDialog&) { return int(QDialog::Accepted); });
    rig.view().OnMenuCommand(ViewMenus::kCmdFactoryReset);
    EXPECT_TRUE(rig.noticed("No connection can be opened"));
    rig.stop();
}

TEST(ProgramFilesTest, TheOutputPageWithBandsAndCrossoversInBothLanguages)
{
    for (int locale : { 1033, 2052 }) {
        RigOptions o;
        o.localeId = locale;
        ProgramRig rig(o);
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitSynced());
        CKTV_OutData* out = rig.view().Data().GetOutData(0);
        out->GetBand(3)->SetGainIndex(280); // +8 dB
        out->GetBand(12)->SetGainIndex(120); // -8 dB
        out->GetBand(20)->SetGainIndex(230);
        out->GetBand(20)->SetBandwidthIndex(40);
        out->GetHighPass()->SetFreq(80, 1);
        out->GetLowPass()->SetFreq(8000, 1);
        out->UpdateCurve();
        rig.view().OutputPage()->RefreshOutputChannel();
        rig.run(100ms);
        const QString name = locale == 2052 ? QStringLiteral("main-window-output-page-cn")
                                            : QStringLiteral("main-window-output-page-en");
        EXPECT_TRUE(QFileInfo(rig.screenshot(name)).size() > 0);
        if (locale == 2052)
            rig.screenshot(QStringLiteral("main-window-connected-cn"));
        rig.stop();
    }
}

TEST(ProgramFilesTest, TheHiddenInputPageIsBuiltOnDemandOnTheView)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    CInPutDlg& page = rig.view().InputPage();
    EXPECT_EQ(&page, &rig.view().InputPage());
    EXPECT_FALSE(page.IsCreated());
    rig.stop();
}

} // namespace

namespace {

TEST(ProgramWindowsTest, TheSettingsMenuOpensItsDialogsAndTheMonitorWaitsHidden)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    ASSERT_NE(g_commLogDlg, nullptr);
    EXPECT_FALSE(static_cast<QWidget*>(g_commLogDlg)->isVisible());
    std::vector<QString> opened;
    rig.view().SetModalRunner([&](QDialog& d) {
        opened.push_back(QString::fromLatin1(d.metaObject()->className()));
        return int(QDialog::Rejected);
    });
    for (int command : { ViewMenus::kCmdFirmwareUpdate, ViewMenus::kCmdAdvanced, ViewMenus::kCmdAbout,
             ViewMenus::kCmdFactoryReset, ViewMenus::kCmdLoadMachinePreset })
        rig.view().OnMenuCommand(command);
    // Each command opens its dialog (the menu offers the machine items only while connected).
    const std::vector<QString> expected { "CUpgradeDlg", "CInputNoise", "CVersionDlg", "CINIT", "CProgramDlg" };
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(g_firmwareMode.load(), 0);
    rig.stop();
    EXPECT_EQ(g_commLogDlg, nullptr);
}

} // namespace
