#include "tests/link/LinkTestGlobals.h"

#include "model/Globals.h"

#include <algorithm>
#include <cstring>

void resetLinkGlobalsForTest()
{
    g_deviceImage = ParamImage {};
    for (ParamImage& p : g_machinePresets)
        p = ParamImage {};
    std::memset(g_deviceVersion, 0, sizeof g_deviceVersion);
    for (auto& s : g_deviceStatus)
        s = 0;
    std::memset(g_pcSourceSet, 0, sizeof g_pcSourceSet);
    std::memset(g_systemData, 0, sizeof g_systemData);
    std::memset(g_systemSpkType, 0, sizeof g_systemSpkType);
    std::memset(g_soundDelayField, 0, sizeof g_soundDelayField);
    g_currentPreset = 0;
    g_presetLocked = 0;
    g_unlockPending = 0;
    g_presetPassword.clear();
    g_dataModified = 0;
    g_handshakeMode = 0;
    g_emptyReplySeen = 0;
    for (int i = 0; i < kOutputs; ++i)
        g_linkGroup[static_cast<std::size_t>(i)] = i;
    ResetTransferFlags();
}
