#include "controls/SkinFont.h"

#include "res/SkinFonts.h"

#include <QFontMetrics>

#include <algorithm>

#include <cstdlib>

namespace skinfont {

QFont::Weight weightFrom(int weight)
{
    if (weight <= 0)
        return QFont::Normal;
    if (weight < 150)
        return QFont::Thin;
    if (weight < 250)
        return QFont::ExtraLight;
    if (weight < 350)
        return QFont::Light;
    if (weight < 450)
        return QFont::Normal;
    if (weight < 550)
        return QFont::Medium;
    if (weight < 650)
        return QFont::DemiBold;
    if (weight < 750)
        return QFont::Bold;
    if (weight < 850)
        return QFont::ExtraBold;
    return QFont::Black;
}

QFont make(const QString& face, int height, int weight, bool italic)
{
    // Asked for as the skin's own fonts are (the stand-in face with the Chinese one
    // behind it), so a size both use is one font engine, not two: every engine costs
    // a font-configuration match.
    QFont font = res::skinFont(face, 1, static_cast<int>(weightFrom(weight)), italic);
    if (height == 0)
        height = 13;
    if (height < 0) {
        font.setPixelSize(-height); // character height
        return font;
    }
    // A positive height is the cell height (ascent + descent): the largest pixel size
    // whose cell fits. The cell grows with the size, so the search starts at the usual
    // answer (the stand-in face's cell is about 1.12 times its size) and measures it
    // and the next size, not every size down from the height.
    auto cell = [&font](int px) {
        font.setPixelSize(px);
        return QFontMetrics(font).height();
    };
    int px = std::clamp((height * 89 + 50) / 100, 1, height);
    if (cell(px) <= height) {
        while (px < height && cell(px + 1) <= height)
            ++px;
    } else {
        while (px > 1 && cell(px - 1) > height)
            --px;
        px = std::max(1, px - 1);
    }
    font.setPixelSize(px);
    return font;
}

} // namespace skinfont
