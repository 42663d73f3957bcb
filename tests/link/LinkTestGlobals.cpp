/*
 * Sets the shared link state back in two layers. The connection reset takes g_sendLock and calls
 * the link reset under it, while the link reset takes no lock and relies on its caller. A global
 * that tests change and that is not set here carries over into the next test.
 */
#include "tests/link/LinkTestGlobals.h"

#include "model/Globals.h"

#include <algorithm>
#include <cstring>
#include <mutex>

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
    g_comEmptyPolls = 0;
    // Each output gets its own index as its group, output 3 group 3, so no two are linked.
    for (int i = 0; i < kOutputs; ++i)
        g_linkGroup[static_cast<std::size_t>(i)] = i;
    ResetTransferFlags();
}

void resetConnectionGlobalsForTest()
{
    std::lock_guard lock(g_sendLock);
    resetLinkGlobalsForTest();
    g_connectionKind = 0;
    g_usbOpen = 0;
    g_netOpen = 0;
    g_transferActive = 0;
    g_firmwareMode = 0;
    g_firmwareAborting = 0;
    g_firmwareUpdateDone = 0;
    g_firmwareCommand = 0;
    g_upgradeAwaitingReply = 0;
    g_currentHidPath.clear();
    g_hidDevicePaths.clear();
    g_freeHidPaths.clear();
    g_chineseUi = 0;
}
