// In-use marks shared by running instances: held by live processes, stale once
// their process is gone, and claimed in one step.

#include "link/UsbInUseMarks.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace dsplink;

namespace {

// Checks the in-use marks from both sides: a test plants or reads the stored text through
// `m_settings`, then asks a `UsbInUseMarks` built on the same settings how it judges the path. A
// planted mark is a process id, a space and that process's start time, so a live process, a
// finished one and a reused id can each be imitated. Each test works in its own temporary folder,
// so marks never carry over, and forked children stand in for other instances until `TearDown`
// ends them.
class UsbMarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/lw-marks-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        m_settings = std::make_unique<plat::Settings>(m_dir + "/dsp-tuner/settings.ini");
    }
    void TearDown() override
    {
        // The wait after the kill reaps the child; without it a zombie would keep the id occupied
        // for the rest of the run.
        for (pid_t p : m_children) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        std::filesystem::remove_all(m_dir);
    }
    // The mark another running instance would leave: a child that just waits.
    std::string liveForeignMark()
    {
        const pid_t p = ::fork();
        if (p == 0) {
            // Never outlive the test program: a child left behind would keep the
            // runner's output pipe open.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::alarm(120);
            ::pause();
            ::_exit(0);
        }
        m_children.push_back(p);
        std::ifstream in("/proc/" + std::to_string(p) + "/stat");
        std::string line;
        std::getline(in, line);
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string f;
        // The cut after the last ')' drops fields 1 and 2, because the command name may itself
        // hold spaces or brackets. The first word read is therefore field 3, and after twenty
        // reads `f` holds field 22, the start time in clock ticks since boot.
        for (int i = 3; i <= 22; ++i)
            rest >> f;
        return std::to_string(p) + " " + f;
    }

    std::string m_dir;
    std::unique_ptr<plat::Settings> m_settings;
    std::vector<pid_t> m_children;
};

} // namespace

TEST_F(UsbMarksTest, OwnMarkTakesThePathAndUnmarkFreesIt)
{
    UsbInUseMarks marks(*m_settings);
    const std::string path = "/dev/hidraw3";
    EXPECT_TRUE(marks.IsDeviceFree(path));
    ASSERT_TRUE(marks.MarkDeviceInUse(path));
    EXPECT_FALSE(marks.IsDeviceFree(path));
    // The value is stored under the key "USB", named after the path.
    EXPECT_TRUE(m_settings->readString(kUsbMarkKey, UsbInUseMarks::markName(path)).has_value());
    EXPECT_TRUE(marks.MarkDeviceInUse(path)); // renewing our own mark
    marks.UnmarkDeviceInUse(path);
    EXPECT_TRUE(marks.IsDeviceFree(path));
    EXPECT_TRUE(m_settings->valueNames(kUsbMarkKey).empty());
}

TEST_F(UsbMarksTest, LiveForeignMarkBlocksAndIsNeitherClaimedNorRemoved)
{
    UsbInUseMarks marks(*m_settings);
    const std::string path = "/dev/hidraw1";
    const std::string mark = liveForeignMark();
    // Written past the class, since `MarkDeviceInUse` would name this process and not the child.
    m_settings->writeString(kUsbMarkKey, UsbInUseMarks::markName(path), mark);
    EXPECT_FALSE(marks.IsDeviceFree(path));
    EXPECT_FALSE(marks.MarkDeviceInUse(path));
    marks.UnmarkDeviceInUse(path);
    EXPECT_EQ(m_settings->readString(kUsbMarkKey, UsbInUseMarks::markName(path)), mark);
}

TEST_F(UsbMarksTest, MarksOfDeadOrReusedProcessesAreStale)
{
    UsbInUseMarks marks(*m_settings);
    // Once the child is reaped its id names no process; unreaped, it would still have an entry
    // under /proc.
    const pid_t p = ::fork();
    if (p == 0)
        ::_exit(0);
    ::waitpid(p, nullptr, 0);
    struct Case {
        std::string path;
        std::string mark;
    } cases[] = {
        {"/dev/hidraw4", std::to_string(p) + " 12345"},                      // process gone
        {"/dev/hidraw5", std::to_string(::getpid()) + " 1"},                 // pid reused by another process
        {"/dev/hidraw6", "0"},                                               // no process named at all
        {"/dev/hidraw7", ""},
    };
    for (const Case& c : cases) {
        m_settings->writeString(kUsbMarkKey, UsbInUseMarks::markName(c.path), c.mark);
        EXPECT_TRUE(marks.IsDeviceFree(c.path)) << c.path;
        // Read before the path is claimed again, so it proves that `IsDeviceFree` itself deletes a
        // stale mark.
        EXPECT_FALSE(m_settings->readString(kUsbMarkKey, UsbInUseMarks::markName(c.path)).has_value()) << c.path;
        EXPECT_TRUE(marks.MarkDeviceInUse(c.path)) << c.path;
    }
}

TEST_F(UsbMarksTest, ResetDropsEveryMarkAndPathsWithSeparatorsRoundTrip)
{
    UsbInUseMarks marks(*m_settings);
    const std::string odd = "1-2:1.0\\x/y%z";
    ASSERT_TRUE(marks.MarkDeviceInUse(odd));
    ASSERT_TRUE(marks.MarkDeviceInUse("/dev/hidraw0"));
    EXPECT_EQ(m_settings->valueNames(kUsbMarkKey).size(), 2u);
    EXPECT_FALSE(marks.IsDeviceFree(odd));
    marks.ResetUsbKey();
    // The reset empties the key but leaves the key itself in place.
    EXPECT_TRUE(m_settings->keyExists(kUsbMarkKey));
    EXPECT_TRUE(m_settings->valueNames(kUsbMarkKey).empty());
    EXPECT_TRUE(marks.IsDeviceFree(odd));
}
