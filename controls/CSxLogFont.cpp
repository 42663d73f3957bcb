#include "controls/CSxLogFont.h"

#include "controls/SkinFont.h"

namespace {
constexpr int kDpi = 96;
constexpr int kPointsPerInch = 72;
} // namespace

QFont CSxLogFont::toFont() const
{
    // Points to a character height in pixels, rounded as the system does it.
    const int pixels = (height * kDpi + kPointsPerInch * 10 / 2) / (kPointsPerInch * 10);
    return skinfont::make(faceName, -pixels, weight, italic);
}
