// The TCP transport against the fake device's server on 127.0.0.1.

#include "link/DeviceFrame.h"
#include "link/TcpTransport.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeTcpServer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace dsplink;
using namespace dsplink::frame;
using namespace std::chrono_literals;

namespace {

// Requests travel over a real loopback connection to the fake device, and reads are checked for
// data, time-out and both ways of closing. readFrame collects the stream until one whole frame is
// there, since TCP may deliver an answer in several parts. The server must be started before the
// transport is built, because the port is read back from it.
std::vector<std::uint8_t> readFrame(TcpTransport& t, std::chrono::milliseconds limit)
{
    std::vector<std::uint8_t> got;
    std::array<std::uint8_t, 400> buf{};
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Short slices let the loop look at its deadline again; a time-out of one slice is not an
        // error, while any other status without data ends the reading.
        const ReadResult r = t.read(buf, 100ms);
        if (r.status == ReadStatus::Data)
            got.insert(got.end(), buf.begin(), buf.begin() + static_cast<long>(r.count));
        else if (r.status != ReadStatus::Timeout)
            break;
        // The header size is tested first because declaredLength needs the header bytes; the frame
        // is complete at the declared length plus the fixed overhead.
        if (got.size() >= kHeaderSize && got.size() >= declaredLength(got) + kFrameOverhead)
            break;
    }
    return got;
}

} // namespace

TEST(TcpTransport, RequestAndAnswerOverLoopback)
{
    dsptest::FakeDevice device;
    dsptest::FakeTcpServer server(device);
    ASSERT_TRUE(server.start(0));
    TcpTransport t("127.0.0.1", server.port());
    ASSERT_TRUE(t.open());
    const auto request = makeFrame({kCommandRead, kDeviceAddress, 0, kBlockSystem, kSysVersion, 0, 0},
                                   std::vector<std::uint8_t>(8, 0));
    ASSERT_TRUE(t.write(request));
    const auto answer = readFrame(t, 2s);
    FrameHeader h;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(parseFrame(answer, h, data));
    EXPECT_EQ(h.command, kReplyData);
    EXPECT_EQ(std::string(data.begin(), data.end()), dsptest::FakeDevice::kDefaultVersion);
}

TEST(TcpTransport, TimeoutCloseAndRefusedPeers)
{
    dsptest::FakeDevice device;
    dsptest::FakeTcpServer server(device);
    ASSERT_TRUE(server.start(0));
    TcpTransport t("127.0.0.1", server.port());
    ASSERT_TRUE(t.open());
    std::array<std::uint8_t, 64> buf{};
    EXPECT_EQ(t.read(buf, 50ms).status, ReadStatus::Timeout);

    // A close from another thread ends a waiting read at once.
    std::thread closer([&] {
        std::this_thread::sleep_for(100ms);
        t.close();
    });
    const auto t0 = std::chrono::steady_clock::now();
    const ReadResult r = t.read(buf, 3000ms);
    closer.join();
    EXPECT_NE(r.status, ReadStatus::Data);
    // The close comes after about 100 ms and the read alone would last 3000 ms, so ending below
    // 1500 ms shows that the close woke it.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1500ms);
    EXPECT_FALSE(t.write(buf));

    // The peer closing is seen as Closed.
    TcpTransport t2("127.0.0.1", server.port());
    ASSERT_TRUE(t2.open());
    ASSERT_TRUE(std::chrono::steady_clock::now() < t0 + 5s);
    // Waits up to 2 s until the server holds the second connection, so that dropConnection hits t2
    // and not an earlier state.
    for (int i = 0; i < 200 && !(server.connectionCount() == 2 && server.hasClient()); ++i)
        std::this_thread::sleep_for(10ms);
    server.dropConnection();
    ReadResult r2;
    // The drop may take a moment to arrive, so time-outs are tolerated for 40 * 50 ms = 2 s.
    for (int i = 0; i < 40; ++i) {
        r2 = t2.read(buf, 50ms);
        if (r2.status != ReadStatus::Timeout)
            break;
    }
    EXPECT_EQ(r2.status, ReadStatus::Closed);

    // Nothing is ever opened for anything but dotted IPv4 text.
    for (const char* bad : {"", "localhost", "127.0.0.1:80", "127.0.0.1 "}) {
        TcpTransport t3(bad, server.port());
        EXPECT_FALSE(t3.open()) << bad;
    }
}
