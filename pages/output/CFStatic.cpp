#include "pages/output/CFStatic.h"

#include "model/DataDefine.h"
#include "model/Effect_Data.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/MIC_InData.h"
#include "model/Music_InData.h"

#include <QFocusEvent>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

const QColor kFrame(44, 44, 44);
const QColor kLabelText(100, 100, 100);
const QColor kOutputPlot(44, 44, 44);
const QColor kBlackPlot(0, 0, 0);
const QColor kOutputOutline(149, 149, 149);
const QColor kGreenOutline(0, 180, 0);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kGridLine(100, 100, 100);
const QColor kShade(68, 86, 98);
const QColor kWatermarkOutline(94, 104, 116, 32);
const QColor kWatermarkFill(155, 155, 155, 255);
constexpr float kCurrentPen = 2.0f;
constexpr float kOverlayPen = 3.0f;
constexpr int kLabelFontPx = 11;
constexpr int kLabelBoxWidth = 40;
constexpr int kLabelBoxHeight = 14;
constexpr int kNumberedLabels = std::max({ kOutputBands, kMusicBands, kMicBands }); // the most bands an equaliser has
constexpr const char* kBypassCn = "直通";
constexpr const char* kBypassEn = "All Bypass";

QColor fromArgb(const Argb& c)
{
    return QColor(c.r, c.g, c.b, c.a);
}
QColor fromArgb(std::uint32_t v)
{
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, (v >> 24) & 0xFF);
}

// GDI rectangles exclude their right and bottom edges.
QRect toQRect(const curve::Rect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// The halo of the bypass watermark: the outline stroked in a faint colour at the widths
// 1 .. pens, one over the other. Stroking text outlines that often took the raster
// engine over ten milliseconds, so each pixel's coverage is worked out from its
// distance to the outline instead: a band of width w covers a pixel whose centre lies
// d from the outline by w/2 + 1/2 - d, clamped to 0..1, as antialiasing does. The
// picture has `ratio` pixels per unit of `path` and `size`.
QImage watermarkHalo(QPainterPath path, QSize size, const QColor& colour, int pens, qreal ratio)
{
    path = QTransform::fromScale(ratio, ratio).map(path);
    QImage halo(size * ratio, QImage::Format_ARGB32_Premultiplied);
    halo.fill(Qt::transparent);
    halo.setDevicePixelRatio(ratio);
    const double reach = pens * ratio / 2.0 + 1.0;
    const QRect box = path.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect() & halo.rect();
    if (box.isEmpty())
        return halo;
    std::vector<float> nearest(static_cast<std::size_t>(box.width()) * box.height(), 1e9f);
    auto segment = [&](QPointF a, QPointF b) {
        const QRect span = QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach).toAlignedRect() & box;
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double len2 = dx * dx + dy * dy;
        for (int y = span.top(); y <= span.bottom(); ++y) {
            float* row = nearest.data() + static_cast<std::size_t>(y - box.top()) * box.width() - box.left();
            const double py = y + 0.5 - a.y();
            for (int x = span.left(); x <= span.right(); ++x) {
                const double px = x + 0.5 - a.x();
                const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = px - t * dx, ey = py - t * dy;
                const float d2 = static_cast<float>(ex * ex + ey * ey);
                if (d2 < row[x])
                    row[x] = d2;
            }
        }
    };
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        for (int i = 1; i < poly.size(); ++i)
            segment(poly[i - 1], poly[i]);
        if (poly.size() > 2 && poly.first() != poly.last())
            segment(poly.last(), poly.first());
    }
    const double a = colour.alphaF();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const float* row = nearest.data() + static_cast<std::size_t>(y - box.top()) * box.width() - box.left();
        QRgb* out = reinterpret_cast<QRgb*>(halo.scanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const double d = std::sqrt(row[x]);
            double clear = 1.0;
            for (int w = 1; w <= pens; ++w)
                clear *= 1.0 - a * std::clamp(w * ratio / 2.0 + 0.5 - d, 0.0, 1.0);
            const double alpha = 1.0 - clear;
            if (alpha <= 0)
                continue;
            out[x] = qRgba(qRound(colour.red() * alpha), qRound(colour.green() * alpha), qRound(colour.blue() * alpha),
                qRound(255 * alpha));
        }
    }
    return halo;
}

// A curve's polyline as far as it can show in the plot. A crossover's cut takes the
// curve far below the plot (a high-pass at 60 Hz puts 20 Hz some 200 px down), and the
// rasteriser fills the whole stroke before the clip throws that part away; so where the
// curve leaves the band from kCurveReach above the plot to kCurveReach below it, it is
// cut there and runs along that line, outside the clip, until it comes back. Inside the
// plot the line is the same; the stroke of the part outside (with its joins, pens up
// to 3 px) ends before the plot's edge.
constexpr float kCurveReach = 4.0f;

void curveNearPlot(QPainterPath& path, const std::array<curve::PointF, kCurvePoints>& pts, const curve::Rect& plot)
{
    const float lo = plot.top - kCurveReach;
    const float hi = plot.bottom + kCurveReach;
    const auto side = [&](float y) { return y < lo ? -1 : (y > hi ? 1 : 0); };
    path.clear();
    path.moveTo(pts[0].x, std::clamp(pts[0].y, lo, hi));
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const curve::PointF a = pts[i - 1];
        const curve::PointF b = pts[i];
        // Where the segment crosses the band's edges, in order along it.
        for (const float edge : b.y > a.y ? std::array<float, 2> { lo, hi } : std::array<float, 2> { hi, lo }) {
            if ((a.y - edge) * (b.y - edge) < 0) {
                const float t = (edge - a.y) / (b.y - a.y);
                path.lineTo(a.x + t * (b.x - a.x), edge);
            }
        }
        // Outside, on the same side as the point before: that run is one line.
        if (side(b.y) != 0 && side(b.y) == side(a.y) && path.elementCount() > 1)
            path.setElementPositionAt(path.elementCount() - 1, b.x, std::clamp(b.y, lo, hi));
        else
            path.lineTo(b.x, std::clamp(b.y, lo, hi));
    }
}

} // namespace

// A face of its own (installed with the program), not the watermark's: glyph outlines
// taken from a face the labels had just drawn with came out a shade apart the first
// time, so a display drawn once differed from one that had drawn before.
QFont CFStatic::labelFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(kLabelFontPx);
    return f;
}

// ---- Geometry ------------------------------------------------------------------------------

curve::Rect CurvePlotGeometry::plotRect(int clientWidth, int clientHeight)
{
    return { kInsetLeft, kInsetTop, clientWidth - kInsetRight, clientHeight - kInsetBottom };
}

int CurvePlotGeometry::gridFreq(int i)
{
    if (i < 9)
        return (i + 2) * 10;
    if (i < 18)
        return (i - 7) * 100;
    return (i - 16) * 1000;
}

int CurvePlotGeometry::gridX(int freqHz, int plotWidth)
{
    return FreqToGraphX(freqHz, plotWidth) + kInsetLeft;
}

std::array<int, CurvePlotGeometry::kGridCount> CurvePlotGeometry::gridXs(int plotWidth)
{
    std::array<int, kGridCount> xs {};
    for (int i = 0; i < kGridCount; ++i)
        xs[i] = gridX(gridFreq(i), plotWidth);
    return xs;
}

int CurvePlotGeometry::lineY(int i, const curve::Rect& plot, double divisor)
{
    return plot.top + static_cast<int>(plot.height() / divisor * i);
}

std::vector<CurvePlotGeometry::Label> CurvePlotGeometry::gainLabels(const curve::Rect& plot)
{
    const int e = plot.height() / kLineCount;
    static constexpr const char* kMiddle[] = { "+9", "+6", "+3", "0dB", "-3", "-6", "-9" };
    std::vector<Label> labels { { "+12", kGainLabelX, kTopLabelY } };
    for (int i = 1; i <= 7; ++i)
        labels.push_back({ kMiddle[i - 1], kGainLabelX, i * e + kGainLabelOffset });
    labels.push_back({ "-12", kGainLabelX, plot.height() });
    return labels;
}

std::vector<CurvePlotGeometry::Label> CurvePlotGeometry::freqLabels(const curve::Rect& plot)
{
    struct Entry {
        const char* text;
        int hz;
        int d;
    };
    static constexpr Entry kEntries[] = { { "30", 30, 8 }, { "40", 40, 8 }, { "50", 50, 8 }, { "70", 70, 8 },
        { "100", 100, 10 }, { "200", 200, 10 }, { "300", 300, 10 }, { "500", 500, 10 }, { "700", 700, 10 },
        { "1K", 1000, 8 }, { "2K", 2000, 8 }, { "3K", 3000, 8 }, { "4K", 4000, 8 }, { "5K", 5000, 8 },
        { "7K", 7000, 8 }, { "10K", 10000, 10 }, { "20K", 20000, 15 } };
    std::vector<Label> labels { { "20", kFirstFreqLabelX, plot.bottom } };
    for (const Entry& e : kEntries)
        labels.push_back({ e.text, gridX(e.hz, plot.width()) - e.d, plot.bottom });
    return labels;
}

// ---- Construction and host operations ---------------------------------------------------------

CFStatic::CFStatic(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

CFStatic* CFStatic::SetOwnerWnd(plat::MessageTarget* owner)
{
    m_owner = owner;
    return this;
}

void CFStatic::AttachData(CKTV_Data* data, int kind)
{
    m_data = data;
    if (data) {
        m_effect = data->GetEffect();
    }
    CalcGeometry();
    if (!data)
        return;
    if (kind == kAttachMusic)
        data->SetMusicCurveRect(m_plot);
    else if (kind == kAttachOutput)
        data->SetOutputCurveRect(m_plot);
}

void CFStatic::CalcGeometry()
{
    m_client = rect();
    m_plot = CurvePlotGeometry::plotRect(m_client.width(), m_client.height());
    m_gridX = CurvePlotGeometry::gridXs(m_plot.width());
    m_frame = QPixmap();
    m_backdrop = QPixmap();
    m_underlay = QPixmap();
    m_watermark = QPixmap();
    m_timer.start(kReportPeriodMs, this);
}

void CFStatic::StopTimer()
{
    m_timer.stop();
}

void CFStatic::SelectEffect()
{
    if (!m_effect)
        return;
    m_eq = &m_effect->GetEq();
    m_kind = kKindEffect;
    m_mode = kModeEffect;
    m_selectionCode = 0;
    m_picked = nullptr;
    Redraw(-1);
}

void CFStatic::SelectMicInput(int index)
{
    CMIC_InData* mic = m_data ? m_data->GetMicIn(index) : nullptr;
    if (!mic)
        return;
    m_mic = mic;
    m_eq = &mic->GetEq();
    m_kind = kKindMic;
    m_mode = kModeMic;
    m_selectionCode = kCodeMicBase + index;
    m_picked = nullptr;
    Redraw(-1);
}

void CFStatic::SelectMusicInput(int index)
{
    CMusic_InData* in = m_data ? m_data->GetMusicIn(index) : nullptr;
    if (!in)
        return;
    m_music = in;
    m_eq = &in->GetEq();
    m_kind = kKindMusic;
    m_mode = kModeMusic;
    m_selectionCode = index;
    m_picked = nullptr;
    Redraw(-1);
}

void CFStatic::SelectOutput(int index)
{
    CKTV_OutData* out = m_data ? m_data->GetOutData(index) : nullptr;
    if (!out)
        return;
    m_out = out;
    m_eq = &out->GetEq();
    m_kind = kKindOutput;
    m_mode = kModeOutput;
    m_selectionCode = kCodeOutputBase + index;
    m_outputIndex = index;
    m_picked = nullptr;
    Redraw(-1);
}

void CFStatic::SetMode(int mode)
{
    m_mode = mode;
    Redraw(-1);
}

void CFStatic::EnableDisplay(bool enable)
{
    m_picked = nullptr;
    EnableAndInvalidate(enable);
    DrawGrid();
    Redraw(m_selection);
}

void CFStatic::EnableAndInvalidate(bool enable)
{
    update();
    setEnabled(enable);
}

int CFStatic::IsCurrentOutputLinked() const
{
    if (!g_linkAll)
        return 0;
    for (int i = 0; i < kOutputs; ++i)
        if (i != m_outputIndex && g_linkGroup[i] == g_linkGroup[m_outputIndex])
            return 1;
    return 0;
}

std::vector<int> CFStatic::OverlayOutputs() const
{
    std::vector<int> list;
    if (!m_data)
        return list;
    for (int i = 0; i < kOutputs; ++i)
        if (i != m_outputIndex && g_showCurve[i] && m_data->GetOutData(i))
            list.push_back(i);
    return list;
}

int CFStatic::HandleLabelAlignment(const curve::Rect& handle, int plotRight, int freqHz)
{
    int horizontal = Qt::AlignHCenter;
    if (handle.right == plotRight)
        horizontal = Qt::AlignLeft;
    else if (freqHz <= CFilter::kMinFreqHz)
        horizontal = Qt::AlignRight;
    else if (freqHz >= CFilter::kMaxFreqHz)
        horizontal = Qt::AlignLeft;
    return horizontal | Qt::AlignTop;
}

// ---- Drawing ----------------------------------------------------------------------------------

QPixmap CFStatic::makeLayer(bool opaque) const
{
    QPixmap layer(m_client.size() * m_dpr);
    layer.setDevicePixelRatio(m_dpr);
    if (!opaque)
        layer.fill(Qt::transparent);
    return layer;
}

bool CFStatic::fits(const QPixmap& layer) const
{
    return !layer.isNull() && layer.devicePixelRatio() == m_dpr
        && layer.deviceIndependentSize().toSize() == m_client.size();
}

// On a screen of another pixel ratio (a window moved, the desktop's scale changed)
// every picture is drawn again at the new one.
void CFStatic::followPixelRatio()
{
    const qreal dpr = devicePixelRatioF();
    if (dpr == m_dpr)
        return;
    m_dpr = dpr;
    m_frame = m_backdrop = m_underlay = m_watermark = QPixmap();
}

void CFStatic::DrawGrid()
{
    if (m_client.isEmpty())
        return;
    followPixelRatio();
    if (fits(m_frame))
        return;
    m_frame = makeLayer(true);
    QPainter p(&m_frame);
    paintFrame(p);
}

void CFStatic::paintFrame(QPainter& p) const
{
    p.fillRect(m_client, kFrame);
    p.setPen(kFrame);
    p.drawRect(m_client.adjusted(0, 0, -1, -1));
    p.setFont(labelFont());
    p.setPen(kLabelText);
    p.setBackground(kFrame);
    auto put = [&](const CurvePlotGeometry::Label& l) {
        p.drawText(
            QRect(l.x, l.y, kLabelBoxWidth, kLabelBoxHeight), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(l.text));
    };
    for (const auto& l : CurvePlotGeometry::gainLabels(m_plot))
        put(l);
    for (const auto& l : CurvePlotGeometry::freqLabels(m_plot))
        put(l);
}

// The grid lines, drawn straight into the layer being composed: some thirty lines
// cost less than keeping a plot-sized picture of them.
void CFStatic::drawGridLines(QPainter& p, double divisor) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kGridLine, 1));
    for (int i = 1; i < CurvePlotGeometry::kGridCount; ++i)
        p.drawLine(m_gridX[i], m_plot.top, m_gridX[i], m_plot.bottom - 1);
    for (int i = 1; i <= CurvePlotGeometry::kLineCount; ++i) {
        const int y = CurvePlotGeometry::lineY(i, m_plot, divisor);
        p.drawLine(m_plot.left, y, m_plot.right - 1, y);
    }
    p.restore();
}

void CFStatic::beginView(QPainter& p, const QColor& fill, const QColor& outline)
{
    DrawGrid();
    p.drawPixmap(0, 0, m_frame);
    p.setClipRect(toQRect(m_plot));
    paintPlot(p, fill, outline);
}

void CFStatic::paintPlot(QPainter& p, const QColor& fill, const QColor& outline) const
{
    const QRect plot = toQRect(m_plot);
    p.fillRect(plot, fill);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot.adjusted(0, 0, -1, -1));
}

void CFStatic::Redraw(int selection)
{
    m_selection = selection;
    if (m_client.isEmpty())
        return;
    // Hidden (the start-up before the window shows, another page in front): nothing
    // is drawn until the picture is needed, so a run of redraws draws once.
    if (!isVisible()) {
        m_composePending = true;
        return;
    }
    m_composePending = false;
    compose();
    m_viewFresh = true;
    // A repaint request: many redraws in one turn of the event loop paint once.
    update();
}

void CFStatic::settle() const
{
    if (!m_composePending)
        return;
    auto* self = const_cast<CFStatic*>(this);
    self->m_composePending = false;
    if (m_client.isEmpty())
        return;
    self->compose();
    self->m_viewFresh = true;
}

void CFStatic::compose()
{
    followPixelRatio();
    if (!fits(m_view))
        m_view = makeLayer(true);
    m_watermarkShown = false;
    m_handleShift.clear(); // each view places the handles on the curve it draws
    switch (m_mode) {
    case kModeNone:
        DrawEmptyView();
        break;
    case kModeEffect:
    case kModeMic:
        DrawChannelView(m_mode);
        break;
    case kModeMusic:
        DrawMusicView();
        break;
    case kModeOutput:
        DrawOutputView();
        break;
    default:
        break;
    }
}

void CFStatic::DrawEmptyView()
{
    QPainter p(&m_view);
    beginView(p, kBlackPlot, kWhite);
    p.setClipping(false);
    drawGridLines(p, CurvePlotGeometry::kEffectLineDivisor);
}

void CFStatic::drawShade(QPainter& p, const CFilter* f)
{
    if (!f)
        return;
    const auto& pts = f->GetCurvePoints();
    QPolygon poly;
    poly.reserve(static_cast<int>(pts.size()));
    for (const auto& pt : pts)
        poly << QPoint(pt.x, pt.y);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kShade);
    p.setBrush(kShade);
    p.drawPolygon(poly);
    p.setBrush(Qt::NoBrush);
}

void CFStatic::drawHandleLabels(QPainter& p, int selected, bool redSelected, int bandLimit)
{
    if (m_labelTexts.empty()) {
        // Laid out once: a drag step draws them all again.
        const QFont font = labelFont();
        for (int i = 1; i <= kNumberedLabels; ++i)
            m_labelTexts.emplace_back(QString::number(i));
        m_labelTexts.emplace_back(QStringLiteral("H"));
        m_labelTexts.emplace_back(QStringLiteral("L"));
        for (QStaticText& t : m_labelTexts) {
            t.setTextFormat(Qt::PlainText);
            t.prepare(QTransform(), font);
        }
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(labelFont());
    for (int i = m_eq->GetSize() - 1; i >= 0; --i) {
        const CFilter* f = m_eq->GetAt(i);
        const bool crossover = f->GetType() == CFilter::kTypeHighPass || f->GetType() == CFilter::kTypeLowPass;
        if (bandLimit >= 0 && i >= bandLimit && !crossover)
            continue;
        const QStaticText* text = nullptr;
        if (f->GetType() == CFilter::kTypeHighPass)
            text = &m_labelTexts[kNumberedLabels];
        else if (f->GetType() == CFilter::kTypeLowPass)
            text = &m_labelTexts[kNumberedLabels + 1];
        else if (i < kNumberedLabels)
            text = &m_labelTexts[i];
        else
            continue;
        const bool isSelected = selected >= 0 ? i == selected : f == m_picked;
        p.setPen(redSelected && isSelected ? kRed : kWhite);
        // Top-aligned in the handle, placed across it as the alignment says.
        const QRect h = toQRect(HandleRect(f));
        const int align = HandleLabelAlignment(f->GetHandleRect(), m_plot.right, f->GetFreq());
        const qreal w = text->size().width();
        qreal x = h.left();
        if (align & Qt::AlignRight)
            x = h.left() + h.width() - w;
        else if (align & Qt::AlignHCenter)
            x = h.left() + (h.width() - w) / 2.0;
        p.drawStaticText(QPointF(x, h.top()), *text);
    }
}

void CFStatic::drawBandwidthHandles(QPainter& p, const CFilter* f, const QColor& outline)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(outline);
    p.setBrush(kShade);
    for (const curve::Rect& r : { LeftBandwidthRect(f), RightBandwidthRect(f) })
        p.drawRect(toQRect(r).adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
}

void CFStatic::drawInfoLabel(QPainter& p, CFilter* f, const QColor& colour, const QColor& plate)
{
    if (!f)
        return;
    const QString text = QString::fromStdString(f->GetLabelText()).trimmed();
    if (text.isEmpty())
        return;
    // On a plate of the plot's own colour: no curve, line or handle runs through the
    // figures, whatever lies under them.
    const QRect box = InfoLabelBox(f);
    p.fillRect(box, plate);
    p.setPen(colour);
    p.setFont(labelFont());
    p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
}

void CFStatic::DrawOutputView()
{
    QPainter p(&m_view);
    // Outside the working modes the plot stays as the frame painted it.
    if (!m_out || !m_eq || (g_workMode != 1 && g_workMode != 2)) {
        paintFrame(p);
        return;
    }
    const int s = m_selection;
    if (s >= 0 && s < m_eq->GetSize()) {
        m_picked = m_eq->GetAt(s);
        m_pointIndex = s;
    } else {
        m_selection = -1;
    }
    ensureBackdrop(CurvePlotGeometry::kOutputLineDivisor);
    p.drawPixmap(0, 0, m_backdrop);
    p.setClipRect(toQRect(m_plot));
    drawShadeOnBackdrop(p, m_picked);
    m_out->UpdateCurve();
    placeHandles(m_out->GetCurvePointsF());
    DrawOverlayCurves(p);
    drawHandleLabels(p, m_selection, true);
    if (m_picked && m_picked->GetType() == CFilter::kTypePeq && m_picked->GetGeqMode() == 0)
        drawBandwidthHandles(p, m_picked, kRed);
    drawInfoLabel(p, m_selection >= 0 ? m_eq->GetAt(m_selection) : m_picked, kRed, kOutputPlot);
}

void CFStatic::drawShadeOnBackdrop(QPainter& p, const CFilter* f)
{
    if (!f)
        return;
    // The shade lies under the grid and the other outputs' curves. Where it leaves
    // the 0 dB line (and along that line, which it runs on from end to end) the plot
    // is laid again: fill, outline, shade, then the kept grid and curves over it.
    const auto& pts = f->GetCurvePoints();
    const int zero = pts.front().y;
    int left = m_plot.right;
    int right = m_plot.left;
    int top = zero;
    int bottom = zero;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].y == zero)
            continue;
        left = std::min(left, pts[i > 0 ? i - 1 : i].x);
        right = std::max(right, pts[i + 1 < pts.size() ? i + 1 : i].x);
        top = std::min(top, pts[i].y);
        bottom = std::max(bottom, pts[i].y);
    }
    const QRect plot = toQRect(m_plot);
    QRegion reach(QRect(plot.left(), zero - 2, plot.width(), 5));
    if (left <= right)
        reach += QRect(QPoint(left - 2, top - 2), QPoint(right + 2, bottom + 2));
    reach &= plot;
    p.save();
    p.setClipRegion(reach, Qt::IntersectClip);
    paintPlot(p, kOutputPlot, kOutputOutline);
    drawShade(p, f);
    ensureUnderlay();
    p.drawPixmap(0, 0, m_underlay);
    p.restore();
}

// Whether the other outputs' curves (the set shown, their points, their colour) and the
// grid are as the backdrop shows them; takes them as the model has them now.
bool CFStatic::overlaysUnchanged(double divisor)
{
    const QRgb colour = fromArgb(g_colourOtherCurves).rgba();
    bool current = m_underlayDivisor == divisor && m_underlayColour == colour;
    for (int i = 0; i < kOutputs; ++i) {
        const bool shown = i != m_outputIndex && g_showCurve[i] && m_data && m_data->GetOutData(i);
        if (shown != m_underlayShown[i])
            current = false;
        m_underlayShown[i] = shown;
        if (!shown)
            continue;
        CKTV_OutData* other = m_data->GetOutData(i);
        other->UpdateCurve();
        const auto& pts = other->GetCurvePointsF();
        if (current && pts == m_underlayPoints[i])
            continue;
        current = false;
        m_underlayPoints[i] = pts;
    }
    m_underlayDivisor = divisor;
    m_underlayColour = colour;
    return current;
}

// The grid and the other outputs' curves.
void CFStatic::paintOverlays(QPainter& p) const
{
    drawGridLines(p, m_underlayDivisor);
    p.save();
    p.setClipRect(toQRect(m_plot));
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen pen(fromArgb(g_colourOtherCurves), kOverlayPen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QPainterPath path;
    for (int i = 0; i < kOutputs; ++i) {
        if (!m_underlayShown[i])
            continue;
        curveNearPlot(path, m_underlayPoints[i], m_plot);
        p.strokePath(path, pen);
    }
    p.restore();
}

// The grid and the other outputs' curves on their own, for the shade to lie under:
// made when a shade first needs them (a display that has picked nothing keeps none).
void CFStatic::ensureUnderlay()
{
    if (fits(m_underlay) && m_underlayFresh)
        return;
    if (!fits(m_underlay))
        m_underlay = makeLayer(false);
    else
        m_underlay.fill(Qt::transparent);
    QPainter p(&m_underlay);
    paintOverlays(p);
    m_underlayFresh = true;
}

// The frame is drawn straight into the backdrop (the output view keeps no picture of
// the frame alone); when only the other outputs' curves moved, only the plot is.
void CFStatic::ensureBackdrop(double divisor)
{
    const bool kept = fits(m_backdrop);
    if (overlaysUnchanged(divisor) && kept)
        return;
    m_underlayFresh = false;
    if (!kept)
        m_backdrop = makeLayer(true);
    QPainter p(&m_backdrop);
    if (!kept)
        paintFrame(p);
    p.setClipRect(toQRect(m_plot));
    paintPlot(p, kOutputPlot, kOutputOutline);
    paintOverlays(p);
}

void CFStatic::DrawOverlayCurves(QPainter& p)
{
    p.save();
    p.setClipRect(toQRect(m_plot));
    p.setRenderHint(QPainter::Antialiasing, true);
    curveNearPlot(m_currentPath, m_out->GetCurvePointsF(), m_plot);
    p.strokePath(
        m_currentPath, QPen(fromArgb(g_colourCurrentCurve), kCurrentPen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    if (m_out->AreAllBandsFlat())
        DrawBypassWatermark(p, g_chineseUi ? kBypassCn : kBypassEn);
    p.restore();
}

void CFStatic::DrawBypassWatermark(QPainter& p, const char* text)
{
    const QString words = QString::fromUtf8(text);
    // The band labels of a flat curve stand in one row on the 0 dB line: the words
    // keep their place (centred, their top a third of the plot down) and take the
    // largest size up to the full one whose letters end above that row.
    const int top = m_plot.height() / 3;
    int limit = m_plot.bottom;
    if (m_eq != nullptr)
        for (int i = 0; i < m_eq->GetSize(); ++i) {
            const CFilter* f = m_eq->GetAt(i);
            if (f->GetType() != CFilter::kTypeHighPass && f->GetType() != CFilter::kTypeLowPass
                && HandleRect(f).top > top)
                limit = std::min(limit, HandleRect(f).top + 2);
        }
    if (!fits(m_watermark) || m_watermarkText != words || m_watermarkLimit != limit) {
        // The letters' height follows the size: one measure at the full size gives the
        // size that fits.
        const auto textPath = [&words](int em) {
            // One outline per text and size for the whole program: the font engine's
            // outline of a face moves by 1/64 px with what that face drew before, so
            // displays that built theirs apart drew the same words a shade apart.
            static std::map<std::pair<QString, int>, QPainterPath> outlines;
            auto it = outlines.find({ words, em });
            if (it == outlines.end()) {
                QFont font(QStringLiteral("Arial"));
                font.setPixelSize(em);
                QPainterPath path;
                path.addText(0, 0, font, words);
                it = outlines.emplace(std::make_pair(words, em), std::move(path)).first;
            }
            return it->second;
        };
        QPainterPath path = textPath(kWatermarkEm);
        QRectF box = path.boundingRect();
        const double room = limit - top - kWatermarkPens / 2.0;
        if (box.height() > room && box.height() > 0) {
            const int em = std::max(12, static_cast<int>(kWatermarkEm * room / box.height()));
            path = textPath(em);
            box = path.boundingRect();
        }
        // Centred on half the plot width, its top a third of the plot height down.
        path.translate(m_plot.width() / 2 - box.center().x(), top - box.top());
        m_watermarkBox = path.boundingRect().toAlignedRect();
        QImage layer = watermarkHalo(path, m_client.size(), kWatermarkOutline, kWatermarkPens, m_dpr);
        {
            QPainter wp(&layer);
            wp.setRenderHint(QPainter::Antialiasing, true);
            wp.fillPath(path, kWatermarkFill);
        }
        m_watermark = QPixmap::fromImage(std::move(layer));
        m_watermarkText = words;
        m_watermarkLimit = limit;
    }
    p.drawPixmap(0, 0, m_watermark);
    m_watermarkShown = true;
}

void CFStatic::drawBezier(QPainter& p, const std::array<curve::PointF, kCurvePoints>& pts, const QColor& c)
{
    p.save();
    p.setClipRect(toQRect(m_plot));
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path(QPointF(pts[0].x, pts[0].y));
    for (std::size_t i = 0; i + 3 < pts.size(); i += 3)
        path.cubicTo(pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y, pts[i + 3].x, pts[i + 3].y);
    p.strokePath(path, QPen(c, kCurrentPen));
    p.restore();
}

void CFStatic::DrawMusicView()
{
    QPainter p(&m_view);
    if (!m_music || !m_eq) {
        paintFrame(p);
        return;
    }
    beginView(p, kBlackPlot, kOutputOutline);
    const int s = m_selection;
    if (s >= 0 && s < m_eq->GetSize()) {
        m_picked = m_eq->GetAt(s);
        m_pointIndex = s;
    } else {
        m_selection = -1;
    }
    drawShade(p, m_picked);
    drawGridLines(p, CurvePlotGeometry::kOutputLineDivisor);
    m_music->UpdateCurve();
    placeHandles(m_music->GetCurvePointsF());
    drawBezier(p, m_music->GetCurvePointsF(), fromArgb(g_colourCurrentCurve));
    if (m_music->AreAllBandsFlat()) {
        p.save();
        p.setClipRect(toQRect(m_plot));
        DrawBypassWatermark(p, g_chineseUi ? kBypassCn : kBypassEn);
        p.restore();
    }
    // Only the bands the music view lets the user pick carry a label: the others
    // would sit on top of them.
    drawHandleLabels(p, m_selection, true, kMusicBandsPickable);
    if (m_picked && m_picked->GetType() == CFilter::kTypePeq && m_picked->GetGeqMode() == 0)
        drawBandwidthHandles(p, m_picked, kRed);
    drawInfoLabel(p, m_selection >= 0 ? m_eq->GetAt(m_selection) : m_picked, kRed);
}

void CFStatic::DrawChannelView(int mode)
{
    QPainter p(&m_view);
    const bool effect = mode == kModeEffect;
    if (!m_eq || (effect ? !m_effect : !m_mic)) {
        paintFrame(p);
        return;
    }
    beginView(p, kBlackPlot, kGreenOutline);
    // Here the selection shades a filter without picking it.
    const int s = m_selection < m_eq->GetSize() ? m_selection : -1;
    CFilter* shown = s >= 0 ? m_eq->GetAt(s) : m_picked;
    drawShade(p, shown);
    drawGridLines(p, CurvePlotGeometry::kEffectLineDivisor);
    if (effect) {
        m_effect->UpdateCurve();
        placeHandles(m_effect->GetCurvePointsF());
        drawBezier(p, m_effect->GetCurvePointsF(), fromArgb(m_effect->GetCurveColor()));
    } else {
        m_mic->UpdateCurve();
        placeHandles(m_mic->GetCurvePointsF());
        drawBezier(p, m_mic->GetCurvePointsF(), fromArgb(m_mic->GetCurveColor()));
    }
    drawHandleLabels(p, s, false);
    if (m_picked && m_picked->GetType() == CFilter::kTypePeq)
        drawBandwidthHandles(p, m_picked, fromArgb(effect ? m_effect->GetPenColor() : m_mic->GetPenColor()));
    drawInfoLabel(p, shown, kWhite);
}

void CFStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_client.isEmpty()) {
        p.fillRect(rect(), kFrame);
        return;
    }
    settle();
    // A paint that no redraw asked for shows the model as it is now; one on a screen
    // of another pixel ratio draws the picture again at that ratio.
    if (!m_viewFresh || m_view.devicePixelRatio() != devicePixelRatioF())
        compose();
    m_viewFresh = false;
    p.drawPixmap(0, 0, m_view);
}

// ---- The pick, and the six-output layout's drawing -----------------------------------------

void CFStatic::ClearPick()
{
    settle();
    if (m_picked) {
        m_picked->selected = m_picked->overLeftBandwidth = m_picked->overRightBandwidth = 0;
        m_picked->dragging = m_picked->draggingLeftBandwidth = m_picked->draggingRightBandwidth = 0;
    }
    m_picked = nullptr;
    m_hover = 0;
    Redraw(-1);
}

void CFStatic::DrawWatermarkAlt(QPainter& p)
{
    p.save();
    p.setClipRect(toQRect(m_plot));
    DrawBypassWatermark(p, "&");
    p.restore();
}

void CFStatic::DrawOutputViewAlt()
{
    if (m_client.isEmpty())
        return;
    followPixelRatio();
    if (!fits(m_view))
        m_view = makeLayer(true);
    m_watermarkShown = false;
    m_composePending = false; // this picture is the newest
    QPainter p(&m_view);
    if (!m_out || !m_eq) {
        paintFrame(p);
        return;
    }
    beginView(p, kBlackPlot, kGreenOutline);
    drawShade(p, m_picked);
    p.setClipping(false);
    drawGridLines(p, CurvePlotGeometry::kEffectLineDivisor);
    m_out->UpdateCurve();
    placeHandles(m_out->GetCurvePointsF());
    drawBezier(p, m_out->GetCurvePointsF(), fromArgb(g_colourCurrentCurve));
    // The layout edits only the first few bands of each output; the crossovers
    // keep their labels at the equaliser's last two filters.
    p.setFont(labelFont());
    p.setPen(kWhite);
    const int bands = std::min(SixOutputBandCount(m_outputIndex), m_eq->GetBandCount());
    auto label = [&](const CFilter* f, const QString& text) {
        const curve::Rect& h = f->GetHandleRect();
        p.drawText(
            toQRect(HandleRect(f)), HandleLabelAlignment(h, m_plot.right, f->GetFreq()) | Qt::TextDontClip, text);
    };
    for (int i = bands - 1; i >= 0; --i)
        label(m_eq->GetAt(i), QString::number(i + 1));
    if (m_eq->GetSize() >= 2) {
        label(m_eq->GetAt(m_eq->GetSize() - 2), QStringLiteral("H"));
        label(m_eq->GetAt(m_eq->GetSize() - 1), QStringLiteral("L"));
    }
    drawInfoLabel(p, m_picked, kWhite);
    p.end();
    m_viewFresh = true;
    update();
}
