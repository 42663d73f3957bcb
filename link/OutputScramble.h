#pragma once
// Output data of a locked preset leave the program scrambled: every byte XORed with
// one fixed byte. The frame builders, the preset receipt of the main view and the
// preset files all use this one mask, so the program reads back what it wrote.
// The mask is a setting ([Device] ScrambleMask) whose default is the constant here;
// an installation that talks to devices with another mask changes the setting.

#include <cstdint>
#include <span>

namespace dsplink {

constexpr std::uint8_t kOutputScrambleMask = 0xA5;
constexpr const char* kScrambleMaskKey = "Device";
constexpr const char* kScrambleMaskValue = "ScrambleMask";

// The mask in use: the setting, read once, or kOutputScrambleMask when it is
// missing or not a byte value (the bad value is traced and ignored).
std::uint8_t outputScrambleMask();
// Reads the setting again (tests, or after the setting was changed).
void reloadOutputScrambleMask();

// XORs every byte with the mask; applying it twice gives the bytes back.
void scrambleBytes(std::span<std::uint8_t> bytes, std::uint8_t mask);

} // namespace dsplink
