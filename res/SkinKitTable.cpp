#include "res/SkinKitTable.h"

#include "res/DialogUnits.h"
#include "res/Skin.h"
#include "res/SkinPaint.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <initializer_list>
#include <vector>

namespace res {

namespace {

namespace sp = paint;
using S = SkinState;
using L = SkinLang;

// Dialog-unit bases of the template fonts (Liberation stand-ins at 96 DPI).
const DialogUnits kArial7(5, 10); // output strip, output page, phase dialog
const DialogUnits kSansSerif8(6, 12); // master strip, delay-unit selector
const DialogUnits kViewUnits(6, 14); // main view form (its 852 x 255 page frame is 1280 x 466 px)
const DialogUnits kSystem10(8, 16); // channel curve toggles
const DialogUnits kArial8(6, 12); // level page

// ---- sizes -------------------------------------------------------------------
const QSize kStripSize(91, 210);
const QSize kMasterSize(94, 203);
const QSize kPageSize(1280, 466);
const QSize kViewSize(1282, 732);
// 40 x 65 DU tall, but only as wide as the thumb's travel (margin 5 + thumb 40): the
// strip's field and buttons begin at 37 DU (46 px), where the fader's picture ends.
const QSize kStripFaderChannel(45, 81);
const QSize kFaderThumb(40, 14); // strip and master thumb (margins 5 and 30 from the left)
const QSize kMasterFaderChannel(76, 112);
const QSize kBandFaderChannel(22, 120);
const QSize kBandThumb(18, 10);
const QSize kInputBandChannel(36, 120);
const QSize kMixerChannel(46, 14); // between the field and the last row's button
const QSize kMixerThumb(9, 12);
// The phase dialog's faders stand at fixed places; 190 pixels keep the third one,
// with its frame, inside the dialog.
const QSize kPhaseChannel(190, 130);
const QSize kPhaseThumb(40, 60);
// The axis is one flat colour and the waveform thumbs stand on the same colour, so
// a thumb drawn without transparency shows no box over the axis.
const QColor kPhaseWell(0x1b, 0x1d, 0x21);
constexpr int kPhaseThumbTop = 62; // the faders' top margin
// Level page faders: the thumb stands at the template's left margin (38 for the
// inputs, 35 for the outputs), so each channel is wide enough to hold the whole
// thumb there, with its slot under the thumb's middle.
const QSize kLevelPageInputChannel(58, 105);
const QSize kLevelPageOutputChannel(56, 105);
const QSize kSpinSize(110, 22); // output page delay fields
const QSize kLevelPageSpinSize(66, 15); // 44 x 10 DU at Arial 8
const QSize kPhaseLampSize = kArial7.size(24, 11); // the strip's phase button and the polarity pictures

// ---- painters ----------------------------------------------------------------

// Twelve distinct, calm colours: link groups and channel curves.
QColor groupColour(int i)
{
    static const std::array<QColor, 12> c
        = { QColor(0x3d, 0x9b, 0xe9), QColor(0xe9, 0x5d, 0x4f), QColor(0x4c, 0xc3, 0x6a), QColor(0xf0, 0xa0, 0x30),
              QColor(0xa8, 0x6c, 0xe0), QColor(0x2e, 0xc4, 0xc4), QColor(0xe0, 0x6c, 0xb4), QColor(0xc8, 0xc8, 0x50),
              QColor(0x70, 0x90, 0xff), QColor(0xff, 0x8a, 0x65), QColor(0x8b, 0xc3, 0x4a), QColor(0xb0, 0xb0, 0xb0) };
    return c[static_cast<std::size_t>(((i % 12) + 12) % 12)];
}

QRect full(const SkinEntry& e)
{
    return QRect(QPoint(0, 0), e.size);
}

bool isChecked(S s)
{
    return s == S::Checked || s == S::CheckedHover || s == S::CheckedPressed || s == S::DisabledChecked;
}

QColor captionColour(S s)
{
    if (s == S::Disabled || s == S::DisabledChecked)
        return sp::textDim();
    return isChecked(s) || s == S::Active ? QColor(Qt::white) : sp::textNormal();
}

void paintButton(QPainter& p, const SkinEntry& e)
{
    sp::buttonFace(p, full(e), e.state, e.accent);
    sp::caption(p, full(e).adjusted(2, 0, -2, 0), e.text, e.lang, captionColour(e.state));
}

// A face too narrow for the margins of paintButton: the words may reach one column
// inside its border, and Chinese words start from the size the face's height allows.
void paintNarrowButton(QPainter& p, const SkinEntry& e)
{
    sp::buttonFace(p, full(e), e.state, e.accent);
    const int start = e.lang == L::Chinese ? sp::chineseCaptionStart(e.size.height()) : 0;
    sp::caption(p, full(e), e.text, e.lang, captionColour(e.state), start);
}

// A status lamp at the left, the caption at the right: buttons whose state is a
// setting (polarity, lock, link, mixer) rather than an action.
QRect lampRect(const QRect& r)
{
    const int d = std::max(4, r.height() / 3);
    return QRect(r.left() + 3, r.center().y() - d / 2, d, d);
}

// The words take the rest of the face: the lamp is small, the words are what is read.
// They keep two empty columns after the lamp's rim (its outline reaches one column
// past lampRect) and one inside the face's border; caption() keeps two columns of its
// rect free at each side, so the rect reaches two columns past the words' room.
QRect lampCaptionRect(const QRect& r)
{
    const int rim = lampRect(r).right() + 1;
    const int first = rim + 3;
    const int last = r.right() - 2;
    return QRect(QPoint(first - 2, r.top()), QPoint(last + 2, r.bottom()));
}

// `px` 0: the caption picks its own size.
void paintLamp(QPainter& p, const SkinEntry& e, bool lit, const sp::CaptionSize& px = {})
{
    const QRect r = full(e);
    sp::buttonFace(p, r, isChecked(e.state) ? S::Normal : e.state);
    if (e.state == S::CheckedHover)
        sp::buttonFace(p, r, S::Hover);
    const QRect lamp = lampRect(r);
    const int d = lamp.width();
    const QColor on = e.accent.isValid() ? e.accent : sp::accent();
    p.setPen(QPen(sp::edgeDark(), 1));
    p.setBrush(lit ? on : QColor(0x2a, 0x2d, 0x32));
    p.drawEllipse(lamp);
    if (lit) {
        p.setBrush(QColor(255, 255, 255, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(lamp.adjusted(1, 1, -d / 2, -d / 2));
    }
    sp::caption(p, lampCaptionRect(r), e.text, e.lang, lit ? QColor(Qt::white) : captionColour(e.state), px.px());
}

// A pressed picture that the button also shows while checked (its checked id is the
// pressed one): the lamp is lit, so a checked toggle never looks off.
SkinPainter litPressedLamp(const sp::CaptionSize& px)
{
    return [px](QPainter& p, const SkinEntry& e) { paintLamp(p, e, true, px); };
}

SkinPainter lampPainter(const sp::CaptionSize& px)
{
    return [px](QPainter& p, const SkinEntry& e) { paintLamp(p, e, isChecked(e.state), px); };
}

// The Chinese words of a phase or polarity lamp ("正相", "反相"): one size for both,
// from the size the face's height allows.
sp::CaptionSize chinesePhaseSize(QSize face)
{
    return sp::CaptionSize::fitting(lampCaptionRect(QRect(QPoint(0, 0), face)),
        { QStringLiteral("正相"), QStringLiteral("反相") }, L::Chinese, true, sp::chineseCaptionStart(face.height()));
}

void speakerIcon(QPainter& p, const QRect& r, const QColor& c, bool crossed)
{
    p.save();
    const qreal h = r.height() * 0.6, cx = r.center().x() - h * 0.35, cy = r.center().y();
    QPainterPath path;
    path.moveTo(cx - h * 0.45, cy - h * 0.2);
    path.lineTo(cx - h * 0.15, cy - h * 0.2);
    path.lineTo(cx + h * 0.2, cy - h * 0.5);
    path.lineTo(cx + h * 0.2, cy + h * 0.5);
    path.lineTo(cx - h * 0.15, cy + h * 0.2);
    path.lineTo(cx - h * 0.45, cy + h * 0.2);
    path.closeSubpath();
    p.fillPath(path, c);
    p.setPen(QPen(crossed ? QColor(0xff, 0x4a, 0x3d) : c, 1.4, Qt::SolidLine, Qt::RoundCap));
    if (crossed) {
        p.drawLine(QPointF(cx + h * 0.4, cy - h * 0.3), QPointF(cx + h * 0.9, cy + h * 0.3));
        p.drawLine(QPointF(cx + h * 0.4, cy + h * 0.3), QPointF(cx + h * 0.9, cy - h * 0.3));
    } else {
        p.drawArc(QRectF(cx, cy - h * 0.35, h * 0.6, h * 0.7), -50 * 16, 100 * 16);
        p.drawArc(QRectF(cx - h * 0.1, cy - h * 0.6, h * 1.0, h * 1.2), -50 * 16, 100 * 16);
    }
    p.restore();
}

void paintMute(QPainter& p, const SkinEntry& e, bool muted)
{
    const QRect r = full(e);
    sp::buttonFace(p, r, e.state, muted ? QColor(0xa0, 0x30, 0x28) : QColor());
    speakerIcon(
        p, r, muted ? QColor(0xff, 0xd0, 0xc8) : sp::accentGreen().lighter(e.state == S::Hover ? 120 : 100), muted);
}

// Thumbs stand on the channels' own background colour, so an opaque thumb shows no
// corners and a transparent one loses them through its corner pixel.
const QColor kThumbKey = QColor(0x23, 0x26, 0x2b).darker(108);

// Vertical fader slot with a dB scale, the "active" twin lit in the accent colour.
void paintVerticalChannel(QPainter& p, const SkinEntry& e, int slotX, int marginTop, int marginBottom, bool active)
{
    const QRect r = full(e);
    p.fillRect(r, kThumbKey);
    const QRect slot(slotX - 2, marginTop + 4, 5, r.height() - marginTop - marginBottom - 8);
    sp::ticks(p, slot, 9, true);
    sp::well(p, slot);
    if (active) {
        p.setPen(Qt::NoPen);
        p.setBrush(sp::accent());
        p.drawRoundedRect(QRectF(slot).adjusted(1.5, 1.5, -1.5, -1.5), 1, 1);
    }
}

void paintHorizontalChannel(QPainter& p, const SkinEntry& e, bool current)
{
    const QRect r = full(e);
    p.fillRect(r, current ? sp::surface().lighter(112) : sp::surface().darker(110));
    const QRect slot(3, r.height() / 2 - 2, r.width() - 6, 4);
    sp::well(p, slot);
    p.setPen(current ? sp::accent() : sp::textDim().darker(150));
    for (int i = 0; i <= 4; ++i) {
        const int x = slot.left() + (slot.width() - 1) * i / 4;
        p.drawLine(x, 1, x, 2);
        p.drawLine(x, r.height() - 3, x, r.height() - 2);
    }
}

void paintThumb(QPainter& p, const SkinEntry& e, bool vertical, bool active, bool disabled, bool keyed)
{
    const QRect r = full(e);
    if (keyed) {
        // Hard edges: antialiased ones would blend into the key colour and leave a
        // fringe that no longer matches the corner pixel.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(r, kThumbKey);
    }
    sp::faderCap(p, r, vertical, active, disabled);
}

void paintPhaseAxis(QPainter& p, const SkinEntry& e)
{
    const QRect r = full(e);
    p.setPen(QPen(sp::edgeDark(), 1));
    p.setBrush(kPhaseWell);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    // The dotted line (the unprocessed input) runs through the thumbs' centre.
    p.setPen(QPen(sp::textDim().darker(130), 1, Qt::DotLine));
    const int mid = kPhaseThumbTop + kPhaseThumb.height() / 2;
    p.drawLine(6, mid, r.width() - 6, mid);
    p.setPen(QPen(sp::textDim(), 1));
    p.drawLine(27, r.height() - 5, r.width() - 25, r.height() - 5);
    for (int i = 0; i <= 8; ++i) {
        const int x = 27 + (r.width() - 52) * i / 8;
        p.drawLine(x, r.height() - 7, x, r.height() - 3);
    }
}

// A waveform thumb: the axis colour around a slim handle, the dotted input line
// continued through it, the processed wave on top.
void paintWave(QPainter& p, const SkinEntry& e, bool inverted, const QColor& c)
{
    const QRect r = full(e);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, kPhaseWell);
    p.setPen(QPen(sp::textDim().darker(130), 1, Qt::DotLine));
    p.drawLine(0, r.center().y() + 1, r.width(), r.center().y() + 1);
    p.setRenderHint(QPainter::Antialiasing, true);
    sp::faderCap(p, QRect(r.left() + r.width() / 2 - 3, r.top() + 4, 6, r.height() - 8), false, false);
    QPainterPath wave;
    for (int x = 0; x < r.width(); ++x) {
        const double y = r.center().y() + (inverted ? 1 : -1) * std::sin(x * 6.2832 / r.width()) * r.height() * 0.3;
        if (x == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(c, 2));
    p.drawPath(wave);
}

void paintSpinZone(QPainter& p, const SkinEntry& e)
{
    const QRect r = full(e);
    const int w = static_cast<int>(r.width() / 5.5);
    sp::well(p, r);
    const QRect minus(0, 0, w, r.height()), plus(r.width() - w, 0, w, r.height());
    const bool active = e.state != S::ZoneNone;
    auto zone = [&](const QRect& z, bool lit) {
        sp::buttonFace(p, z.adjusted(1, 1, -1, -1), lit ? S::Checked : (active ? S::Hover : S::Normal));
    };
    zone(minus, e.state == S::ZoneMinus);
    zone(plus, e.state == S::ZonePlus);
    if (e.state == S::ZoneMiddle) {
        p.setPen(QPen(sp::accent(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r.adjusted(w, 1, -w - 1, -2)).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    const QColor ink = active ? sp::textNormal() : sp::textDim();
    sp::minusSign(p, minus, e.state == S::ZoneMinus ? QColor(Qt::white) : ink);
    sp::plusSign(p, plus, e.state == S::ZonePlus ? QColor(Qt::white) : ink);
}

void paintToggleDot(QPainter& p, const SkinEntry& e, bool on, bool hover, int number)
{
    const QRect r = full(e);
    sp::buttonFace(p, r, hover ? S::Hover : S::Normal);
    const QColor lit = on ? sp::accentGreen() : QColor(0x30, 0x33, 0x38);
    p.setPen(Qt::NoPen);
    p.setBrush(lit);
    p.drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 2, 2);
    sp::caption(p, r, QString::number(number), L::Any, on ? QColor(0x0b, 0x20, 0x10) : sp::textDim(), 8, true);
}

void paintSwatch(QPainter& p, const SkinEntry& e, int group, const QString& word)
{
    const QRect r = full(e);
    sp::buttonFace(p, r, S::Checked, groupColour(group - 1));
    sp::caption(p, r, word + QString::number(group), e.lang, Qt::white, 0, true);
}

void paintChannelToggle(QPainter& p, const SkinEntry& e, int output)
{
    const QRect r = full(e);
    const bool lit = e.state == S::Pressed;
    sp::buttonFace(p, r, lit ? S::Checked : e.state, groupColour(output).darker(140));
    // The curve's colour underlines the whole name, which keeps the face's width for
    // the words: all twelve names at one size, "CH12" as large as "CH1".
    p.setPen(QPen(groupColour(output), 2));
    p.drawLine(QPointF(5, r.height() - 3), QPointF(r.width() - 5, r.height() - 3));
    const QRect text = r.adjusted(1, 0, -1, -3);
    const int px = sp::fittingCaptionSize(text, { QStringLiteral("CH12") }, L::Any, true, 10);
    sp::caption(
        p, text, QStringLiteral("CH%1").arg(output + 1), L::Any, lit ? QColor(Qt::white) : sp::textNormal(), px);
}

// Backgrounds: one frame for strips, panels and pages.
// `maxBar`: the tallest the title bar may be.
void paintStrip(QPainter& p, const SkinEntry& e, int maxBar = 22)
{
    const QRect r = full(e);
    sp::panel(p, r, e.text, e.lang, maxBar);
    p.setPen(QColor(255, 255, 255, 12));
    p.drawLine(r.left() + 2, r.bottom() - 36, r.right() - 2, r.bottom() - 36);
}

void paintNoiseDialog(QPainter& p, const SkinEntry& e, const QString& upper, const QString& lower)
{
    const QRect r = full(e);
    sp::panel(p, r, e.text, e.lang);
    const QFont f = sp::captionFont(e.lang, 12, false);
    p.setFont(f);
    p.setPen(sp::textNormal());
    p.drawText(QRect(10, 36, 132, 20), Qt::AlignVCenter | Qt::AlignRight, upper);
    p.drawText(QRect(10, 77, 132, 20), Qt::AlignVCenter | Qt::AlignRight, lower);
    sp::well(p, QRect(144, 38, 48, 18));
    sp::well(p, QRect(144, 79, 48, 18));
}

void paintPhaseDialog(QPainter& p, const SkinEntry& e, const std::array<QString, 4>& t)
{
    const QRect r = full(e);
    sp::panel(p, r, QString(), e.lang);
    // One frame round each section's title, value row and fader; the dialog
    // centres the faders and value controls in them.
    const std::array<QRect, 3> sections = phaseDialogSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // A one-pixel outline covers one pixel more than its rectangle's size.
        const QRect sec = sections[i].adjusted(0, 0, -1, -1);
        p.setPen(QPen(sp::edgeLight(), 1));
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawRoundedRect(sec, 4, 4);
        sp::caption(p, QRect(sec.left(), sec.top() + 1, sec.width(), 18), t[i], e.lang, sp::accent().lighter(130), 13);
    }
    p.setFont(sp::captionFont(e.lang, 11, false));
    p.setPen(sp::textDim());
    p.drawText(QRect(10, r.height() - 26, r.width() - 20, 20), Qt::AlignCenter, t[3]);
}

} // namespace

std::array<QRect, 3> phaseDialogSections()
{
    // Three frames of one width with even room around them: the dialog's margins and
    // the two gaps are all the same.
    const int width = kArial7.size(542, 239).width(); // 678: (678 - 4 gaps) / 3 is whole
    constexpr int kGap = 9;
    const int frame = (width - 4 * kGap) / 3;
    constexpr int kTop = 62;
    constexpr int kHeight = 187;
    return { QRect(kGap, kTop, frame, kHeight), QRect(2 * kGap + frame, kTop, frame, kHeight),
        QRect(3 * kGap + 2 * frame, kTop, frame, kHeight) };
}

namespace {

// ---- registration helpers -------------------------------------------------------

struct Reg {
    Skin& skin;

    void add(int id, QSize size, const char* role, S state, L lang, const QString& text, SkinPainter paint,
        QColor accent = QColor(), bool rowUniform = false)
    {
        SkinEntry e;
        e.rowUniform = rowUniform;
        e.id = id;
        e.size = size;
        e.role = QString::fromLatin1(role);
        e.state = state;
        e.lang = lang;
        e.text = text;
        e.accent = accent;
        // Pictures are opaque, as bitmaps are: rounded corners show the surface
        // colour the controls stand on.
        e.paint = [inner = std::move(paint)](QPainter& p, const SkinEntry& en) {
            p.fillRect(full(en), sp::surface());
            inner(p, en);
        };
        skin.add(std::move(e));
    }
    void button(int id, QSize size, const char* role, S state, L lang, const QString& text, QColor accent = QColor())
    {
        add(id, size, role, state, lang, text, paintButton, accent);
    }
    // `px`: the caption size of the lamp's family (0: its own).
    void lamp(int id, QSize size, const char* role, S state, L lang, const QString& text, QColor accent = QColor(),
        const sp::CaptionSize& px = {})
    {
        add(id, size, role, state, lang, text, lampPainter(px), accent);
    }
    // Six ids in the button order (normal, hover, pressed, checked normal/hover/pressed).
    // `px` is the caption size of a lamp button (0: its own); a family of toggles
    // passes one size so that its words match.
    void six(std::initializer_list<int> ids, QSize size, const char* role, L lang, const QString& off,
        const QString& on, bool lampStyle = false, const sp::CaptionSize& px = {})
    {
        static const S states[6] = { S::Normal, S::Hover, S::Pressed, S::Checked, S::CheckedHover, S::CheckedPressed };
        const std::vector<int> list(ids);
        int i = 0;
        for (int id : ids) {
            const S st = states[i];
            if (!skin.contains(id) || i < 3) {
                const bool alsoChecked = i == 2 && list.size() > 3 && list[3] == id;
                if (lampStyle && alsoChecked)
                    add(id, size, role, st, lang, on, litPressedLamp(px));
                else if (lampStyle)
                    add(id, size, role, st, lang, isChecked(st) ? on : off, lampPainter(px));
                else
                    button(id, size, role, st, lang, isChecked(st) ? on : off);
            }
            ++i;
        }
    }
    void background(int id, QSize size, const char* role, L lang, const QString& title)
    {
        // Without a title every row of a strip is one colour between its ends.
        add(id, size, role, S::Background, lang, title, [](QPainter& p, const SkinEntry& e) { paintStrip(p, e); },
            QColor(), title.isEmpty());
    }
};

const QString kCn = QString();

void registerView(Reg& r)
{
    const QSize toggle = kViewUnits.size(38, 12);
    r.background(285, kViewSize, "view background", L::Chinese, QString());
    r.background(284, kViewSize, "view background", L::English, QString());
    r.background(1208, kViewSize, "view background, locked", L::Chinese, QStringLiteral("预置已锁定"));
    r.background(1209, kViewSize, "view background, locked", L::English, QStringLiteral("Preset locked"));
    // The view's toggles sit side by side: one caption size per language for all.
    const QRect toggleText = lampCaptionRect(QRect(QPoint(0, 0), toggle));
    const sp::CaptionSize cnPx = sp::CaptionSize::fitting(toggleText,
        { QStringLiteral("混音"), QStringLiteral("左右联调"), QStringLiteral("锁定"), QStringLiteral("已锁定") },
        L::Chinese);
    const sp::CaptionSize enPx = sp::CaptionSize::fitting(toggleText,
        { QStringLiteral("MIXER"), QStringLiteral("L/R LINK"), QStringLiteral("LOCK"), QStringLiteral("LOCKED") },
        L::English);
    r.six({ 1011, 1010, 1012, 1012, 1016, 1011 }, toggle, "mixer page toggle", L::Chinese, QStringLiteral("混音"),
        QStringLiteral("混音"), true, cnPx);
    r.six({ 1013, 1014, 1015, 1015, 1017, 1013 }, toggle, "mixer page toggle", L::English, QStringLiteral("MIXER"),
        QStringLiteral("MIXER"), true, enPx);
    r.six({ 1138, 1139, 1140, 1140, 1141, 1138 }, toggle, "left/right link toggle", L::Chinese,
        QStringLiteral("左右联调"), QStringLiteral("左右联调"), true, cnPx);
    r.six({ 1142, 1143, 1144, 1144, 1145, 1142 }, toggle, "left/right link toggle", L::English,
        QStringLiteral("L/R LINK"), QStringLiteral("L/R LINK"), true, enPx);
    r.six({ 1125, 1126, 1126, 1127, 1128, 1128 }, toggle, "preset lock", L::Chinese, QStringLiteral("锁定"),
        QStringLiteral("已锁定"), true, cnPx);
    r.six({ 1129, 1130, 1130, 1131, 1210, 1210 }, toggle, "preset lock", L::English, QStringLiteral("LOCK"),
        QStringLiteral("LOCKED"), true, enPx);
    const QSize small = kViewUnits.size(13, 10);
    r.add(4946, small, "minimise", S::Normal, L::Any, QString(), [](QPainter& p, const SkinEntry& e) {
        sp::buttonFace(p, full(e), e.state);
        sp::minusSign(p, full(e), sp::textNormal());
    });
    r.add(4947, small, "minimise", S::Hover, L::Any, QString(), [](QPainter& p, const SkinEntry& e) {
        sp::buttonFace(p, full(e), e.state);
        sp::minusSign(p, full(e), Qt::white);
    });
    auto closeGlyph = [](QPainter& p, const SkinEntry& e) {
        sp::buttonFace(p, full(e), e.state, QColor(0xc0, 0x3a, 0x2b));
        const QRectF c = QRectF(full(e)).adjusted(
            e.size.width() * 0.32, e.size.height() * 0.28, -e.size.width() * 0.32, -e.size.height() * 0.28);
        p.setPen(QPen(e.state == S::Hover ? QColor(Qt::white) : sp::textNormal(), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.bottomLeft(), c.topRight());
    };
    r.add(4948, small, "close", S::Normal, L::Any, QString(), closeGlyph);
    r.add(4949, small, "close", S::Hover, L::Any, QString(), closeGlyph);
    // Preset-name label: the caption is drawn by the button; the picture is a plate.
    const QSize plate = kViewUnits.size(50, 11);
    r.add(718, plate, "preset name plate", S::Disabled, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { sp::well(p, full(e)); });
    r.add(716, plate, "preset name plate", S::DisabledChecked, L::Any, QString(), [](QPainter& p, const SkinEntry& e) {
        sp::well(p, full(e));
        p.setPen(QPen(sp::accent(), 1));
        p.drawLine(3, e.size.height() - 3, e.size.width() - 4, e.size.height() - 3);
    });
    const QSize page = kViewUnits.size(80, 14);
    const char* pagesCn[3] = { "输出设置", "输入设置", "混音设置" };
    const char* pagesEn[3] = { "OUTPUT", "INPUT", "MIXER" };
    const int cnBase[3] = { 4310, 4313, 4316 };
    const int enBase[3] = { 4300, 4303, 4306 };
    for (int i = 0; i < 3; ++i) {
        r.button(cnBase[i], page, "page tab", S::Normal, L::Chinese, QString::fromUtf8(pagesCn[i]));
        r.button(cnBase[i] + 1, page, "page tab", S::Hover, L::Chinese, QString::fromUtf8(pagesCn[i]));
        r.button(cnBase[i] + 2, page, "page tab", S::Checked, L::Chinese, QString::fromUtf8(pagesCn[i]));
        r.button(enBase[i], page, "page tab", S::Normal, L::English, QString::fromLatin1(pagesEn[i]));
        r.button(enBase[i] + 1, page, "page tab", S::Hover, L::English, QString::fromLatin1(pagesEn[i]));
        r.button(enBase[i] + 2, page, "page tab", S::Checked, L::English, QString::fromLatin1(pagesEn[i]));
    }
    r.background(1135, kPageSize, "lock page", L::Chinese, QStringLiteral("预置已锁定"));
    r.background(1136, kPageSize, "lock page", L::English, QStringLiteral("Preset locked"));
}

void registerOutputPage(Reg& r)
{
    r.background(287, kPageSize, "output page background", L::Chinese, QString());
    r.background(286, kPageSize, "output page background", L::English, QString());
    // Band gain faders.
    r.add(610, kBandFaderChannel, "band fader channel", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintVerticalChannel(p, e, e.size.width() / 2 + 1, 1, 1, false); });
    r.add(611, kBandThumb, "band fader thumb", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, false, false, true); });
    r.add(613, kBandThumb, "band fader thumb", S::Active, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, true, false, true); });
    r.add(612, kBandThumb, "band fader thumb, outside the pass band", S::Disabled, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, false, true, true); });
    // Level fader of the page (hidden) and of the strips.
    r.add(281, kStripFaderChannel, "level fader channel", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintVerticalChannel(p, e, 25, 6, 5, false); });
    r.add(283, kStripFaderChannel, "level fader channel", S::Active, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintVerticalChannel(p, e, 25, 6, 5, true); });
    r.add(358, kFaderThumb, "level fader thumb", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, false, false, true); });
    r.add(280, kFaderThumb, "level fader thumb", S::Active, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, true, false, true); });
    r.add(282, kFaderThumb, "level fader thumb", S::Active, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, true, false, true); });
    // Step buttons of the delay fields.
    const S zones[4] = { S::ZoneNone, S::ZoneMinus, S::ZoneMiddle, S::ZonePlus };
    for (int i = 0; i < 4; ++i) {
        r.add(804 + i, kSpinSize, "delay step button", zones[i], L::Any, QString(), paintSpinZone);
        r.add(800 + i, kLevelPageSpinSize, "level page delay step button", zones[i], L::Any, QString(), paintSpinZone);
    }
    // Polarity (4001), also the strip's phase button and the phase dialog's.
    const QSize phase = kPhaseLampSize;
    const QSize outputPhase = kArial7.size(30, 11);
    const QString normalCn = QStringLiteral("正相"), invCn = QStringLiteral("反相");
    const QString normalEn = QStringLiteral("0°"), invEn = QStringLiteral("180°");
    const sp::CaptionSize phaseCn = chinesePhaseSize(phase);
    const sp::CaptionSize outputPhaseCn = chinesePhaseSize(outputPhase);
    const S six[6] = { S::Normal, S::Hover, S::Pressed, S::Checked, S::CheckedHover, S::CheckedPressed };
    for (int i = 0; i < 6; ++i) {
        r.lamp(4370 + i, phase, "polarity", six[i], L::English, i < 3 ? normalEn : invEn, sp::accentWarm());
        r.lamp(4380 + i, phase, "polarity", six[i], L::Chinese, i < 3 ? normalCn : invCn, sp::accentWarm(), phaseCn);
        r.lamp(
            4350 + i, outputPhase, "output polarity", six[i], L::English, i < 3 ? normalEn : invEn, sp::accentWarm());
        r.lamp(4360 + i, outputPhase, "output polarity", six[i], L::Chinese, i < 3 ? normalCn : invCn, sp::accentWarm(),
            outputPhaseCn);
    }
    r.lamp(4378, phase, "polarity", S::Disabled, L::English, normalEn);
    r.lamp(4379, phase, "polarity", S::DisabledChecked, L::English, invEn);
    r.lamp(4388, phase, "polarity", S::Disabled, L::Chinese, normalCn, QColor(), phaseCn);
    r.lamp(4389, phase, "polarity", S::DisabledChecked, L::Chinese, invCn, QColor(), phaseCn);
    r.lamp(4376, phase, "output on", S::Disabled, L::Any, QStringLiteral("ON"));
    r.lamp(4377, phase, "output on", S::DisabledChecked, L::Any, QStringLiteral("ON"));
    // Output-map buttons (lock mirror, joint mirror, load, save).
    const QSize map = kArial7.size(36, 12);
    r.six({ 4394, 4392, 4390, 4411, 4393, 4393 }, map, "output map lock", L::Chinese, QStringLiteral("锁定"),
        QStringLiteral("已锁定"), true);
    r.six({ 600, 599, 597, 4412, 607, 607 }, map, "output map lock", L::English, QStringLiteral("LOCK"),
        QStringLiteral("LOCKED"), true);
    r.six({ 4399, 4397, 4395, 4413, 4398, 4398 }, map, "left/right joint", L::Chinese, QStringLiteral("联调"),
        QStringLiteral("联调"), true);
    r.six({ 604, 603, 601, 4414, 608, 608 }, map, "left/right joint", L::English, QStringLiteral("JOINT"),
        QStringLiteral("JOINT"), true);
    r.six({ 4403, 4402, 4402 }, map, "output map", L::Chinese, QStringLiteral("输出映射"), QString());
    r.six({ 4407, 4406, 4406 }, map, "output map", L::English, QStringLiteral("MAP"), QString());
    r.six({ 4930, 4931, 4932 }, map, "load output map", L::Chinese, QStringLiteral("载入"), QString());
    r.six({ 4940, 4941, 4942 }, map, "load output map", L::English, QStringLiteral("LOAD"), QString());
    r.six({ 4933, 4934, 4935 }, map, "save output map", L::Chinese, QStringLiteral("保存"), QString());
    r.six({ 4943, 4944, 4945 }, map, "save output map", L::English, QStringLiteral("SAVE"), QString());
    // Gain-row caption and the input-source picture (disabled looks, text baked in).
    const QSize cap = kArial7.size(24, 10);
    r.add(797, cap, "gain row caption", S::Disabled, L::English, QStringLiteral("dB"),
        [](QPainter& p, const SkinEntry& e) { sp::caption(p, full(e), e.text, e.lang, sp::textDim()); });
    r.add(796, cap, "gain row caption", S::DisabledChecked, L::Chinese, QStringLiteral("增益"),
        [](QPainter& p, const SkinEntry& e) { sp::caption(p, full(e), e.text, e.lang, sp::textDim()); });
    const char* srcEn[7] = { "S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3", "LowLevel.Aux4" };
    // The Chinese pictures name the inputs as the Chinese input buttons do.
    const char* srcCn[7] = { "数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3", "低电平. Aux4" };
    const QSize src = kArial7.size(56, 14); // the indicator's own rect, beside the source list
    auto green = [](QPainter& p, const SkinEntry& e) {
        sp::well(p, full(e));
        sp::caption(p, full(e), e.text, e.lang, sp::accentGreen(), 0, true);
    };
    for (int s = 0; s < 7; ++s) {
        r.add(452 + s, src, "input source name", S::Disabled, L::English, QString::fromUtf8(srcEn[s]), green);
        r.add(459 + s, src, "input source name", S::Disabled, L::Chinese, QString::fromUtf8(srcCn[s]), green);
    }
    r.add(712, kArial7.size(40, 20), "delay picture", S::Background, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { sp::well(p, full(e)); });
    r.add(713, kArial7.size(40, 20), "delay picture", S::Background, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { sp::well(p, full(e)); });
}

void registerCurveToggles(Reg& r)
{
    r.background(968, QSize(46, 222), "curve toggle strip", L::Any, QString());
    const QSize size = kSystem10.size(16, 9);
    const int ids[12][3] = { { 969, 970, 971 }, { 972, 973, 974 }, { 975, 976, 977 }, { 978, 979, 980 },
        { 981, 982, 983 }, { 984, 985, 987 }, { 988, 989, 986 }, { 990, 991, 992 }, { 1193, 1194, 1195 },
        { 1196, 1197, 1198 }, { 1199, 1200, 1201 }, { 1202, 1203, 1204 } };
    const S states[3] = { S::Normal, S::Hover, S::Pressed };
    for (int o = 0; o < 12; ++o)
        for (int k = 0; k < 3; ++k)
            r.add(ids[o][k], size, "channel curve toggle", states[k], L::Any, QString(),
                [o](QPainter& p, const SkinEntry& e) { paintChannelToggle(p, e, o); });
}

void registerDelayUnits(Reg& r)
{
    r.background(873, QSize(93, 111), "delay unit panel", L::Chinese, QStringLiteral("延时单位"));
    r.background(1005, QSize(93, 111), "delay unit panel", L::English, QStringLiteral("DELAY UNIT"));
    const QSize unit = kSansSerif8.size(13, 10);
    const char* cn[3] = { "毫秒", "厘米", "英寸" };
    const char* en[3] = { "MS", "CM", "INCH" };
    // Two ideographs across a 20-pixel face: the words reach the face's border.
    for (int u = 0; u < 3; ++u) {
        const QString c = QString::fromUtf8(cn[u]), e = QString::fromLatin1(en[u]);
        r.add(4330 + 3 * u, unit, "delay unit", S::Normal, L::Chinese, c, paintNarrowButton);
        r.add(4331 + 3 * u, unit, "delay unit", S::Hover, L::Chinese, c, paintNarrowButton);
        r.add(4332 + 3 * u, unit, "delay unit", S::Checked, L::Chinese, c, paintNarrowButton);
        r.add(4320 + 3 * u, unit, "delay unit", S::Normal, L::English, e, paintNarrowButton);
        r.add(4321 + 3 * u, unit, "delay unit", S::Hover, L::English, e, paintNarrowButton);
        r.add(4322 + 3 * u, unit, "delay unit", S::Checked, L::English, e, paintNarrowButton);
    }
    const QSize map = kSansSerif8.size(26, 12);
    r.six({ 1166, 1167, 1168 }, map, "output map reset", L::Chinese, QStringLiteral("复位"), QString());
    r.six({ 1169, 1170, 1171 }, map, "output map reset", L::English, QStringLiteral("RESET"), QString());
    r.six({ 1146, 1150, 1156, 1160, 1161, 1146 }, map, "output map lock", L::Chinese, QStringLiteral("锁定"),
        QStringLiteral("已锁定"), true);
    r.six({ 1157, 1158, 1159, 1162, 1163, 1157 }, map, "output map lock", L::English, QStringLiteral("LOCK"),
        QStringLiteral("LOCKED"), true);
}

void registerStrip(Reg& r)
{
    r.background(1151, kStripSize, "output strip background", L::Chinese, QString());
    r.background(1152, kStripSize, "output strip background", L::English, QString());
    const QSize select = kArial7.size(45, 10);
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("CH%1").arg(i + 1);
        r.button(817 + 3 * i, select, "channel select", S::Hover, L::Any, name, groupColour(i).darker(130));
        r.button(818 + 3 * i, select, "channel select", S::Normal, L::Any, name, groupColour(i).darker(130));
        r.button(819 + 3 * i, select, "channel select", S::Checked, L::Any, name, groupColour(i).darker(130));
    }
    const QSize mute = kArial7.size(25, 10);
    r.add(526, mute, "output on", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, false); });
    r.add(527, mute, "output on", S::Hover, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, false); });
    r.add(528, mute, "output muted", S::Pressed, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, true); });
    r.add(529, mute, "output muted", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, true); });
    r.add(530, mute, "output muted", S::Hover, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, true); });
    r.add(531, mute, "output muted", S::Pressed, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, true); });
    // Phase button before the polarity is applied (language set).
    const QSize phase = kPhaseLampSize;
    const sp::CaptionSize phaseCn = chinesePhaseSize(phase);
    r.lamp(1180, phase, "strip phase", S::Normal, L::Chinese, QStringLiteral("正相"), sp::accentWarm(), phaseCn);
    r.lamp(1181, phase, "strip phase", S::Hover, L::Chinese, QStringLiteral("正相"), sp::accentWarm(), phaseCn);
    r.lamp(1186, phase, "strip phase", S::Normal, L::English, QStringLiteral("0°"), sp::accentWarm());
    r.lamp(1188, phase, "strip phase", S::Hover, L::English, QStringLiteral("0°"), sp::accentWarm());
    // Link button: unchecked by language, checked in the colour of its group.
    const QSize link = kArial7.size(21, 10);
    r.button(1018, link, "link button", S::Normal, L::Chinese, QStringLiteral("联调"));
    r.button(1019, link, "link button", S::Normal, L::English, QStringLiteral("LINK"));
    for (int g = 1; g <= 12; ++g) {
        const int cn = g <= 8 ? 1019 + g : 1100 + (g - 8);
        const int en = g <= 8 ? 1027 + g : 1104 + (g - 8);
        r.add(cn, link, "link group colour", S::Checked, L::Chinese, QString(),
            [g](QPainter& p, const SkinEntry& e) { paintSwatch(p, e, g, QStringLiteral("组")); });
        r.add(en, link, "link group colour", S::Checked, L::English, QString(),
            [g](QPainter& p, const SkinEntry& e) { paintSwatch(p, e, g, QStringLiteral("G")); });
    }
    // Speaker-position button: the caption (speaker name) is drawn by the button.
    const QSize speaker = kArial7.size(50, 10);
    r.button(594, speaker, "speaker position", S::Normal, L::Any, QString());
    r.button(595, speaker, "speaker position", S::Hover, L::Any, QString());
    r.button(596, speaker, "speaker position", S::Checked, L::Any, QString());
    r.button(641, speaker, "speaker position", S::Disabled, L::Any, QString());
    // Input toggles: on shows (C, H, B), off shows (B, A, C).
    const int toggles[16][4] = { { 1059, 1060, 1061, 1117 }, { 1062, 1063, 1064, 1118 }, { 1065, 1066, 1067, 1119 },
        { 1068, 1069, 1070, 1120 }, { 1071, 1072, 1073, 1121 }, { 1074, 1075, 1076, 1122 }, { 1077, 1088, 1078, 1123 },
        { 1079, 1080, 1081, 1124 }, { 1048, 1047, 1049, 1109 }, { 1050, 1051, 1052, 1110 }, { 1053, 1054, 1055, 1111 },
        { 1056, 1057, 1058, 1112 }, { 1089, 1090, 1091, 1115 }, { 1092, 1093, 1094, 1116 }, { 1082, 1083, 1084, 1113 },
        { 1085, 1086, 1087, 1114 } };
    const QSize toggle = kArial7.size(11, 9);
    for (int k = 0; k < 16; ++k) {
        const int n = k + 1;
        r.add(toggles[k][0], toggle, "input toggle", S::Hover, L::Any, QString(),
            [n](QPainter& p, const SkinEntry& e) { paintToggleDot(p, e, false, true, n); });
        r.add(toggles[k][1], toggle, "input toggle", S::Normal, L::Any, QString(),
            [n](QPainter& p, const SkinEntry& e) { paintToggleDot(p, e, false, false, n); });
        r.add(toggles[k][2], toggle, "input toggle", S::Checked, L::Any, QString(),
            [n](QPainter& p, const SkinEntry& e) { paintToggleDot(p, e, true, false, n); });
        r.add(toggles[k][3], toggle, "input toggle", S::CheckedHover, L::Any, QString(),
            [n](QPainter& p, const SkinEntry& e) { paintToggleDot(p, e, true, true, n); });
    }
}

void registerMaster(Reg& r)
{
    r.background(739, kMasterSize, "master strip background", L::Chinese, QStringLiteral("主音量"));
    r.background(1153, kMasterSize, "master strip background", L::English, QStringLiteral("MASTER"));
    r.background(1211, kMasterSize, "master strip background, locked", L::Chinese, QStringLiteral("主音量"));
    r.background(1212, kMasterSize, "master strip background, locked", L::English, QStringLiteral("MASTER"));
    r.add(357, kMasterFaderChannel, "master fader channel", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintVerticalChannel(p, e, 50, 9, 8, false); });
    const QSize mute = kSansSerif8.size(20, 10);
    r.add(1007, mute, "master mute", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, false); });
    r.add(1006, mute, "master mute", S::Hover, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, false); });
    r.add(1008, mute, "master muted", S::Checked, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, true); });
    r.add(1009, mute, "master muted", S::CheckedHover, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintMute(p, e, true); });
}

void registerPhaseDialog(Reg& r)
{
    const QSize dlg = kArial7.size(542, 239);
    r.add(1173, dlg, "phase dialog background", S::Background, L::Chinese, QString(),
        [](QPainter& p, const SkinEntry& e) {
            paintPhaseDialog(p, e,
                { QStringLiteral("极性"), QStringLiteral("低音相移"), QStringLiteral("相位均衡"),
                    QStringLiteral("实线: 处理后的输出    虚线: 未处理的输入") });
        });
    r.add(1174, dlg, "phase dialog background", S::Background, L::English, QString(),
        [](QPainter& p, const SkinEntry& e) {
            paintPhaseDialog(p, e,
                { QStringLiteral("Polarity"), QStringLiteral("Bass Phase Shift"), QStringLiteral("Phase Equalisation"),
                    QStringLiteral("Solid: processed output    Dotted: unprocessed input") });
        });
    r.add(1205, kPhaseChannel, "phase fader axis", S::Normal, L::Any, QString(), paintPhaseAxis);
    r.add(1175, kPhaseChannel, "frequency fader axis", S::Normal, L::Any, QString(), paintPhaseAxis);
    r.add(1177, kPhaseThumb, "waveform", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintWave(p, e, false, sp::accent()); });
    r.add(1176, kPhaseThumb, "waveform, inverted", S::Checked, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintWave(p, e, true, sp::accentWarm()); });
    r.add(1206, kPhaseThumb, "waveform", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintWave(p, e, false, sp::accentGreen()); });
}

void registerNoiseDialog(Reg& r)
{
    r.add(1190, QSize(240, 160), "noise threshold dialog", S::Background, L::Chinese, QStringLiteral("输入设置"),
        [](QPainter& p, const SkinEntry& e) {
            paintNoiseDialog(p, e, QStringLiteral("主音源衰减"), QStringLiteral("输入噪声门限"));
        });
    r.add(1191, QSize(240, 160), "noise threshold dialog", S::Background, L::English, QStringLiteral("INPUT SETTINGS"),
        [](QPainter& p, const SkinEntry& e) {
            paintNoiseDialog(p, e, QStringLiteral("Main source atten."), QStringLiteral("Input noise gate"));
        });
}

void registerMixer(Reg& r)
{
    r.background(993, kPageSize, "mixer page background", L::Any, QString());
    r.background(995, QSize(92, 441), "mixer column", L::Any, QString());
    r.add(1172, QSize(92, 441), "mixer column, current", S::Background, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) {
            sp::panel(p, full(e));
            p.setPen(QPen(sp::accent(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(full(e)).adjusted(1, 1, -1, -1));
        });
    r.add(1182, kMixerChannel, "mixer fader channel", S::Active, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintHorizontalChannel(p, e, true); });
    r.add(1096, kMixerChannel, "mixer fader channel", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintHorizontalChannel(p, e, false); });
    r.add(1099, kMixerThumb, "mixer fader thumb", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, false, false, false, false); });
    r.add(1100, kMixerThumb, "mixer fader thumb", S::Active, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, false, true, false, false); });
    r.add(1192, kMixerThumb, "mixer fader thumb, other column", S::Disabled, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, false, false, true, false); });
    // The row button stands beside the last fader inside the 92-pixel column: a lamp
    // alone (no words fit), lit while checked.
    const QSize row(13, 11);
    auto rowLamp = [](QPainter& p, const SkinEntry& e) {
        const QRect face = full(e);
        // The pressed picture is also the checked one.
        const bool lit = isChecked(e.state) || e.state == S::Pressed;
        sp::buttonFace(p, face, e.state == S::Hover || e.state == S::CheckedHover ? S::Hover : S::Normal);
        const QRectF lamp = QRectF(face).adjusted(3.5, 2.5, -3.5, -2.5);
        p.setPen(QPen(sp::edgeDark(), 1));
        p.setBrush(lit ? sp::accent() : QColor(0x2a, 0x2d, 0x32));
        p.drawEllipse(lamp);
    };
    const int rowIds[2][6] = { { 996, 997, 998, 998, 999, 996 }, { 1000, 1001, 1002, 1002, 1003, 1000 } };
    const S rowStates[6] = { S::Normal, S::Hover, S::Pressed, S::Checked, S::CheckedHover, S::CheckedPressed };
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < 5; ++k)
            if (k != 3)
                r.add(
                    rowIds[l][k], row, "mixer row", rowStates[k], l == 0 ? L::Chinese : L::English, QString(), rowLamp);
}

void registerLevelPage(Reg& r)
{
    // The level and delay page and the input page are built by no screen; their
    // fader and button pictures are here so that any window can still show them.
    // The page's faders begin 18 pixels down: its title bar ends above them.
    auto levelPage = [](QPainter& p, const SkinEntry& e) { paintStrip(p, e, 17); };
    r.add(7030, QSize(1248, 652), "level and delay page", S::Background, L::Chinese, QStringLiteral("电平与延时"),
        levelPage);
    r.add(523, QSize(1248, 652), "level and delay page", S::Background, L::English, QStringLiteral("LEVEL AND DELAY"),
        levelPage);
    r.add(388, kLevelPageInputChannel, "input level fader channel", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintVerticalChannel(p, e, 38 + kBandThumb.width() / 2, 0, 2, false); });
    r.add(539, kLevelPageOutputChannel, "output level fader channel", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintVerticalChannel(p, e, 35 + kBandThumb.width() / 2, 4, 4, false); });
    r.add(387, kBandThumb, "input level thumb", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, false, false, true); });
    r.add(538, kBandThumb, "output level thumb", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, false, false, true); });
    for (int id = 620; id <= 625; ++id)
        r.add(id, kInputBandChannel, "input band fader channel", S::Normal, L::Any, QString(),
            [](QPainter& p, const SkinEntry& e) { paintVerticalChannel(p, e, 24, 1, 1, false); });
    r.add(626, kBandThumb, "input band thumb", S::Normal, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, false, false, true); });
    r.add(627, kBandThumb, "input band thumb", S::Active, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, true, false, true); });
    r.add(628, kBandThumb, "input band thumb", S::Disabled, L::Any, QString(),
        [](QPainter& p, const SkinEntry& e) { paintThumb(p, e, true, false, true, true); });
    const QSize master = kArial8.size(19, 10);
    r.six({ 4900, 4901, 4902, 4903, 4904, 4905 }, master, "master on", L::Chinese, QStringLiteral("主音量"),
        QStringLiteral("主音量"), true);
    r.six({ 4890, 4891, 4892, 4893, 4894, 4895 }, master, "master on", L::English, QStringLiteral("MAIN"),
        QStringLiteral("MAIN"), true);
    r.add(4200, kArial8.size(40, 14), "speaker type label", S::Disabled, L::English, QString(),
        [](QPainter& p, const SkinEntry& e) { sp::well(p, full(e)); });
}

} // namespace

void registerKitTable(Skin& skin)
{
    Reg r { skin };
    registerView(r);
    registerOutputPage(r);
    registerCurveToggles(r);
    registerDelayUnits(r);
    registerStrip(r);
    registerMaster(r);
    registerPhaseDialog(r);
    registerNoiseDialog(r);
    registerMixer(r);
    registerLevelPage(r);
}

} // namespace res
