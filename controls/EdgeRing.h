#pragma once
// One ring of a three-dimensional edge as the window system draws it: the top and
// left lines in one colour, the bottom and right lines in the other.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace sysc {

inline void drawEdgeRing(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

} // namespace sysc
