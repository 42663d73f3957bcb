/*
 * Keeps a text and paints it with the flags its static style yields; SetText() drops repeats and
 * hands the rest to SetWindowText(), which schedules the parent's area and the label for painting.
 */
#include "controls/CTransparentStatic.h"

#include <QPainter>

CTransparentStatic::CTransparentStatic(QWidget* parent, unsigned style)
    : QWidget(parent)
    , m_style(style)
{
}

void CTransparentStatic::SetTextColor(const QColor& colour)
{
    m_textColour = colour;
    update();
}

void CTransparentStatic::SetText(const QString& text)
{
    // Compares with the text last given here; SetWindowText() alone does not change m_remembered.
    if (text == m_remembered)
        return;
    m_remembered = text;
    SetWindowText(text);
}

void CTransparentStatic::SetWindowText(const QString& text)
{
    m_windowText = text;
    ++m_windowTextChanges;
    if (QWidget* p = parentWidget())
        p->update(geometry());
    update();
}

void CTransparentStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_textColour);
    const sstyle::TextLayout layout = sstyle::layoutFor(m_style);
    painter.drawText(rect(), layout.flags, sstyle::shownText(m_windowText, layout, painter.fontMetrics(), rect()));
}
