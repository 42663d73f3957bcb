/*
 * Draws one centred line of text whose colour a timer flips while blinking is on. OnTimer toggles
 * m_phase, and CurrentTextColour turns the blinking state and phase into a colour at paint time.
 * StopBlink resets both, which brings the plain text colour back.
 */
#include "controls/CShow_Link.h"

#include <QPainter>

namespace {
constexpr int kTextRightInset = 19; // keeps the text clear of the status picture at the right
}

CShow_Link::CShow_Link(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setInterval(kBlinkPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &CShow_Link::OnTimer);
}

void CShow_Link::StartBlink()
{
    m_blinking = true;
    // Phase 0 is the second text colour, so the blink colour first appears one full period after
    // the start.
    m_phase = 0;
    m_timer.start();
}

void CShow_Link::StopBlink()
{
    m_blinking = false;
    m_phase = 0;
    m_timer.stop();
    update();
}

void CShow_Link::SetText(const QString& text)
{
    m_text = text;
    update();
}

void CShow_Link::SetFont(const QFont& font)
{
    m_font = font;
    m_hasFont = true;
    update();
}

void CShow_Link::OnTimer()
{
    m_phase = m_phase ? 0 : 1;
    update();
}

QColor CShow_Link::CurrentTextColour() const
{
    if (!m_blinking)
        return m_textColour;
    return m_phase == 1 ? m_blinkColour : m_secondTextColour;
}

void CShow_Link::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.setPen(CurrentTextColour());
    if (m_hasFont)
        painter.setFont(m_font);
    painter.drawText(rect().adjusted(0, 0, -kTextRightInset, 0), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
