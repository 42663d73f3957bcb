// Saves preset files to one path over and over, a new level each time, so a test
// can kill it in the middle of a save: preset-saver <path> <preset|all>. It says
// "saved <n>" on stdout after every complete save.

#include "app/KWM471Doc.h"
#include "app/PresetFiles.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"

#include <cstdio>
#include <cstring>
#include <mutex>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const PresetFileKind kind = std::strcmp(argv[2], "all") == 0 ? PresetFileKind::AllPresets : PresetFileKind::Preset;
    InitAllData();
    CKWM471Doc doc;
    PresetFiles files(doc);
    // Bounded: the test kills it long before.
    for (int n = 1; n <= 100000; ++n) {
        {
            std::lock_guard lock(g_sendLock);
            doc.GetData().GetOutData(0)->SetGain(n % 600);
        }
        if (!files.Save(kind, argv[1]))
            return 1;
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
