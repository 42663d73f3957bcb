#pragma once
// A radio button or check box drawn by the style, with its own text colour and no
// background, so that it sits on the skinned dialog backgrounds.

#include <QAbstractButton>
#include <QColor>

class CButtonRadio : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Radio, CheckBox };

    explicit CButtonRadio(QWidget* parent = nullptr, Kind kind = Kind::Radio);

    void SetTextColor(const QColor& colour);
    QColor GetTextColor() const { return m_textColour; }
    Kind GetKind() const { return m_kind; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void initOption(class QStyleOptionButton* option) const;

    Kind m_kind;
    QColor m_textColour { 0, 0, 0 };
};
