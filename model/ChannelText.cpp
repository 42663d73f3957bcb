/*
 * Turns raw channel values into report text and converts channel names between UTF-8 and the
 * archive's GBK strings. The input texts put an offset and a unit around fixed or integer;
 * polarity alone also depends on the global UI language.
 */
#include "model/ChannelText.h"

#include "model/Globals.h"
#include "platform/ByteArchive.h"
#include "platform/Gbk.h"

#include <charconv>
#include <cmath>

namespace channeltext {

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // A value too long for the 64 bytes, such as 1e70, comes back as an empty string and is not
    // cut short.
    if (res.ec != std::errc())
        return {};
    return std::string(buf, res.ptr);
}

std::string integer(long long value)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string polarity(int inverted)
{
    if (g_chineseUi)
        return inverted ? "反相" : "正相";
    return inverted ? "Pol-" : "Pol+";
}

std::string enable(int on)
{
    return on ? "On" : "OFF";
}

namespace {
constexpr int kInputDelayTenthsMax = 99;
constexpr int kInputDelayWholeBase = 100;
constexpr int kInputDelayWholeOffset = 10;
constexpr int kInputGainOffset = 80;
constexpr int kThresholdOffset = 120;
} // namespace

std::string inputDelay(int raw)
{
    // Two scales meet at 100: raw 99 gives 9.9 ms, 100 gives 10.0 and 101 gives 11.0, so the step
    // grows from 0.1 ms to 1 ms.
    double ms = raw <= kInputDelayTenthsMax ? raw * 0.1 : raw - kInputDelayWholeBase + kInputDelayWholeOffset;
    return fixed(ms, 1) + "ms";
}

std::string inputGain(int raw)
{
    return integer(raw - kInputGainOffset) + "dB";
}

std::string inputThreshold(int threshold)
{
    if (threshold == 0)
        return "OFF";
    return fixed(threshold - kThresholdOffset, 1) + "dBu";
}

void writeName(plat::ArchiveWriter& ar, const std::string& utf8)
{
    auto gbk = plat::utf8ToGbk(utf8);
    ar.writeString(gbk ? *gbk : utf8);
}

std::string readName(plat::ArchiveReader& ar)
{
    return plat::gbkToUtf8(ar.readString());
}

} // namespace channeltext
