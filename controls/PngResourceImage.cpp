#include "controls/PngResourceImage.h"

#include "res/Skin.h"

bool PngResourceImage::Load(int id)
{
    Free();
    m_id = id;
    res::Skin& skin = res::Skin::instance();
    if (!skin.contains(id, res::ResKind::Png))
        return false;
    m_image = skin.image(id, res::ResKind::Png);
    return !m_image.isNull();
}
