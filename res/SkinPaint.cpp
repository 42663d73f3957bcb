/*
 * Draws the stock pieces of the skin's pictures: panels, button faces, captions, wells, ticks,
 * fader caps and signs, coloured from the palette functions at the top. The drawing functions save
 * and restore the painter, so a picture is built by calling them one after another on the same
 * QPainter. Caption sizes come from one rule used by both caption() and fittingCaptionSize():
 * start from the height or a given size, then shrink until the measured width fits. Those widths
 * sit in a cache behind a mutex, because pictures may be drawn on several threads. CaptionSize
 * puts off that measuring until its value is first read.
 */
#include "res/SkinPaint.h"

#include "res/SkinFonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace res::paint {

// The palette colours are fully opaque. panelGround() relies on it when it paints the ends of a
// panel a second time.
QColor surface()
{
    return QColor(0x23, 0x26, 0x2b);
}
QColor surfaceRaised()
{
    return QColor(0x3a, 0x3f, 0x47);
}
QColor surfaceSunken()
{
    return QColor(0x14, 0x16, 0x19);
}
QColor edgeLight()
{
    return QColor(0x5a, 0x61, 0x6c);
}
QColor edgeDark()
{
    return QColor(0x0b, 0x0c, 0x0e);
}
QColor textNormal()
{
    return QColor(0xe6, 0xe9, 0xee);
}
QColor textDim()
{
    return QColor(0x8a, 0x91, 0x9c);
}
QColor accent()
{
    return QColor(0x3d, 0x9b, 0xe9);
}
QColor accentWarm()
{
    return QColor(0xf0, 0xa0, 0x30);
}
QColor accentGreen()
{
    return QColor(0x4c, 0xc3, 0x6a);
}

// Only Chinese changes the face; SkinLang::Any gets the sans face like the other languages.
QFont captionFont(SkinLang lang, int pixelSize, bool bold)
{
    const QString face = lang == SkinLang::Chinese ? QString::fromLatin1(kChineseFace) : QString::fromLatin1(kSansFace);
    return skinFont(face, pixelSize, bold ? 700 : 400);
}

namespace {

// The gradient and the faint horizontal grain (so large areas do not look flat).
void paintGround(QPainter& p, const QRect& r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, surface().lighter(112));
    g.setColorAt(1.0, surface().darker(115));
    p.fillRect(r, g);
    p.setPen(QColor(255, 255, 255, 8));
    // A nearly transparent white line every fourth row, starting three rows down and stopping
    // short of the last row.
    for (int y = r.top() + 3; y < r.bottom(); y += 4)
        p.drawLine(r.left(), y, r.right(), y);
}

// The ground of a panel. Backgrounds are as large as the window, and stroking
// hundreds of antialiased lines across them made each take milliseconds; the ground
// does not change across a row, so one narrow column of it is drawn the same way
// and each row filled with its colour; only the few columns at the grain's ends are
// drawn line by line. A panel not at the left edge of an untransformed picture is
// drawn line by line as before.
void panelGround(QPainter& p, const QRect& r)
{
    // The shortcut needs one logical row to be exactly one pixel row, hence the image device and
    // the identity transforms. A clip set by the caller would be replaced by setClipRect() below,
    // and another composition mode would show that the ends are painted twice.
    if (r.left() != 0 || r.width() < 16 || !p.deviceTransform().isIdentity() || !p.combinedTransform().isIdentity()
        || p.hasClipping() || p.device() == nullptr || p.device()->devType() != QInternal::Image
        || p.compositionMode() != QPainter::CompositionMode_SourceOver) {
        paintGround(p, r);
        return;
    }
    constexpr int kColumnWidth = 8;
    // As high as the panel's last row, not as the panel, so that row y of the column is row y of
    // the picture. For a panel at top 10 and height 50 the column has 60 rows, and the first 10
    // stay transparent and unread.
    QImage column(kColumnWidth, r.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::transparent);
    {
        QPainter cp(&column);
        // With the same hints the grain spreads over neighbouring rows just as it would in the
        // picture.
        cp.setRenderHints(p.renderHints());
        // Wider than the column on both sides: every column holds the inside of the grain.
        paintGround(cp, QRect(-kColumnWidth, r.top(), 3 * kColumnWidth, r.height()));
    }
    const int x = kColumnWidth / 2;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb c = column.pixel(x, y);
        p.fillRect(QRect(r.left(), y, r.width(), 1), QColor::fromRgba(c));
    }
    // The grain's ends are drawn as they always were.
    constexpr int kEnd = 4;
    for (const QRect& end : { QRect(r.left(), r.top(), kEnd, r.height()),
             QRect(r.right() - kEnd + 1, r.top(), kEnd, r.height()) }) {
        // The end strips already hold the row colours. paintGround() starts with an opaque fill,
        // so the grain is not laid on twice.
        p.save();
        p.setClipRect(end);
        paintGround(p, r);
        p.restore();
    }
}

// The width of a caption in its font. The states of a button bake the same words at
// the same size, so each is measured once, not once per picture.
int captionAdvance(const QFont& f, const QString& text, SkinLang lang, int px, bool bold)
{
    using Key = std::tuple<QString, int, int, bool>;
    // The font is not part of the key, so f must be the captionFont() of the same lang, px and
    // bold. The lock is not held while measuring: two threads may measure the same words, and
    // emplace() then keeps the first of two equal results.
    static std::mutex mutex;
    static std::map<Key, int> widths;
    const Key key { text, static_cast<int>(lang), px, bold };
    {
        std::lock_guard lock(mutex);
        if (auto it = widths.find(key); it != widths.end())
            return it->second;
    }
    const int w = QFontMetrics(f).horizontalAdvance(text);
    std::lock_guard lock(mutex);
    widths.emplace(key, w);
    return w;
}

} // namespace

void panel(QPainter& p, const QRect& r, const QString& title, SkinLang lang, int maxBar)
{
    p.save();
    panelGround(p, r);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(edgeLight());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(edgeDark());
    // The dark edges come after the light ones and so own the corners they share.
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    if (!title.isEmpty()) {
        // A twelfth of the height within limits: 240 gives a bar of 20 and a title starting at 15
        // pixels; 600 gives 50, cut to 22 by the default maxBar. The inner max keeps the upper
        // limit from falling below 14, which std::clamp does not allow.
        const int h = std::clamp(r.height() / 12, 14, std::max(14, maxBar));
        QRect bar(r.left() + 1, r.top() + 1, r.width() - 2, h);
        QLinearGradient tg(bar.topLeft(), bar.bottomLeft());
        tg.setColorAt(0.0, QColor(0x2f, 0x34, 0x3b));
        tg.setColorAt(1.0, QColor(0x1c, 0x1f, 0x23));
        p.fillRect(bar, tg);
        p.setPen(accent().darker(130));
        p.drawLine(bar.bottomLeft(), bar.bottomRight());
        caption(p, bar, title, lang, textDim(), std::max(9, h - 5));
    }
    p.restore();
}

void buttonFace(QPainter& p, const QRect& r, SkinState state, const QColor& tint)
{
    p.save();
    // The tint also colours the border under the mouse, not just the checked faces.
    const QColor on = tint.isValid() ? tint : accent();
    QColor top = surfaceRaised().lighter(118), bottom = surfaceRaised().darker(118);
    QColor border = edgeDark();
    switch (state) {
    case SkinState::Hover:
    case SkinState::ZoneMiddle:
        top = top.lighter(118);
        bottom = bottom.lighter(112);
        border = on.darker(140);
        break;
    case SkinState::Pressed:
        // Light from below makes the face look pushed in; CheckedPressed gets the same effect from
        // its darker top.
        std::swap(top, bottom);
        top = top.darker(115);
        break;
    case SkinState::Checked:
    case SkinState::Active:
        top = on.lighter(110);
        bottom = on.darker(150);
        break;
    case SkinState::CheckedHover:
        top = on.lighter(135);
        bottom = on.darker(125);
        break;
    case SkinState::CheckedPressed:
        top = on.darker(160);
        bottom = on.darker(110);
        break;
    case SkinState::Disabled:
        top = surface().lighter(105);
        bottom = surface();
        break;
    case SkinState::DisabledChecked:
        top = on.darker(250);
        bottom = on.darker(300);
        break;
    case SkinState::Highlight:
        top = surfaceRaised().lighter(140);
        break;
    default:
        break;
    }
    // Moved in by half a pixel, the one pixel wide border lies on whole pixels inside r instead of
    // straddling its edge.
    const QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    // A quarter of the shorter side, at most 3: a face 8 pixels high gets corners of 2.
    const qreal radius = std::min<qreal>(3.0, std::min(r.width(), r.height()) / 4.0);
    QLinearGradient g(rf.topLeft(), rf.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.setPen(QPen(border, 1.0));
    p.setBrush(g);
    p.drawRoundedRect(rf, radius, radius);
    // The shine under the top border belongs to a raised face, so pressed faces go without it, as
    // do faces too low to have room for it.
    if (state != SkinState::Pressed && state != SkinState::CheckedPressed && r.height() > 6) {
        p.setPen(QColor(255, 255, 255, 40));
        p.drawLine(QPointF(rf.left() + radius, rf.top() + 1.0), QPointF(rf.right() - radius, rf.top() + 1.0));
    }
    p.restore();
}

void caption(
    QPainter& p, const QRect& r, const QString& text, SkinLang lang, const QColor& colour, int pixelSize, bool bold)
{
    if (text.isEmpty())
        return;
    p.save();
    // A row of 20 starts at 11 pixels and one of 40 at 18, the upper limit. A size given by the
    // caller is also just a start and may shrink.
    int px = pixelSize > 0 ? pixelSize : std::clamp(r.height() * 11 / 20, 8, 18);
    QFont f = captionFont(lang, px, bold);
    // Shrink until the words fit, so a baked label never spills over its face.
    while (px > 7 && captionAdvance(f, text, lang, px, bold) > r.width() - 4) {
        // Two pixels stay free on each side. Shrinking ends at 7 pixels, even if the words are
        // still too wide.
        --px;
        f = captionFont(lang, px, bold);
    }
    p.setFont(f);
    // The shadow, one pixel lower, goes first so that the words cover it.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(r.translated(0, 1), Qt::AlignCenter, text);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
}

// Uses the same start, margin and lower limit as caption(), so a size found here is not shrunk
// again when it is passed on with the same rectangle, language and weight. An empty list keeps the
// start size.
int fittingCaptionSize(const QRect& r, const QStringList& texts, SkinLang lang, bool bold, int pixelSize)
{
    int px = pixelSize > 0 ? pixelSize : std::clamp(r.height() * 11 / 20, 8, 18);
    auto fits = [&](int size) {
        const QFont f = captionFont(lang, size, bold);
        for (const QString& t : texts)
            if (captionAdvance(f, t, lang, size, bold) > r.width() - 4)
                return false;
        return true;
    };
    while (px > 7 && !fits(px))
        --px;
    return px;
}

int chineseCaptionStart(int faceHeight)
{
    // Adding 1 before dividing rounds to the nearest pixel: 16 gives 11 and 14 gives 9. Faces of
    // 12 or lower get 8.
    return std::max(8, (2 * faceHeight + 1) / 3);
}

// The inputs of one measurement and its result. A once_flag cannot be copied, so copies of a
// CaptionSize hold this through a shared pointer. The inputs must not change after fitting() has
// returned.
struct CaptionSize::Fit {
    QRect rect;
    QStringList texts;
    SkinLang lang = SkinLang::Any;
    bool bold = true;
    int pixelSize = 0;
    std::once_flag once;
    int px = 0;
};

CaptionSize CaptionSize::fitting(const QRect& r, const QStringList& texts, SkinLang lang, bool bold, int pixelSize)
{
    CaptionSize size;
    size.m_fit = std::make_shared<Fit>();
    size.m_fit->rect = r;
    size.m_fit->texts = texts;
    size.m_fit->lang = lang;
    size.m_fit->bold = bold;
    size.m_fit->pixelSize = pixelSize;
    return size;
}

int CaptionSize::px() const
{
    // Without a Fit this is a plain size, where 0 leaves the choice to caption().
    if (!m_fit)
        return m_px;
    Fit& f = *m_fit;
    // Threads arriving during the measurement wait for it, and each then reads the finished px
    // without a lock of its own.
    std::call_once(f.once, [&f] { f.px = fittingCaptionSize(f.rect, f.texts, f.lang, f.bold, f.pixelSize); });
    return f.px;
}

void well(QPainter& p, const QRect& r)
{
    p.save();
    const QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    // Up to half the shorter side, so a channel 4 pixels wide gets fully round ends.
    const qreal radius = std::min<qreal>(2.5, std::min(r.width(), r.height()) / 2.0);
    p.setPen(QPen(edgeDark(), 1.0));
    QLinearGradient g(rf.topLeft(), rf.topRight());
    g.setColorAt(0.0, surfaceSunken());
    g.setColorAt(0.5, surfaceSunken().lighter(130));
    g.setColorAt(1.0, surfaceSunken());
    p.setBrush(g);
    p.drawRoundedRect(rf, radius, radius);
    p.restore();
}

void ticks(QPainter& p, const QRect& slot, int count, bool bothSides)
{
    // One tick has no spacing, and the division by count - 1 below would be by zero.
    if (count < 2)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < count; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up, and the last tick
        // lands on the slot's last row: height 100 with 5 ticks gives offsets 0, 24, 49, 74 and
        // 99.
        const int y = slot.top() + (slot.height() - 1) * i / (count - 1);
        const bool major = (i % 2) == 0;
        p.setPen(major ? textDim() : textDim().darker(150));
        const int len = major ? 6 : 3;
        p.drawLine(slot.left() - 3 - len, y, slot.left() - 3, y);
        if (bothSides)
            p.drawLine(slot.right() + 3, y, slot.right() + 3 + len, y);
    }
    p.restore();
}

// `vertical` is the direction of travel: the shading then runs from top to bottom and the value
// line lies across the cap. For the line's colour `disabled` wins over `active`.
void faderCap(QPainter& p, const QRect& r, bool vertical, bool active, bool disabled)
{
    p.save();
    const QRectF rf = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(rf.topLeft(), vertical ? rf.bottomLeft() : rf.topRight());
    const QColor base = disabled ? QColor(0x44, 0x47, 0x4c) : QColor(0x9a, 0xa2, 0xad);
    g.setColorAt(0.0, base.lighter(135));
    g.setColorAt(0.45, base);
    // The two close stops make a sharp fold at the middle, where the value line goes.
    g.setColorAt(0.55, base.darker(140));
    g.setColorAt(1.0, base.darker(110));
    p.setPen(QPen(edgeDark(), 1.0));
    p.setBrush(g);
    p.drawRoundedRect(rf, 2.0, 2.0);
    // The centre line shows exactly where the value sits.
    const QColor line = disabled ? textDim().darker(140) : (active ? accent().lighter(120) : QColor(0x22, 0x24, 0x28));
    p.setPen(QPen(line, active ? 2.0 : 1.0));
    if (vertical)
        p.drawLine(QPointF(rf.left() + 2, rf.center().y()), QPointF(rf.right() - 2, rf.center().y()));
    else
        p.drawLine(QPointF(rf.center().x(), rf.top() + 2), QPointF(rf.center().x(), rf.bottom() - 2));
    if (active) {
        p.setPen(QPen(accent(), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rf.adjusted(1, 1, -1, -1), 1.5, 1.5);
    }
    p.restore();
}

void minusSign(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    // A third of the shorter side, at least 3: a zone of 24 by 18 gets a stroke of 6, plus its
    // round caps. plusSign() uses the same rule, so the two match in equal zones.
    const int s = std::max(3, std::min(r.width(), r.height()) / 3);
    const QPointF m = QRectF(r).center();
    p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(m.x() - s / 2.0, m.y()), QPointF(m.x() + s / 2.0, m.y()));
    p.restore();
}

void plusSign(QPainter& p, const QRect& r, const QColor& c)
{
    p.save();
    const int s = std::max(3, std::min(r.width(), r.height()) / 3);
    const QPointF m = QRectF(r).center();
    p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(m.x() - s / 2.0, m.y()), QPointF(m.x() + s / 2.0, m.y()));
    p.drawLine(QPointF(m.x(), m.y() - s / 2.0), QPointF(m.x(), m.y() + s / 2.0));
    p.restore();
}

} // namespace res::paint
