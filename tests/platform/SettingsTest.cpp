#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>

TEST(Settings, KeysAndValuesPersistAcrossInstances)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("s/settings.ini").toStdString();
    {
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
    EXPECT_FALSE(s.readString("DspMcu", "Name"));
    s.removeKey("PC_File");
    EXPECT_FALSE(s.keyExists("PC_File"));
}

TEST(Settings, DefaultPathFollowsXdgConfigHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(plat::Settings::defaultPath(), "/tmp/xdg-test/dsp-tuner/settings.ini");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
