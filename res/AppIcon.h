#pragma once
// The program's icon: a graphite tile with the blue response curve of an equaliser
// above three fader caps, in the skin's colours. One drawing serves every size: the
// windows' icon, the about box's picture and the PNG files installed for the desktop
// (written at build time by the icon generator in packaging/).

#include <QIcon>
#include <QImage>
#include <QRectF>

class QPainter;

namespace res {

// Skin id of the icon as the about box shows it.
constexpr int kAboutIconId = 128;

// Draws the icon into the square `r` (layout pixels). Small squares leave out the
// details that would only blur at their size.
void paintAppIcon(QPainter& p, const QRectF& r);
// The icon as a picture of `side` x `side` layout pixels at a device pixel ratio.
QImage appIconImage(int side, qreal ratio = 1.0);
// The icon for windows and the desktop, drawn at the size and ratio asked for when
// it is asked for (nothing is drawn beforehand).
QIcon appIcon();

} // namespace res
