/*
 * A failed load leaves the holder empty, since the old picture goes first, yet Id() changes.
 */
#include "controls/PngResourceImage.h"

#include "res/Skin.h"

bool PngResourceImage::Load(int id, qreal ratio)
{
    Free();
    m_id = id;
    res::Skin& skin = res::Skin::instance();
    if (!skin.contains(id, res::ResKind::Png))
        return false;
    m_image = skin.image(id, res::ResKind::Png, ratio);
    return !m_image.isNull();
}
