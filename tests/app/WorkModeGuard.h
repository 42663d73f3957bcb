#pragma once
// The main frame's work-mode and start-screen commands set the work mode and the
// language; a test that runs them puts both back, so later tests start as the
// program does.

#include "model/Globals.h"

namespace apptest {

struct WorkModeGuard {
    int workMode = g_workMode;
    int chinese = g_chineseUi;
    ~WorkModeGuard()
    {
        g_workMode = workMode;
        g_chineseUi = chinese;
    }
};

} // namespace apptest
