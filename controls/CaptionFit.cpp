#include "controls/CaptionFit.h"

#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

namespace captionfit {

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

} // namespace captionfit
