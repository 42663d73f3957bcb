/*
 * Checks a settings store kept in an ini file, using temporary folders. Values written through one
 * instance are read back through a new one on the same path, which shows that they reached the
 * disk. The tests also cover keys without values, writes that should leave the file untouched, and
 * how the default path follows the environment.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <vector>

TEST(Settings, KeysAndValuesPersistAcrossInstances)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The subfolder "s" does not exist yet, so the first write has to create it as well as the
    // file.
    const std::string path = dir.filePath("s/settings.ini").toStdString();
    {
        // The scope ends the first instance before the second opens the same path.
        plat::Settings s(path);
        EXPECT_FALSE(s.keyExists("PC_File"));
        EXPECT_TRUE(s.writeString("PC_File", "File_Path", "/home/u/presets"));
        EXPECT_TRUE(s.writeInt("Line_Set", "Line_Set", 1));
        s.createKey("USB");
    }
    plat::Settings s(path);
    EXPECT_TRUE(s.keyExists("PC_File"));
    EXPECT_TRUE(s.keyExists("USB")) << "an empty key still exists";
    EXPECT_TRUE(s.valueNames("USB").empty());
    EXPECT_EQ(s.readString("PC_File", "File_Path", ""), "/home/u/presets");
    EXPECT_EQ(s.readInt("Line_Set", "Line_Set", 0), 1);
    // Without a default argument the result is an optional, empty when the value was never stored.
    EXPECT_FALSE(s.readString("DspMcu", "Name"));
    s.removeKey("PC_File");
    EXPECT_FALSE(s.keyExists("PC_File"));
}

// A write that would store what is already stored leaves the file as it is (every
// real write replaces the file and syncs the disk); anything else is written.
TEST(Settings, WritesThatChangeNothingLeaveTheFileAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("settings.ini").toStdString();
    {
        // A value written by hand, without the key's marker.
        std::ofstream f(path);
        f << "[Net]\nDeviceIp=127.0.0.1\n";
    }
    plat::Settings s(path);
    // Replacing a file puts a new one under the same path, which shows as a changed inode number;
    // an untouched file keeps its number.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    struct Case {
        const char* what;
        std::function<void()> op;
        bool rewritten;
    };
    // The cases run in order on the same file and each builds on the ones before. "Same number"
    // expects a rewrite because the first of its two writes stores a new value; "same number
    // again" then finds 9 already there.
    const std::vector<Case> cases = {
        { "same value, key without its marker", [&] { s.writeString("Net", "DeviceIp", "127.0.0.1"); }, true },
        { "same value again", [&] { s.writeString("Net", "DeviceIp", "127.0.0.1"); }, false },
        { "same number", [&] { s.writeInt("Net", "DevicePort", 9); s.writeInt("Net", "DevicePort", 9); }, true },
        { "same number again", [&] { s.writeInt("Net", "DevicePort", 9); }, false },
        { "another value", [&] { s.writeString("Net", "DeviceIp", "127.0.0.2"); }, true },
        { "an empty value where none was", [&] { s.writeString("Net", "Name", ""); }, true },
        { "the same empty value", [&] { s.writeString("Net", "Name", ""); }, false },
        { "a new key", [&] { s.createKey("USB"); }, true },
        { "a key that exists", [&] { s.createKey("USB"); }, false },
    };
    for (const Case& c : cases) {
        // Taken anew for each case, so only that case's own writes count.
        const auto before = inode();
        c.op();
        EXPECT_EQ(inode() != before, c.rewritten) << c.what;
    }
    plat::Settings again(path);
    EXPECT_TRUE(again.keyExists("Net"));
    EXPECT_EQ(again.readString("Net", "DeviceIp", ""), "127.0.0.2");
    EXPECT_EQ(again.readInt("Net", "DevicePort", 0), 9);
    // Compares with an optional holding an empty string, so a stored empty value is told apart
    // from a missing one.
    EXPECT_EQ(again.readString("Net", "Name"), std::optional<std::string>(""));
    EXPECT_TRUE(again.keyExists("USB"));
}

TEST(Settings, DefaultPathFollowsXdgConfigHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(plat::Settings::defaultPath(), "/tmp/xdg-test/dsp-tuner/settings.ini");
    // Puts the variable back as it was, or removes it if it was not set, since later tests share
    // this process's environment.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
