/*
 * Answers two paint-time questions, putting a test's override before the shared flag.
 */
#include "controls/UiState.h"

#include "controls/KitGlobals.h"
#include "model/Globals.h"

#include <atomic>

namespace uistate {

namespace {
std::atomic<int> g_highlightOverride { -1 };
} // namespace

bool chinese()
{
    return ctl::chineseUi();
}

bool sourceHighlight()
{
    const int o = g_highlightOverride.load();
    // Only 1 turns highlighting on by override; 2 reads as off, and -1 falls back to the global.
    return o >= 0 ? o == 1 : g_sourceHighlight != 0;
}

void setChineseOverride(int value)
{
    ctl::overrideChineseUi(value);
}
void setSourceHighlightOverride(int value)
{
    g_highlightOverride = value;
}

} // namespace uistate
