// The first moments with a device: a factory-fresh amplifier opens on the editing
// pages, the connect read writes nothing back (on every road to it), the speaker
// types are written back only when the device's own types hold duplicates, a TCP
// device that went away is found again on the same address, one that comes after
// the program is found at all, and an edit made before the device is read again is
// sent, not lost.

#include "tests/app/ProgramRig.h"

#include "app/CEncryption.h"
#include "controls/CBitButton.h"
#include "controls/CNumEdit.h"
#include "link/CNet_Socket.h"
#include "link/ConnectionManager.h"
#include "link/DeviceFrame.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/ParamImage.h"
#include "model/SpeakerRules.h"
#include "pages/input/MasterVolumeGuard.h"
#include "pages/output/COutRoute_Dlg.h"
#include "pages/output/COutputDlg.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using apptest::ProgramRig;
using apptest::RigOptions;
namespace fr = dsplink::frame;

std::string writesText(const dsptest::FakeDevice& device)
{
    std::ostringstream s;
    for (const auto& r : device.requests())
        if (r.header.command == fr::kCommandWrite)
            s << "[block " << int(r.header.blockType) << " channel " << int(r.header.channel) << " item "
              << int(r.header.item) << "] ";
    return s.str();
}

RigOptions overNetwork()
{
    RigOptions o;
    o.usbDevice = false;
    o.network = true;
    return o;
}

std::string trimmed(const std::uint8_t* name)
{
    std::string s(reinterpret_cast<const char*>(name), kPresetNameSize);
    s = s.c_str();
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

TEST(ProgramConnectTest, AFactoryFreshDeviceOpensUnlockedOnTheEditingPages)
{
  for (const int locale : { 1033, 2052 }) {
    RigOptions o;
    o.localeId = locale;
    ProgramRig rig(o);
    // The fake amplifier as it starts on its own, nothing set by the test.
    rig.device.setLiveImage(dsptest::factoryImage());
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced()) << "never synchronised";

    EXPECT_EQ(g_presetLocked.load(), 0);
    EXPECT_FALSE(rig.view().LockPage() != nullptr && rig.view().LockPage()->isVisible());
    for (int j = 0; j < kOutputs; ++j) {
        EXPECT_TRUE(rig.view().Strip(j)->isVisible()) << "strip " << j;
        CKTV_OutData* out = rig.view().Data().GetOutData(j);
        std::set<int> freqs;
        for (int b = 0; b < kOutputBands; ++b)
            freqs.insert(out->GetBand(b)->GetFreq());
        EXPECT_EQ(freqs.size(), std::size_t(kOutputBands)) << "output " << j;
    }
    EXPECT_EQ(rig.view().Button(CKWM471View::kIdPresetName)->text(),
        QString::fromStdString(dsptest::factoryPresetName(0)));
    for (int p = 1; p <= 6; ++p) {
        std::lock_guard lock(g_sendLock);
        EXPECT_EQ(trimmed(g_machinePresets[static_cast<std::size_t>(p - 1)].presetName()), dsptest::factoryPresetName(p));
    }
    // The status the device reports agrees with its own master block (60, not OFF).
    ASSERT_TRUE(rig.runUntil([] { return MasterVolumeGuard::StoredVolume() == 60; }, 2s))
        << "master volume " << MasterVolumeGuard::StoredVolume();
    rig.screenshot(locale == 1033 ? QStringLiteral("factory-fresh-device-en") : QStringLiteral("factory-fresh-device-cn"));
    rig.stop();
  }
}

TEST(ProgramConnectTest, AfterTheConnectReadNothingIsWrittenUntilTheUserChangesSomething)
{
    for (const bool network : { false, true }) {
        ProgramRig rig(network ? overNetwork() : RigOptions {});
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitSynced(15s)) << (network ? "tcp" : "usb");
        rig.run(3s);
        EXPECT_EQ(rig.writesReceived(), 0) << (network ? "tcp: " : "usb: ") << writesText(rig.device);
        EXPECT_NE(rig.view().Connected(), 0);
        rig.stop();
    }
}

int failureNotices(const ProgramRig& rig)
{
    int n = 0;
    for (const auto& r : rig.notices())
        if (r.text.find("Connection failure!") != std::string::npos)
            ++n;
    return n;
}

// The link idles on status requests once nothing is left to send: a change still
// pending would have gone out before the last of `polls` more requests.
bool idleFor(ProgramRig& rig, std::size_t polls)
{
    const std::size_t before = rig.device.requestCount();
    return rig.runUntil([&] { return rig.device.requestCount() >= before + polls; }, 10s);
}

TEST(ProgramConnectTest, PressingConnectAfterAnOfflineSessionReadsTheDeviceAndWritesNothing)
{
    for (const bool network : { false, true }) {
        const char* what = network ? "tcp" : "usb";
        ProgramRig rig(network ? overNetwork() : RigOptions {});
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitSynced(15s)) << what;
        // Offline: the user disconnects and saves the preset to a file, which names it.
        ASSERT_NE(rig.view().ToggleConnectionFlag(), 1) << what;
        ASSERT_EQ(rig.view().Connected(), 0) << what;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("Offline.dxfs"));
        rig.view().SetFileChooser([&](bool, const QString&, const QString&, const QString&) { return file; });
        ASSERT_EQ(rig.view().SavePresetFile(), 1) << what;
        rig.device.clearRecords();
        ASSERT_EQ(rig.view().ToggleConnectionFlag(), 1) << what;
        ASSERT_TRUE(rig.waitSynced(15s)) << what;
        ASSERT_TRUE(idleFor(rig, 30)) << what;
        EXPECT_EQ(rig.writesReceived(), 0) << what << ": " << writesText(rig.device);
        rig.stop();
    }
}

TEST(ProgramConnectTest, ADeviceThatComesAfterTheProgramIsConnectedAndReadAndNothingIsWritten)
{
    ProgramRig rig(overNetwork());
    const std::uint16_t port = rig.server.port();
    // The address answers from the start; the amplifier listens only 3 s later.
    rig.server.stop();
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.runUntil([&] { return failureNotices(rig) >= 1; }, 5s)) << "no first attempt";
    rig.run(3s);
    EXPECT_EQ(rig.view().Connected(), 0);
    ASSERT_TRUE(rig.server.start(port));
    EXPECT_TRUE(rig.waitSynced(5s)) << "not read within 5 s of the device's start";
    EXPECT_EQ(g_connectionKind.load(), 2);
    ASSERT_TRUE(idleFor(rig, 30));
    EXPECT_EQ(rig.writesReceived(), 0) << writesText(rig.device);
    // Told once, at the first attempt; the later ones are quiet.
    EXPECT_EQ(failureNotices(rig), 1);
    rig.stop();
}

void commitBandGain(ProgramRig& rig, int band, const QString& text)
{
    CNumEdit& field = rig.view().OutputPage()->BandGainEdit(band);
    field.setText(text);
    field.SetModified(1);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&field, &out);
}

TEST(ProgramConnectTest, AnEditMadeBeforeTheDeviceIsReadAgainIsKeptAndSentAfterTheRead)
{
    constexpr int kBand = 4;
    for (const bool duringRead : { false, true }) {
        const char* what = duringRead ? "while the read runs" : "after the loss";
        ProgramRig rig(overNetwork());
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitSynced(15s)) << what;
        const int output = g_curOutput;
        CFilter* band = rig.view().Data().GetOutData(output)->GetBand(kBand);
        ASSERT_NE(band->GetGainIndex(), 135) << what;
        const std::uint16_t port = rig.server.port();
        rig.server.stop();
        ASSERT_TRUE(rig.runUntil([&] { return rig.view().Connected() == 0; }, 15s)) << what;
        rig.device.clearRecords();
        const int loads = rig.view().PresetsLoaded();
        if (duringRead) {
            // Slow answers: the read of the device is still under way at the edit.
            rig.device.setAnswerDelay(20ms);
            ASSERT_TRUE(rig.server.start(port));
            ASSERT_TRUE(rig.runUntil([&] { return rig.view().Connected() != 0 && g_deviceSynced != 0; }, 10s)) << what;
        }
        commitBandGain(rig, kBand, QStringLiteral("-6.5"));
        ASSERT_EQ(band->GetGainIndex(), 135) << what;
        ASSERT_EQ(rig.view().PresetsLoaded(), loads) << what << ": the read was over before the edit";
        if (!duringRead) {
            ASSERT_TRUE(rig.server.start(port));
        }
        ASSERT_TRUE(rig.waitSynced(15s)) << what;
        rig.device.setAnswerDelay(0ms);
        ASSERT_TRUE(idleFor(rig, 30)) << what;
        // The page and the model show the edit, and the device has it: the band was
        // written, and besides it only the preset's name, which any edit turns to
        // the custom one.
        EXPECT_EQ(band->GetGainIndex(), 135) << what;
        EXPECT_EQ(rig.view().OutputPage()->BandGainEdit(kBand).text(), QStringLiteral("-6.5")) << what;
        EXPECT_GE(rig.writesOf(fr::kBlockOutput, output, kBand), 1) << what;
        EXPECT_EQ(rig.writesReceived(),
            rig.writesOf(fr::kBlockOutput, output, kBand) + rig.writesOf(fr::kBlockSystem, fr::kSysPresetName, 0))
            << what << ": " << writesText(rig.device);
        const dsptest::FakeImage live = rig.device.liveImage();
        EXPECT_EQ(trimmed(live.data()), g_textCustom) << what;
        const BandRecord held = BandRecord::FromBytes(live.data() + ImageOutputOffset(output) + kBand * 8);
        EXPECT_EQ(held.gainCode, rig.view().Data().GetOutData(output)->GetEq().GetBandRecord(kBand).gainCode) << what;
        rig.stop();
    }
}

TEST(ProgramConnectTest, AFullReadWritesTheSpeakerTypesBackOnlyWhenTheyHoldDuplicates)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> types; // outputs 1..12
        int item6Writes;
        int item7Writes;
        std::vector<std::uint8_t> cleaned; // what the program keeps and writes back
    };
    const std::vector<std::uint8_t> defaults = { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 };
    for (const Case& c : {
             Case { "distinct types", defaults, 0, 0, defaults },
             Case { "output 6 repeats output 2", { 3, 9, 2, 8, 1, 9, 14, 17, 13, 16, 22, 23 }, 1, 0,
                 { 3, 9, 2, 8, 1, 0, 14, 17, 13, 16, 22, 23 } },
             Case { "output 11 repeats output 1", { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 3, 23 }, 0, 1,
                 { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 0, 23 } },
             Case { "every output none", std::vector<std::uint8_t>(12, 0), 0, 0, std::vector<std::uint8_t>(12, 0) },
         }) {
        ProgramRig rig;
        rig.device.setSystemItem(fr::kSysSpeakerTypesLow, { c.types.begin(), c.types.begin() + 8 });
        rig.device.setSystemItem(fr::kSysSpeakerTypesHigh, { c.types.begin() + 8, c.types.end() });
        ASSERT_TRUE(rig.start());
        ASSERT_TRUE(rig.waitSynced()) << c.what;
        rig.run(200ms);
        EXPECT_EQ(rig.writesOf(fr::kBlockSystem, fr::kSysSpeakerTypesLow, 0), c.item6Writes) << c.what;
        EXPECT_EQ(rig.writesOf(fr::kBlockSystem, fr::kSysSpeakerTypesHigh, 0), c.item7Writes) << c.what;
        for (int j = 0; j < kOutputs; ++j)
            EXPECT_EQ(int(g_outputSpeakerType[j]), int(c.cleaned[static_cast<std::size_t>(j)]))
                << c.what << ", output " << j + 1;
        // What was written back is the cleaned set, and the device holds it now.
        const std::vector<std::uint8_t> low = rig.device.systemItem(fr::kSysSpeakerTypesLow);
        const std::vector<std::uint8_t> high = rig.device.systemItem(fr::kSysSpeakerTypesHigh);
        for (int j = 0; j < kOutputs; ++j) {
            const std::uint8_t held = j < 8 ? low[static_cast<std::size_t>(j)] : high[static_cast<std::size_t>(j - 8)];
            EXPECT_EQ(int(held), int(c.cleaned[static_cast<std::size_t>(j)])) << c.what << ", device output " << j + 1;
        }
        rig.stop();
    }
}

// Item 6 brings outputs 1..8; outputs 9..12 show and keep the types they had (also in
// the menu states) until item 7 brings theirs.
TEST(ProgramConnectTest, BetweenTheTwoSpeakerTypeItemsOutputs9To12KeepTheirTypes)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> before; // outputs 1..12 as the view holds them
        std::vector<std::uint8_t> item6; // outputs 1..8
        std::vector<std::uint8_t> afterItem6;
        std::vector<std::uint8_t> item7; // outputs 9..12
        std::vector<std::uint8_t> afterItem7;
    };
    for (const Case& c : {
             Case { "new front, old rear", { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 }, { 1, 7, 2, 8, 3, 9, 14, 17 },
                 { 1, 7, 2, 8, 3, 9, 14, 17, 13, 16, 22, 23 }, { 13, 16, 22, 23 },
                 { 1, 7, 2, 8, 3, 9, 14, 17, 13, 16, 22, 23 } },
             // Outputs 9..12 sit out the first half's duplicate check; the second
             // half's check then clears the later one.
             Case { "item 6 repeats output 11", { 3, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 },
                 { 22, 9, 2, 8, 1, 7, 14, 17 }, { 22, 9, 2, 8, 1, 7, 14, 17, 13, 16, 22, 23 }, { 13, 16, 22, 23 },
                 { 22, 9, 2, 8, 1, 7, 14, 17, 13, 16, 0, 23 } },
             Case { "outputs 9..12 without types", { 3, 9, 2, 8, 1, 7, 14, 17, 0, 0, 0, 0 },
                 { 3, 9, 2, 8, 1, 7, 14, 17 }, { 3, 9, 2, 8, 1, 7, 14, 17, 0, 0, 0, 0 }, { 24, 0, 0, 0 },
                 { 3, 9, 2, 8, 1, 7, 14, 17, 24, 0, 0, 0 } },
         }) {
        std::copy(c.before.begin(), c.before.end(), g_outputSpeakerType);
        rig.view().ApplySpeakerTypesToOutputs();
        auto expectTypes = [&](const std::vector<std::uint8_t>& want, const char* step) {
            for (int j = 0; j < kOutputs; ++j) {
                const int type = want[static_cast<std::size_t>(j)];
                EXPECT_EQ(int(g_outputSpeakerType[j]), type) << c.what << ", " << step << ", output " << j + 1;
                EXPECT_EQ(rig.view().Data().GetOutData(j)->GetSpeakerType(), type)
                    << c.what << ", " << step << ", model output " << j + 1;
                if (type != kSpeakerNone) {
                    EXPECT_EQ(int(g_speakerMenuState[type]), int(kSpeakerTaken))
                        << c.what << ", " << step << ", menu item " << type;
                }
            }
        };
        std::copy(c.item6.begin(), c.item6.end(), g_systemSpkType);
        rig.view().OnSystemDataReceived(0);
        expectTypes(c.afterItem6, "item 6");
        std::copy(c.item7.begin(), c.item7.end(), g_systemSpkType + 8);
        rig.view().OnSystemDataReceived(1);
        expectTypes(c.afterItem7, "item 7");
    }
    rig.stop();
}

TEST(ProgramConnectTest, ATcpDeviceThatWentAwayIsConnectedAndReadAgainOnTheSameAddress)
{
    ProgramRig rig(overNetwork());
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced(15s));
    const std::uint16_t port = rig.server.port();
    // The device goes away; its address keeps answering (the watch sees no change).
    rig.server.stop();
    ASSERT_TRUE(rig.runUntil([&] { return rig.view().Connected() == 0; }, 15s));
    rig.run(2500ms); // a few quiet attempts while nothing listens
    EXPECT_EQ(failureNotices(rig), 1) << "the user is told once";
    EXPECT_EQ(rig.view().Connected(), 0);
    rig.device.clearRecords();
    ASSERT_TRUE(rig.server.start(port));
    EXPECT_TRUE(rig.waitSynced(5s)) << "not read again within 5 s";
    EXPECT_EQ(g_connectionKind.load(), 2);
    EXPECT_EQ(failureNotices(rig), 1);
    // Nothing was edited meanwhile: the read again writes nothing.
    ASSERT_TRUE(idleFor(rig, 30));
    EXPECT_EQ(rig.writesReceived(), 0) << writesText(rig.device);
    rig.stop();
}

TEST(ProgramConnectTest, ATcpDeviceThatStopsAnsweringIsReportedOnceThenTriedQuietly)
{
    ProgramRig rig(overNetwork());
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced(15s));
    // Connected, but nothing comes back any more.
    rig.device.setPermanentFault(dsptest::Fault::Silence);
    ASSERT_TRUE(rig.runUntil([&] { return failureNotices(rig) >= 1; }, 20s)) << "never told";
    // It keeps trying (new connections reach the device) without telling again.
    const std::size_t before = rig.device.requestCount();
    rig.run(8s);
    EXPECT_GT(rig.device.requestCount(), before);
    EXPECT_EQ(failureNotices(rig), 1);
    // The device answers again: connected and read as at start.
    rig.device.clearFaults();
    EXPECT_TRUE(rig.waitSynced(15s));
    EXPECT_EQ(failureNotices(rig), 1);
    rig.stop();
}

TEST(ProgramConnectTest, ReconnectByStateWithNothingRememberedDoesNothing)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(300ms);
    ASSERT_EQ(g_connectionKind.load(), 0);
    EXPECT_EQ(rig.view().ReconnectByState(), 0);
    EXPECT_EQ(rig.view().Connected(), 0);
    EXPECT_EQ(g_connectionKind.load(), 0);
    EXPECT_TRUE(rig.notices().empty());
    rig.stop();
}

} // namespace
