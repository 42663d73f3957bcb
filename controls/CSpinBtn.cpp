/*
 * Divides its face into minus, middle and plus zones and steps a target CNumSpin when an outer
 * zone is held or double-clicked. The mouse handlers keep m_zone in line with the pointer, and
 * m_zone selects both the bitmap and the step direction. A press or move starts the one-shot hover
 * timer, which starts the repeat timer if the button is still down; release or leaving stops both.
 * Stepping needs SetActive(true) and a spin from SetTarget.
 */
#include "controls/CSpinBtn.h"

#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "res/Skin.h"
#include "res/SkinPaint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr double kZoneDivisor = 5.5;
constexpr int kCaptionLift = 5; // the caption sits above the bitmap's bottom band
} // namespace

CSpinBtn::CSpinBtn(QWidget* parent, int controlId)
    : QWidget(parent)
{
    ctl::setControlId(this, controlId);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor); // its hand-cursor switch is never turned on
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CSpinBtn::OnHover);
    m_repeatTimer.setInterval(kRepeatMs);
    connect(&m_repeatTimer, &QTimer::timeout, this, &CSpinBtn::OnRepeatTimer);
}

void CSpinBtn::SetBitmaps(int none, int minus, int middle, int plus)
{
    m_noneId = none;
    m_minusId = minus;
    m_middleId = middle;
    m_plusId = plus;
    // A missing or empty bitmap leaves the present size alone. The zones are measured after the
    // resize because they come from rect().
    const QSize s = res::Skin::instance().size(none);
    if (s.isValid() && !s.isEmpty())
        resize(s);
    computeZones();
    update();
}

// The outer zones each take the width divided by 5.5. At width 110 that is 20, so minus covers x 0
// to 19, middle 20 to 89 and plus 90 to 109, with no gap or overlap.
void CSpinBtn::computeZones()
{
    const QRect r = rect();
    const int l = r.left(), t = r.top(), right = r.left() + r.width(), b = r.top() + r.height();
    const double w = r.width() / kZoneDivisor;
    const int a = static_cast<int>(l + w), z = static_cast<int>(right - w);
    m_zones.minus = QRect(QPoint(l, t), QPoint(a - 1, b - 1));
    m_zones.middle = QRect(QPoint(a, t), QPoint(z - 1, b - 1));
    m_zones.plus = QRect(QPoint(z, t), QPoint(right - 1, b - 1));
}

void CSpinBtn::SetActive(bool on)
{
    m_active = on;
    m_zone = on ? ZoneMiddle : ZoneNone;
    update();
}

void CSpinBtn::SetTarget(int notifyId, CNumSpin* spin)
{
    m_notifyId = notifyId;
    m_target = spin;
    m_targetSet = spin != nullptr;
}

void CSpinBtn::SetCaption(const QString& text)
{
    if (m_caption == text)
        return;
    m_caption = text;
    update();
}

void CSpinBtn::SetCaptionColours(const QColor& normal, const QColor& disabled)
{
    m_captionColour = normal;
    m_disabledColour = disabled;
    update();
}

int CSpinBtn::ZoneAt(const QPoint& p) const
{
    if (m_zones.middle.contains(p))
        return ZoneMiddle;
    if (m_zones.minus.contains(p))
        return ZoneMinus;
    if (m_zones.plus.contains(p))
        return ZonePlus;
    return ZoneNone;
}

int CSpinBtn::BitmapOfZone(int zone) const
{
    switch (zone) {
    case ZoneMinus:
        return m_minusId;
    case ZoneMiddle:
        return m_middleId;
    case ZonePlus:
        return m_plusId;
    default:
        return m_noneId;
    }
}

void CSpinBtn::setZone(int zone)
{
    if (m_zone == zone)
        return;
    m_zone = zone;
    update();
}

// The middle and none zones make no step, so a repeat that runs while the pointer is over the
// middle has no effect until it reaches an outer zone.
void CSpinBtn::step()
{
    if (!m_active || !m_targetSet || !m_target)
        return;
    if (m_zone == ZoneMinus)
        m_target->Step(-1);
    else if (m_zone == ZonePlus)
        m_target->Step(1);
}

void CSpinBtn::OnHover()
{
    // Moves without a press start the hover timer too; those end here.
    if (m_pressed)
        m_repeatTimer.start();
}

void CSpinBtn::OnRepeatTimer()
{
    step();
}

void CSpinBtn::mouseMoveEvent(QMouseEvent* e)
{
    if (m_active) {
        setZone(ZoneAt(e->position().toPoint()));
        // Each move restarts the one-shot, so repeating begins only after the pointer has rested.
        // Once it runs, moves change just the zone, and dragging from plus to minus turns the
        // direction round without a new press.
        if (!m_repeatTimer.isActive())
            m_hoverTimer.start(kMoveHoverMs);
    } else {
        setZone(ZoneNone);
    }
    QWidget::mouseMoveEvent(e);
}

void CSpinBtn::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_focused = true;
    m_pressed = true;
    if (m_active) {
        setZone(ZoneAt(e->position().toPoint()));
        m_hoverTimer.start(kPressHoverMs);
    }
    // Posted to the owning field, which runs its own click handling (notification
    // and focus) after this press is done.
    if (auto* field = qobject_cast<CNumEdit*>(parentWidget())) {
        QPointer<CNumEdit> guard(field);
        QTimer::singleShot(0, field, [guard] {
            if (guard)
                guard->OnLeftButtonDown();
        });
    }
}

void CSpinBtn::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_pressed = false;
        m_repeatTimer.stop();
        m_hoverTimer.stop();
    }
    QWidget::mouseReleaseEvent(e);
}

// Qt delivers the second press of a double click here, so this makes one step directly, without
// waiting for the timers. The base handler is not called, as it would pass the event on to
// mousePressEvent.
void CSpinBtn::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (m_active)
        setZone(ZoneAt(e->position().toPoint()));
    step();
    e->accept();
}

void CSpinBtn::leaveEvent(QEvent* e)
{
    // Leaving counts as a release for the timers, so coming back with the button still down does
    // not resume stepping.
    m_pressed = false;
    m_repeatTimer.stop();
    m_hoverTimer.stop();
    setZone(m_active ? ZoneMiddle : ZoneNone);
    QWidget::leaveEvent(e);
}

void CSpinBtn::focusOutEvent(QFocusEvent* e)
{
    m_focused = false;
    setZone(ZoneNone);
    QWidget::focusOutEvent(e);
}

void CSpinBtn::wheelEvent(QWheelEvent* e)
{
    if (m_focused) {
        // Gathered and dropped: the wheel never steps a read-only delay.
        m_wheel = std::clamp(m_wheel + e->angleDelta().y(), -kWheelLimit, kWheelLimit);
        m_wheel = 0;
    }
    // Accepted even without the focus, so the wheel movement is not passed on to the parent
    // widget.
    e->accept();
}

void CSpinBtn::keyPressEvent(QKeyEvent* e)
{
    // Up and Right hand the focus back to the owning field. The key still goes to the base
    // handler, which ignores it, so Qt offers it to the parent as well.
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Right) && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    QWidget::keyPressEvent(e);
}

void CSpinBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    res::Skin& skin = res::Skin::instance();
    const bool disabled = !isEnabled();
    // Disabled wins over the zone. An id of 0 means no bitmap and, like a picture that fails to
    // load, gives the flat grey face.
    const int id = disabled ? m_disabledId : BitmapOfZone(m_zone);
    const QPixmap pm = id ? skin.pixmap(id, res::ResKind::Bitmap, devicePixelRatio()) : QPixmap();
    if (!pm.isNull())
        p.drawPixmap(rect(), pm);
    else
        p.fillRect(rect(), QColor(240, 240, 240)); // the system button face
    if (disabled) {
        p.setPen(m_disabledColour);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    } else if (!m_caption.isEmpty()) {
        p.setPen(m_captionColour);
        // Cutting 5 pixels off the bottom moves the centred caption up by about half of that. The
        // disabled caption above is centred on the full face.
        p.drawText(rect().adjusted(0, 0, 0, -kCaptionLift), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
}
