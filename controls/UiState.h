#pragma once
// The items of the program's shared state that controls read at paint time: the
// language flag and the source-highlight flag of the main view.

namespace uistate {

bool chinese();
bool sourceHighlight();
// Without an override they read g_chineseUi (through the kit's chineseUi) and
// g_sourceHighlight. Overrides are for tests.
void setChineseOverride(int value); // -1: none, 0 English, 1 Chinese
void setSourceHighlightOverride(int value);

} // namespace uistate
