#pragma once
// Finds texts that do not fit where they are drawn and controls that lie on each
// other, in any window of the program.
//
// Texts are judged from what the controls really paint, owner-drawn ones
// included: every control is rendered on its own into a paint device that keeps
// each text the painter draws, with the text's extent in the font's advance and
// the clip the painter had at that moment (drawText with a rectangle clips to that
// rectangle, a style clips to the control's label area). A text fits when its
// extent lies inside that clip and inside the control itself.
//
// A control that paints a ground picture of the skin must be covered by its
// pictures edge to edge (a window grown past its picture included).
//
// Overlaps are judged between visible siblings: two controls whose rectangles
// cross are a fault unless one is a frame around the other (a group box, a
// picture or a plain frame that holds the other whole) or the pair is named as
// meant.

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace layoutprobe {

// One text a control drew, in the control's own coordinates.
struct DrawnText {
    QString text;
    QRectF extent; // advance × (ascent + descent) at the baseline
    QRectF clip; // the painter's clip (the control's rectangle when none)
    QString face; // the family the font resolved to
};

// Everything `w` alone paints (its children not included).
std::vector<DrawnText> drawnTexts(QWidget* w);

struct Finding {
    QString where; // path of object names / classes from the window
    QString what;
};

// A pair of sibling controls that are meant to lie on each other; a control is
// named by "class#objectName" or "class" (any object name).
struct MeantOverlap {
    QString first;
    QString second;
};

struct CheckOptions {
    std::vector<MeantOverlap> meantOverlaps;
    // Lists (scroll areas, named as in MeantOverlap) whose content is meant to
    // scroll: texts they cut at the edge of their view are not faults. Any other
    // list must show all it holds.
    QStringList scrollingLists;
    // Pixels a text may pass its clip (antialiasing, rounding of the advance).
    double slack = 1.0;
    // The faces texts may be drawn in (empty: any).
    QStringList faces;
};

// Checks `window` and every visible control in it.
std::vector<Finding> check(QWidget* window, const CheckOptions& options = {});

// The control tree under `w` with the texts each control draws (for looking into
// a finding).
QString dump(QWidget* w, int depth = 0);

// One line per finding, for a failure message.
QString describe(const std::vector<Finding>& findings);

} // namespace layoutprobe
