/*
 * Shows one of several pictures according to the button's state and reports clicks, hovering and
 * holding to its owner. Setters and mouse handlers change the state flags and then call refresh(),
 * which asks ChosenBitmap() for an id, keeps it in m_shown, fits the widget to the picture and
 * repaints. paintEvent() reads only m_shown, so a changed flag has no effect on screen until
 * refresh() has run. Clicks go out through the notifier, and repeats through a separate channel
 * and a signal.
 */
#include "controls/CXPButton.h"

#include "controls/CFontStatic.h"
#include "controls/ControlCursor.h"
#include "controls/KeyFlags.h"
#include "controls/SkinFont.h"
#include "res/Skin.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kCaptionFontHeight = 15;
constexpr int kCaptionFontWeight = 700;
} // namespace

CXPButton::CXPButton(QWidget* parent)
    : QAbstractButton(parent)
{
    m_font = skinfont::arial(kCaptionFontHeight, kCaptionFontWeight);
    m_repeatTimer.setInterval(kRepeatPeriodMs);
    connect(&m_repeatTimer, &QTimer::timeout, this, &CXPButton::OnRepeatTimer);
    connect(this, &QAbstractButton::clicked, this, &CXPButton::onClicked);
    ctlcursor::applyHandCursor(this, m_handCursor);
}

void CXPButton::SetBitmaps(int onNormal, int onHover, int onPressed, int offNormal, int offHover, int offPressed)
{
    m_onIds[0] = onNormal;
    m_onIds[1] = onHover;
    m_onIds[2] = onPressed;
    m_off[0] = offNormal;
    m_off[1] = offHover;
    m_off[2] = offPressed;
    refresh();
}

void CXPButton::SetCheck(int on)
{
    m_on = on ? 1 : 0;
    refresh();
}

void CXPButton::SetSound(bool on, const QString& name)
{
    m_clickSound = on;
    m_soundName = name;
}

void CXPButton::SetAlternateBitmaps(int off, int on)
{
    m_alternateOff = off;
    m_alternateOn = on;
    refresh();
}

void CXPButton::SetAlternate(bool on)
{
    if (m_alternate == on)
        return;
    m_alternate = on;
    refresh();
}

void CXPButton::SetDisabledBitmaps(int on, int off)
{
    // Only stores the ids; they are looked at on the next refresh(), so set them before
    // SetDisabled().
    m_disabledOn = on;
    m_disabledOff = off;
}

void CXPButton::SetDisabled(bool on)
{
    // ChosenBitmap() goes by m_disabled, not isEnabled(), so a plain setEnabled(false) does not
    // select the disabled picture.
    m_disabled = on;
    refresh();
    setEnabled(!on);
}

void CXPButton::SetHandCursor(bool on)
{
    m_handCursor = on;
    ctlcursor::applyHandCursor(this, on);
}

int CXPButton::ChosenBitmap() const
{
    // Disabled wins over alternate, and alternate over the mouse state. The pressed picture needs
    // hover as well: a button held with the pointer outside shows the normal one.
    if (m_disabled)
        return m_on ? m_disabledOn : m_disabledOff;
    if (m_alternate)
        return m_on ? m_alternateOn : m_alternateOff;
    const int* ids = m_on ? m_onIds : m_off;
    if (m_hover && m_pressed)
        return ids[2];
    if (m_hover)
        return ids[1];
    return ids[0];
}

void CXPButton::refresh()
{
    // A state without a picture keeps the previous look on screen.
    const int id = ChosenBitmap();
    if (id != 0) {
        m_shown = id;
        const QSize size = res::Skin::instance().size(id);
        if (size.isValid() && !size.isEmpty() && size != this->size())
            resize(size);
    }
    repaint();
}

void CXPButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_shown != 0) {
        const QPixmap pm = res::skinPixmap(m_shown, devicePixelRatio());
        if (!pm.isNull())
            painter.drawPixmap(rect(), pm);
    }
}

void CXPButton::SetOverlayLabel(CFontStatic* label)
{
    // A label stacked above the button is painted again whenever the button is:
    // asking it to repaint from the button's own paint would start a repaint loop.
    m_overlay = label;
    // raise() only reorders widgets of the same parent, so it is called just for a sibling.
    if (label && label->parentWidget() == parentWidget())
        label->raise();
}

void CXPButton::OnMouseEnter(const QPoint& pos, ctl::WParam keyFlags)
{
    if (m_hover)
        return;
    m_hover = true;
    refresh();
    if (m_hoverSound && m_clickSound)
        QApplication::beep(); // no wave resources here: the standard beep stands in
    // Entering again at the point last reported sends nothing; m_lastPoint starts at (-1, -1),
    // outside the button.
    if (m_hoverNotify && pos != m_lastPoint) {
        m_lastPoint = pos;
        m_notifier.send(ctl::WM_USER_HOVER, keyFlags, ctl::controlId(this));
    }
}

void CXPButton::OnMouseLeave()
{
    m_hover = false;
    refresh();
}

void CXPButton::OnRepeatTimer()
{
    // Counted before sending, so the first repeat carries 1; holding for about 240 ms reaches 3.
    // Without a channel only the signal goes out.
    ++m_repeatCount;
    const int id = ctl::controlId(this);
    if (plat::MessageTarget* t = ctl::controlChannelOf(this, m_repeatTarget))
        t->post(ctl::WM_USER_AUTO_REPEAT_END, static_cast<ctl::WParam>(id), m_repeatCount);
    emit autoRepeated(id, m_repeatCount);
}

void CXPButton::enterEvent(QEnterEvent* event)
{
    OnMouseEnter(event->position().toPoint(), ctl::currentMouseKeyFlags());
}

void CXPButton::leaveEvent(QEvent*)
{
    OnMouseLeave();
}

void CXPButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Without this, ChosenBitmap() would return the normal picture for such a press.
        if (!m_hover && rect().contains(event->position().toPoint()))
            m_hover = true; // a press without a preceding move (touch, tests)
        if (m_autoRepeat) {
            m_repeatCount = 0;
            m_repeatTimer.start();
        }
        refresh();
    }
    QAbstractButton::mousePressEvent(event);
}

void CXPButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (m_autoRepeat) {
            m_repeatTimer.stop();
            m_repeatCount = 0;
        }
        refresh();
    }
    // The base class emits clicked from here, so onClicked() runs after the pressed flag is
    // cleared and the repeat timer has stopped.
    QAbstractButton::mouseReleaseEvent(event);
}

void CXPButton::onClicked()
{
    m_notifier.sendCommand(0);
}
