#pragma once
// Fixed-size dialogs were measured for a desktop whose title bar font is narrow;
// this desktop's title bar (bold 8-point sans beside an icon and three buttons)
// cuts a long caption in the middle. A dialog whose caption would not fit grows
// to the caption's width and keeps its controls centred, so the words stay as
// they are and nothing moves relative to anything else.

#include <QFont>

class QPainter;
class QPixmap;
class QWidget;

namespace captionfit {

// Pixels of a title bar that are not the caption's: icon, three buttons, their gaps
// and the label's margins (the desktop cuts a 184-px caption below 298 px).
inline constexpr int kTitleBarReserve = 114;

// The face the desktop draws captions in.
QFont TitleBarFont();

// The width the window needs for its caption (its current title).
int CaptionWidth(const QWidget* window);

// Widens a fixed-size window to CaptionWidth when it is narrower, moving its
// controls right by half the growth. Call after the caption is set.
void FitCaption(QWidget* window);

// Paints a window's skin picture over the whole window. A window as wide as its
// picture gets the picture as it is; a window widened by FitCaption gets it centred
// as its controls are, with the picture's frame at the window's own edges and the
// column just inside each frame drawn across the added width, so title bar and
// ground run edge to edge and no band of another colour shows at the sides.
void PaintBackground(QPainter& p, const QWidget* window, const QPixmap& picture);

} // namespace captionfit
