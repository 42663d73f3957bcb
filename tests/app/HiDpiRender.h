#pragma once
// The main window drawn by a process of its own at the device pixel ratio its
// environment sets (QT_SCALE_FACTOR), for the test that compares two ratios: the
// application tests' program runs it when started with kRenderOption and a folder.

#include <QString>

namespace apptest {

inline constexpr const char* kRenderOption = "--render-main-window";

// Writes main-window-en.png and main-window-cn.png into `folder`, and captions.txt
// with one line "name x y width height" (layout pixels of the main window) per
// button whose caption is baked into its picture. Returns the process's exit code.
int RenderMainWindow(const QString& folder);

} // namespace apptest
