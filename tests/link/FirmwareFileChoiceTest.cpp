// The firmware file choice: only a lower-case ".bin" is taken and saved; the name
// of a refused file stays known.

#include "link/FirmwareFileChoice.h"
#include "model/Globals.h"

#include <gtest/gtest.h>

using namespace dsplink;

TEST(FirmwareFileChoice, TakesOnlyBinFilesAndRemembersTheirFolder)
{
    struct Case {
        std::optional<std::string> chosen;
        int result;
        bool saved;
        std::string folder;
    } cases[] = {
        {"/tmp/fw/new.bin", 1, true, "/tmp/fw"},
        {"/tmp/fw2/NEW.BIN", 0, false, "/start"},
        {"/tmp/fw3/new.hex", 0, false, "/start"},
        {std::nullopt, 0, false, "/start"},
    };
    for (const Case& c : cases) {
        // Set anew for each row: the cancelled row expects this value unchanged, while a refused
        // file such as NEW.BIN still replaces it.
        g_firmwareName = "before";
        int saves = 0;
        FileOpenRequest seen;
        // The first callback stands in for the file dialog and keeps the request it was given for
        // the checks below; the second counts saves.
        FirmwareFileChoice choice(
            [&](const FileOpenRequest& r) {
                seen = r;
                return c.chosen;
            },
            [&] { ++saves; });
        choice.m_firmwareFolder = "/start";
        EXPECT_EQ(choice.ChooseFirmwareFile(), c.result) << c.chosen.value_or("(cancel)");
        EXPECT_EQ(saves, c.saved ? 1 : 0);
        // Only an accepted path moves the folder: "/tmp/fw/new.bin" gives "/tmp/fw", and the other
        // rows keep "/start".
        EXPECT_EQ(choice.m_firmwareFolder, c.folder);
        EXPECT_EQ(std::string(g_firmwareName), c.chosen.value_or("before"));
        EXPECT_EQ(seen.defaultExtension, "bin");
        EXPECT_EQ(seen.startFolder, "/start");
    }
    g_firmwareName = "";
}
