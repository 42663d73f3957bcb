// The TCP client's address checks, the subnet test, the ping's answer, and the
// network watch driven by a scripted probe (no adapters, no ping tool needed).

#include "link/CNet_Socket.h"
#include "link/NetProbe.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <thread>

using namespace dsplink;
using namespace std::chrono_literals;

// The whole text has to be four plain numbers of at most 255. A blank, a missing or fifth part, a
// leading zero or anything appended makes it fail, which also keeps options such as "-c 9" from
// passing as part of an address.
TEST(NetAddress, DottedIPv4IsTheOnlyAcceptedForm)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"127.0.0.1", true},        {"255.255.255.255", true}, {"0.0.0.0", true},
        {"", false},                {"127.0.0", false},        {"127.0.0.1.5", false},
        {"256.0.0.1", false},       {"1.2.3.4 ", false},       {" 1.2.3.4", false},
        {"-c 9 1.2.3.4", false},    {"1.2.3.4;reboot", false}, {"localhost", false},
        {"1..2.3", false},          {"0127.0.0.1", false},     {"1.2.3.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDottedIPv4(c.text), c.ok) << c.text;
}

TEST(NetAddress, SubnetTestComparesOnlyFullMaskOctets)
{
    struct Case {
        const char* adapter;
        const char* mask;
        const char* device;
        bool same;
    } cases[] = {
        // Pure arithmetic on address texts: nothing is sent anywhere.
        {"127.168.1.10", "255.255.255.0", "127.168.1.77", true},
        {"127.168.1.10", "255.255.255.0", "127.168.2.77", false},
        {"127.168.1.10", "255.255.254.0", "127.169.1.10", false}, // the second octet differs
        {"127.168.1.10", "255.255.254.0", "127.168.7.77", true},
        {"127.168.1.10", "0.0.0.0", "127.168.1.10", false},      // nothing counted
        {"127.0.0.1", "255.0.0.0", "127.0.0.1", true},
        {"127.0.0.1", "255.0.0.0", "not an address", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameSubnet(c.adapter, c.mask, c.device), c.same) << c.adapter << " " << c.mask << " " << c.device;
}

TEST(NetAddress, PingAnswerIsRecognisedFromLinuxOutput)
{
    EXPECT_TRUE(pingOutputShowsReply("PING 127.0.0.1 (127.0.0.1) 56(84) bytes of data.\n"
                                     "64 bytes from 127.0.0.1: icmp_seq=1 ttl=64 time=0.042 ms\n\n"
                                     "--- 127.0.0.1 ping statistics ---\n"
                                     "1 packets transmitted, 1 received, 0% packet loss, time 0ms\n"));
    // An unanswered ping still prints its heading and statistics, so output alone does not mean a
    // reply.
    EXPECT_FALSE(pingOutputShowsReply("PING 127.0.0.2 (127.0.0.2) 56(84) bytes of data.\n\n"
                                      "--- 127.0.0.2 ping statistics ---\n"
                                      "1 packets transmitted, 0 received, 100% packet loss, time 0ms\n"));
    // This line also holds "icmp_seq=1" and an address, but it reports an error, so neither of
    // these may be taken for an answer.
    EXPECT_FALSE(pingOutputShowsReply("From 127.0.0.1 icmp_seq=1 Destination Host Unreachable\n"));
    EXPECT_FALSE(pingOutputShowsReply(""));
}

TEST(NetAddress, PingRefusesAnythingButAnAddress)
{
    // None of these may start a process; each answers "no reply" at once.
    for (const char* bad : {"", "-f", "127.0.0.1 -f", "$(reboot)", "::1"}) {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(runPing(bad, 3000ms)) << bad;
        // Far below the 3000 ms allowed for a ping, so a call that waited for one would be
        // noticed.
        EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms) << bad;
    }
}

namespace {

// A probe whose answers a test sets; a ping may be made to take its time.
class ScriptedProbe : public NetProbe {
public:
    // Atomic because the watch calls the probe from its own thread while the test changes the
    // answers.
    std::atomic<bool> subnet{true};
    std::atomic<bool> answer{false};
    std::atomic<int> pingDelayMs{0};
    std::atomic<int> pings{0};
    std::atomic<int> lastAddressOk{1};

    bool subnetReachable(const std::string&) override { return subnet.load(); }
    bool ping(const std::string& ip) override
    {
        // Counted before the delay, so a count of 1 means that a ping has begun, not that it has
        // ended.
        ++pings;
        lastAddressOk.store(ip == "127.0.0.1" ? 1 : 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(pingDelayMs.load()));
        return answer.load();
    }
};

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    // Checks once more after the limit, so that a change during the last sleep still counts.
    return cond();
}

} // namespace

TEST(NetWatch, PostsReachableOnceAndStopsPingingWhileReachable)
{
    ScriptedProbe probe;
    plat::RecordingTarget view;
    CNet_Socket net(probe, &view);
    net.SetDevice("127.0.0.1", 8899);

    net.StartWatch();
    ASSERT_TRUE(waitUntil([&] { return probe.pings.load() >= 1; }, 3s));
    EXPECT_EQ(view.count(WM_DEVICE_REACHABLE), 0u); // no answer yet
    EXPECT_EQ(net.IsReachable(), 0);

    probe.answer = true;
    ASSERT_TRUE(view.waitFor(WM_DEVICE_REACHABLE, 1, 5s));
    EXPECT_EQ(net.IsReachable(), 1);
    // Taken after the device was found. The count must then stand still, because a device known to
    // be reachable is not pinged again.
    const int pingsAtReach = probe.pings.load();
    std::this_thread::sleep_for(1600ms); // at least one more step
    EXPECT_EQ(view.count(WM_DEVICE_REACHABLE), 1u);
    EXPECT_EQ(probe.pings.load(), pingsAtReach);
    EXPECT_EQ(probe.lastAddressOk.load(), 1);

    // Losing the subnet clears the flag; regaining it and an answer posts again.
    probe.subnet = false;
    ASSERT_TRUE(waitUntil([&] { return net.IsReachable() == 0; }, 3s));
    probe.subnet = true;
    // The count is a total, so 2 means one new message after the subnet came back.
    ASSERT_TRUE(view.waitFor(WM_DEVICE_REACHABLE, 2, 5s));
    net.StopWatch(0);
}

TEST(NetWatch, StopDoesNotWaitForARunningStepAndNothingIsPostedAfterIt)
{
    ScriptedProbe probe;
    probe.answer = true;
    probe.pingDelayMs = 1500;
    plat::RecordingTarget view;
    CNet_Socket net(probe, &view);
    net.SetDevice("127.0.0.1", 8899);
    net.StartWatch();
    ASSERT_TRUE(waitUntil([&] { return probe.pings.load() >= 1; }, 3s)); // a ping is under way

    const auto t0 = std::chrono::steady_clock::now();
    net.StopWatch(1);
    // The ping takes 1500 ms, so returning within 800 ms shows that StopWatch did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 800ms);
    // Longer than the ping, so its positive answer arrives while the test still looks and has to
    // be dropped. It also keeps the probe alive until the ping has left it.
    std::this_thread::sleep_for(2000ms); // the ping answers meanwhile
    EXPECT_EQ(view.count(WM_DEVICE_REACHABLE), 0u);
    EXPECT_EQ(net.IsReachable(), 0);
}

TEST(NetWatch, ConnectNeedsTheReachableFlag)
{
    ScriptedProbe probe;
    plat::RecordingTarget view;
    CNet_Socket net(probe, &view);
    net.SetDevice("127.0.0.1", 1); // nothing listens there
    // No watch has run, so the flag is 0 and Connect returns 0.
    EXPECT_EQ(net.Connect(), 0);
    int count = 0;
    std::uint8_t buf[kNetReceiveMax];
    EXPECT_EQ(net.Receive(count, buf), 0);
    // Without a connection Receive returns 0 and sets the count to -1, which tells this case from
    // a count of zero bytes.
    EXPECT_EQ(count, -1);
    EXPECT_EQ(net.Send(buf, 4), 0);
}

TEST(NetAddress, EndpointSettingsAcceptOnlyAnAddressAndAPort)
{
    char tmpl[] = "/tmp/lw-net-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    plat::Settings settings(std::string(tmpl) + "/dsp-tuner/settings.ini");
    struct Case {
        const char* ip;
        long long port;
        const char* wantIp;
        int wantPort;
    } cases[] = {
        {"127.0.0.1", 9000, "127.0.0.1", 9000},
        {"127.0.0.1 -c 5", 9000, kDefaultDeviceIp, 9000},
        {"localhost", 0, kDefaultDeviceIp, kDefaultDevicePort},
        {"127.0.0.2", 70000, "127.0.0.2", kDefaultDevicePort},
    };
    for (const Case& c : cases) {
        settings.writeString(kNetSettingsKey, kNetSettingIp, c.ip);
        settings.writeInt(kNetSettingsKey, kNetSettingPort, c.port);
        CNet_Socket::LoadDeviceSettings(settings);
        EXPECT_EQ(g_deviceIp, c.wantIp) << c.ip;
        EXPECT_EQ(g_devicePort, c.wantPort) << c.port;
    }
    settings.removeKey(kNetSettingsKey);
    CNet_Socket::LoadDeviceSettings(settings); // nothing stored: the defaults
    EXPECT_EQ(g_deviceIp, kDefaultDeviceIp);
    EXPECT_EQ(g_devicePort, kDefaultDevicePort);
    std::filesystem::remove_all(tmpl);
}

TEST(NetWatch, AfterAFirmwareUpdateTheFirstAnswerWaitsForTheRestart)
{
    ScriptedProbe probe;
    probe.answer = true;
    plat::RecordingTarget view;
    // Handed to the watch by address. The watch sets it back to 0, so the longer wait applies to
    // one restart only.
    std::atomic<int> firmwareDone{1};
    CNet_Socket net(probe, &view, &firmwareDone);
    net.SetDevice("127.0.0.1", 8899);
    net.StartWatch();
    ASSERT_TRUE(waitUntil([&] { return probe.pings.load() >= 1; }, 3s));
    const auto firstPing = std::chrono::steady_clock::now();
    ASSERT_TRUE(view.waitFor(WM_DEVICE_REACHABLE, 1, 8s));
    // The probe answers from the first ping on, so the time that passes here is the watch's own
    // delay. Without the flag, the message would come with the first answer.
    EXPECT_GE(std::chrono::steady_clock::now() - firstPing, 4500ms);
    EXPECT_EQ(firmwareDone.load(), 0);
    EXPECT_EQ(net.IsReachable(), 1);
    net.StopWatch(0);
}

TEST(NetWatch, TheFirstLookComesAtOnceThenOneLookPerTick)
{
    ScriptedProbe probe;
    plat::RecordingTarget view;
    CNet_Socket net(probe, &view);
    net.SetDevice("127.0.0.1", 8899);
    // Taken before StartWatch, so the time measured includes starting the watch.
    const auto t0 = std::chrono::steady_clock::now();
    net.StartWatch();
    ASSERT_TRUE(waitUntil([&] { return probe.pings.load() >= 1; }, 3s));
    // Before the first tick would have come, not after it.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, kWatchTick);
    // An unreachable device is pinged once a tick: about five in 2.5 s, never
    // one per step without a pause.
    std::this_thread::sleep_for(2500ms);
    const int pings = probe.pings.load();
    // The range leaves room for a busy machine, yet a watch that pinged without pausing would go
    // far beyond 7.
    EXPECT_GE(pings, 4);
    EXPECT_LE(pings, 7);
    net.StopWatch(0);
}

TEST(NetWatch, AfterALostLinkTheDeviceIsOfferedAgainAboutOnceASecondWhileItAnswers)
{
    ScriptedProbe probe;
    probe.answer = true;
    plat::RecordingTarget view;
    CNet_Socket net(probe, &view);
    net.SetDevice("127.0.0.1", 8899);
    net.StartWatch();
    ASSERT_TRUE(view.waitFor(WM_DEVICE_REACHABLE, 1, 3s));
    // Known reachable and no link lost: nothing more is posted.
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(view.count(WM_DEVICE_REACHABLE), 1u);

    net.SetRetryAfterLoss(true);
    std::this_thread::sleep_for(3200ms);
    std::size_t retries = 0;
    // A repeated offer uses the same message as the first one and differs only in wParam, so
    // counting messages alone would include the first offer.
    for (const auto& m : view.messages())
        if (m.msg == WM_DEVICE_REACHABLE && m.wParam == kReachableRetry)
            ++retries;
    // About once a second: three or four in 3.2 s, never one per tick.
    EXPECT_GE(retries, 3u);
    EXPECT_LE(retries, 4u);

    // An address that stops answering is not offered.
    probe.answer = false;
    // Gives a step that already had its answer time to post, so that the count taken next is a
    // steady starting point.
    std::this_thread::sleep_for(600ms);
    const std::size_t quietFrom = view.count(WM_DEVICE_REACHABLE);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(view.count(WM_DEVICE_REACHABLE), quietFrom);
    EXPECT_EQ(net.IsReachable(), 0);

    // Once the user decides (or the device answered), the offers stop.
    probe.answer = true;
    net.SetRetryAfterLoss(false);
    // The loss cleared the reachable flag, so this answer counts as a new find and is posted even
    // though retries are off.
    ASSERT_TRUE(view.waitFor(WM_DEVICE_REACHABLE, quietFrom + 1, 3s)); // found again: the first offer
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(view.count(WM_DEVICE_REACHABLE), quietFrom + 1);
    // The newest message has to be a first offer; a retry here would mean that switching them off
    // had no effect.
    EXPECT_EQ(view.messages().back().wParam, kReachableFirst);
    net.StopWatch(0);
}
