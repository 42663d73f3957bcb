#include "controls/UiState.h"

#include "model/Globals.h"

#include <atomic>

namespace uistate {

namespace {
std::atomic<int> g_chineseOverride{-1};
std::atomic<int> g_highlightOverride{-1};
} // namespace

bool chinese()
{
    const int o = g_chineseOverride.load();
    return o >= 0 ? o == 1 : g_chineseUi.load() != 0;
}

bool sourceHighlight()
{
    const int o = g_highlightOverride.load();
    return o >= 0 ? o == 1 : g_sourceHighlight != 0;
}

void setChineseOverride(int value) { g_chineseOverride = value; }
void setSourceHighlightOverride(int value) { g_highlightOverride = value; }

} // namespace uistate
