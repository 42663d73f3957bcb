/*
 * Paints a text and treats it as a web link. Enter, move and leave events feed setHover, which
 * decides the text colour of the next paint, while a left press followed by a left release inside
 * the widget runs OpenLink. That filters the text through LinkTarget and hands a non-empty result
 * to m_opener.
 */
#include "controls/CHyLink.h"

#include "controls/ControlCursor.h"
#include "platform/Trace.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

CHyLink::CHyLink(QWidget* parent, unsigned style)
    : QWidget(parent)
    , m_style(style)
{
    setMouseTracking(true);
    ctlcursor::applyHandCursor(this);
    m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void CHyLink::SetWindowText(const QString& text)
{
    m_text = text;
    update();
}

QUrl CHyLink::LinkTarget(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // A bare host name with no scheme parses as a relative path, so its host is empty and it is
    // refused here.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

bool CHyLink::OpenLink()
{
    const QUrl url = LinkTarget(m_text);
    if (url.isEmpty()) {
        plat::trace("link text is not a web address; not opened\n");
        return false;
    }
    // Calling an empty std::function would throw, so an empty opener counts as not opened.
    return m_opener && m_opener(url);
}

void CHyLink::setHover(bool on)
{
    if (m_hover == on)
        return;
    m_hover = on;
    update();
}

void CHyLink::mouseMoveEvent(QMouseEvent* event)
{
    // Qt keeps sending moves to the pressed widget when the pointer is outside it, so the position
    // is tested and dragging off clears the hover.
    setHover(rect().contains(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void CHyLink::enterEvent(QEnterEvent*)
{
    setHover(true);
}

void CHyLink::leaveEvent(QEvent*)
{
    setHover(false);
}

void CHyLink::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
}

void CHyLink::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        update();
        OpenLink();
    }
}

void CHyLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setFont(font());
    painter.setPen(CurrentTextColour());
    const sstyle::TextLayout layout = sstyle::layoutFor(m_style);
    painter.drawText(rect(), layout.flags, sstyle::shownText(m_text, layout, painter.fontMetrics(), rect()));
}
