/*
 * Draws the program's icon as vectors at whatever size is asked for. The work goes through
 * paintAppIcon, which paints a tile, then the response curve and, on large enough squares, the
 * faders. The icon engine, the ready-made image and the skin entry differ just in how they set up
 * the target. Details are chosen by the side in layout pixels, so a higher pixel ratio adds
 * sharpness but no further details.
 */
#include "res/AppIcon.h"

#include "res/Skin.h"
#include "res/SkinPaint.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

#include <algorithm>

namespace res {

namespace {

// Below these sides a detail is less than a pixel wide and only muddies the tile.
constexpr qreal kGridSide = 40;
constexpr qreal kFaderSide = 30;

// The response: a low shelf, a bell, a dip and a rising top end, in the tile's unit
// square (y grows downwards).
QPainterPath responsePath(const QRectF& a)
{
    // Maps fractions to the area: with 100 x 40 at the origin, at(0.32, 0.18) is the point (32,
    // 7.2).
    auto at = [&a](qreal x, qreal y) { return QPointF(a.left() + x * a.width(), a.top() + y * a.height()); };
    QPainterPath path(at(0.0, 0.62));
    // The control points on both sides of each inner joint share its height, so the tangent is
    // level there and the segments meet without a kink.
    path.cubicTo(at(0.12, 0.62), at(0.16, 0.18), at(0.32, 0.18));
    path.cubicTo(at(0.46, 0.18), at(0.50, 0.80), at(0.66, 0.80));
    path.cubicTo(at(0.80, 0.80), at(0.86, 0.40), at(1.0, 0.34));
    return path;
}

void paintTile(QPainter& p, const QRectF& tile, qreal side)
{
    const qreal radius = side * 0.19;
    const qreal edge = std::max<qreal>(1.0, side / 64.0);
    QLinearGradient ground(tile.topLeft(), tile.bottomLeft());
    ground.setColorAt(0.0, paint::surfaceRaised().lighter(125));
    ground.setColorAt(0.55, paint::surface());
    ground.setColorAt(1.0, paint::surfaceSunken());
    p.setPen(QPen(paint::edgeDark(), edge));
    p.setBrush(ground);
    // A pen straddles its path, so moving in by half its width keeps the outline within the tile.
    const qreal inset = edge / 2.0;
    p.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), radius, radius);
    // The top bevel of the skin's buttons.
    p.setPen(QPen(QColor(255, 255, 255, 46), edge));
    p.setBrush(Qt::NoBrush);
    // The outline fills the first edge width; centring this line at 1.5 puts it directly below.
    const qreal y = tile.top() + edge * 1.5;
    p.drawLine(QPointF(tile.left() + radius, y), QPointF(tile.right() - radius, y));
}

void paintCurve(QPainter& p, const QRectF& area, qreal side)
{
    if (side >= kGridSide) {
        p.setPen(QPen(QColor(255, 255, 255, 22), std::max<qreal>(1.0, side / 96.0)));
        for (int i = 1; i <= 3; ++i) {
            const qreal y = area.top() + area.height() * i / 4.0;
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }
    const QPainterPath curve = responsePath(area);
    // The band under the curve, fading towards the faders.
    QPainterPath under = curve;
    // The curve ends on the right edge, so going through both bottom corners and closing up the
    // left edge gives a fillable shape.
    under.lineTo(area.bottomRight());
    under.lineTo(area.bottomLeft());
    under.closeSubpath();
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    QColor top = paint::accent();
    top.setAlpha(110);
    QColor bottom = paint::accent();
    bottom.setAlpha(0);
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(under);
    // drawPath would fill even this open curve, so the brush goes before the strokes.
    p.setBrush(Qt::NoBrush);
    const qreal width = std::max<qreal>(1.6, side * 0.06);
    if (side >= kGridSide) {
        QColor glow = paint::accent();
        glow.setAlpha(60);
        p.setPen(QPen(glow, width * 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(curve);
    }
    p.setPen(QPen(paint::accent().lighter(130), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);
}

void paintFaders(QPainter& p, const QRectF& area, qreal side)
{
    // Three slots with their caps at three heights, as on the output strips.
    const qreal slot = std::max<qreal>(1.0, side * 0.035);
    const QSizeF cap(area.width() * 0.22, std::max<qreal>(2.0, area.height() * 0.30));
    const qreal levels[] = { 0.62, 0.25, 0.48 };
    for (int i = 0; i < 3; ++i) {
        const qreal x = area.left() + area.width() * (i + 0.5) / 3.0;
        p.setPen(Qt::NoPen);
        p.setBrush(paint::edgeDark());
        p.drawRoundedRect(QRectF(x - slot / 2.0, area.top(), slot, area.height()), slot / 2.0, slot / 2.0);
        // The level scales the free travel, not the slot height, so the cap stays within the area:
        // 24 high gives a cap of 7.2, a travel of 16.8 and, at 0.25, an offset of 4.2.
        const qreal y = area.top() + (area.height() - cap.height()) * levels[i];
        paint::faderCap(p, QRectF(QPointF(x - cap.width() / 2.0, y), cap).toAlignedRect(), true, i == 1);
    }
}

class AppIconEngine : public QIconEngine {
public:
    // Mode and state are ignored: a disabled icon looks like a normal one.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const qreal side = std::min(rect.width(), rect.height());
        const QRectF square(
            rect.left() + (rect.width() - side) / 2.0, rect.top() + (rect.height() - side) / 2.0, side, side);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        paintAppIcon(*painter, square);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(scale);
        {
            // The inner block ends the painter before the image is moved into the pixmap.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);
            const qreal side = std::min(size.width(), size.height());
            paintAppIcon(p, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
        }
        return QPixmap::fromImage(std::move(img));
    }

    QIconEngine* clone() const override { return new AppIconEngine; }
    QString key() const override { return QStringLiteral("dsp-tuner-icon"); }
    bool isNull() override { return false; }
};

} // namespace

// A rectangle that is not square is filled from its top left by the shorter side; centring is left
// to the caller, as are the antialiasing hints.
void paintAppIcon(QPainter& p, const QRectF& r)
{
    const qreal side = std::min(r.width(), r.height());
    if (side <= 0)
        return;
    p.save();
    // The tile leaves the margin the desktop's icons keep around their shapes.
    const qreal margin = side * 0.06;
    const QRectF tile(r.left() + margin, r.top() + margin, side - 2 * margin, side - 2 * margin);
    paintTile(p, tile, side);
    const qreal inner = tile.width() * 0.14;
    const bool faders = side >= kFaderSide;
    // Without faders the curve takes their room: it spans 0.22 to 0.74 of the tile height instead
    // of 0.16 to 0.56. The faders start at 0.64, which leaves a gap.
    const QRectF curveArea(tile.left() + inner, tile.top() + tile.height() * (faders ? 0.16 : 0.22),
        tile.width() - 2 * inner, tile.height() * (faders ? 0.40 : 0.52));
    paintCurve(p, curveArea, side);
    if (faders) {
        const QRectF faderArea(
            tile.left() + inner, tile.top() + tile.height() * 0.64, tile.width() - 2 * inner, tile.height() * 0.24);
        paintFaders(p, faderArea, side);
    }
    p.restore();
}

QImage appIconImage(int side, qreal ratio)
{
    // Rounded up so a fractional ratio cuts nothing off: 33 at 1.25 is 41.25, hence 42 pixels.
    const int pixels = qCeil(side * ratio);
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(ratio);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    paintAppIcon(p, QRectF(0, 0, side, side));
    // Ended by hand, as the painter would otherwise still be open on the image when it is
    // returned.
    p.end();
    return img;
}

QIcon appIcon()
{
    // The QIcon takes ownership of the engine.
    return QIcon(new AppIconEngine);
}

void registerIconSkin(Skin& skin)
{
    SkinEntry e;
    e.id = kAboutIconId;
    e.size = QSize(32, 32);
    e.role = QStringLiteral("program icon");
    // The size comes from the entry passed in, so the lambda captures nothing and can run on a
    // copied entry.
    e.paint = [](QPainter& p, const SkinEntry& en) { paintAppIcon(p, QRectF(QPointF(0, 0), en.size)); };
    skin.add(std::move(e));
}

} // namespace res
