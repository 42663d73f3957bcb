#pragma once
// The shared state the controls read: the user-interface language and the current
// output. Kept behind two functions so the controls build before the model's
// globals exist and tests can set them.

namespace ctl {

bool chineseUi();
int currentOutput();
// For tests and for builds without the model's globals: forces the answers
// (-1 / negative: ask the model again).
void overrideChineseUi(int chinese);
void overrideCurrentOutput(int output);

// Caption texts of the program's prompt box.
const char* promptCaption(bool chinese);

} // namespace ctl
