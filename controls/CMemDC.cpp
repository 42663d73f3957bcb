/*
 * Redirects painting into a pixmap and copies it to the target once, or hands out the target
 * itself when buffering does not suit it. The constructor makes that choice, and painter() and
 * blit() follow it through m_direct. The target painter must stay active until the copy is done.
 */
#include "controls/CMemDC.h"

#include <QPaintDevice>
#include <QPaintEngine>

bool CMemDC::DrawsRecorded(const QPainter* target)
{
    const QPaintEngine* engine = target != nullptr ? target->paintEngine() : nullptr;
    return engine != nullptr
        && (engine->type() == QPaintEngine::Picture || engine->type() == QPaintEngine::SVG
            || engine->type() >= QPaintEngine::User);
}

CMemDC::CMemDC(QPainter* target, const QRect& rect, bool copyBackground, const QColor& background)
    : m_target(target)
{
    QPaintDevice* device = target ? target->device() : nullptr;
    m_direct = !device || device->devType() == QInternal::Printer || DrawsRecorded(target);
    m_rect = rect;
    if (m_rect.isEmpty() && target) {
        m_rect = target->hasClipping() ? target->clipBoundingRect().toAlignedRect()
                                       : QRect(0, 0, device ? device->width() : 0, device ? device->height() : 0);
    }
    // Direct mode leaves m_painter null. A missing device also ends here, so the code below can
    // use device and target unchecked.
    if (m_direct || m_rect.isEmpty()) {
        m_direct = true;
        return;
    }
    // As many pixels as the target shows for the rectangle, so nothing drawn through
    // the buffer is coarser than what is drawn on the target itself.
    const qreal ratio = device->devicePixelRatio();
    // A 100x40 rectangle at ratio 1.5 gets 150x60 pixels but is still drawn in 100x40 coordinates.
    m_buffer = QPixmap(ratio == 1.0 ? m_rect.size() : m_rect.size() * ratio);
    m_buffer.setDevicePixelRatio(ratio);
    m_buffer.fill(copyBackground ? QColor(Qt::transparent) : background);
    m_painter = std::make_unique<QPainter>(&m_buffer);
    // With the rectangle at (10, 20), a point drawn there lands on the buffer's origin.
    m_painter->translate(-m_rect.topLeft());
    m_painter->setFont(target->font());
    m_painter->setPen(target->pen());
}

CMemDC::~CMemDC()
{
    blit();
}

void CMemDC::blit()
{
    if (m_direct || m_done)
        return;
    // Keeps the destructor from copying again after an explicit call.
    m_done = true;
    m_painter->end();
    m_target->drawPixmap(m_rect.topLeft(), m_buffer);
}
