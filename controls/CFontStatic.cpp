/*
 * A text label with its own colour, fill, alignment and blinking. The setters store state and
 * request a repaint, and paintEvent combines it through CurrentTextColour and TextFlags. Two texts
 * are kept: the window text is the one painted, and SetText sets both. Blinking is driven by a
 * timer that flips a phase between 0 and 1.
 */
#include "controls/CFontStatic.h"

#include "controls/SkinFont.h"

#include <QPainter>

CFontStatic::CFontStatic(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setInterval(kBlinkPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CFontStatic::OnTimer);
}

void CFontStatic::SetWindowText(const QString& text)
{
    m_windowText = text;
    update();
}

void CFontStatic::applyStyle(unsigned style)
{
    if (style & kStyleNormalWeight)
        m_bold = false;
    m_styleFlags[0] = (style & 0x02) != 0;
    m_styleFlags[1] = (style & 0x04) != 0;
    m_styleFlags[2] = (style & 0x08) != 0;
    m_styleFlags[3] = (style & 0x10) != 0;
    m_centre = m_left = m_right = false;
    // One alignment at most is set: centre wins over right, and right over left.
    if (style & kStyleCentre)
        m_centre = true;
    else if (style & kStyleRight)
        m_right = true;
    else if (style & kStyleLeft)
        m_left = true;
}

void CFontStatic::SetTextStyle(const QString& text, int height, const QColor& colour, unsigned style)
{
    m_storedText = text;
    m_height = height;
    if (colour == m_textColour)
        return;
    m_textColour = colour;
    applyStyle(style);
    InvalidateParentArea();
}

void CFontStatic::SetText(const QString& text)
{
    m_storedText = text;
    m_windowText = text;
    InvalidateParentArea();
}

void CFontStatic::SetTextColor(const QColor& colour)
{
    m_textColour = colour;
    repaint();
    InvalidateParentArea();
}

void CFontStatic::SetBkColor(const QColor& colour)
{
    m_background = colour;
    // The background is filled only after a colour has been set here; until then paintEvent draws
    // the text alone.
    m_fill = true;
    repaint();
}

void CFontStatic::SetFontHeight(int height)
{
    m_height = height;
    InvalidateParentArea();
}

void CFontStatic::SetNumberFormat(int a, int b, int offset, const QString& suffix)
{
    m_numberA = a;
    m_numberB = b;
    m_numberOffset = offset;
    m_numberSuffix = suffix;
}

void CFontStatic::SetNumber(int value)
{
    // With offset 2 and suffix " kg", the value 7 is shown as "5 kg".
    SetText(QString::number(value - m_numberOffset) + m_numberSuffix);
}

void CFontStatic::StartBlink()
{
    m_blinking = true;
    m_phase = 0;
    m_timer.start();
}

void CFontStatic::StopBlink()
{
    m_blinking = false;
    m_phase = 0;
    m_timer.stop();
    // Painted at once, so the normal text colour returns without waiting for another event.
    repaint();
}

void CFontStatic::OnTimer()
{
    m_phase = m_phase ? 0 : 1;
    repaint();
}

void CFontStatic::InvalidateParentArea()
{
    // The geometry is in the parent's coordinates, so the parent redraws just the area under the
    // label, which shows through when there is no fill.
    if (QWidget* p = parentWidget())
        p->update(geometry());
    update();
}

QColor CFontStatic::CurrentTextColour() const
{
    if (!m_blinking)
        return m_textColour;
    // While blinking, the stored colour is ignored: phase 0 is red and phase 1 nearly white.
    return m_phase == 1 ? QColor(250, 250, 250) : QColor(255, 0, 0);
}

int CFontStatic::TextFlags() const
{
    // Wrapped text is always left-aligned; the alignment flags count only for a single line.
    if (m_wordWrap)
        return Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft;
    // TextDontClip lets a long line run past the rectangle passed to drawText.
    const int line = Qt::TextSingleLine | Qt::AlignVCenter | Qt::TextDontClip;
    if (m_left)
        return line | Qt::AlignLeft;
    if (m_right)
        return line | Qt::AlignRight;
    if (m_centre)
        return line | Qt::AlignHCenter;
    return line | Qt::AlignLeft;
}

void CFontStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_fill)
        painter.fillRect(rect(), m_background);
    // The weight is always normal, whatever the style word says.
    painter.setFont(skinfont::arial(m_height, QFont::Normal));
    painter.setPen(CurrentTextColour());
    painter.drawText(rect(), TextFlags(), m_windowText);
}
