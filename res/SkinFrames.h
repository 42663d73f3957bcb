#pragma once
// Pictures of the start screen: its background and the faces of its two mode
// buttons. The start screen never had art of its own, so these ids are ours.

namespace res {

constexpr int kStartBackground = 22700;
constexpr int kStartMode1Normal = 22701;
constexpr int kStartMode1Down = 22702;
constexpr int kStartMode1Over = 22703;
constexpr int kStartMode2Normal = 22704;
constexpr int kStartMode2Down = 22705;
constexpr int kStartMode2Over = 22706;

// Adds the start-screen pictures to the shared skin; later calls do nothing.
void registerFramesSkin();

} // namespace res
