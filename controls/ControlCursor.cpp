/*
 * Hands out the cursor for clickable controls through one replaceable provider; when it yields no
 * cursor, the arrow is set instead.
 */
#include "controls/ControlCursor.h"

#include <QWidget>

namespace ctlcursor {

namespace {
Provider& provider()
{
    // Built on first use, hence ready whenever the first caller arrives.
    static Provider p;
    return p;
}
} // namespace

std::optional<QCursor> handCursor()
{
    if (provider())
        return provider()();
    return QCursor(Qt::PointingHandCursor);
}

void setProvider(Provider p)
{
    provider() = std::move(p);
}

bool applyHandCursor(QWidget* w, bool wanted)
{
    if (wanted) {
        if (auto c = handCursor()) {
            w->setCursor(*c);
            return true;
        }
    }
    w->setCursor(Qt::ArrowCursor);
    return false;
}

} // namespace ctlcursor
