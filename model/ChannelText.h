#pragma once
// Small formatting helpers for the report texts of the channel objects. They never
// look at the process locale (the application's locale may use a decimal comma),
// so "%0.1f"-style texts always carry a point.

#include <string>

namespace plat {
class ArchiveReader;
class ArchiveWriter;
} // namespace plat

namespace channeltext {

// printf("%.*f") in the C locale.
std::string fixed(double value, int decimals);
// printf("%d").
std::string integer(long long value);

// "反相" / "Pol-" when inverted, "正相" / "Pol+" otherwise, by g_chineseUi.
std::string polarity(int inverted);
// "On" or "OFF".
std::string enable(int on);
// The input channels' delay text: "%0.1fms" of raw x 0.1 up to 99, of raw - 100 + 10
// above.
std::string inputDelay(int raw);
// "%d" of gain - 80, then "dB" (the input channels' raw gain).
std::string inputGain(int raw);
// "OFF" for 0, else "%0.1fdBu" of threshold - 120.
std::string inputThreshold(int threshold);

// Names travel in the files as counted GBK strings; inside the program they are
// UTF-8. A name GBK cannot encode is written as its UTF-8 bytes.
void writeName(plat::ArchiveWriter& ar, const std::string& utf8);
std::string readName(plat::ArchiveReader& ar);

} // namespace channeltext
