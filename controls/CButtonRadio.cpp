/*
 * Draws a radio button or check box through the widget's style, over whatever the parent painted.
 * initOption turns the widget state into the style option that both sizeHint and paintEvent use,
 * so measuring and drawing agree.
 */
#include "controls/CButtonRadio.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CButtonRadio::CButtonRadio(QWidget* parent, Kind kind)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setCheckable(true);
    // Radio buttons under one parent uncheck each other; check boxes stay independent.
    setAutoExclusive(kind == Kind::Radio);
}

void CButtonRadio::SetTextColor(const QColor& colour)
{
    m_textColour = colour;
    update();
}

void CButtonRadio::initOption(QStyleOptionButton* option) const
{
    option->initFrom(this);
    option->text = text();
    option->state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (isDown())
        option->state |= QStyle::State_Sunken;
    // Both roles are set because styles may take the label colour from either.
    option->palette.setColor(QPalette::WindowText, m_textColour);
    option->palette.setColor(QPalette::ButtonText, m_textColour);
}

QSize CButtonRadio::sizeHint() const
{
    QStyleOptionButton option;
    initOption(&option);
    // Measures without the mnemonic mark, so "&Left" is as wide as "Left".
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    const QStyle::ContentsType type = m_kind == Kind::Radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox;
    return style()->sizeFromContents(type, &option, text, this);
}

void CButtonRadio::paintEvent(QPaintEvent*)
{
    // No fill: the parent's background shows behind the text.
    QPainter painter(this);
    QStyleOptionButton option;
    initOption(&option);
    const QStyle::ControlElement element = m_kind == Kind::Radio ? QStyle::CE_RadioButton : QStyle::CE_CheckBox;
    style()->drawControl(element, &option, &painter, this);
}

bool CButtonRadio::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}
