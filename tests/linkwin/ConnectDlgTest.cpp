// The connection dialog with real clicks and keys: the radios, the port combo
// filled from the ports of a folder, and the chosen port opened against the fake
// device on a pseudo-terminal.

#include "controls/CButtonRadio.h"
#include "link/CKTVCommand.h"
#include "link/CSerialPort.h"
#include "link/ConnectionManager.h"
#include "link/FrameBuilders.h"
#include "link/ReplyMessages.h"
#include "linkwin/CConnectDlg.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"
#include "tests/link/LinkTestGlobals.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakePtyServer.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives the connection dialog as a user would and checks what it leaves in the globals
// `g_connectionKind`, `g_connectionUnchanged` and `g_comPortName`. The dialog lists the entries of
// a temporary folder, which a test fills with symlinks, so the port names are chosen freely while
// their target can be the fake device's terminal. A radio click only selects; the globals are
// checked after the link button, which compares the new kind with the one set before. One test
// goes on to open the resulting path and send a request through it.
class ConnectDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // The inner block releases the send lock before the rest of the setup runs.
            std::lock_guard lock(g_sendLock);
            resetLinkGlobalsForTest();
        }
        g_chineseUi = 0;
        g_connectionKind = kConnectionUsb;
        g_connectionUnchanged = 0;
        g_comPortName.clear();
        char tmpl[] = "/tmp/linkwin-ports-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        ASSERT_NE(made, nullptr);
        dir = made;
        ASSERT_TRUE(server.start());
    }
    void TearDown() override
    {
        // The port is closed while the server still runs, so it never has to work on a terminal
        // whose other end is gone.
        port.ClosePort();
        server.stop();
        cmd.RemoveAllCommands();
        // With an error code the removal reports failure without throwing, so a leftover folder
        // can't fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
        g_connectionKind = 0;
        g_comPortName.clear();
    }

    // A serial port entry of the folder that leads to the pseudo-terminal.
    void addPort(const std::string& name, const std::string& target) { fs::create_symlink(target, dir + "/" + name); }

    std::string dir;
    dsptest::FakeDevice device;
    // Built on `device`, so it must be declared after it. Likewise `port` comes last and is
    // destroyed first, before the queue and the view it was given pointers to.
    dsptest::FakePtyServer server { device };
    plat::RecordingTarget view;
    CKTVCommand cmd;
    dsplink::CSerialPort port;
};

TEST_F(ConnectDlgTest, ChosenComPortCarriesFramesToTheDevice)
{
    // This entry only has to appear in the list; it is picked but never opened.
    addPort("ttyS0", "/dev/null");
    addPort("ttyUSB0", server.slavePath());
    CConnectDlg dlg(nullptr, dir);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Link"));
    EXPECT_TRUE(dlg.UsbRadio()->isChecked());
    EXPECT_FALSE(dlg.PortCombo()->isEnabled());
    // Nothing remembered: the USB adapter is offered first.
    ASSERT_EQ(dlg.PortCombo()->count(), 2);
    EXPECT_EQ(dlg.PortCombo()->currentText(), QStringLiteral("ttyUSB0"));

    QTest::mouseClick(dlg.ComRadio(), Qt::LeftButton);
    EXPECT_TRUE(dlg.ComRadio()->isChecked());
    EXPECT_TRUE(dlg.PortCombo()->isEnabled());
    // Up to ttyS0 and back down with the keyboard; each pick is remembered.
    QTest::keyClick(dlg.PortCombo(), Qt::Key_Up);
    // The combo holds ttyS0 at index 0 and ttyUSB0 at index 1, so Up from the preselected entry
    // lands on ttyS0.
    EXPECT_EQ(dlg.RememberedPort(), "ttyS0");
    QTest::keyClick(dlg.PortCombo(), Qt::Key_Down);
    EXPECT_EQ(dlg.RememberedPort(), "ttyUSB0");
    // Saving an image doesn't create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral("test-output/linkwin"));
    dlg.grab().save(QStringLiteral("test-output/linkwin/connect.png"));
    QTest::mouseClick(dlg.LinkButton(), Qt::LeftButton);

    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), plat::IDOK);
    EXPECT_EQ(g_connectionKind.load(), kConnectionCom);
    // The kind went from USB to COM, so this link counts as a change.
    EXPECT_EQ(g_connectionUnchanged, 0);
    EXPECT_EQ(g_comPortName, dir + "/ttyUSB0");

    // The port as the view opens it; a request reaches the device byte for byte.
    cmd.SetOwner(&view);
    // The queue is attached before monitoring starts, so the port has it from its first activity
    // on.
    port.SetCommandQueue(&cmd);
    ASSERT_EQ(port.OpenPort(&view, g_comPortName, dsplink::kComBaud, dsplink::kComParity, dsplink::kComDataBits,
                  dsplink::kComStopBits, dsplink::EV_CTS | dsplink::EV_RXCHAR, dsplink::kSerialWriteBufferSize),
        1);
    ASSERT_EQ(port.StartMonitoring(), 1);
    auto packet = BuildSystemReadRequest(dsplink::frame::kSysVersion, 0);
    // Copied now because the packet is moved into the queue next and can't be read here
    // afterwards.
    const std::vector<std::uint8_t> frame(packet->GetFrame().begin(), packet->GetFrame().end());
    cmd.AddCommand(std::move(packet));
    port.BeginTransaction();
    ASSERT_TRUE(port.WaitForReply(3s));
    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes, frame);
    EXPECT_TRUE(view.waitFor(dsplink::kMsgVersionReceived, 1, 2s));

    // Opened again, the dialog offers the port in use and the same kind is no change.
    CConnectDlg again(nullptr, dir);
    again.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(again.ComRadio()->isChecked());
    EXPECT_EQ(again.PortCombo()->currentText(), QStringLiteral("ttyUSB0"));
    QTest::mouseClick(again.LinkButton(), Qt::LeftButton);
    EXPECT_EQ(g_connectionUnchanged, 1);
}

TEST_F(ConnectDlgTest, RadiosChooseTheKindAndNoPortKeepsTheLastName)
{
    struct Case {
        const char* name;
        int radio; // 1 USB, 2 Wi-Fi, 3 COM
        int kind;
        bool unchanged;
    };
    const Case cases[] = {
        { "usb again", 1, kConnectionUsb, true },
        { "wifi", 2, kConnectionTcp, false },
        { "com without ports", 3, kConnectionCom, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round, as the round before may have left another kind. Only USB chosen
        // over USB then counts as unchanged.
        g_connectionKind = kConnectionUsb;
        // Names a port the empty folder doesn't hold. Even the COM case must leave it alone and
        // not store the "NULL" placeholder.
        g_comPortName = "/dev/ttyUSB3";
        CConnectDlg dlg(nullptr, dir); // an empty folder: no serial port here
        dlg.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(dlg.PortCombo()->count(), 1);
        EXPECT_EQ(dlg.PortCombo()->currentText(), QStringLiteral("NULL"));
        CButtonRadio* radio = c.radio == 1 ? dlg.UsbRadio() : c.radio == 2 ? dlg.WifiRadio() : dlg.ComRadio();
        QTest::mouseClick(radio, Qt::LeftButton);
        EXPECT_EQ(dlg.PortCombo()->isEnabled(), c.radio == 3);
        QTest::mouseClick(dlg.LinkButton(), Qt::LeftButton);
        EXPECT_EQ(g_connectionKind.load(), c.kind);
        EXPECT_EQ(g_connectionUnchanged != 0, c.unchanged);
        EXPECT_EQ(g_comPortName, "/dev/ttyUSB3");
    }
    // Closing the window chooses nothing.
    g_connectionKind = kConnectionTcp;
    // The kind is Wi-Fi here and the USB radio is clicked, yet closing keeps Wi-Fi: the choice
    // takes effect only through the link button.
    CConnectDlg dlg(nullptr, dir);
    dlg.show();
    QCoreApplication::processEvents();
    QTest::mouseClick(dlg.UsbRadio(), Qt::LeftButton);
    dlg.close();
    EXPECT_EQ(g_connectionKind.load(), kConnectionTcp);
}

TEST_F(ConnectDlgTest, ChineseTexts)
{
    // Set before the dialog is built, so its texts are chosen in Chinese from the start.
    g_chineseUi = 1;
    addPort("ttyUSB0", server.slavePath());
    CConnectDlg dlg(nullptr, dir);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("联机"));
    EXPECT_EQ(dlg.LinkButton()->text(), QString::fromUtf8("联机"));
    QDir().mkpath(QStringLiteral("test-output/linkwin"));
    dlg.grab().save(QStringLiteral("test-output/linkwin/connect-chinese.png"));
    // The global outlives the fixture and `TearDown` doesn't touch it, so it is put back here for
    // tests that follow.
    g_chineseUi = 0;
}

} // namespace
