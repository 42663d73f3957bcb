#pragma once
// The header of the owner-drawn report list: every heading is painted over a
// vertical colour gradient that darkens by a fixed step per pixel row, in the
// shared Arial 16 font, aligned by a per-column code. Its height is the style's
// own height times a scale.

#include <QColor>
#include <QHeaderView>
#include <QString>
#include <QStringList>

#include <functional>

class CHeaderCtrlCl : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kDefaultRed = 180;
    static constexpr int kDefaultGreen = 179;
    static constexpr int kDefaultBlue = 179;
    static constexpr int kDefaultStep = 3;
    static constexpr int kTextInset = 3; // left and right aligned headings keep off the edge
    static constexpr int kFontHeight = 16;

    explicit CHeaderCtrlCl(QWidget* parent = nullptr);

    // Heading texts and alignment codes ('0' left, '1' centred, '2' right), one
    // per column in the order of insertion.
    QStringList m_headings;
    QString m_alignCodes;
    int m_red = kDefaultRed;
    int m_green = kDefaultGreen;
    int m_blue = kDefaultBlue;
    int m_step = kDefaultStep;
    float m_heightScale = 1.0f;
    QColor m_textColor = QColor(0, 0, 0);

    // The gradient colour of pixel row `row` (0 at the top): each component drops
    // by `step` per row and stops at 0.
    static QColor GradientColour(int red, int green, int blue, int step, int row);
    // The style's height scaled and truncated.
    static int ScaledHeight(int baseHeight, float scale);
    // Alignment of a code: '0' left, '2' right, anything else centred.
    static Qt::Alignment AlignmentOfCode(QChar code);

    QSize sizeHint() const override;
    // The font the headings are painted in: Arial 16 unless a heading would not fit.
    QFont HeadingFont() const;
    // The font of the largest height from `largest` down to 9 at which every heading
    // fits the room beside it (heading i in room i); the font of 8 when none does.
    static QFont LargestFitting(const std::function<QFont(int height)>& fontOf, int largest,
        const QStringList& headings, const QList<int>& room);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fillGradient(class QPainter& p, int left, int right, int top, int bottom) const;
};
