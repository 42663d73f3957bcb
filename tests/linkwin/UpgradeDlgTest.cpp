// The firmware-upgrade dialog driven with real clicks and typing, against the
// device in firmware mode over the HID backend and over TCP on 127.0.0.1, with
// the program's own connection management behind it: a whole update, a rejected
// or unanswered end, the Quit question and abort, a link lost halfway, a file
// that fails its checks, and the transport popup.

#include "controls/CGradientProgressCtrl.h"
#include "link/FirmwareImage.h"
#include "link/FirmwarePacketizer.h"
#include "link/UpgradeMessages.h"
#include "model/Globals.h"
#include "res/SkinFonts.h"
#include "tests/app/LayoutProbe.h"
#include "tests/linkwin/UpgradeRig.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace dsplink;
using fwtest::FwAnswer;
using linkwintest::UpgradeRig;

const char* const kDone = "Update successfully";
const char* const kFailed = "The firmware update failed";

enum class Via { Usb, Tcp };

const char* viaName(Via v)
{
    return v == Via::Usb ? "usb" : "tcp";
}

void typeFileName(CUpgradeDlg& dlg, const std::string& path)
{
    QLineEdit* edit = dlg.FileEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(path));
}

void click(QPushButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton);
}

void saveShot(QWidget& w, const QString& name)
{
    QDir().mkpath(QStringLiteral("test-output/linkwin"));
    w.grab().save(QStringLiteral("test-output/linkwin/") + name);
}

// The MCU bytes the device received in the data packets, padding dropped.
std::vector<std::uint8_t> receivedMcu(const UpgradeRig& rig, std::size_t imageBytes)
{
    std::vector<std::uint8_t> got;
    for (const auto& p : rig.script.packets()) {
        if (p.code == kFwMcuStart)
            got.insert(got.end(), p.payload.begin(), p.payload.end());
        if (p.code == kFwMcuData)
            got.insert(got.end(), p.payload.begin(), p.payload.end());
    }
    if (got.size() > imageBytes)
        got.resize(imageBytes);
    return got;
}

class UpgradeDlgTest : public ::testing::Test {
protected:
    // Prepares the transport: the HID device present (USB) or the device
    // reachable on 127.0.0.1 with no HID device (TCP), so Update starts at once.
    bool prepare(Via via)
    {
        if (via == Via::Usb)
            return true;
        rig->hid.setPresent(false);
        return rig->makeReachable();
    }

    // Runs Update with `file` and waits until the update is over (the view ended it).
    bool runUpdate(CUpgradeDlg& dlg, const std::string& file)
    {
        typeFileName(dlg, file);
        click(dlg.UpdateButton());
        if (!rig->pumpUntil([] { return g_firmwareMode.load() != 0; }, 5s))
            return false;
        return rig->pumpUntil([&] { return g_firmwareMode.load() == 0 && !rig->link.HasWorker(); }, 20s);
    }

    void renew()
    {
        rig.reset();
        rig = std::make_unique<UpgradeRig>();
    }

    std::unique_ptr<UpgradeRig> rig = std::make_unique<UpgradeRig>();
};

TEST_F(UpgradeDlgTest, WholeUpdateRunsThroughTheDialog)
{
    for (Via via : { Via::Usb, Via::Tcp }) {
        SCOPED_TRACE(viaName(via));
        if (via == Via::Tcp)
            renew(); // each transport gets a device of its own
        UpgradeRig* fresh = rig.get();
        ASSERT_TRUE(prepare(via));
        CUpgradeDlg& dlg = fresh->openDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Device Firmware Update"));
        EXPECT_TRUE(dlg.StatusText().isEmpty());
        const auto file = fwtest::mcuOnlyFile(101, 9);
        ASSERT_TRUE(runUpdate(dlg, fresh->writeFile(file)));

        EXPECT_EQ(dlg.StatusText().toStdString(), kDone);
        EXPECT_EQ(dlg.StatusColour(), QColor(0, 128, 0)) << "success is not said in the failure's red";
        EXPECT_TRUE(fresh->noticed(kDone)); // the view's box
        EXPECT_FALSE(fresh->noticed(kFailed));
        EXPECT_EQ(g_firmwareUpdateDone.load(), 1);
        EXPECT_GT(fresh->script.probeReports(), 0);
        EXPECT_EQ(fresh->codes(),
            (std::vector<std::uint8_t> { kFwApply, kFwMcuStart, kFwMcuData, kFwMcuData, kFwMcuData, kFwEnd }));
        // Every image byte reached the device in order, the end carries its checksum.
        const std::vector<std::uint8_t> image(file.begin() + 4, file.end());
        EXPECT_EQ(receivedMcu(*fresh, image.size()), image);
        EXPECT_EQ(fresh->script.packets().back().payload, std::vector<std::uint8_t> { McuChecksum(image) });
        EXPECT_EQ(dlg.Progress()->GetPos(), dlg.Progress()->GetUpper());
        EXPECT_EQ(dlg.Progress()->PercentText(), QStringLiteral("100 %"));
        if (via == Via::Usb) {
            saveShot(dlg, QStringLiteral("upgrade-done.png"));
            // The firmware link is closed and its in-use mark gone.
            EXPECT_EQ(g_usbOpen.load(), 0);
            EXPECT_TRUE(fresh->marks.IsDeviceFree(fwtest::kFirmwareHidPath));
        }
        // Nothing runs any more: Quit closes without asking.
        click(dlg.QuitButton());
        EXPECT_TRUE(fresh->questions.empty());
        EXPECT_FALSE(dlg.isVisible());
        fresh->closeDialog();
    }
}

TEST_F(UpgradeDlgTest, RefusedOrSilentEndIsNeverASuccess)
{
    struct Case {
        Via via;
        std::uint8_t code;
        FwAnswer answer;
        int sends; // how often the device saw the packet
    };
    const Case cases[] = {
        { Via::Usb, kFwEnd, FwAnswer::Reject, 1 },
        { Via::Usb, kFwEnd, FwAnswer::Silence, 1 },
        { Via::Tcp, kFwEnd, FwAnswer::Reject, 1 },
        // Over TCP a silent packet goes out once more on a new connection.
        { Via::Tcp, kFwEnd, FwAnswer::Silence, 2 },
        { Via::Usb, kFwMcuData, FwAnswer::Reject, 1 },
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(viaName(c.via)) + " code " + std::to_string(c.code) + " answer "
            + std::to_string(static_cast<int>(c.answer)));
        if (!first)
            renew();
        first = false;
        ASSERT_TRUE(prepare(c.via));
        rig->script.setAnswer(c.code, c.answer);
        CUpgradeDlg& dlg = rig->openDialog();
        ASSERT_TRUE(runUpdate(dlg, rig->writeFile(fwtest::mcuOnlyFile(101))));

        EXPECT_EQ(dlg.StatusText().toStdString(), kFailed);
        EXPECT_EQ(dlg.StatusColour(), QColor(255, 0, 0));
        EXPECT_FALSE(rig->noticed(kDone));
        EXPECT_TRUE(rig->noticed(kFailed));
        EXPECT_EQ(g_firmwareUpdateDone.load(), 0);
        EXPECT_LT(dlg.Progress()->GetPos(), dlg.Progress()->GetUpper());
        EXPECT_EQ(rig->script.count(c.code), c.sends);
        EXPECT_GE(rig->script.count(kFwApply), 1);
        // The dialog stays open for another try, and the next try with a device
        // that accepts succeeds.
        EXPECT_TRUE(dlg.isVisible());
        if (c.via == Via::Usb && c.answer == FwAnswer::Reject && c.code == kFwEnd) {
            saveShot(dlg, QStringLiteral("upgrade-failed.png"));
            rig->script.setAnswer(c.code, FwAnswer::Accept);
            rig->clearNotices();
            ASSERT_TRUE(runUpdate(dlg, rig->writeFile(fwtest::mcuOnlyFile(101), "again.bin")));
            EXPECT_EQ(dlg.StatusText().toStdString(), kDone);
            EXPECT_EQ(dlg.StatusColour(), QColor(0, 128, 0));
            EXPECT_TRUE(rig->noticed(kDone));
        }
        rig->closeDialog();
    }
}

TEST_F(UpgradeDlgTest, QuitAsksAndAbortsARunningUpdate)
{
    // The device erases for a long time: the update is halfway when the user quits.
    rig->script.setAnswer(kFwDspRequestInfo, FwAnswer::Silence);
    CUpgradeDlg& dlg = rig->openDialog();
    typeFileName(dlg, rig->writeFile(fwtest::dspFile(false)));
    click(dlg.UpdateButton());
    ASSERT_TRUE(rig->pumpUntil([&] { return rig->script.count(kFwDspRequestInfo) >= 1; }, 10s));
    ASSERT_EQ(g_firmwareMode.load(), 1);

    // The close box and Quit both ask; No keeps the update running.
    rig->answer = plat::IDNO;
    dlg.close();
    rig->pumpFor(30ms);
    click(dlg.QuitButton());
    ASSERT_EQ(rig->questions.size(), 2u);
    EXPECT_EQ(
        rig->questions[0], "Update is not completed, will be forced to exit the damaged equipment, whether to exit?");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(rig->link.HasWorker());
    EXPECT_EQ(g_firmwareMode.load(), 1);
    // Enter and Esc do not close it either.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());

    rig->answer = plat::IDYES;
    click(dlg.QuitButton());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(rig->link.HasWorker());
    EXPECT_EQ(g_firmwareMode.load(), 0);
    EXPECT_EQ(g_firmwareAborting.load(), 0);
    EXPECT_EQ(g_usbOpen.load(), 0);
    EXPECT_TRUE(rig->noticed("The firmware update failed!"));
    EXPECT_EQ(dlg.StatusText().toStdString(), kFailed);
    EXPECT_EQ(rig->script.count(kFwDspData), 0);
    rig->closeDialog();
    // The program is usable again: the device is free and a new dialog can update.
    EXPECT_TRUE(rig->marks.IsDeviceFree(fwtest::kFirmwareHidPath));
    rig->script.setAnswer(kFwDspRequestInfo, FwAnswer::Accept);
    CUpgradeDlg& again = rig->openDialog();
    ASSERT_TRUE(runUpdate(again, rig->writeFile(fwtest::mcuOnlyFile(60), "mcu.bin")));
    EXPECT_EQ(again.StatusText().toStdString(), kDone);
    rig->closeDialog();
}

TEST_F(UpgradeDlgTest, LinkLostHalfwayEndsTheUpdateAndSaysSo)
{
    for (Via via : { Via::Usb, Via::Tcp }) {
        SCOPED_TRACE(viaName(via));
        if (via == Via::Tcp)
            renew();
        ASSERT_TRUE(prepare(via));
        // Five data packets are taken, then the device goes quiet and leaves.
        rig->script.setAnswer(kFwMcuData, FwAnswer::Accept, 5);
        rig->script.setAnswer(kFwMcuData, FwAnswer::Silence, 1000);
        CUpgradeDlg& dlg = rig->openDialog();
        typeFileName(dlg, rig->writeFile(fwtest::mcuOnlyFile(48 * 40)));
        click(dlg.UpdateButton());
        ASSERT_TRUE(rig->pumpUntil([&] { return rig->script.count(kFwMcuData) >= 6; }, 10s));
        if (via == Via::Usb)
            rig->hid.setPresent(false);
        else
            rig->tcp.stop();
        ASSERT_TRUE(rig->pumpUntil([&] { return g_firmwareMode.load() == 0 && !rig->link.HasWorker(); }, 20s));

        EXPECT_EQ(dlg.StatusText().toStdString(), kFailed);
        EXPECT_TRUE(rig->noticed(kFailed));
        EXPECT_FALSE(rig->noticed(kDone));
        EXPECT_EQ(rig->script.count(kFwEnd), 0);
        EXPECT_TRUE(dlg.isVisible());
        // Nothing runs: Quit closes without the question.
        click(dlg.QuitButton());
        EXPECT_TRUE(rig->questions.empty());
        EXPECT_FALSE(dlg.isVisible());
        rig->closeDialog();
        EXPECT_EQ(rig->connection().IsConnected(), 0);
    }
}

TEST_F(UpgradeDlgTest, FileThatFailsItsChecksIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> trailing = fwtest::dspFile(false);
    trailing.resize(trailing.size() + 10, 0x55); // neither the end nor an MCU part
    const Case cases[] = {
        { "wrong magic", std::vector<std::uint8_t>(300, 0x41) },
        { "MCU image without its header", { 'W', 'M', 'C', 'U', 1, 2 } },
        { "unknown bytes after the DSP image", trailing },
        { "empty", {} },
    };
    CUpgradeDlg& dlg = rig->openDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig->clearNotices();
        typeFileName(dlg, rig->writeFile(c.bytes, "bad.bin"));
        click(dlg.UpdateButton());
        rig->pumpFor(20ms);
        EXPECT_TRUE(rig->noticed("Update file error!"));
        EXPECT_EQ(g_firmwareMode.load(), 0);
    }
    typeFileName(dlg, rig->dir + "/missing.bin");
    click(dlg.UpdateButton());
    EXPECT_TRUE(g_firmwareName.empty());
    EXPECT_TRUE(rig->script.packets().empty());
    EXPECT_EQ(rig->script.probeReports(), 0);
    EXPECT_EQ(rig->hid.opens(), 0);
    EXPECT_FALSE(rig->link.HasWorker());
    EXPECT_TRUE(dlg.StatusText().isEmpty());

    // Browse puts the chosen file into the field.
    const std::string good = rig->writeFile(fwtest::mcuOnlyFile(60), "good.bin");
    rig->browseAnswer = good;
    click(dlg.BrowseButton());
    EXPECT_EQ(dlg.FileField().toStdString(), good);
    rig->closeDialog();
}

TEST_F(UpgradeDlgTest, BothTransportsOfferedInAPopup)
{
    ASSERT_TRUE(rig->makeReachable());
    CUpgradeDlg& dlg = rig->openDialog();
    unsigned pick = 0;
    std::vector<PopupItem> offered;
    dlg.SetPopup([&](const std::vector<PopupItem>& items, QPoint) {
        offered = items;
        return pick;
    });
    g_deviceIp = "127.0.0.1";
    const std::string file = rig->writeFile(fwtest::mcuOnlyFile(60));
    typeFileName(dlg, file);
    // Dismissed: nothing starts.
    click(dlg.UpdateButton());
    EXPECT_EQ(offered,
        (std::vector<PopupItem> {
            { static_cast<int>(kCmdUpgradeUsb), "USB" }, { static_cast<int>(kCmdUpgradeNetwork), "127.0.0.1" } }));
    rig->pumpFor(20ms);
    EXPECT_EQ(g_firmwareMode.load(), 0);
    EXPECT_TRUE(rig->script.packets().empty());
    // The address picked: the update goes over TCP.
    pick = kCmdUpgradeNetwork;
    ASSERT_TRUE(runUpdate(dlg, file));
    EXPECT_EQ(dlg.StatusText().toStdString(), kDone);
    EXPECT_GE(rig->tcp.connections(), 1);
    EXPECT_EQ(rig->hid.opens(), 0);
    rig->closeDialog();
}

TEST_F(UpgradeDlgTest, TextsFitTheWindowInBothLanguages)
{
    // Judged from what the dialog paints: every status line the update can show,
    // over a bar showing its percentage, in the program's faces.
    const struct {
        int chinese;
        const char* title;
        const char* quit;
        const char* picture;
    } languages[] = {
        { 1, "设备固件更新", "退出", "upgrade-chinese.png" },
        { 0, "Device Firmware Update", "Quit", "upgrade-english.png" },
    };
    layoutprobe::CheckOptions options;
    options.faces = { QString::fromUtf8(res::kSansFace), QString::fromUtf8(res::kChineseFace) };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.picture);
        g_chineseUi = l.chinese;
        CUpgradeDlg& dlg = rig->openDialog();
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(l.title));
        EXPECT_EQ(dlg.QuitButton()->text(), QString::fromUtf8(l.quit));
        dlg.Progress()->SetRange(0, 200);
        dlg.Progress()->SetPos(90);
        for (int s = static_cast<int>(UpgradeStatus::Empty); s <= static_cast<int>(UpgradeStatus::Failed); ++s) {
            const QString text = QString::fromUtf8(UpgradeStatusText(static_cast<UpgradeStatus>(s), l.chinese != 0));
            SCOPED_TRACE(text.toStdString());
            dlg.SetStatusText(text);
            const auto findings = layoutprobe::check(&dlg, options);
            EXPECT_TRUE(findings.empty()) << layoutprobe::describe(findings).toStdString();
        }
        // The longest line in the picture.
        dlg.SetStatusText(QString::fromUtf8(UpgradeStatusText(UpgradeStatus::Begins, l.chinese != 0)));
        rig->pumpFor(20ms);
        saveShot(dlg, QString::fromLatin1(l.picture));
        rig->closeDialog();
    }
    g_chineseUi = 0;
}

TEST_F(UpgradeDlgTest, DeviceThatCannotBeOpenedAtOnceIsTriedAgain)
{
    // Never opens: the poll thread gives up after its last try and says so.
    rig->hid.refuseOpens(1000);
    CUpgradeDlg& dlg = rig->openDialog();
    const std::string file = rig->writeFile(fwtest::mcuOnlyFile(60));
    typeFileName(dlg, file);
    click(dlg.UpdateButton());
    EXPECT_EQ(g_upgradeAwaitingReply.load(), 1);
    EXPECT_EQ(g_firmwareMode.load(), 0);
    // Update while the poll thread tries does nothing.
    click(dlg.UpdateButton());
    ASSERT_TRUE(rig->pumpUntil([] { return g_upgradeAwaitingReply.load() == 0; }, 10s));
    EXPECT_EQ(dlg.StatusText().toStdString(), kFailed);
    EXPECT_TRUE(rig->noticed("The firmware update failed!"));
    EXPECT_TRUE(rig->script.packets().empty());
    EXPECT_FALSE(rig->link.HasWorker());

    // Opens at the third try: the update goes on from there.
    rig->clearNotices();
    rig->hid.refuseOpens(3);
    click(dlg.UpdateButton());
    ASSERT_TRUE(rig->pumpUntil([] { return g_firmwareMode.load() != 0; }, 5s));
    ASSERT_TRUE(rig->pumpUntil([&] { return g_firmwareMode.load() == 0 && !rig->link.HasWorker(); }, 20s));
    EXPECT_EQ(dlg.StatusText().toStdString(), kDone);
    EXPECT_TRUE(rig->noticed(kDone));
    EXPECT_EQ(dlg.Progress()->GetPos(), dlg.Progress()->GetUpper());
    rig->closeDialog();
}

TEST_F(UpgradeDlgTest, DialogDestroyedMidUpdateStopsIt)
{
    // The view going away with the dialog open: the update is aborted, not left
    // sending into a device nobody watches.
    rig->script.setAnswer(kFwDspRequestInfo, FwAnswer::Silence);
    CUpgradeDlg& dlg = rig->openDialog();
    typeFileName(dlg, rig->writeFile(fwtest::dspFile(false)));
    click(dlg.UpdateButton());
    ASSERT_TRUE(rig->pumpUntil([&] { return rig->script.count(kFwDspRequestInfo) >= 1; }, 10s));
    rig->closeDialog();
    EXPECT_FALSE(rig->link.HasWorker());
    EXPECT_EQ(g_usbOpen.load(), 0);
    EXPECT_TRUE(rig->noticed("The firmware update failed!"));
    EXPECT_EQ(g_upgradeProgress, nullptr);
    EXPECT_EQ(g_upgradeStatusText, nullptr);
    const std::size_t sent = rig->script.packets().size();
    rig->pumpFor(50ms);
    EXPECT_EQ(rig->script.packets().size(), sent);
}

} // namespace
