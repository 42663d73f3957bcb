// Finding the amplifier among HID interfaces and choosing a free one, with the
// in-process fake HID backend and marks in a temporary settings file.

#include "link/HidDiscovery.h"
#include "link/HidTransport.h"
#include "link/HidapiBackend.h"
#include "link/HidArrivalWatch.h"
#include "platform/RecordingTarget.h"
#include "model/Globals.h"
#include "tests/support/FakeHidBackend.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace dsplink;
using dsptest::FakeDevice;
using dsptest::FakeHidBackend;

namespace {

// Each test gets its own settings file, cleared globals and a backend with no interfaces. Members
// are destroyed in reverse order, so the marks go before the settings they were built from and the
// backend before its device; keep the declarations in this order.
class HidDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array, and m_dir
        // is taken only afterwards.
        char tmpl[] = "/tmp/lw-hid-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_settings = std::make_unique<plat::Settings>(m_dir + "/dsp-tuner/settings.ini");
        m_marks = std::make_unique<UsbInUseMarks>(*m_settings);
        m_backend = std::make_unique<FakeHidBackend>(m_device);
        // The fake backend starts with one interface present; it is removed so that a test sees
        // only what it adds itself.
        m_backend->removeAllInterfaces();
        g_hidDevicePaths.clear();
        g_currentHidPath.clear();
        g_usbOpen = 0;
    }
    void TearDown() override
    {
        // m_child stays -1 unless markByOther ran. The test for a positive value matters: kill(-1,
        // SIGKILL) would go to every process the user may signal. waitpid then reaps the child so
        // that no zombie stays behind.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        g_hidDevicePaths.clear();
        g_currentHidPath.clear();
        g_usbOpen = 0;
        std::filesystem::remove_all(m_dir);
    }
    void add(const std::string& path, std::uint16_t vid, std::uint16_t pid, std::uint16_t rel)
    {
        // All interfaces lead to the same device; only the path and the three identity numbers
        // tell them apart.
        m_backend->addInterface({path, vid, pid, rel}, &m_device);
    }
    // Marks `path` as held by another running instance.
    void markByOther(const std::string& path)
    {
        // The mark has to name a process that really lives, so a child is forked that does nothing
        // but wait. Call this at most once per test, because TearDown knows only the last child.
        m_child = ::fork();
        if (m_child == 0) {
            // Never outlive the test program: a child left behind would keep the
            // runner's output pipe open.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::alarm(120);
            ::pause();
            ::_exit(0);
        }
        std::ifstream in("/proc/" + std::to_string(m_child) + "/stat");
        std::string line;
        std::getline(in, line);
        // The second field of the stat line is the command name in parentheses, which may itself
        // contain blanks or parentheses. Cutting after the last ')' makes the next word field 3,
        // whatever the name is.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string f;
        // Twenty reads, for fields 3 to 22, leave field 22 in f: the start time of the process in
        // clock ticks since boot. Together with the process id it tells the child from a later
        // process given the same id.
        for (int i = 3; i <= 22; ++i)
            rest >> f;
        // The mark's value is the process id, a blank and the start time, for example "4711
        // 123456". The parent writes it on the child's behalf.
        m_settings->writeString(kUsbMarkKey, UsbInUseMarks::markName(path), std::to_string(m_child) + " " + f);
    }

    std::string m_dir;
    FakeDevice m_device;
    std::unique_ptr<plat::Settings> m_settings;
    std::unique_ptr<UsbInUseMarks> m_marks;
    std::unique_ptr<FakeHidBackend> m_backend;
    pid_t m_child = -1;
};

} // namespace

TEST_F(HidDiscoveryTest, OnlyTheFullIdentityMatches)
{
    add("hid:a", 0x0483, 0x5750, 0x0201); // another version
    // Here only the product differs and on the next line only the vendor, so each of the three
    // numbers is wrong once by itself.
    add("hid:b", 0x0483, 0x5751, 0x0200);
    add("hid:c", 0x0484, 0x5750, 0x0200);
    add("hid:d", 0x0483, 0x5750, 0x0200);
    add("hid:e", 0x0483, 0x5750, 0x0200);
    HidDiscovery disc(*m_backend, *m_marks);
    // Two devices match and the result is still 1: it says whether something was found, not how
    // many. The count is in g_hidDevicePaths, in the order of enumeration.
    EXPECT_EQ(disc.EnumerateHidDevices(), 1);
    EXPECT_EQ(g_hidDevicePaths, (std::vector<std::string>{"hid:d", "hid:e"}));
}

TEST_F(HidDiscoveryTest, NoDeviceDropsEveryMarkAndKeepsTheCurrentPath)
{
    // The release number does not match, so an interface is present but the search still finds no
    // device.
    add("hid:x", 0x0483, 0x5750, 0x0100);
    markByOther("hid:gone");
    // One mark of another live process and one of our own are in place, to show that both are
    // dropped.
    ASSERT_TRUE(m_marks->MarkDeviceInUse("hid:mine"));
    g_currentHidPath = "hid:mine";
    g_usbOpen = 1;
    HidDiscovery disc(*m_backend, *m_marks);
    EXPECT_EQ(disc.FindFreeDevice(), 0);
    EXPECT_TRUE(g_hidDevicePaths.empty());
    // The key itself stays and only its values go. g_usbOpen falls back to 0 as well, while the
    // current path is left as it was.
    EXPECT_TRUE(m_settings->keyExists(kUsbMarkKey));
    EXPECT_TRUE(m_settings->valueNames(kUsbMarkKey).empty());
    EXPECT_EQ(g_currentHidPath, "hid:mine");
    EXPECT_EQ(static_cast<int>(g_usbOpen), 0);
}

TEST_F(HidDiscoveryTest, SkipsADeviceAnotherInstanceHoldsAndKeepsAFreeCurrentPath)
{
    add("hid:1", 0x0483, 0x5750, 0x0200);
    add("hid:2", 0x0483, 0x5750, 0x0200);
    markByOther("hid:1");
    HidDiscovery disc(*m_backend, *m_marks);
    // hid:1 comes first in the list but is marked by a live process, so the search moves on to
    // hid:2.
    ASSERT_EQ(disc.FindFreeDevice(), 1);
    EXPECT_EQ(g_currentHidPath, "hid:2");

    // A remembered path that is still free is kept without enumerating again.
    add("hid:0", 0x0483, 0x5750, 0x0200);
    // Emptied as a probe: a new enumeration would fill the list again, so finding it empty below
    // proves that none took place.
    g_hidDevicePaths.clear();
    ASSERT_EQ(disc.FindFreeDevice(), 1);
    EXPECT_EQ(g_currentHidPath, "hid:2");
    EXPECT_TRUE(g_hidDevicePaths.empty());

    // Once we hold it ourselves, it is not free for a second open.
    ASSERT_EQ(disc.MarkDeviceInUse(), 1);
    // MarkDeviceInUse takes no path and marks g_currentHidPath, which is hid:2 at this point.
    EXPECT_EQ(disc.IsDeviceFree("hid:2"), 0);
    disc.UnmarkDeviceInUse();
    EXPECT_EQ(disc.IsDeviceFree("hid:2"), 1);
}

TEST_F(HidDiscoveryTest, EveryDeviceTakenEmptiesTheCurrentPath)
{
    add("hid:1", 0x0483, 0x5750, 0x0200);
    markByOther("hid:1");
    // The remembered path is the taken device itself, so it cannot be kept, and there is no other
    // to fall back on.
    g_currentHidPath = "hid:1";
    HidDiscovery disc(*m_backend, *m_marks);
    EXPECT_EQ(disc.FindFreeDevice(), 0);
    EXPECT_TRUE(g_currentHidPath.empty());
    // Set again because FindFreeDevice has just emptied it, and MarkDeviceInUse works on the
    // current path.
    g_currentHidPath = "hid:1";
    EXPECT_EQ(disc.MarkDeviceInUse(), 0); // claimed by the other instance
}

TEST_F(HidDiscoveryTest, TransportCarriesReportsAndCloseReleasesAWaitingRead)
{
    add("hid:1", 0x0483, 0x5750, 0x0200);
    HidTransport t(*m_backend, "hid:1");
    ASSERT_TRUE(t.open());
    std::array<std::uint8_t, dsplink::kHidReportSize> report{};
    EXPECT_FALSE(t.write(std::span<const std::uint8_t>(report.data(), 64))); // only whole reports
    // The delay lets the read below start waiting before the transport is closed under it.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        t.close();
    });
    const auto t0 = std::chrono::steady_clock::now();
    const ReadResult r = t.read(report, std::chrono::milliseconds(3000));
    closer.join();
    EXPECT_EQ(r.status, ReadStatus::Closed);
    // The limit lies between the close at about 100 ms and the read's own timeout of 3000 ms, so a
    // read that merely timed out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
    EXPECT_FALSE(t.isOpen());
}

TEST(HidapiBackend, EnumeratesTheSystemAndRefusesABogusPath)
{
    dsplink::HidapiBackend backend;
    // The loop also passes on a machine without HID devices; it only demands a path for each one
    // listed.
    for (const dsplink::HidDeviceInfo& info : backend.enumerate())
        EXPECT_FALSE(info.path.empty());
    EXPECT_EQ(backend.open("/nonexistent/hidraw-none"), nullptr);
}

// With change notes the watch enumerates only when told: once at start and once per
// note, however long it runs (its period is never reached here).
TEST(HidArrivalWatch, ChangeNotesDriveTheLooks)
{
    FakeDevice device;
    FakeHidBackend backend(device);
    backend.enableChangeNotes();
    plat::RecordingTarget view;
    HidArrivalWatch watch(backend, &view, std::chrono::hours(1));
    ASSERT_TRUE(watch.EventDriven());
    // The first look is already done when the constructor returns. The interface present at that
    // time is taken as known and not reported.
    EXPECT_EQ(backend.enumerateCount(), 1);

    backend.addInterface({"hid:new", 0x0483, 0x5750, 0x0200}, &device);
    ASSERT_TRUE(view.waitFor(WM_DEVICECHANGE, 1, std::chrono::seconds(2)));
    EXPECT_EQ(watch.TakeChanges(), (std::vector<HidChange>{{kDeviceArrival, "hid:new"}}));

    backend.removeAllInterfaces();
    // waitFor counts all messages since the start: one arrival, then one removal each for the
    // initial interface and hid:new, which makes 3.
    ASSERT_TRUE(view.waitFor(WM_DEVICECHANGE, 3, std::chrono::seconds(2)));
    const auto gone = watch.TakeChanges();
    ASSERT_EQ(gone.size(), 2u);
    for (const HidChange& c : gone)
        EXPECT_EQ(c.event, kDeviceRemoveComplete);
    // One look at the start, one after the arrival and one after the removal; more would mean
    // looks without a note.
    EXPECT_EQ(backend.enumerateCount(), 3);
}

// The system's monitor: it opens here (device manager or not) and taking notes
// never blocks when none wait.
TEST(HidapiBackend, ChangeMonitorOpensAndDrainsWithoutBlocking)
{
    dsplink::HidapiBackend backend;
    auto monitor = backend.changeMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_GE(monitor->fd(), 0);
    // Notes that are already waiting are taken first, so that the call after the loop meets an
    // empty monitor.
    while (monitor->drain()) {
    }
    EXPECT_FALSE(monitor->drain());
}

TEST(HidArrivalWatch, ReportsArrivalsAndRemovalsWithTheirPaths)
{
    FakeDevice device;
    FakeHidBackend backend(device); // one interface present from the start
    plat::RecordingTarget view;
    // Change notes are not enabled here, so the watch has to find changes by enumerating every 20
    // ms.
    HidArrivalWatch watch(backend, &view, std::chrono::milliseconds(20));
    backend.addInterface({"hid:new", 0x0483, 0x5750, 0x0200}, &device);
    ASSERT_TRUE(view.waitFor(WM_DEVICECHANGE, 1, std::chrono::seconds(2)));
    // The message carries only the kind of event; the path has to be fetched with TakeChanges.
    EXPECT_EQ(view.last(WM_DEVICECHANGE)->wParam, kDeviceArrival);
    EXPECT_EQ(watch.TakeChanges(), (std::vector<HidChange>{{kDeviceArrival, "hid:new"}}));

    backend.setPresent(false);
    ASSERT_TRUE(view.waitFor(WM_DEVICECHANGE, 3, std::chrono::seconds(2)));
    auto gone = watch.TakeChanges();
    ASSERT_EQ(gone.size(), 2u);
    for (const HidChange& c : gone)
        EXPECT_EQ(c.event, kDeviceRemoveComplete);
    // TakeChanges hands each change over once, so a second call returns nothing.
    EXPECT_TRUE(watch.TakeChanges().empty());
}
