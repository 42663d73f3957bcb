// The view's framework socket: nothing connects it, closing it without a socket does
// nothing, a socket it is given hands what arrives to the reply parser, a blocking
// call is cancelled after one second, and the firmware write reaches its send hook.

#include "link/CClientSocket.h"
#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "tests/link/LinkTestGlobals.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fr = dsplink::frame;
using namespace std::chrono_literals;

TEST(ClientSocket, WithoutASocketEveryOperationIsHarmless)
{
    CKTVCommand parser;
    dsplink::CClientSocket socket(&parser);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.OnReceive(0), 0);
    socket.Close();
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_FALSE(socket.Attach(-1));
    const std::uint8_t report[4] = { 1, 2, 3, 4 };
    socket.OnSendHook(report, 4);
    socket.OnSendHook(nullptr, 0);
    EXPECT_EQ(socket.SendHooks(), 2);
}

TEST(ClientSocket, WhatArrivesGoesToTheReplyParser)
{
    resetConnectionGlobalsForTest();
    plat::RecordingTarget view;
    CKTVCommand parser;
    parser.SetOwner(&view);
    dsplink::CClientSocket socket(&parser);
    int fds[2] = { -1, -1 };
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_TRUE(socket.Attach(fds[0]));
    EXPECT_TRUE(socket.IsOpen());

    // The version request is the head; the device's answer arrives on the socket.
    {
        std::lock_guard lock(g_sendLock);
        parser.AddCommand(BuildSystemReadRequest(fr::kSysVersion, 0));
        std::array<std::uint8_t, fr::kHidReportBytes> report {};
        while (parser.GetCurCommand()->NextChunk(report)) { }
    }
    const std::string version = "MQDX-FV1.00";
    const auto answer = fr::makeReply(fr::kReplyData, 0, fr::kBlockSystem, fr::kSysVersion, 0,
        std::vector<std::uint8_t>(version.begin(), version.end()));
    ASSERT_EQ(::write(fds[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    const int handed = socket.OnReceive(0);
    EXPECT_EQ(handed, static_cast<int>(answer.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_deviceVersion)), version);
    EXPECT_EQ(view.count(dsplink::kMsgVersionReceived), 1u);
    // An error reported with the notification reads nothing; nothing waiting, nothing handed.
    EXPECT_EQ(socket.OnReceive(10054), 0);
    EXPECT_EQ(socket.OnReceive(0), 0);

    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    ::close(fds[1]);
}

TEST(ClientSocket, ABlockingCallIsCancelledAfterOneSecond)
{
    struct Case {
        std::chrono::milliseconds elapsed;
        bool cancel;
    };
    for (const Case& c : { Case { 0ms, false }, Case { 999ms, false }, Case { 1000ms, true }, Case { 5000ms, true } })
        EXPECT_EQ(dsplink::CClientSocket::OnMessagePending(c.elapsed), c.cancel) << c.elapsed.count();
}

} // namespace
