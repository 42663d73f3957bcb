#include "app/CEncryption.h"

#include "model/Globals.h"
#include "res/Skin.h"

#include <QPainter>

CEncryption::CEncryption(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the picture covers what it needs; no erase
}

const QPixmap& CEncryption::CurrentPicture() const
{
    // Made when first shown: locked data are rare, and the pictures are large.
    QPixmap& picture = g_chineseUi != 0 ? m_cn : m_en;
    if (picture.isNull())
        picture = res::skinPixmap(g_chineseUi != 0 ? kBitmapCn : kBitmapEn, devicePixelRatio());
    return picture;
}

void CEncryption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& picture = CurrentPicture();
    if (!picture.isNull())
        p.drawPixmap(0, 0, picture);
}
