// The COM-port lister over a folder standing in for /dev, the description rule,
// and what a port combo box shows and remembers.

#include "link/ComPortList.h"
#include "model/Globals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace dsplink;
namespace fs = std::filesystem;

namespace {

// Checks how serial ports are found in a folder, how they are described and which one a combo box
// selects. TempDevDir stands in for /dev: it creates a folder of its own, is filled with files or
// subfolders, and deletes everything when it goes out of scope. Passing its path to ListComPorts
// keeps the results independent of the machine, apart from one loose check on the real /dev. The
// combo box rules work on records built in the test.
class TempDevDir {
public:
    TempDevDir()
    {
        m_path = fs::temp_directory_path() / ("dsp-dev-" + std::to_string(::getpid()) + "-" + std::to_string(++s_n));
        fs::create_directories(m_path);
    }
    ~TempDevDir() { fs::remove_all(m_path); }
    void add(const std::string& name) const { std::ofstream(m_path / name).put('\0'); }
    // A folder has a port's name but cannot be opened like one, which makes it the unusable port
    // of the ignoreBusy check.
    void addFolder(const std::string& name) const { fs::create_directories(m_path / name); }
    std::string path() const { return m_path.string(); }

private:
    // Counts instances across the process, so two folders alive in one test get different names.
    static inline int s_n = 0;
    fs::path m_path;
};

std::vector<std::string> names(const std::vector<ComPortInfo>& list)
{
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p.portName);
    return out;
}

} // namespace

TEST(ComPortList, FindsTheSerialFamiliesInNaturalOrder)
{
    TempDevDir dev;
    // Only a known family followed by nothing but digits counts. ttyS without a number, ttyUSB1x
    // and the 20-digit number are all left out.
    for (const char* n : { "ttyS10", "ttyS2", "ttyS0", "ttyUSB0", "ttyACM1", "tty0", "ttySX", "ttyS", "console",
             "ttyUSB1x", "ttyS12345678901234567890" })
        dev.add(n);
    // The old record must vanish, which shows that the list is replaced and not added to.
    std::vector<ComPortInfo> list { ComPortInfo { "stale", "stale", "stale", 0, "stale" } };
    ASSERT_EQ(ListComPorts(list, false, dev.path()), 5);
    // Families sort by name, and numbers by value, so ttyS2 comes before ttyS10.
    EXPECT_EQ(names(list), (std::vector<std::string> { "ttyACM1", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0" }));
    for (const auto& p : list) {
        SCOPED_TRACE(p.portName);
        EXPECT_EQ(p.devicePath, dev.path() + "/" + p.portName);
        EXPECT_EQ(p.friendlyName, p.portName);
        EXPECT_FALSE(p.description.empty());
        EXPECT_EQ(p.usb, p.portName.rfind("ttyS", 0) == 0 ? 0 : 1);
    }
}

TEST(ComPortList, NoPortsAndUnreadableFolders)
{
    TempDevDir empty;
    std::vector<ComPortInfo> list(3);
    EXPECT_EQ(ListComPorts(list, false, empty.path()), 0);
    EXPECT_TRUE(list.empty());
    list.resize(2);
    // A missing folder gives 0 ports and an emptied list, just like a folder without ports.
    EXPECT_EQ(ListComPorts(list, true, empty.path() + "/no-such-folder"), 0);
    EXPECT_TRUE(list.empty());

    // With ignoreBusy a port that cannot be opened is left out.
    TempDevDir dev;
    dev.add("ttyS0");
    dev.addFolder("ttyS1");
    // Without ignoreBusy the name alone decides, so the folder counts as well.
    EXPECT_EQ(ListComPorts(list, false, dev.path()), 2);
    EXPECT_EQ(ListComPorts(list, true, dev.path()), 1);
    EXPECT_EQ(names(list), std::vector<std::string> { "ttyS0" });

    // The machine's own /dev: whatever is there, every record names a tty.
    EXPECT_GE(ListComPorts(list, false), 0);
    for (const auto& p : list)
        EXPECT_EQ(p.devicePath.rfind("/dev/tty", 0), 0u) << p.devicePath;
}

TEST(ComPortList, DefaultDescription)
{
    // A closing bracketed part is cut together with the space before it, but only if text comes
    // before it and the first ")" is the last character. Otherwise the name comes back unchanged.
    const struct {
        const char* friendly;
        const char* description;
    } cases[] = {
        { "USB Serial Port (COM3)", "USB Serial Port" },
        { "ttyS0", "ttyS0" },
        { " (COM3)", " (COM3)" }, // nothing before the bracket
        { "(COM3)", "(COM3)" },
        { "Port (COM3) extra", "Port (COM3) extra" }, // the bracket is not the end
        { "Port (a) (b)", "Port (a) (b)" }, // the first ")" is not the last character
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultPortDescription(c.friendly), c.description) << c.friendly;
}

TEST(ComPortList, ComboChoice)
{
    const ComPortInfo s0 { "/dev/ttyS0", "ttyS0", "ttyS0", 0, "" };
    const ComPortInfo s1 { "/dev/ttyS1", "ttyS1", "ttyS1", 0, "" };
    const ComPortInfo usb { "/dev/ttyUSB0", "ttyUSB0", "ttyUSB0", 1, "" };
    const ComPortInfo unnamed { "/dev/ttyS9", "ttyS9", "", 0, "" };

    PortChoice c = ChoosePortEntries({}, "ttyS0");
    EXPECT_EQ(c.entries, std::vector<std::string> { kNoComPortName });
    EXPECT_EQ(c.selected, 0);
    EXPECT_EQ(c.rememberedName, kNoComPortName);

    // A record with a blank name is skipped, so this list counts as empty and gets the
    // placeholder.
    c = ChoosePortEntries({ unnamed }, "ttyS0");
    EXPECT_EQ(c.entries, std::vector<std::string> { kNoComPortName });

    c = ChoosePortEntries({ s0, usb, s1 }, "ttyS1");
    EXPECT_EQ(c.entries, (std::vector<std::string> { "ttyS0", "ttyUSB0", "ttyS1" }));
    EXPECT_EQ(c.selected, 2);
    EXPECT_EQ(c.rememberedName, "ttyS1");

    c = ChoosePortEntries({ s0, unnamed, usb, s1 }, "gone");
    EXPECT_EQ(c.entries, (std::vector<std::string> { "ttyS0", "ttyUSB0", "ttyS1" }));
    // The remembered port is gone, so the USB port is chosen. The index counts the entries shown:
    // the skipped record does not shift it from 1 to 2.
    EXPECT_EQ(c.selected, 1);
    EXPECT_EQ(c.rememberedName, "ttyUSB0");

    c = ChoosePortEntries({ s1, s0 }, kNoComPortName);
    // With neither the remembered name nor a USB port present, the first entry is taken.
    EXPECT_EQ(c.selected, 0);
    EXPECT_EQ(c.rememberedName, "ttyS1");
}
