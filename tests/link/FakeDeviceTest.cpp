// The fake device: it answers the protocol over TCP on 127.0.0.1 and through the
// in-process fake HID device, keeps its own images, records what went over the
// wire, and injects its faults; the program's parser reads its answers.

#include "tests/support/FakeDevice.h"
#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "link/ImageBytes.h"
#include "link/ReplyMessages.h"
#include "platform/RecordingTarget.h"
#include "tests/link/LinkTestGlobals.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/FakeTcpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

namespace fr = dsplink::frame;
using dsplink::kImageBytes;
using dsplink::kNameOffset;
using dsplink::liveImageBytes;
using dsplink::musicBlockOffset;
using dsplink::outputBlockOffset;
using dsplink::storedImageBytes;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A bare TCP client on loopback, standing in for the program's socket.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~LoopbackClient() { ::close(m_fd); }
    bool ok() const { return m_ok; }
    bool send(std::span<const std::uint8_t> b)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the test run. A short send counts as failure.
        return ::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL) == ssize_t(b.size());
    }
    // One receive within the time-out: the bytes, empty on time-out, nullopt-like -1 size on close.
    int receive(Bytes& out, std::chrono::milliseconds timeout)
    {
        pollfd p { m_fd, POLLIN, 0 };
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
            return 0;
        std::uint8_t buf[400];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        // Zero from recv is an orderly close and a negative value an error; both become -1,
        // meaning a lost link.
        if (n <= 0)
            return -1;
        out.assign(buf, buf + n);
        return static_cast<int>(n);
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

// Puts a fake device behind a TCP server, with cmd as the program's command queue. The tests queue
// packets in cmd under g_sendLock, run one transaction per packet, then compare the device's state
// with the program's globals.
class FakeDeviceLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard lock(g_sendLock);
            resetLinkGlobalsForTest();
        }
        cmd.SetOwner(&view);
        // Port 0 leaves the choice to the system, so test runs in parallel do not fight over a
        // port; clients ask server.port() for the result.
        ASSERT_TRUE(server.start(0));
        ASSERT_NE(server.port(), 0);
    }
    void TearDown() override
    {
        server.stop();
        std::lock_guard lock(g_sendLock);
        resetLinkGlobalsForTest();
    }

    // One transaction over TCP: the head packet goes out whole, receives are fed to
    // the parser until it answers or the time runs out. Returns the parse result.
    int tcpTransaction(LoopbackClient& client, std::chrono::milliseconds limit = 2s)
    {
        // The frame is copied out under the lock so that the slow socket work below runs without
        // it and no longer needs head.
        Bytes frame;
        {
            std::lock_guard lock(g_sendLock);
            CSendData* head = cmd.GetCurCommand();
            if (!head)
                return 0;
            // Every attempt resets the cursor and counts as a try, the first one included. An
            // unanswered command stays at the head of the queue, so calling this method again
            // resends it.
            head->ResetCursor();
            head->SetRetryCount(head->GetRetryCount() + 1);
            frame.assign(head->GetFrame().begin(), head->GetFrame().end());
        }
        if (!client.send(frame))
            return 0;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            Bytes got;
            const int n = client.receive(got, 100ms);
            if (n < 0)
                return -1;
            if (n == 0)
                continue;
            // A piece that completes no answer leaves the loop running; the parser keeps what it
            // has, which is how a reply split into single bytes still ends in 1.
            if (cmd.FeedBytes(got))
                return 1;
        }
        return 0;
    }

    // Order matters: the server is built from device and cmd is given a pointer to view, so device
    // and view are declared first and destroyed after their users.
    dsptest::FakeDevice device;
    dsptest::FakeTcpServer server { device };
    plat::RecordingTarget view;
    CKTVCommand cmd;
};

dsptest::FakeImage patternedImage(std::uint8_t seed)
{
    dsptest::FakeImage img {};
    // The step 13 is odd, so the values repeat only after 256 bytes and a copy shifted by less
    // does not match. With seed 5 the bytes run 5, 18, 31, and index 20 gives 265, stored as 9.
    for (std::size_t i = 0; i < img.size(); ++i)
        img[i] = static_cast<std::uint8_t>(seed + i * 13);
    return img;
}

TEST_F(FakeDeviceLink, AReadOfAStoredPresetOverTcpFillsTheProgramsImageOfIt)
{
    const dsptest::FakeImage stored = patternedImage(5);
    device.setStoredImage(3, stored);
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.ok());

    {
        std::lock_guard lock(g_sendLock);
        for (int k = 0; k < fr::kMusicChannels; ++k)
            cmd.AddCommand(BuildReadRequest(3, fr::kBlockMusic, k, false));
        for (int j = 0; j < fr::kOutputChannels; ++j)
            cmd.AddCommand(BuildReadRequest(3, fr::kBlockOutput, j, false));
    }
    // 16 is the music and output channels together; a change in either channel count has to change
    // this number and the 32 records below.
    for (int t = 0; t < 16; ++t)
        ASSERT_EQ(tcpTransaction(client), 1) << "transaction " << t;
    EXPECT_EQ(cmd.GetCommandCount(), 0);

    std::lock_guard lock(g_sendLock);
    const std::size_t from = musicBlockOffset(0);
    EXPECT_EQ(0, std::memcmp(storedImageBytes(3) + from, stored.data() + from, kImageBytes - from));
    // Preset 3 is no end of anything: nothing told.
    EXPECT_TRUE(view.messages().empty());
    // 16 requests, 16 answers, stamped in order.
    const auto records = device.records();
    ASSERT_EQ(records.size(), 32u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].fromHost, i % 2 == 0);
        EXPECT_TRUE(records[i].wellFormed);
        if (i > 0) {
            EXPECT_GE(records[i].when, records[i - 1].when);
        }
    }
    // Entry 30 is the sixteenth request, 30 / 2 = 15 counted from zero: the last output, channel
    // 11, of preset 3.
    EXPECT_EQ(records[30].header, (fr::FrameHeader { fr::kCommandRead, 1, 3, fr::kBlockOutput, 11, 0x77, 0 }));
}

TEST_F(FakeDeviceLink, HandshakeVersionAndWritesReachTheDeviceState)
{
    device.setVersion("MQDX-FV1.07");
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.ok());
    {
        std::lock_guard lock(g_sendLock);
        g_handshakeMode = 1;
        cmd.AddCommand(BuildSystemReadRequest(fr::kSysHandshake, 0));
        cmd.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
        // The packet builder is given only the item, no data; it takes the payload from
        // g_systemData, so the value has to be in place first.
        g_systemData[0] = 42;
        cmd.AddCommand(BuildSystemWritePacket(fr::kSysSystemData, 0));
        // Item 31 starts 8 * 31 = 248 bytes into the block of output 9. The explicit length is
        // needed because the bytes contain zeros.
        std::memcpy(liveImageBytes() + outputBlockOffset(9) + 8 * 31, "\x01\x00\x58\x02\x10\x00\x00\x05", 8);
        cmd.AddCommand(BuildItemWritePacket(fr::kBlockOutput, 9, 31));
    }
    for (int t = 0; t < 4; ++t)
        ASSERT_EQ(tcpTransaction(client), 1) << t;
    EXPECT_EQ(g_handshakeMode, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_deviceVersion)), "MQDX-FV1.07");
    EXPECT_EQ(device.systemItem(fr::kSysSystemData)[0], 42);
    const auto live = device.liveImage();
    EXPECT_EQ(0, std::memcmp(live.data() + outputBlockOffset(9) + 8 * 31, "\x01\x00\x58\x02\x10\x00\x00\x05", 8));
}

TEST_F(FakeDeviceLink, FaultsOnTheStreamAreSurvivedByTheParser)
{
    // One connection serves every fault, so each step also shows that the stream stayed usable;
    // the fault that closes the link has to come last.
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.ok());
    auto queueStatus = [&] {
        std::lock_guard lock(g_sendLock);
        cmd.AddCommand(BuildItemWritePacket(fr::kStatusRequestSelector, 0, 0));
    };

    // Split byte by byte: one answer. How many receives it takes is the kernel's
    // choice (a reader that wakes late gets the bytes joined), so only the answer counts.
    device.injectFault(dsptest::Fault::SplitBytes);
    queueStatus();
    EXPECT_EQ(tcpTransaction(client, 2s), 1);

    // Noise and false starts in front; the answer twice in one write.
    for (dsptest::Fault f : { dsptest::Fault::GarbageBefore, dsptest::Fault::DuplicateReply }) {
        device.injectFault(f);
        queueStatus();
        EXPECT_EQ(tcpTransaction(client), 1);
        EXPECT_EQ(cmd.GetCommandCount(), 0);
    }

    // A bad checksum and a rejection answer nothing; silence neither.
    for (dsptest::Fault f : { dsptest::Fault::BadChecksum, dsptest::Fault::Reject, dsptest::Fault::Silence }) {
        // A fault spends itself on one reply, so nothing has to be cleared. The first transaction
        // gives up after 300 ms with the command still queued, and the second sends that same
        // command again.
        device.injectFault(f);
        queueStatus();
        EXPECT_EQ(tcpTransaction(client, 300ms), 0);
        EXPECT_EQ(cmd.GetCommandCount(), 1);
        EXPECT_EQ(tcpTransaction(client), 1) << "the resend is answered";
        EXPECT_EQ(cmd.GetCommandCount(), 0);
    }

    // The answer held back and delivered with the next one: the late copy is not
    // taken for an answer to the following packet.
    device.injectFault(dsptest::Fault::HoldForNext);
    queueStatus();
    EXPECT_EQ(tcpTransaction(client, 300ms), 0);
    {
        std::lock_guard lock(g_sendLock);
        cmd.AddCommand(BuildSystemReadRequest(fr::kSysSystemData, 0));
    }
    EXPECT_EQ(tcpTransaction(client), 1); // the resend of the status request: the merged chunk answers it
    // The late and the fresh status answer arrived together, yet only the status request left the
    // queue. A count of 0 here would mean the spare copy had been taken for the answer to the read
    // request.
    EXPECT_EQ(cmd.GetCommandCount(), 1);
    EXPECT_EQ(tcpTransaction(client), 1);
    EXPECT_EQ(cmd.GetCommandCount(), 0);

    // A closed link.
    device.injectFault(dsptest::Fault::CloseLink);
    queueStatus();
    EXPECT_EQ(tcpTransaction(client), -1);
}

TEST_F(FakeDeviceLink, TheFakeHidDeviceCarriesFramesIn65ByteReports)
{
    dsptest::FakeHidBackend hid(device);
    const auto list = hid.enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].vendorId, 0x0483);
    EXPECT_EQ(list[0].productId, 0x5750);
    EXPECT_EQ(list[0].release, 0x0200);
    auto dev = hid.open(list[0].path);
    ASSERT_TRUE(dev);
    EXPECT_EQ(hid.open(list[0].path), nullptr) << "one user at a time";

    // A whole output block: five reports out, one acknowledgement back.
    {
        std::lock_guard lock(g_sendLock);
        for (std::size_t i = 0; i < fr::kOutputBlockBytes; ++i)
            liveImageBytes()[outputBlockOffset(6) + i] = static_cast<std::uint8_t>(i * 3);
        // The write must stay ahead of the read: each transaction takes the head, and the read is
        // to return what the write stored.
        cmd.AddCommand(BuildBlockWritePacket(0, fr::kBlockOutput, 6, true));
        cmd.AddCommand(BuildReadRequest(0, fr::kBlockOutput, 6, false));
    }
    auto usbTransaction = [&] {
        {
            std::lock_guard lock(g_sendLock);
            CSendData* head = cmd.GetCurCommand();
            std::array<std::uint8_t, fr::kHidReportBytes> out {};
            // The frame goes out in as many reports as it takes, under the lock because head
            // belongs to the queue. Unlike tcpTransaction, nothing resets the cursor for a resend.
            while (head && head->NextChunk(out))
                EXPECT_EQ(dev->writeReport(out), 65);
        }
        std::array<std::uint8_t, fr::kHidReportBytes> in {};
        // Ten reads bound the wait; a five-report reply needs five of them. A read without data
        // ends the transaction with its own return value.
        for (int reports = 0; reports < 10; ++reports) {
            const int n = dev->readReport(in, 1s);
            if (n <= 0)
                return n;
            if (cmd.OnHidData(in, n))
                return 1;
        }
        return 0;
    };
    EXPECT_EQ(usbTransaction(), 1);
    // Counted before the read request goes out, as that one adds reports of its own.
    EXPECT_EQ(hid.writtenReports().size(), 5u);
    const auto live = device.liveImage();
    {
        std::lock_guard lock(g_sendLock);
        EXPECT_EQ(0,
            std::memcmp(
                live.data() + outputBlockOffset(6), liveImageBytes() + outputBlockOffset(6), fr::kOutputBlockBytes));
        // Wiping the program's copy gives the second comparison its meaning: without it the old
        // bytes would match even if the reply was never stored.
        std::memset(liveImageBytes() + outputBlockOffset(6), 0, fr::kOutputBlockBytes);
    }
    // Read it back: the 309-byte reply arrives in five reports.
    EXPECT_EQ(usbTransaction(), 1);
    {
        std::lock_guard lock(g_sendLock);
        EXPECT_EQ(0,
            std::memcmp(
                live.data() + outputBlockOffset(6), liveImageBytes() + outputBlockOffset(6), fr::kOutputBlockBytes));
    }

    // Unplugged: the open device fails and nothing is listed.
    hid.setPresent(false);
    std::array<std::uint8_t, fr::kHidReportBytes> in {};
    EXPECT_EQ(dev->readReport(in, 50ms), -1);
    EXPECT_TRUE(hid.enumerate().empty());
}

TEST_F(FakeDeviceLink, ADroppedConnectionIsSeenByTheClientAndANewOneIsServed)
{
    {
        LoopbackClient client(server.port());
        ASSERT_TRUE(client.ok());
        // connect() can succeed before the server has picked the connection up. Without this wait
        // dropConnection() could run with no client to drop.
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (!server.hasClient() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        server.dropConnection();
        Bytes got;
        int n = 0;
        for (int i = 0; i < 20 && n == 0; ++i)
            n = client.receive(got, 100ms);
        EXPECT_EQ(n, -1);
    }
    LoopbackClient again(server.port());
    ASSERT_TRUE(again.ok());
    {
        std::lock_guard lock(g_sendLock);
        cmd.AddCommand(BuildItemWritePacket(fr::kStatusRequestSelector, 0, 0));
    }
    EXPECT_EQ(tcpTransaction(again), 1);
    EXPECT_EQ(server.connectionCount(), 2);
}

} // namespace

namespace {

TEST(FakeDeviceAnswers, RequestsWithoutAPlaceAreRejectedAndBrokenOnesGetNoAnswer)
{
    namespace fr = dsplink::frame;
    dsptest::FakeDevice device;
    // Builds a frame with a valid checksum and a payload of zeros, so a case is judged by its
    // header and payload size alone.
    auto request = [](std::uint8_t command, std::uint8_t preset, std::uint8_t block, std::uint8_t channel,
                       std::uint8_t item, std::size_t payload) {
        fr::FrameHeader h;
        h.command = command;
        h.preset = preset;
        h.blockType = block;
        h.channel = channel;
        h.item = item;
        return fr::makeFrame(h, std::vector<std::uint8_t>(payload, 0));
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> frame;
        std::uint8_t answer; // reply type, 0 for none
    };
    // Several rows sit on either side of a limit: item 36 is taken and 37 refused, a music block
    // of 288 bytes is taken and 287 refused. Output 12 and preset 7 are one past the end. The rows
    // share one device, so accepted writes change its state.
    const std::vector<Case> cases = {
        { "item write", request(fr::kCommandWrite, 0, fr::kBlockOutput, 11, 36, 8), fr::kReplyAck },
        { "item past the block", request(fr::kCommandWrite, 0, fr::kBlockOutput, 11, 37, 8), fr::kReplyReject },
        { "output 12", request(fr::kCommandRead, 0, fr::kBlockOutput, 12, 0x77, 8), fr::kReplyReject },
        { "block write of the wrong size", request(fr::kCommandWrite, 1, fr::kBlockMusic, 0, 0, 287),
            fr::kReplyReject },
        { "block write", request(fr::kCommandWrite, 6, fr::kBlockMusic, 3, 0, 288), fr::kReplyAck },
        { "preset 7", request(fr::kCommandRead, 7, fr::kBlockOutput, 0, 0x77, 8), fr::kReplyReject },
        { "unknown system item", request(fr::kCommandRead, 0, fr::kBlockSystem, 99, 0, 8), fr::kReplyReject },
        { "current preset 0", request(fr::kCommandWrite, 0, fr::kBlockSystem, 52, 0, 1), fr::kReplyAck },
        { "unknown command", request(0xA7, 0, fr::kBlockSystem, 3, 0, 8), fr::kReplyReject },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = device.answerFor(c.frame);
        fr::FrameHeader h;
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(fr::parseFrame(answer, h, data));
        EXPECT_EQ(h.command, c.answer);
    }
    auto broken = request(fr::kCommandRead, 0, fr::kBlockSystem, 3, 0, 8);
    // The last byte closes the frame and the one before it is the checksum, so flipping one bit
    // there leaves the rest intact.
    broken[broken.size() - 2] ^= 1;
    EXPECT_TRUE(device.answerFor(broken).empty());
    const dsptest::DeviceOutput out = device.onRequest(broken);
    EXPECT_TRUE(out.writes.empty());
    // The count of 1 also shows that answerFor() records nothing: ten calls to it came before, and
    // only onRequest() left an entry.
    ASSERT_EQ(device.records().size(), 1u);
    EXPECT_FALSE(device.records()[0].wellFormed);
}

} // namespace
