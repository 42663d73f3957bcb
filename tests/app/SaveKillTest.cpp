// A save killed at any moment leaves the file the user had: a saver process
// writes preset files to one path in a loop and is killed with SIGKILL at several
// moments; each time the file is a whole file of its format - the old one or a
// new one - that loads.

#include "app/KWM471Doc.h"
#include "app/PresetFiles.h"
#include "model/Globals.h"
#include "model/InitAllData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The file starts with its format's counted magic string.
bool hasMagic(const std::vector<std::uint8_t>& bytes, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    if (bytes.size() < n + 1)
        return false;
    // A counted string: its length byte, then the characters.
    return bytes[0] == n && std::memcmp(bytes.data() + 1, magic, n) == 0;
}

pid_t startSaver(const std::string& path, const char* kind)
{
    std::string program = DSP_PRESET_SAVER;
    std::vector<char*> argv { program.data(), const_cast<char*>(path.c_str()), const_cast<char*>(kind), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(SaveKillTest, AKilledSaveLeavesTheOldFileOrANewWholeOne)
{
    struct Format {
        PresetFileKind kind;
        const char* arg;
        const char* magic;
        std::size_t size;
        const char* file;
    };
    char tmpl[] = "/tmp/save-kill-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    InitAllData();
    CKWM471Doc doc;
    PresetFiles files(doc);
    for (const Format& f : { Format { PresetFileKind::Preset, "preset", kPresetFileMagic, kPresetFileSize, "p.dxfs" },
             Format { PresetFileKind::AllPresets, "all", kAllPresetsFileMagic, kAllPresetsFileSize, "a.dxfa" } }) {
        const std::string path = dir + "/" + f.file;
        // The old file, whole.
        ASSERT_TRUE(files.Save(f.kind, path));
        auto previous = readAll(path);
        int replaced = 0;
        // Kills spread over the first milliseconds of the loop and far into it.
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(std::string(f.arg) + " round " + std::to_string(round));
            const pid_t pid = startSaver(path, f.arg);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(round * round * 700 + round * 131));
            ::kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            const auto bytes = readAll(path);
            EXPECT_EQ(bytes.size(), f.size);
            EXPECT_TRUE(hasMagic(bytes, f.magic));
            EXPECT_TRUE(files.Load(f.kind, path));
            replaced += bytes != previous ? 1 : 0;
            previous = bytes;
        }
        // The later kills came after saves had replaced the file.
        EXPECT_GT(replaced, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
