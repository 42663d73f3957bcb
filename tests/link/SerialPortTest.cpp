// The serial transport and its thread against the fake device on a pseudo-terminal:
// line settings, frames both ways byte for byte, retries on silence and damage, a
// vanished line, and stopping the thread whatever it waits for.

#include "link/CKTVCommand.h"
#include "link/CSerialPort.h"
#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "link/ImageBytes.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"
#include "tests/link/LinkTestGlobals.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakePtyServer.h"

#include <gtest/gtest.h>

#include <termios.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace dsplink;
using namespace std::chrono_literals;
namespace fr = dsplink::frame;

namespace {

constexpr unsigned kLinkLost = plat::WM_USER + 154;

// Short waits so the retry paths run quickly, yet long enough that a busy machine
// does not turn a slow answer into a retry.
SerialTimings fastTimings(std::chrono::milliseconds reply = 250ms)
{
    SerialTimings t;
    t.reply = reply;
    t.batchEndReply = reply;
    t.firmwareReply = reply;
    t.afterWrite = 1ms;
    t.afterFirmwareStart = 5ms;
    t.afterRead = 1ms;
    t.beforeReread = 1ms;
    return t;
}

class NoticeLog {
public:
    NoticeLog()
    {
        plat::setNoticeSink([this](const plat::NoticeRequest& r) {
            std::lock_guard lock(m_mutex);
            m_texts.push_back(r.text);
        });
    }
    ~NoticeLog() { plat::setNoticeSink({}); }
    std::vector<std::string> texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard lock(g_sendLock);
            resetLinkGlobalsForTest();
        }
        g_firmwareMode = 0;
        ASSERT_TRUE(server.start());
        cmd.SetOwner(&view);
        port.SetCommandQueue(&cmd);
        port.SetTimings(fastTimings());
    }
    void TearDown() override
    {
        port.ClosePort();
        server.stop();
        cmd.RemoveAllCommands();
    }

    bool openPort()
    {
        return port.OpenPort(&view, server.slavePath(), kSerialBaud, kSerialParity, kSerialDataBits, kSerialStopBits,
                   EV_CTS | EV_RXCHAR, kSerialWriteBufferSize)
            == 1;
    }
    bool openAndStart() { return openPort() && port.StartMonitoring() == 1; }
    bool transact(std::unique_ptr<CSendData> packet, std::chrono::milliseconds limit = 2s)
    {
        cmd.AddCommand(std::move(packet));
        port.BeginTransaction();
        return port.WaitForReply(limit);
    }
    termios slaveSettings() const
    {
        termios t {};
        EXPECT_EQ(::tcgetattr(port.Port()->nativeHandle(), &t), 0);
        return t;
    }

    NoticeLog notices;
    dsptest::FakeDevice device;
    dsptest::FakePtyServer server { device };
    plat::RecordingTarget view;
    CKTVCommand cmd;
    CSerialPort port; // last: closes before the queue goes
};

TEST_F(SerialPortTest, OpensRaw57600EightNOne)
{
    ASSERT_TRUE(openPort());
    const termios t = slaveSettings();
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B57600));
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B57600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    // Raw: no line editing, echo, signals, translation or flow control.
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_TRUE(notices.texts().empty());
}

TEST_F(SerialPortTest, OtherLineSettingsAndRefusedOnes)
{
    ASSERT_EQ(port.OpenPort(&view, server.slavePath(), 9600, 'O', 7, 2, EV_RXCHAR, 64), 1);
    termios t = slaveSettings();
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
    // A pseudo-terminal keeps 8 bits without parity whatever it is told; speed and
    // stop bits show that the arguments were applied.
    EXPECT_EQ(t.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));

    // Settings the port cannot take are reported by the step and the port name; the
    // port still opens.
    ASSERT_EQ(port.OpenPort(&view, server.slavePath(), 57600, 'X', 8, 1, EV_RXCHAR, 512), 1);
    const auto texts = notices.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("WARNING:  BuildCommDCB() Failed with the following error: \n"), std::string::npos);
    EXPECT_NE(texts[0].find("\nPort: " + server.slavePath() + "\n"), std::string::npos);
}

TEST_F(SerialPortTest, PortsThatCannotOpenFailQuietly)
{
    for (const char* name : { "/nonexistent/ttyS99", "ttyNoSuchPort", "/dev/null", "" }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(port.OpenPort(&view, name, 57600, 'N', 8, 1, EV_RXCHAR, 512), 0);
        EXPECT_EQ(port.StartMonitoring(), 0);
        EXPECT_EQ(port.ClosePort(), 1);
    }
    EXPECT_TRUE(view.messages().empty());
    EXPECT_TRUE(notices.texts().empty());
}

TEST_F(SerialPortTest, RequestGoesOutAndReplyIsParsed)
{
    ASSERT_TRUE(openAndStart());
    auto packet = BuildSystemReadRequest(fr::kSysVersion, 0);
    const std::vector<std::uint8_t> frame(packet->GetFrame().begin(), packet->GetFrame().end());
    ASSERT_TRUE(transact(std::move(packet)));

    EXPECT_EQ(cmd.GetCommandCount(), 0);
    ASSERT_TRUE(view.waitFor(kMsgVersionReceived, 1, 1s));
    {
        std::lock_guard lock(g_sendLock);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_deviceVersion), fr::kVersionBytes),
            dsptest::FakeDevice::kDefaultVersion);
    }
    const auto requests = device.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes, frame);
    EXPECT_EQ(view.count(kLinkLost), 0u);
}

TEST_F(SerialPortTest, EveryByteValueTravelsUnchanged)
{
    ASSERT_TRUE(openAndStart());
    // Bytes a cooked line would eat or change: CR, LF, ^C, ^D, ^Z, XON, XOFF, DEL.
    const std::uint8_t special[fr::kItemBytes] = { 0x0D, 0x0A, 0x03, 0x04, 0x1A, 0x11, 0x13, 0x7F };
    const std::size_t item = 2;
    const std::size_t at = musicBlockOffset(0) + item * fr::kItemBytes;
    {
        std::lock_guard lock(g_sendLock);
        std::memcpy(liveImageBytes() + at, special, sizeof special);
    }
    ASSERT_TRUE(transact(BuildItemWritePacket(fr::kBlockMusic, 0, static_cast<int>(item))));
    const auto live = device.liveImage();
    EXPECT_TRUE(std::equal(std::begin(special), std::end(special), live.begin() + static_cast<long>(at)));

    // And back: a whole output block holding every byte value.
    dsptest::FakeImage image = device.liveImage();
    const std::size_t out = outputBlockOffset(3);
    for (std::size_t i = 0; i < fr::kOutputBlockBytes; ++i)
        image[out + i] = static_cast<std::uint8_t>(255 - i);
    device.setLiveImage(image);
    ASSERT_TRUE(transact(BuildReadRequest(0, fr::kBlockOutput, 3, true)));
    std::lock_guard lock(g_sendLock);
    EXPECT_TRUE(std::equal(image.begin() + static_cast<long>(out),
        image.begin() + static_cast<long>(out + fr::kOutputBlockBytes), liveImageBytes() + out));
}

TEST_F(SerialPortTest, AnswersInPiecesOrBehindNoiseAreFound)
{
    ASSERT_TRUE(openAndStart());
    for (const auto fault : { dsptest::Fault::SplitBytes, dsptest::Fault::GarbageBefore }) {
        device.injectFault(fault);
        EXPECT_TRUE(transact(BuildSystemReadRequest(fr::kSysVersion, 0)));
        EXPECT_EQ(cmd.GetCommandCount(), 0);
    }
    EXPECT_EQ(view.count(kLinkLost), 0u);
}

TEST_F(SerialPortTest, DamagedReplyIsAskedForAgain)
{
    ASSERT_TRUE(openAndStart());
    device.injectFault(dsptest::Fault::BadChecksum);
    ASSERT_TRUE(transact(BuildSystemReadRequest(fr::kSysVersion, 0)));
    EXPECT_EQ(cmd.GetCommandCount(), 0);
    EXPECT_EQ(device.requestCount(), 2u);

    // A damaged reply and then a rejection: the rejection is a sound frame and is
    // reported as the reply, not taken for a second damaged one.
    device.injectFault(dsptest::Fault::BadChecksum);
    device.injectFault(dsptest::Fault::Reject);
    ASSERT_TRUE(transact(BuildSystemReadRequest(fr::kSysVersion, 0)));
    {
        std::lock_guard lock(g_sendLock);
        CSendData* head = cmd.GetCurCommand();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->GetResend(), 1);
    }
    EXPECT_EQ(view.count(kLinkLost), 0u);
}

TEST_F(SerialPortTest, FourTimeOutsCloseThePort)
{
    port.SetTimings(fastTimings(40ms));
    ASSERT_TRUE(openAndStart());
    device.setPermanentFault(dsptest::Fault::Silence);
    cmd.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
    port.BeginTransaction();
    ASSERT_TRUE(view.waitFor(kLinkLost, 1, 3s));
    EXPECT_EQ(view.last(kLinkLost)->lParam, kLinkLostSerial);
    EXPECT_EQ(view.last(kLinkLost)->wParam, 0u);
    EXPECT_TRUE(port.IsPortClosed());
    // Sent, read again, sent again, read again, given up: two requests, and each
    // read again found the line empty. Giving up at the third time-out would skip
    // the second read.
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(g_comEmptyPolls.load(), 2);
    EXPECT_FALSE(port.WaitForReply(0ms));
    // The thread waits for the stop request, then ends with its port-closed code.
    EXPECT_TRUE(port.IsThreadAlive());
    EXPECT_EQ(port.ClosePort(), 1);
    EXPECT_FALSE(port.IsThreadAlive());
    EXPECT_EQ(port.ExitCode(), kSerialExitPortClosed);
    EXPECT_EQ(view.count(kLinkLost), 1u);
}

TEST_F(SerialPortTest, LineGoneIsLinkLost)
{
    // While idle.
    ASSERT_TRUE(openAndStart());
    server.hangUp();
    ASSERT_TRUE(view.waitFor(kLinkLost, 1, 3s));
    EXPECT_EQ(view.last(kLinkLost)->lParam, kLinkLostSerial);
    port.ClosePort();

    // While a reply is awaited.
    server.stop();
    view.clear();
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(openAndStart());
    device.injectFault(dsptest::Fault::CloseLink);
    EXPECT_FALSE(transact(BuildSystemReadRequest(fr::kSysVersion, 0), 500ms));
    ASSERT_TRUE(view.waitFor(kLinkLost, 1, 3s));
    EXPECT_EQ(view.last(kLinkLost)->lParam, kLinkLostSerial);
    EXPECT_EQ(view.count(kLinkLost), 1u);
}

TEST_F(SerialPortTest, StoppingEndsTheThreadWhateverItWaitsFor)
{
    SerialTimings slow; // the real pauses: long enough that only the stop request ends them
    const auto stopTakes = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(port.ClosePort(), 1);
        EXPECT_FALSE(port.IsThreadAlive());
        return std::chrono::steady_clock::now() - t0;
    };
    port.SetTimings(slow);

    // Idle.
    ASSERT_TRUE(openAndStart());
    EXPECT_LT(stopTakes(), 1s);

    // In the pause after the firmware start packet (4 s).
    ASSERT_TRUE(openAndStart());
    auto start = BuildSystemReadRequest(fr::kSysVersion, 0);
    start->SetCommand(kFirmwareStartCommand);
    cmd.AddCommand(std::move(start));
    port.BeginTransaction();
    ASSERT_TRUE(device.waitForRequests(1, 2s));
    EXPECT_LT(stopTakes(), 1s);
    cmd.RemoveAllCommands();

    // Waiting for a reply that does not come (firmware time-out 5 s).
    g_firmwareMode = 1;
    device.setPermanentFault(dsptest::Fault::Silence);
    ASSERT_TRUE(openAndStart());
    cmd.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
    port.BeginTransaction();
    ASSERT_TRUE(device.waitForRequests(2, 2s));
    EXPECT_LT(stopTakes(), 1s);
    g_firmwareMode = 0;
    EXPECT_EQ(view.count(kLinkLost), 0u);
}

TEST_F(SerialPortTest, TransportReadsEndOnCloseAndHangUp)
{
    SerialTransport t(server.slavePath());
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.kind(), TransportKind::Serial);
    std::array<std::uint8_t, 64> buf {};
    EXPECT_EQ(t.read(buf, 20ms).status, ReadStatus::Timeout);

    // Stray bytes come through as they are.
    ASSERT_TRUE(server.inject({ 0x84, 0x0A, 0x0D }));
    ReadResult r = t.read(buf, 1s);
    ASSERT_EQ(r.status, ReadStatus::Data);
    EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.begin() + static_cast<long>(r.count)),
        (std::vector<std::uint8_t> { 0x84, 0x0A, 0x0D }));

    // A read blocked in another thread returns once the port is closed.
    std::thread closer([&] {
        std::this_thread::sleep_for(50ms);
        t.close();
    });
    r = t.read(buf, 5s);
    closer.join();
    EXPECT_EQ(r.status, ReadStatus::Closed);
    EXPECT_FALSE(t.isOpen());
    EXPECT_FALSE(t.write(std::vector<std::uint8_t> { 1 }));

    // The other end hanging up ends reads and writes.
    ASSERT_TRUE(t.open());
    server.hangUp();
    EXPECT_EQ(t.read(buf, 1s).status, ReadStatus::Closed);
    EXPECT_TRUE(t.hungUp());
}

TEST_F(SerialPortTest, FiftyEmptyPollsAskForTheRequestAgain)
{
    ASSERT_TRUE(openPort()); // no thread: the reads are driven here
    cmd.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
    g_transferFlags[kTransferSent] = 1;
    for (int i = 1; i < kSerialEmptyPollLimit; ++i)
        port.ReadReply();
    EXPECT_FALSE(port.IsEventSet(kSerialWrite));
    port.ReadReply();
    EXPECT_TRUE(port.IsEventSet(kSerialWrite));
    EXPECT_EQ(g_comEmptyPolls.load(), 0);
    {
        std::lock_guard lock(g_sendLock);
        EXPECT_EQ(cmd.GetCurCommand()->GetRetryCount(), 1);
        cmd.GetCurCommand()->SetRetryCount(kSerialMaxRetries);
    }
    // With the retries used up the fiftieth empty poll gives the port up.
    for (int i = 0; i < kSerialEmptyPollLimit; ++i)
        port.ReadReply();
    EXPECT_TRUE(port.IsPortClosed());
    EXPECT_EQ(view.count(kLinkLost), 1u);
}

} // namespace

TEST_F(SerialPortTest, EachPacketGoesOutOncePerTransaction)
{
    // A packet queued and begun while the thread makes its first pass: the pass
    // must not send it on its own as well. Each round opens the port afresh, so the
    // race with the first pass is run many times.
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = device.requestCount();
        ASSERT_TRUE(openAndStart());
        ASSERT_TRUE(transact(BuildSystemReadRequest(fr::kSysVersion, 0)));
        // One more after the first: the steady state sends once too.
        ASSERT_TRUE(transact(BuildSystemReadRequest(fr::kSysVersion, 0)));
        EXPECT_EQ(device.requestCount() - before, 2u);
        port.ClosePort();
        view.clear();
    }
}

TEST_F(SerialPortTest, APacketNobodyBeganGoesOutOnceAndIsAnsweredWhenBegun)
{
    // Built before the thread starts and not begun: after a reply time the thread
    // sends it itself. Beginning it then waits for that answer instead of sending a
    // second copy.
    port.SetTimings(fastTimings(40ms));
    ASSERT_TRUE(openPort());
    cmd.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
    ASSERT_EQ(port.StartMonitoring(), 1);
    ASSERT_TRUE(device.waitForRequests(1, 3s));
    port.BeginTransaction();
    ASSERT_TRUE(port.WaitForReply(2s));
    EXPECT_EQ(cmd.GetCommandCount(), 0);
    EXPECT_EQ(device.requestCount(), 1u);

    // The next packet is begun as usual and goes out once.
    ASSERT_TRUE(transact(BuildSystemReadRequest(fr::kSysVersion, 0)));
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(view.count(kLinkLost), 0u);
}
