#pragma once
// Fitting the texts of a dialog into the rectangles its template gives them. The
// template fixes every control's size in dialog units; a text that would not fit is
// drawn in a smaller size of the same face, never cut and never moved.

#include <QFont>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace textfit {

// The width a one-line edit field has for its text: its own width less the two
// pixels the line edit keeps clear on each side and any text margins.
int fieldTextWidth(const QLineEdit& field);

// `base` at the largest pixel size (never above its own) at which every text is at
// most `width` pixels wide; no smaller than `minPixels`.
QFont fitted(const QFont& base, const QStringList& texts, int width, int minPixels = 7);

// The texts `field` shows for every raw value in min..max, in the field's own unit
// mode, scale, offset and suffix (as it formats them now). The field's value is
// restored afterwards.
QStringList fieldTexts(QLineEdit& field, int min, int max);

// Gives `field` the largest size of `base` at which all of `texts` fit its text area.
void fitField(QLineEdit& field, const QFont& base, const QStringList& texts);

// Dialogs with a caption and a close button only, as a modal frame with a system
// menu shows them: no icon, minimise or maximise buttons take the caption's room.
void captionWithCloseOnly(QWidget& dialog);

} // namespace textfit
