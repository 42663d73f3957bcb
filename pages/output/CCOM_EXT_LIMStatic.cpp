/*
 * Draws a limiter curve and lets the user drag its knob up and down. LimiterPlot converts between
 * tenths of a dB and pixels, while the widget keeps its own copy of the threshold, filled from the
 * channel by readLimiter() and moved by dragTo(). Hovering decides whether the pointer is on the
 * knob, a press turns that into a drag, and each move then goes through thresholdAt(). Call
 * SetChannelArray() before SetChannel(), which looks the channel up in that array; painting and
 * mouse handling start only once SetMode() has been given kModeDraw.
 */
#include "pages/output/CCOM_EXT_LIMStatic.h"

#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kColouredChannels = 8;
const QColor kLabelColour(200, 200, 200);
const QColor kFrameColour(0, 180, 0);
const QColor kGridColour(21, 100, 21);
const QColor kReferenceColour(195, 195, 195);
const QColor kKnobColour(255, 255, 0);

constexpr int kLabelFontHeight = 14;
constexpr int kLabelGap = 3; // pixels between neighbouring labels: they read apart

} // namespace

// ---- LimiterPlot -----------------------------------------------------------------

LimiterPlot LimiterPlot::fromClient(const QRect& client)
{
    LimiterPlot g;
    g.plot = QRect(QPoint(client.left() + kInsetLeft, client.top() + kInsetTop),
        QPoint(client.left() + client.width() - kInsetRight, client.top() + client.height() - kInsetBottom));
    // Right and bottom are exclusive edges, as the window rectangles count them.
    g.plot.setRight(client.left() + client.width() - kInsetRight);
    g.plot.setBottom(client.top() + client.height() - kInsetBottom);
    // Plain differences give the size because the far edges are exclusive. A 240 x 230 client at
    // the origin gives left 20, right 230, top 5 and bottom 215, so w = h = 210 and both scales
    // are 0.5 pixel per tenth of a dB.
    const int w = g.plot.right() - g.plot.left();
    const int h = g.plot.bottom() - g.plot.top();
    g.sx = static_cast<double>(w) / kFullScale;
    g.sy = static_cast<double>(h) / kFullScale;
    return g;
}

QPointF LimiterPlot::knob(int threshold) const
{
    // Pixels grow downwards, so the level is subtracted from the bottom edge. With scales of 0.5,
    // left 20 and bottom 215, threshold 300 lands at x = 170, y = 65.
    return { plot.left() + threshold * sx, plot.bottom() - threshold * sy };
}

QPointF LimiterPlot::curveStart() const
{
    return { static_cast<double>(plot.left()), static_cast<double>(plot.bottom() - 2) };
}

QPointF LimiterPlot::rightEnd(int threshold) const
{
    return { static_cast<double>(plot.right()), knob(threshold).y() };
}

QRect LimiterPlot::knobRect(int threshold) const
{
    const QPointF k = knob(threshold);
    // The same rectangle serves painting and the hit test in mouseMoveEvent(), so the area that
    // reacts follows the drawn knob. A knob centred on (170, 65) gives a 6 x 6 square from (167,
    // 62).
    return { static_cast<int>(k.x() - kKnobSize / 2), static_cast<int>(k.y() - kKnobSize / 2), kKnobSize, kKnobSize };
}

int LimiterPlot::thresholdAt(int y) const
{
    // The scale is 0 until the geometry has been computed and negative when the client is lower
    // than the two vertical insets together; both would spoil the division below.
    if (sy <= 0.0)
        return 0;
    // The small bias keeps an exact quotient (a pointer on a knob) from truncating
    // one step low through the rounding of sy.
    constexpr double kBias = 1e-9;
    // The inverse of the height in knob(): with bottom 215 and sy 0.5, y = 65 gives 150 / 0.5 =
    // 300. A pointer above the plot ends at 420 and one below it at 0 through the clamp.
    const int t = static_cast<int>(std::floor((plot.bottom() - y) / sy + kBias));
    return std::clamp(t, 0, kFullScale);
}

int LimiterPlot::ratioAt(int threshold, int y) const
{
    constexpr int kRatioMin = 1;
    const double knobY = knob(threshold).y();
    // A pointer level with the knob or below it counts as one pixel above, which avoids a division
    // by zero or a negative ratio and gives the steepest result.
    double over = knobY - y;
    if (over <= 0.0)
        over = 1.0;
    // Code 1 stands for 1:1 and each step adds a tenth. With the knob at 65 and the plot top at 5,
    // y = 5 gives 60 / 60 * 10 - 9 = 1 and y = 35 gives 60 / 30 * 10 - 9 = 11, a ratio of 2.0,
    // before snapping.
    const int r = static_cast<int>((knobY - plot.top()) / over * 10.0 - 9.0);
    return std::clamp(SnapRatioValue(r), kRatioMin, kRatioMaxCode);
}

int LimiterPlot::gridX(int tenths) const
{
    // Adds the inset instead of plot.left(), so the result is right only for a client rectangle
    // that starts at 0, as the widget passes it. The same holds for gridY(), which counts down
    // from +12 dBu: 120 tenths is the 0 dBu line.
    return static_cast<int>(sx * tenths) + kInsetLeft;
}

int LimiterPlot::gridY(int tenths) const
{
    return static_cast<int>(sy * tenths) + kInsetTop;
}

// ---- CCOM_EXT_LIMStatic ------------------------------------------------------------

CCOM_EXT_LIMStatic::CCOM_EXT_LIMStatic(QWidget* parent, int controlId)
    : QWidget(parent)
{
    ctl::setControlId(this, controlId);
    // Without tracking, Qt reports moves only while a button is held, and the knob could not be
    // recognised before the press.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void CCOM_EXT_LIMStatic::CalcPlotRect()
{
    m_plot = LimiterPlot::fromClient(QRect(QPoint(0, 0), size()));
}

void CCOM_EXT_LIMStatic::SetMode(int mode)
{
    m_mode = mode;
    // The plot is taken from the present size, so the widget needs its final size before this or
    // CalcPlotRect() runs.
    if (mode == kModeDraw)
        m_plot = LimiterPlot::fromClient(QRect(QPoint(0, 0), size()));
    update();
}

void CCOM_EXT_LIMStatic::SetChannel(int index)
{
    m_channelIndex = index;
    // With no array set the channel becomes null: readLimiter() then keeps the former threshold
    // and paintEvent() stops after the grid.
    m_channel = m_data != nullptr ? m_data->GetOutData(index) : nullptr;
    readLimiter();
    // An index outside the coloured range leaves the previous colour in place.
    if (index >= 0 && index < kColouredChannels) {
        const Argb c = g_outColours[static_cast<std::size_t>(index)];
        m_colour = QColor(c.r, c.g, c.b, c.a);
    }
    update();
}

void CCOM_EXT_LIMStatic::RefreshFromChannel()
{
    readLimiter();
    update();
}

void CCOM_EXT_LIMStatic::readLimiter()
{
    if (m_channel == nullptr)
        return;
    const LimiterRecord r = m_channel->GetLimiter();
    // A word beyond full scale (file or device) is drawn at the edge of the plot.
    m_threshold = std::clamp<int>(r.threshold, 0, LimiterPlot::kFullScale);
    // The attack and release words are taken from the record's phaseAngle and phaseFreq fields.
    m_attack = r.phaseAngle;
    m_release = r.phaseFreq;
}

void CCOM_EXT_LIMStatic::SetLinkedControls(CNumSpin* spin, CNumEdit* field)
{
    m_spin1 = spin;
    m_field1 = field;
}

void CCOM_EXT_LIMStatic::SetLinkedControls2(CNumSpin* spin, CNumEdit* field)
{
    m_spin2 = spin;
    m_field2 = field;
}

int CCOM_EXT_LIMStatic::DragRatio(int y)
{
    // The threshold stays as it is; only the distance between the knob and y counts. The channel
    // and the caller get the code itself, the spin gets it after a further SnapRatio().
    const int r = m_plot.ratioAt(m_threshold, y);
    if (m_channel != nullptr)
        m_channel->SetCompressorRatio(r);
    if (m_ratioSpin != nullptr)
        m_ratioSpin->SetPosClamped(SnapRatio(r));
    return r;
}

QFont CCOM_EXT_LIMStatic::LabelFont(Axis axis) const
{
    // The labels stand at fixed places along the axes; in a small graph they would
    // run into each other (and the level labels into the frame), so each axis takes
    // the largest font up to the graph's own at which its labels keep clear.
    const LimiterPlot& g = m_plot;
    // Heights 14 down to 7 are tried, and 7 is also the answer when none of them fits.
    for (int h = kLabelFontHeight; h > 6; --h) {
        const QFont f = skinfont::arial(h, 400);
        const QFontMetrics fm(f);
        const auto w = [&fm](const char* t) { return fm.horizontalAdvance(QString::fromLatin1(t)); };
        bool clear = false;
        if (axis == Axis::Input) {
            // These positions repeat the ones paintEvent() draws the input labels at, so a shift
            // in one place must be made in the other or the fit is tested for the wrong spots.
            const double x20 = g.plot.left() + g.sx * 100 - 8, x10 = g.plot.left() + g.sx * 200 - 8;
            const double x0 = g.plot.left() + g.sx * 300 - 3, x12 = g.plot.left() + g.sx * 420 - 7;
            clear = x20 + w("-20") + kLabelGap <= x10 && x10 + w("-10") + kLabelGap <= x0
                && x0 + w("0") + kLabelGap <= x12 && x12 + w("12") <= width()
                && g.plot.top() + g.sy * 420 + fm.height() <= height() + 1;
        } else {
            // Level labels start at x = 2 and must end a gap short of the plot: with the left
            // inset of 20 the widest text may take 15 pixels. They also have to be no taller than
            // the 100 tenths between neighbouring levels.
            clear = 2 + std::max(w("-30"), w(" 12")) + kLabelGap <= g.plot.left() && fm.height() <= g.sy * 100;
        }
        if (clear)
            return f;
    }
    return skinfont::arial(7, 400);
}

void CCOM_EXT_LIMStatic::paintEvent(QPaintEvent*)
{
    if (m_mode != kModeDraw)
        return;
    QPainter p(this);
    const QRect client = rect();
    p.fillRect(client, Qt::black);
    p.setFont(LabelFont(Axis::Level));
    p.setPen(kLabelColour);
    const LimiterPlot& g = m_plot;
    auto label = [&p](double x, double y, const char* text) {
        // Callers pass the top of the text, but drawText() wants the baseline, hence the ascent.
        p.drawText(QPointF(x, y + p.fontMetrics().ascent()), QString::fromLatin1(text));
    };
    label(2, g.plot.top() - 5, " 12");
    // Offsets count down from the +12 dBu top edge: 120 tenths lower is 0 dBu and 420 lower is -30
    // dBu. The 7 pixels lift the text so that it straddles its level.
    label(2, g.plot.top() + g.sy * 120 - 7, "  0");
    label(2, g.plot.top() + g.sy * 220 - 7, "-10");
    label(2, g.plot.top() + g.sy * 320 - 7, "-20");
    label(2, g.plot.top() + g.sy * 420 - 7, "-30");
    const double below = g.plot.top() + g.sy * 420;
    p.setFont(LabelFont(Axis::Input));
    label(g.plot.left() + g.sx * 100 - 8, below, "-20");
    label(g.plot.left() + g.sx * 200 - 8, below, "-10");
    label(g.plot.left() + g.sx * 300 - 3, below, "0");
    label(g.plot.left() + g.sx * 420 - 7, below, "12");

    p.setPen(QPen(kFrameColour, 1));
    p.setBrush(Qt::black);
    // Filled black after the labels, so any part of a label that reaches into the plot is covered.
    // The grid has to come later for the same reason.
    p.drawRect(g.plot.adjusted(0, 0, -1, -1));

    p.setPen(QPen(kGridColour, 1));
    for (int t : { 120, 220, 320 })
        p.drawLine(g.plot.left(), g.gridY(t), g.plot.right() - 1, g.gridY(t));
    for (int t : { 100, 200, 300 })
        p.drawLine(g.gridX(t), g.plot.bottom() - 1, g.gridX(t), g.plot.top());

    // Without a channel the graph shows just its labels, frame and grid.
    if (m_channel == nullptr)
        return;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setClipRect(client);
    const QPointF knob = g.knob(m_threshold);
    QPen dashed(kReferenceColour, 2, Qt::DashLine);
    p.setPen(dashed);
    p.drawLine(g.curveStart(), knob);
    p.setPen(QPen(m_colour, 2));
    p.drawLine(g.curveStart(), knob);
    p.drawLine(knob, g.rightEnd(m_threshold));
    p.setPen(QPen(kKnobColour, 2));
    p.setBrush(kKnobColour);
    // Drawn last so that the knob covers the joint of the two lines.
    p.drawEllipse(g.knobRect(m_threshold));
}

void CCOM_EXT_LIMStatic::mousePressEvent(QMouseEvent* e)
{
    if (m_mode == kModeDraw) {
        setFocus(Qt::MouseFocusReason);
        // The press does not test the position itself; it relies on the last move having set
        // m_overKnob.
        if (m_overKnob)
            m_dragging = true;
    }
    QWidget::mousePressEvent(e);
}

void CCOM_EXT_LIMStatic::mouseReleaseEvent(QMouseEvent* e)
{
    // m_overKnob is not recomputed during a drag, so it is still true here even if the pointer has
    // long left the knob.
    if (m_mode == kModeDraw && m_overKnob)
        m_dragging = false;
    QWidget::mouseReleaseEvent(e);
}

void CCOM_EXT_LIMStatic::mouseMoveEvent(QMouseEvent* e)
{
    if (m_mode == kModeDraw) {
        const QPoint pt = e->position().toPoint();
        if (!m_dragging) {
            m_overKnob = m_plot.knobRect(m_threshold).contains(pt);
            setCursor(m_overKnob ? Qt::SizeBDiagCursor : Qt::ArrowCursor);
        } else {
            dragTo(pt.y());
        }
    }
    QWidget::mouseMoveEvent(e);
}

void CCOM_EXT_LIMStatic::dragTo(int y)
{
    const int t = m_plot.thresholdAt(y);
    // Moves that stay within the same step end here, so the spins and the channel are not written
    // again for an unchanged value.
    if (t == m_threshold)
        return;
    m_threshold = t;
    // The first spin is the gate: without it neither the controls nor the channel are written. The
    // second spin and the two fields are each optional.
    if (m_spin1 != nullptr) {
        m_spin1->SetPosClamped(t);
        if (m_spin2 != nullptr)
            m_spin2->SetPosClamped(t);
        if (m_field1 != nullptr)
            m_field1->SetHighlight(true);
        if (m_field2 != nullptr)
            m_field2->SetHighlight(true);
        if (m_channel != nullptr)
            m_channel->SetLimiterThreshold(t);
        update();
    }
}
