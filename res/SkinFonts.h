#pragma once
// Fonts. The windows ask for faces by the names the templates use (Arial, Times New
// Roman, the Chinese system faces); this machine has metric-compatible stand-ins,
// so every layout that was measured against the original faces still fits.

#include <QFont>
#include <QString>

namespace res {

inline constexpr const char* kSansFace = "Liberation Sans"; // for Arial
inline constexpr const char* kSerifFace = "Liberation Serif"; // for Times New Roman
inline constexpr const char* kChineseFace = "WenQuanYi Micro Hei"; // for the Chinese faces

// The installed face that stands in for `face` (unknown faces are returned as given).
QString substituteFace(const QString& face);
// Registers the stand-ins with Qt's font substitution once, so QFont("Arial") also
// resolves to them. Idempotent; the skin calls it on first use.
void installFontSubstitutions();
// A font of the given face and pixel height (the absolute value of a font-creation
// height), with the Chinese face as fallback for glyphs the face lacks.
// `weight` is 100..900 as the templates give it (400 normal, 700 bold).
QFont skinFont(const QString& face, int pixelHeight, int weight = 400, bool italic = false);
// The program's one face for every window that sets no font of its own (stock
// dialogs, plain labels and edits): the skin's Latin face at 9 points with the
// Chinese face as fallback. Installed as the application font at start-up, after
// the substitutions, so no window falls back to the platform's own face.
QFont applicationFont();
void installApplicationFont();
// A template font given in points (dialog templates) at 96 DPI.
QFont templateFont(const QString& face, int pointSize, int weight = 400);

// The font configuration's own set-up (reading its configuration files, about a
// tenth of the start-up) needs no application object: startFontConfigWarmUp runs it
// on a helper thread, from the start of the program; finishFontConfigWarmUp waits
// for it (any thread, any number of times; nothing when none was started). Without
// the font configuration library nothing is done: the fonts set it up themselves.
void startFontConfigWarmUp();
void finishFontConfigWarmUp();

} // namespace res
