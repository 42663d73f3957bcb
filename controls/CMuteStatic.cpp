/*
 * Holds a text, a text colour and a background for each of two states and paints the set that
 * m_state selects. The setters that call repaint() show their change at once instead of waiting
 * for the event loop, so call them on the UI thread.
 */
#include "controls/CMuteStatic.h"

#include "controls/ControlCursor.h"
#include "controls/SkinFont.h"

#include <QPainter>

CMuteStatic::CMuteStatic(QWidget* parent)
    : QWidget(parent)
{
    ctlcursor::applyHandCursor(this);
}

void CMuteStatic::SetTextColors(const QColor& on, const QColor& off)
{
    m_onTextColour = on;
    m_offTextColour = off;
    repaint();
}

void CMuteStatic::SetBkColors(const QColor& on, const QColor& off)
{
    m_onBk = on;
    m_offBk = off;
    repaint();
}

void CMuteStatic::SetTexts(const QString& on, const QString& off)
{
    m_onText = on;
    m_offText = off;
    repaint();
}

void CMuteStatic::SetState(int on)
{
    // Any non-zero value, -1 included, is stored as 1.
    m_state = on ? 1 : 0;
    repaint();
}

void CMuteStatic::SetFontStyle(int height, int weight)
{
    m_height = height;
    m_weight = weight;
    repaint();
}

// Requests no repaint, unlike SetTexts, so the restored texts appear with the next paint.
void CMuteStatic::ResetTexts(int mode)
{
    m_resetMode = mode;
    m_onText = QStringLiteral("On");
    m_offText = QStringLiteral("OFF");
}

void CMuteStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ShownBackground());
    painter.setFont(skinfont::arial(m_height, m_weight));
    painter.setPen(ShownTextColour());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, ShownText());
}
