// Where the curve display draws (and picks) what belongs to each filter: a band's
// handle on the curve as drawn, its bandwidth handles and readout with it, the
// readout inside the plot and clear of the handles.
#include "pages/output/CFStatic.h"

#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/KTVEQ.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// The readout keeps this far from its own handle's label.
constexpr int kReadoutGap = 4;

QRect toQRect(const curve::Rect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

curve::Rect shifted(const curve::Rect& r, int dy)
{
    return { r.left, r.top + dy, r.right, r.bottom + dy };
}

bool isCrossover(const CFilter* f)
{
    return f->GetType() == CFilter::kTypeHighPass || f->GetType() == CFilter::kTypeLowPass;
}

// The curve's height at x, between the points either side of it.
float curveYAt(const std::array<curve::PointF, kCurvePoints>& pts, float x)
{
    const auto after
        = std::lower_bound(pts.begin(), pts.end(), x, [](const curve::PointF& p, float v) { return p.x < v; });
    if (after == pts.begin())
        return pts.front().y;
    if (after == pts.end())
        return pts.back().y;
    const curve::PointF& a = *(after - 1);
    const curve::PointF& b = *after;
    const float t = b.x > a.x ? (x - a.x) / (b.x - a.x) : 0.0f;
    return a.y + t * (b.y - a.y);
}

} // namespace

// A band's handle is laid out at the band's own gain; the curve drawn there is the sum
// of every filter, which a crossover's cut or a neighbour's boost moves off it. The
// handle (its label, its bandwidth handles, its readout) is drawn and picked where the
// curve is, so a drag starts from what the user sees; the filter's drag keeps the
// grab offset, so the handle then follows the pointer.
void CFStatic::placeHandles(const std::array<curve::PointF, kCurvePoints>& pts)
{
    m_handleShift.clear();
    if (!m_eq)
        return;
    for (int i = 0; i < m_eq->GetSize(); ++i) {
        const CFilter* f = m_eq->GetAt(i);
        if (isCrossover(f))
            continue;
        const curve::Rect& h = f->GetHandleRect();
        const float x = FreqToGraphXF(f->GetFreq(), m_plot.width()) + m_plot.left;
        const int centre = static_cast<int>(std::lround(curveYAt(pts, x)));
        const int top
            = std::clamp(centre - h.height() / 2, m_plot.top, std::max(m_plot.top, m_plot.bottom - h.height()));
        if (top != h.top)
            m_handleShift.emplace_back(f, top - h.top);
    }
}

int CFStatic::handleShift(const CFilter* f) const
{
    for (const auto& [filter, dy] : m_handleShift)
        if (filter == f)
            return dy;
    return 0;
}

curve::Rect CFStatic::HandleRect(const CFilter* f) const
{
    settle();
    return shifted(f->GetHandleRect(), handleShift(f));
}

curve::Rect CFStatic::LeftBandwidthRect(const CFilter* f) const
{
    settle();
    return placedBandwidth(f, f->GetLeftBandwidthRect());
}

curve::Rect CFStatic::RightBandwidthRect(const CFilter* f) const
{
    settle();
    return placedBandwidth(f, f->GetRightBandwidthRect());
}

// Moved with the handle; one that the move takes out of the plot goes to the handle's
// other side.
curve::Rect CFStatic::placedBandwidth(const CFilter* f, const curve::Rect& r) const
{
    const int dy = handleShift(f);
    if (dy == 0)
        return r;
    curve::Rect out = shifted(r, dy);
    if (out.top < m_plot.top || out.bottom > m_plot.bottom) {
        const int handleY = shifted(f->GetHandleRect(), dy).centre().y;
        out = shifted(out, 2 * (handleY - out.centre().y));
    }
    return out;
}

QRect CFStatic::InfoLabelBox(CFilter* f) const
{
    settle();
    const QString text = QString::fromStdString(f->GetLabelText()).trimmed();
    const QFontMetrics fm(labelFont());
    const QRect labelRect = toQRect(shifted(f->GetLabelRect(), handleShift(f)));
    QRect box(QPoint(0, 0), QSize(fm.horizontalAdvance(text) + 4, fm.height()));
    box.moveCenter(labelRect.center());
    const QRect plot = toQRect(m_plot).adjusted(1, 1, -1, -1);
    const QRect left = toQRect(placedBandwidth(f, f->GetLeftBandwidthRect()));
    const QRect right = toQRect(placedBandwidth(f, f->GetRightBandwidthRect()));
    const bool handlesShown = f->GetType() == CFilter::kTypePeq && !left.united(right).isEmpty();
    const auto onHandles = [&](const QRect& b) { return handlesShown && (b.intersects(left) || b.intersects(right)); };
    // Off the bandwidth handles: below them, or above where the plot ends first.
    if (onHandles(box)) {
        const QRect handles = left.united(right);
        if (handles.bottom() + 2 + box.height() <= plot.bottom())
            box.moveTop(handles.bottom() + 2);
        else
            box.moveBottom(handles.top() - 2);
    }
    // Inside the plot: a readout near an edge (20 Hz, 20 kHz, the bottom) is moved in.
    const auto inside = [&](QRect b) {
        b.moveLeft(std::clamp(b.left(), plot.left(), std::max(plot.left(), plot.right() - b.width() + 1)));
        b.moveTop(std::clamp(b.top(), plot.top(), std::max(plot.top(), plot.bottom() - b.height() + 1)));
        return b;
    };
    box = inside(box);
    // Clear of its own handle's label ("H" beside "80Hz"): beside it, else below or
    // above it, wherever the plot leaves room.
    const QRect own = toQRect(shifted(f->GetHandleRect(), handleShift(f)))
                          .adjusted(-kReadoutGap, -kReadoutGap, kReadoutGap, kReadoutGap);
    if (!box.intersects(own))
        return box;
    QRect beside[4] = { box, box, box, box };
    beside[0].moveLeft(own.right() + 1);
    beside[1].moveRight(own.left() - 1);
    beside[2].moveTop(own.bottom() + 1);
    beside[3].moveBottom(own.top() - 1);
    for (QRect b : beside) {
        b = inside(b);
        if (!b.intersects(own) && !onHandles(b))
            return b;
    }
    return box;
}
