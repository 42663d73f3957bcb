#include "controls/SkinFont.h"

#include <QFontMetrics>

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
    QFont font(face);
    font.setWeight(weightFrom(weight));
    font.setItalic(italic);
    font.setStyleStrategy(QFont::PreferAntialias);
    if (height == 0)
        height = 13;
    if (height < 0) {
        font.setPixelSize(-height); // character height
        return font;
    }
    // A positive height is the cell height (ascent + descent): shrink the pixel
    // size until the cell fits.
    int px = height;
    font.setPixelSize(px);
    while (px > 1 && QFontMetrics(font).height() > height) {
        --px;
        font.setPixelSize(px);
    }
    return font;
}

} // namespace skinfont
