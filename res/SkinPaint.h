#pragma once
// The drawing vocabulary of the skin, shared by every skin source file so that all
// pictures form one look: a dark graphite surface, thin bevels, a cool blue accent
// for "on" and focus, amber for warnings, and Liberation Sans captions.

#include "res/Skin.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

namespace res::paint {

// Palette.
QColor surface(); // page and strip background
QColor surfaceRaised(); // button face
QColor surfaceSunken(); // wells, fader slots, fields
QColor edgeLight();
QColor edgeDark();
QColor textNormal();
QColor textDim();
QColor accent(); // blue: checked, active, focus
QColor accentWarm(); // amber: mute, warnings, locked
QColor accentGreen(); // link up, signal

// A vertical gradient background panel with a faint grid and a title strip
// (title may be empty).
// `maxBar`: the tallest the title bar may be (a page whose controls start near its
// top keeps its title above them).
void panel(QPainter& p, const QRect& r, const QString& title = QString(), SkinLang lang = SkinLang::Any,
    int maxBar = 22);
// A rounded button face in the given state; `tint` colours the checked states
// (invalid: accent()).
void buttonFace(QPainter& p, const QRect& r, SkinState state, const QColor& tint = QColor());
// Centred caption baked into a picture. `pixelSize` 0 picks one from the height.
void caption(QPainter& p, const QRect& r, const QString& text, SkinLang lang, const QColor& colour, int pixelSize = 0,
    bool bold = true);
// The caption size (as caption() picks it from r's height when `pixelSize` is 0) that
// lets every text of `texts` fit r, so a family of buttons bakes its words alike
// instead of each shrinking on its own.
int fittingCaptionSize(const QRect& r, const QStringList& texts, SkinLang lang, bool bold = true, int pixelSize = 0);
// The size the Chinese words of a small face start from (before they shrink to fit
// its width): two thirds of its height. An ideograph needs more pixels than a capital
// to be read, and the default start leaves two of them at 7 or 8 pixels in a face
// whose English words get as much or more.
int chineseCaptionStart(int faceHeight);
// A caption size for a family of pictures: a fixed size (0: each caption picks its
// own), or fittingCaptionSize() of the family's texts, measured when the first
// picture of the family is drawn rather than when the skin registers it, so a
// language's face is only loaded once one of its pictures is wanted. Copies share
// the one measurement; safe to read from the threads that prebuild pictures.
class CaptionSize {
public:
    CaptionSize(int px = 0) // NOLINT(google-explicit-constructor): a plain size stands as it is
        : m_px(px)
    {
    }
    static CaptionSize fitting(
        const QRect& r, const QStringList& texts, SkinLang lang, bool bold = true, int pixelSize = 0);
    int px() const;

private:
    struct Fit;
    std::shared_ptr<Fit> m_fit;
    int m_px = 0;
};
// A recessed slot (fader channel, field well).
void well(QPainter& p, const QRect& r);
// Tick marks beside a vertical slot.
void ticks(QPainter& p, const QRect& slot, int count, bool bothSides = true);
// A fader cap filling r; `active` draws the lit cap.
void faderCap(QPainter& p, const QRect& r, bool vertical, bool active, bool disabled = false);
// Chevrons for minus / plus zones.
void minusSign(QPainter& p, const QRect& r, const QColor& c);
void plusSign(QPainter& p, const QRect& r, const QColor& c);

// The skin's font for baked captions: Liberation Sans, or WenQuanYi Micro Hei for
// Chinese text.
QFont captionFont(SkinLang lang, int pixelSize, bool bold);

} // namespace res::paint
