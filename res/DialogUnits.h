#pragma once
// Dialog units to pixels for a template font at 96 DPI. A dialog unit is a quarter
// of the font's average character width horizontally and an eighth of its height
// vertically; the average width is measured over the 52 Latin letters and rounded
// the way the dialog manager does, so rectangles come out where they always were.

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace res {

class DialogUnits {
public:
    // The template font, e.g. ("Arial", 7) for the output page.
    DialogUnits(const QString& face, int pointSize);
    // Base units given directly (tests, templates measured elsewhere).
    DialogUnits(int baseX, int baseY)
        : m_baseX(baseX)
        , m_baseY(baseY)
    {
    }

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int x(int dlu) const;
    int y(int dlu) const;
    QPoint point(int x, int y) const { return { this->x(x), this->y(y) }; }
    QSize size(int w, int h) const { return { x(w), y(h) }; }
    // A template rectangle (left, top, width, height in dialog units).
    QRect rect(int left, int top, int width, int height) const;

private:
    int m_baseX = 0;
    int m_baseY = 0;
};

// Rounded a * b / c, as the dialog manager scales.
int mulDiv(int a, int b, int c);

} // namespace res
