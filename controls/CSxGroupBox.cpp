/*
 * Paints a group box in a fixed order: the edge rings, a frame whose top line is broken by a gap,
 * and the caption in that gap. subclass() turns the style words into alignment, frame kind and
 * caption suppression; the setters change the stored state that painting reads. No layout is kept:
 * each paint takes the rectangle from FrameRect(), and CaptionGap() builds on that same rectangle,
 * so a resize or a new caption needs no extra bookkeeping.
 */
#include "controls/CSxGroupBox.h"

#include "controls/EdgeRing.h"
#include "controls/SystemColours.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace {

constexpr int kCaptionPointTenths = 100;
constexpr int kCaptionWeight = 700;
constexpr int kDefaultPointTenths = 80;
constexpr int kDefaultWeight = 400;

QPen framePen(const QColor& colour, int width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    return pen;
}

} // namespace

CSxGroupBox::CSxGroupBox(QWidget* parent, unsigned style, unsigned exStyle)
    : QWidget(parent)
    , m_sysShadow(sysc::buttonShadow())
    , m_sysHighlight(sysc::buttonHighlight())
    , m_style(style)
    , m_exStyle(exStyle)
{
    m_line1 = m_sysShadow;
    m_line2 = m_sysHighlight;
    // 100 tenths of a point become 13 pixels at 96 per inch: (100 * 96 + 360) / 720 in whole
    // numbers.
    m_font = CSxLogFont(kCaptionPointTenths, kCaptionWeight, false, QStringLiteral("Arial")).toFont();
    subclass();
}

// Refresh() runs this again, so an alignment or frame style given to a setter is then replaced by
// what the style bits say.
void CSxGroupBox::subclass()
{
    // BS_CENTER is 0x300, the left and right bits together, so it also serves as the mask; neither
    // bit set counts as left.
    switch (m_style & BS_CENTER) {
    case BS_RIGHT:
        m_alignment = kAlignRight;
        break;
    case BS_CENTER:
        m_alignment = kAlignCentre;
        break;
    default:
        m_alignment = kAlignLeft;
        break;
    }
    // Both values paint the etched frame.
    m_frameStyle = (m_style & BS_FLAT) ? 0 : 1;
    // Either bit is enough to hide the caption; CaptionGap() takes no notice, so the gap in the
    // top line stays.
    m_suppressed = (m_exStyle & kExNoCaption) != 0;
}

QRect CSxGroupBox::FrameRect() const
{
    // The control is its whole window, edges included; right and bottom are
    // exclusive here, as the frame lines are placed from them.
    int left = 0, top = 0, right = width(), bottom = height();
    auto narrow = [&](int dx, int dy) {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
    };
    const bool dialogFrame = (m_exStyle & WS_EX_DLGMODALFRAME) != 0;
    if (dialogFrame) {
        narrow(2 * kEdgeWidth, 2 * kEdgeWidth);
        // The left side gets one pixel back for each edge and so starts right after the painted
        // rings, while the top keeps one pixel clear per edge. A 100 by 50 control with only the
        // dialog frame gets left 3, top 4, right 96 and bottom 46.
        --left;
    }
    if (m_exStyle & WS_EX_CLIENTEDGE) {
        narrow(kEdgeWidth + 1, kEdgeWidth + 1);
        --left;
        if (dialogFrame)
            ++right;
    }
    if (m_exStyle & WS_EX_STATICEDGE) {
        narrow(2 * kBorderWidth, 2 * kBorderWidth);
        --left;
    }
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The edges the window system draws around a control of these extended styles,
// outermost first: the dialog frame raised with a face-coloured ring inside, the
// client edge sunken twice, the static edge sunken once.
void CSxGroupBox::paintEdges(QPainter& painter) const
{
    QRect r = rect();
    auto ring = [&](const QColor& topLeft, const QColor& bottomRight) {
        sysc::drawEdgeRing(painter, r, topLeft, bottomRight);
        r.adjust(1, 1, -1, -1);
    };
    if (m_exStyle & WS_EX_DLGMODALFRAME) {
        ring(sysc::buttonLight(), sysc::darkShadow());
        ring(sysc::buttonHighlight(), sysc::buttonShadow());
        ring(sysc::buttonFace(), sysc::buttonFace());
    }
    if (m_exStyle & WS_EX_CLIENTEDGE) {
        ring(sysc::buttonShadow(), sysc::buttonHighlight());
        ring(sysc::darkShadow(), sysc::buttonLight());
    }
    if (m_exStyle & WS_EX_STATICEDGE)
        ring(sysc::buttonShadow(), sysc::buttonHighlight());
}

void CSxGroupBox::changeEvent(QEvent* event)
{
    // Frame and caption choose their colours by isEnabled(), so a change must lead to a new paint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void CSxGroupBox::SetText(const QString& text, bool repaintNow)
{
    m_caption = text;
    if (repaintNow)
        repaint();
}

void CSxGroupBox::SetLineColors(const QColor& c1, const QColor& c2, bool redraw)
{
    // An invalid (unset) colour takes the system default.
    m_line1 = c1.isValid() ? c1 : m_sysShadow;
    m_line2 = c2.isValid() ? c2 : m_sysHighlight;
    if (redraw)
        update();
}

void CSxGroupBox::SetTextColor(const QColor& colour, bool redraw)
{
    m_captionColour = colour;
    if (redraw)
        update();
}

void CSxGroupBox::SetFont(const CSxLogFont* font)
{
    m_font = font ? font->toFont()
                  : CSxLogFont(kDefaultPointTenths, kDefaultWeight, false, QStringLiteral("MS Sans Serif")).toFont();
    update();
}

void CSxGroupBox::SetAlignment(int alignment)
{
    m_alignment = (alignment == kAlignRight || alignment == kAlignCentre) ? alignment : kAlignLeft;
    update();
}

void CSxGroupBox::SetTextOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
    update();
}

void CSxGroupBox::SetFrameStyle(int style)
{
    m_frameStyle = (style == kFrameRaised || style == kFrameSingle) ? style : kFrameEtched;
    update();
}

void CSxGroupBox::Refresh()
{
    subclass();
    repaint();
}

CSxGroupBox::Gap CSxGroupBox::CaptionGap() const
{
    const QRect frame = FrameRect();
    // The height comes from the widget's own font, not the caption font, so SetFont() changes the
    // gap's width but leaves the top line where it is. A height of 16 without edges gives y = 7.
    const int h0 = QFontMetrics(font()).height();
    const int w = QFontMetrics(m_font).horizontalAdvance(m_caption);
    Gap g {};
    g.y = frame.top() + h0 / 2 - 1;
    // In a frame 200 wide without edges, with an offset of 8 and a caption of 50, the gap runs
    // from 8 to 58 at the left, 142 to 192 at the right and 75 to 125 at the centre, where the
    // offset does not count. An empty caption makes x1 equal x2, which closes the line.
    switch (m_alignment) {
    case kAlignRight:
        g.x2 = frame.right() + 1 - m_offsetX;
        g.x1 = g.x2 - w;
        break;
    case kAlignCentre:
        g.x1 = (frame.width() - w) / 2;
        g.x2 = g.x1 + w;
        break;
    default:
        g.x1 = frame.left() + m_offsetX;
        g.x2 = g.x1 + w;
        break;
    }
    return g;
}

void CSxGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEdges(painter);
    const Gap g = CaptionGap();
    const QRect frame = FrameRect();
    if (m_fillOn)
        painter.fillRect(frame, m_fill);

    const int w = m_lineWidth;
    const int L = frame.left();
    const int R = frame.right() + 1; // right and bottom as the frame's outer edge
    const int B = frame.bottom() + 1;
    const int y = g.y;
    const QPen penA = framePen(isEnabled() ? m_line1 : m_sysShadow, w);
    const QPen penB = framePen(isEnabled() ? m_line2 : m_sysHighlight, w);

    auto poly = [&painter](const QPen& pen, std::initializer_list<QPoint> points) {
        painter.setPen(pen);
        painter.drawPolyline(points.begin(), static_cast<int>(points.size()));
    };

    if (m_frameStyle == kFrameRaised) {
        poly(penA, { { g.x1, y }, { L, y }, { L, B }, { R, B }, { R, y }, { g.x2, y } });
        poly(penB,
            { { g.x1, y - w }, { L - w, y - w }, { L - w, B + w }, { R + w, B + w }, { R + w, y - w },
                { g.x2, y - w } });
    } else if (m_frameStyle == kFrameSingle) {
        poly(penA, { { g.x1, y }, { L, y }, { L, B - w }, { R - w, B - w }, { R - w, y }, { g.x2, y } });
    } else {
        // With w = 1 in a 100 by 50 control without edges, the first pen has its bottom line at 48
        // and its right line at 98. The second pen runs beside it, inside at the left and top (1
        // and y + 1) and outside at the bottom and right (49 and 99), which gives the groove.
        poly(
            penA, { { g.x1, y }, { L, y }, { L, B - 2 * w }, { R - 2 * w, B - 2 * w }, { R - 2 * w, y }, { g.x2, y } });
        poly(penB, { { g.x1, y + w }, { L + w, y + w }, { L + w, B - 3 * w } });
        poly(penB, { { L, B - w }, { R - w, B - w }, { R - w, y } });
        poly(penB, { { R - 3 * w, y + w }, { g.x2, y + w } });
    }

    // A disabled box keeps its caption, greyed like its frame, so the group it names
    // stays readable.
    if (!m_caption.isEmpty() && !m_suppressed) {
        painter.setFont(m_font);
        painter.setPen(isEnabled() ? m_captionColour : m_sysShadow);
        // With m_offsetY at 0 the box has no height and the text is centred on y itself; an offset
        // of 10 puts the centre 5 pixels higher.
        QRectF box(g.x1, y - m_offsetY, g.x2 - g.x1, m_offsetY);
        // The caption is centred on the frame's top line; a face with tall glyphs (the
        // Chinese fallback) would reach above the control, where nothing paints, so the
        // caption then moves down just far enough for its letters to stay whole.
        QTextLayout layout(m_caption, m_font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal baseline = box.center().y() - line.height() / 2 + line.ascent();
        // The tight rectangle is measured from the baseline, so its top is negative for letters
        // above it. With the box centre at 6, a line height of 20 and an ascent of 16, the
        // baseline is 12; a top of -14 gives -2, and the box moves down by 2.
        const qreal inkTop = baseline + QFontMetricsF(m_font).tightBoundingRect(m_caption).top();
        if (inkTop < 0)
            box.translate(0, std::ceil(-inkTop));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, m_caption);
    }
}
