#include "controls/CaptionFit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cmath>

namespace captionfit {

namespace {

// The columns at each side of a skin picture that belong to its frame (the edge line
// and the ends of the ground's grain); the column inside them is the plain ground.
constexpr int kFrameColumns = 4;

} // namespace

QFont TitleBarFont()
{
    return QFont(QStringLiteral("Sans"), 8, QFont::Bold);
}

int CaptionWidth(const QWidget* window)
{
    return static_cast<int>(std::ceil(QFontMetricsF(TitleBarFont()).horizontalAdvance(window->windowTitle())))
        + kTitleBarReserve;
}

void FitCaption(QWidget* window)
{
    const int need = CaptionWidth(window);
    const int grow = need - window->width();
    if (grow <= 0)
        return;
    for (QObject* obj : window->children()) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (w != nullptr && !w->isWindow())
            w->move(w->x() + grow / 2, w->y());
    }
    const bool fixed = window->minimumWidth() == window->maximumWidth();
    if (fixed)
        window->setFixedWidth(need);
    else
        window->resize(need, window->height());
}

void PaintBackground(QPainter& p, const QWidget* window, const QPixmap& picture)
{
    const QSizeF size = picture.deviceIndependentSize();
    const int w = qRound(size.width());
    const int h = qRound(size.height());
    const int grow = window->width() - w;
    if (grow <= 0 || w <= 2 * kFrameColumns + 2) {
        p.drawPixmap(0, 0, picture);
        return;
    }
    // Source rectangles count the picture's own pixels.
    const qreal ratio = picture.devicePixelRatio();
    const auto piece = [&](int x, int width, int from, int fromWidth) {
        p.drawPixmap(QRectF(x, 0, width, h), picture, QRectF(from * ratio, 0, fromWidth * ratio, h * ratio));
    };
    // The same offset FitCaption moved the controls by.
    const int shift = grow / 2;
    const int e = kFrameColumns;
    piece(0, e, 0, e);
    piece(e, shift, e, 1);
    piece(shift + e, w - 2 * e, e, w - 2 * e);
    piece(shift + w - e, grow - shift, w - e - 1, 1);
    piece(window->width() - e, e, w - e, e);
}

} // namespace captionfit
