#include "app/CEncryption.h"

#include "model/Globals.h"
#include "res/Skin.h"

#include <QPainter>

CEncryption::CEncryption(QWidget* parent)
    : QWidget(parent)
    , m_cn(res::skinPixmap(kBitmapCn))
    , m_en(res::skinPixmap(kBitmapEn))
{
    setAttribute(Qt::WA_OpaquePaintEvent); // the picture covers what it needs; no erase
}

const QPixmap& CEncryption::CurrentPicture() const
{
    return g_chineseUi != 0 ? m_cn : m_en;
}

void CEncryption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& picture = CurrentPicture();
    if (!picture.isNull())
        p.drawPixmap(0, 0, picture);
}
