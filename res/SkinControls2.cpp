// Pictures of the second set of controls: the drop-list buttons, the two-state
// (XP) buttons of the pages and the PNG speaker-position icons.
#include "res/Skin.h"

#include "res/DialogUnits.h"
#include "res/SkinPaint.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace res {

namespace {

// Picture sizes. The templates give dialog units of fonts they do not name; these
// are the pixel sizes the pages lay out around.
const QSize kSourceListSize(80, 20); // input source and source type lists of the main view
const QSize kFilterListSize(90, 20); // crossover family and slope lists of the output page
const QSize kUnitListSize(40, 20); // delay-unit list of the master strip
const QSize kMenuButtonSize(58, 20); // preset and settings menu buttons
const QSize kConnectSize(58, 20); // connect / disconnect
const QSize kDotSize(14, 14); // band bypass dot
// All-bypass, EQ mode, EQ reset: the page sets them 41 dialog units apart, so each
// face stays within that step and the next button never covers it; they stand 7 units
// from the page's top and the curve display begins at 21, which leaves 17 pixels.
const QSize kWideButtonSize(49, 17);
const QSize kSpeakerIconSize(16, 16); // speaker-position icons (PNG); they stand in a grid of 24

SkinState stateOf(int k)
{
    static const SkinState states[] = { SkinState::Normal, SkinState::Hover, SkinState::Pressed };
    return states[k % 3];
}

// A drop-list face: the button with a well for the caption and an arrow at the
// right, inside the 20 pixels the caption leaves free.
void dropListFace(QPainter& p, const SkinEntry& e)
{
    const QRect r(QPoint(0, 0), e.size);
    paint::buttonFace(p, r, e.state);
    p.save();
    const QRect arrowBox(r.right() - 18, r.top() + 2, 16, r.height() - 4);
    p.setPen(paint::edgeDark());
    p.drawLine(arrowBox.topLeft(), arrowBox.bottomLeft());
    QPainterPath arrow;
    const QPointF c = QRectF(arrowBox).center();
    arrow.moveTo(c.x() - 4, c.y() - 2);
    arrow.lineTo(c.x() + 4, c.y() - 2);
    arrow.lineTo(c.x(), c.y() + 3);
    arrow.closeSubpath();
    const QColor ink = e.state == SkinState::Disabled ? paint::textDim()
        : e.state == SkinState::Hover                 ? paint::accent().lighter(130)
                                                      : paint::textNormal();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(arrow);
    p.restore();
}

// A status dot, as on the band bypass buttons.
void dotFace(QPainter& p, const SkinEntry& e)
{
    const QRectF r = QRectF(QPoint(0, 0), e.size).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor c = e.accent;
    if (e.state == SkinState::Hover || e.state == SkinState::CheckedHover)
        c = c.lighter(135);
    QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.4);
    g.setColorAt(0.0, c.lighter(150));
    g.setColorAt(1.0, c.darker(140));
    p.setPen(QPen(paint::edgeDark(), 1.0));
    p.setBrush(g);
    p.drawEllipse(r);
}

// The connect button: a face with a lamp at the left and, for the hover look, a
// lighter rim.
void connectFace(QPainter& p, const SkinEntry& e)
{
    const QRect r(QPoint(0, 0), e.size);
    paint::buttonFace(p, r, e.state);
    const QRectF lamp(5, r.height() / 2.0 - 4, 8, 8);
    p.setPen(QPen(paint::edgeDark(), 1.0));
    p.setBrush(e.accent);
    p.drawEllipse(lamp);
    p.setPen(QPen(paint::textNormal(), 1.6, Qt::SolidLine, Qt::RoundCap));
    // A plug: two prongs and a cord.
    const qreal x = r.width() / 2.0 + 4, y = r.height() / 2.0;
    p.drawLine(QPointF(x - 8, y), QPointF(x + 2, y));
    p.drawLine(QPointF(x + 2, y - 4), QPointF(x + 2, y + 4));
    p.drawLine(QPointF(x + 2, y - 3), QPointF(x + 7, y - 3));
    p.drawLine(QPointF(x + 2, y + 3), QPointF(x + 7, y + 3));
}

// The reset button: a circular arrow.
void resetFace(QPainter& p, const SkinEntry& e)
{
    const QRect r(QPoint(0, 0), e.size);
    paint::buttonFace(p, r, e.state);
    const QRectF circle(r.width() / 2.0 - 6, r.height() / 2.0 - 6, 12, 12);
    p.setPen(QPen(paint::textNormal(), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(circle, 60 * 16, 290 * 16);
    QPainterPath head;
    const QPointF tip(circle.center().x() + 3, circle.top() - 1);
    head.moveTo(tip + QPointF(3, 1));
    head.lineTo(tip + QPointF(-2, -2));
    head.lineTo(tip + QPointF(-1, 4));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(paint::textNormal());
    p.drawPath(head);
}

// A speaker icon with alpha: cabinet and cone, the hover look brighter and the
// pressed (and checked) look in the accent colour.
void speakerIcon(QPainter& p, const SkinEntry& e)
{
    const QRectF r = QRectF(QPoint(0, 0), e.size).adjusted(1, 1, -1, -1);
    QColor body = QColor(0x4a, 0x50, 0x5a);
    QColor cone = e.accent.isValid() ? e.accent : paint::textNormal();
    if (e.state == SkinState::Hover) {
        body = body.lighter(135);
        cone = cone.lighter(120);
    } else if (e.state == SkinState::Pressed) {
        body = paint::accent().darker(130);
        cone = paint::accent().lighter(150);
    }
    p.setPen(QPen(paint::edgeDark(), 1.0));
    p.setBrush(body);
    p.drawRoundedRect(r, 4, 4);
    const QPointF c = r.center();
    const qreal rad = r.width() * 0.34;
    QRadialGradient g(c, rad);
    g.setColorAt(0.0, cone.lighter(140));
    g.setColorAt(0.7, cone.darker(130));
    g.setColorAt(1.0, cone.darker(190));
    p.setBrush(g);
    p.drawEllipse(c, rad, rad);
    p.setBrush(paint::edgeDark());
    p.drawEllipse(c, rad * 0.28, rad * 0.28);
}

// A family link button: two chain links, lit when checked.
void linkIcon(QPainter& p, const SkinEntry& e)
{
    const QRectF r = QRectF(QPoint(0, 0), e.size).adjusted(1, 1, -1, -1);
    const bool checked
        = e.state == SkinState::Checked || e.state == SkinState::CheckedHover || e.state == SkinState::CheckedPressed;
    QColor face = checked ? paint::accent() : paint::surfaceRaised();
    if (e.state == SkinState::Hover || e.state == SkinState::CheckedHover)
        face = face.lighter(125);
    if (e.state == SkinState::Pressed || e.state == SkinState::CheckedPressed)
        face = face.darker(125);
    p.setPen(QPen(paint::edgeDark(), 1.0));
    p.setBrush(face);
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(paint::textNormal(), 1.4));
    const qreal w = r.width() * 0.42, h = r.height() * 0.26;
    p.drawRoundedRect(QRectF(r.center().x() - w * 0.9, r.center().y() - h * 1.1, w, h), h / 2, h / 2);
    p.drawRoundedRect(QRectF(r.center().x() - w * 0.1, r.center().y() + h * 0.1, w, h), h / 2, h / 2);
}

// A connector of the input-mode strip: a jack panel with its words under it.
void connectorFace(QPainter& p, const SkinEntry& e)
{
    const QRect r(QPoint(0, 0), e.size);
    paint::buttonFace(p, r, e.state == SkinState::Checked ? SkinState::Checked : e.state);
    const int jacks = std::max(1, r.width() / 24);
    const qreal d = std::min<qreal>(r.height() * 0.38, 10.0);
    for (int i = 0; i < jacks; ++i) {
        const QPointF c(r.width() * (i + 0.5) / jacks, r.height() * 0.32);
        p.setPen(QPen(paint::edgeDark(), 1.0));
        p.setBrush(QColor(0xc8, 0xa0, 0x40));
        p.drawEllipse(c, d / 2, d / 2);
        p.setBrush(paint::edgeDark());
        p.drawEllipse(c, d / 6, d / 6);
    }
    paint::caption(
        p, QRect(0, r.height() / 2, r.width(), r.height() / 2), e.text, e.lang, paint::textNormal(), 0, false);
}

void addFace(Skin& skin, int id, QSize size, const QString& role, SkinState state, SkinLang lang, const QString& text,
    SkinPainter painter = {}, QColor accent = {}, ResKind kind = ResKind::Bitmap)
{
    SkinEntry e;
    e.kind = kind;
    e.id = id;
    e.size = size;
    e.role = role;
    e.state = state;
    e.lang = lang;
    e.text = text;
    e.accent = accent;
    e.paint = std::move(painter);
    skin.add(std::move(e));
}

// A face with baked words in a colour of its own for the checked look, the words at
// the size of their family.
SkinPainter captionedFace(const QColor& tint, const paint::CaptionSize& px)
{
    return [tint, px](QPainter& p, const SkinEntry& e) {
        const QRect r(QPoint(0, 0), e.size);
        paint::buttonFace(p, r, e.state, tint);
        paint::caption(p, r, e.text, e.lang, paint::textNormal(), px.px());
    };
}

// The face of a wide toggle: its words keep a margin from the face's edges and are
// baked at one size for every word the three wide buttons of the language show. The
// ideographs start from the size the face's height leaves them, so they are larger
// than the Latin words beside them (PEQ and GEQ, as in English).
SkinPainter wideToggleFace(const QColor& tint)
{
    return [tint](QPainter& p, const SkinEntry& e) {
        const QRect r(QPoint(0, 0), e.size);
        const QRect text = r.adjusted(4, 0, -4, 0);
        const QStringList words = e.lang == SkinLang::Chinese
            ? QStringList { QStringLiteral("直通"), QStringLiteral("恢复"), QStringLiteral("PEQ"),
                  QStringLiteral("GEQ") }
            : QStringList { QStringLiteral("Bypass"), QStringLiteral("Restore"), QStringLiteral("PEQ"),
                  QStringLiteral("GEQ") };
        const bool ideographs
            = e.lang == SkinLang::Chinese && !e.text.isEmpty() && e.text[0].script() == QChar::Script_Han;
        const int start = ideographs ? paint::chineseCaptionStart(r.height()) : 0;
        paint::buttonFace(p, r, e.state, tint);
        paint::caption(
            p, text, e.text, e.lang, paint::textNormal(), paint::fittingCaptionSize(text, words, e.lang, true, start));
    };
}

void registerDropLists(Skin& skin)
{
    const QString source = QStringLiteral("source drop list");
    addFace(skin, 763, kSourceListSize, source, SkinState::Normal, SkinLang::Any, {}, dropListFace);
    addFace(skin, 764, kSourceListSize, source, SkinState::Hover, SkinLang::Any, {}, dropListFace);
    const QString filter = QStringLiteral("crossover drop list");
    addFace(skin, 701, kFilterListSize, filter, SkinState::Normal, SkinLang::Any, {}, dropListFace);
    addFace(skin, 702, kFilterListSize, filter, SkinState::Hover, SkinLang::Any, {}, dropListFace);
    addFace(skin, 1218, kFilterListSize, filter, SkinState::Disabled, SkinLang::Any, {}, dropListFace);
    const QString unit = QStringLiteral("delay unit drop list");
    addFace(skin, 1148, kUnitListSize, unit, SkinState::Normal, SkinLang::Any, {}, dropListFace);
    addFace(skin, 1147, kUnitListSize, unit, SkinState::Hover, SkinLang::Any, {}, dropListFace);
}

void registerXpButtons(Skin& skin)
{
    // Preset-menu and settings-menu buttons: the first id of each language is the
    // "on" look, the second the others.
    const QString menu = QStringLiteral("menu button");
    // The words say which menu opens: presets (8801) and settings (8802). The two
    // stand side by side: one size of one face for both words of a language, the
    // largest at which the longer word fits.
    struct MenuSet {
        SkinLang lang;
        int onPresets, onSettings, offPresets, offSettings;
        QString presets, settings;
    };
    const MenuSet sets[] = {
        { SkinLang::Chinese, 8701, 8702, 8710, 8711, QStringLiteral("预置"), QStringLiteral("设置") },
        { SkinLang::English, 8720, 8721, 8730, 8731, QStringLiteral("PRESETS"), QStringLiteral("SETTINGS") },
    };
    for (const MenuSet& m : sets) {
        const paint::CaptionSize px
            = paint::CaptionSize::fitting(QRect(QPoint(0, 0), kMenuButtonSize), { m.presets, m.settings }, m.lang);
        const SkinPainter painter = captionedFace(paint::accent(), px);
        addFace(skin, m.onPresets, kMenuButtonSize, menu, SkinState::Checked, m.lang, m.presets, painter);
        addFace(skin, m.onSettings, kMenuButtonSize, menu, SkinState::Checked, m.lang, m.settings, painter);
        addFace(skin, m.offPresets, kMenuButtonSize, menu, SkinState::Normal, m.lang, m.presets, painter);
        addFace(skin, m.offSettings, kMenuButtonSize, menu, SkinState::Normal, m.lang, m.settings, painter);
    }

    // Connect button: connected (green lamp) 8741/8750 cn, 8743/8752 en; not
    // connected (grey lamp) 8751/8740 cn, 8753/8742 en.
    const QString connect = QStringLiteral("connect button");
    const QColor up = paint::accentGreen(), down = QColor(0x70, 0x74, 0x7a);
    addFace(skin, 8741, kConnectSize, connect, SkinState::Normal, SkinLang::Chinese, {}, connectFace, up);
    addFace(skin, 8750, kConnectSize, connect, SkinState::Hover, SkinLang::Chinese, {}, connectFace, up);
    addFace(skin, 8743, kConnectSize, connect, SkinState::Normal, SkinLang::English, {}, connectFace, up);
    addFace(skin, 8752, kConnectSize, connect, SkinState::Hover, SkinLang::English, {}, connectFace, up);
    addFace(skin, 8751, kConnectSize, connect, SkinState::Normal, SkinLang::Chinese, {}, connectFace, down);
    addFace(skin, 8740, kConnectSize, connect, SkinState::Hover, SkinLang::Chinese, {}, connectFace, down);
    addFace(skin, 8753, kConnectSize, connect, SkinState::Normal, SkinLang::English, {}, connectFace, down);
    addFace(skin, 8742, kConnectSize, connect, SkinState::Hover, SkinLang::English, {}, connectFace, down);

    // Band bypass: a grey dot, a red dot when bypassed.
    const QString bypass = QStringLiteral("band bypass dot");
    addFace(skin, 8832, kDotSize, bypass, SkinState::Normal, SkinLang::Any, {}, dotFace, QColor(0x80, 0x84, 0x8a));
    addFace(skin, 8833, kDotSize, bypass, SkinState::Hover, SkinLang::Any, {}, dotFace, QColor(0x80, 0x84, 0x8a));
    addFace(skin, 8830, kDotSize, bypass, SkinState::Checked, SkinLang::Any, {}, dotFace, QColor(0xe0, 0x20, 0x20));
    addFace(
        skin, 8831, kDotSize, bypass, SkinState::CheckedHover, SkinLang::Any, {}, dotFace, QColor(0xe0, 0x20, 0x20));

    // All-bypass: "Bypass" and "Restore" faces.
    const QString allBypass = QStringLiteral("all bypass button");
    const QColor warm = paint::accentWarm();
    addFace(skin, 7000, kWideButtonSize, allBypass, SkinState::Normal, SkinLang::Chinese, QStringLiteral("直通"),
        wideToggleFace(warm));
    addFace(skin, 7005, kWideButtonSize, allBypass, SkinState::Hover, SkinLang::Chinese, QStringLiteral("直通"),
        wideToggleFace(warm));
    addFace(skin, 7002, kWideButtonSize, allBypass, SkinState::Checked, SkinLang::Chinese, QStringLiteral("恢复"),
        wideToggleFace(warm));
    addFace(skin, 7001, kWideButtonSize, allBypass, SkinState::CheckedHover, SkinLang::Chinese, QStringLiteral("恢复"),
        wideToggleFace(warm));
    addFace(skin, 8820, kWideButtonSize, allBypass, SkinState::Normal, SkinLang::English, QStringLiteral("Bypass"),
        wideToggleFace(warm));
    addFace(skin, 8821, kWideButtonSize, allBypass, SkinState::Hover, SkinLang::English, QStringLiteral("Bypass"),
        wideToggleFace(warm));
    addFace(skin, 8822, kWideButtonSize, allBypass, SkinState::Checked, SkinLang::English, QStringLiteral("Restore"),
        wideToggleFace(warm));
    addFace(skin, 8823, kWideButtonSize, allBypass, SkinState::CheckedHover, SkinLang::English,
        QStringLiteral("Restore"), wideToggleFace(warm));

    // EQ mode: PEQ and GEQ faces (the same words in both sets).
    const QString mode = QStringLiteral("eq mode button");
    const QColor cool = paint::accent();
    addFace(skin, 744, kWideButtonSize, mode, SkinState::Normal, SkinLang::Chinese, QStringLiteral("PEQ"),
        wideToggleFace(cool));
    addFace(skin, 747, kWideButtonSize, mode, SkinState::Hover, SkinLang::Chinese, QStringLiteral("PEQ"),
        wideToggleFace(cool));
    addFace(skin, 746, kWideButtonSize, mode, SkinState::Checked, SkinLang::Chinese, QStringLiteral("GEQ"),
        wideToggleFace(cool));
    addFace(skin, 745, kWideButtonSize, mode, SkinState::CheckedHover, SkinLang::Chinese, QStringLiteral("GEQ"),
        wideToggleFace(cool));
    addFace(skin, 740, kWideButtonSize, mode, SkinState::Normal, SkinLang::English, QStringLiteral("PEQ"),
        wideToggleFace(cool));
    addFace(skin, 743, kWideButtonSize, mode, SkinState::Hover, SkinLang::English, QStringLiteral("PEQ"),
        wideToggleFace(cool));
    addFace(skin, 742, kWideButtonSize, mode, SkinState::Checked, SkinLang::English, QStringLiteral("GEQ"),
        wideToggleFace(cool));
    addFace(skin, 741, kWideButtonSize, mode, SkinState::CheckedHover, SkinLang::English, QStringLiteral("GEQ"),
        wideToggleFace(cool));

    // EQ reset: a circular arrow.
    const QString reset = QStringLiteral("eq reset button");
    addFace(skin, 7004, kWideButtonSize, reset, SkinState::Normal, SkinLang::Chinese, {}, resetFace);
    addFace(skin, 7003, kWideButtonSize, reset, SkinState::Hover, SkinLang::Chinese, {}, resetFace);
    addFace(skin, 359, kWideButtonSize, reset, SkinState::Normal, SkinLang::English, {}, resetFace);
    addFace(skin, 360, kWideButtonSize, reset, SkinState::Hover, SkinLang::English, {}, resetFace);
}

void registerSpeakerIcons(Skin& skin)
{
    // Triples of normal, hover and pressed; each family its own cone colour.
    struct Family {
        int first;
        QColor cone;
    };
    const Family families[] = {
        { 7100, QColor(0xf2, 0xd2, 0x6b) },
        { 7103, QColor(0x9c, 0xd8, 0x8e) },
        { 7106, QColor(0x8c, 0xb8, 0xf0) },
        { 7110, QColor(0xf2, 0xd2, 0x6b) },
        { 7113, QColor(0x9c, 0xd8, 0x8e) },
        { 7116, QColor(0x8c, 0xb8, 0xf0) },
        { 7120, QColor(0xf2, 0xd2, 0x6b) },
        { 7123, QColor(0x8c, 0xb8, 0xf0) },
        { 582, QColor(0xd0, 0x8c, 0xf0) },
        { 585, QColor(0xd0, 0x8c, 0xf0) },
        { 588, QColor(0xd0, 0x8c, 0xf0) },
    };
    const QString role = QStringLiteral("speaker position icon");
    for (const Family& f : families)
        for (int k = 0; k < 3; ++k)
            addFace(skin, f.first + k, kSpeakerIconSize, role, stateOf(k), SkinLang::Any, {}, speakerIcon, f.cone,
                ResKind::Png);
}

void registerFamilyLinks(Skin& skin)
{
    // Six images per family: normal, hover, pressed, then the checked triple.
    const QSize size(16, 20);
    const QString role = QStringLiteral("family link button");
    const SkinState states[] = { SkinState::Normal, SkinState::Hover, SkinState::Pressed, SkinState::Checked,
        SkinState::CheckedHover, SkinState::CheckedPressed };
    for (int first = 7330; first <= 7440; first += 10)
        for (int k = 0; k < 6; ++k)
            addFace(skin, first + k, size, role, states[k], SkinLang::Any, {}, linkIcon, {}, ResKind::Png);
}

void registerModeStrip(Skin& skin)
{
    const DialogUnits du(QStringLiteral("Arial"), 8);
    const int height = du.y(14);
    // Background of the strip: the side panel of the device.
    addFace(skin, 654, du.size(601, 112), QStringLiteral("input mode strip"), SkinState::Background, SkinLang::Any, {},
        {}, {}, ResKind::Png);
    struct Connector {
        int first; // normal, hover, pressed
        int cnFirst; // Chinese set, 0: none
        int widthDu;
        const char* en;
        const char* cn;
    };
    const Connector connectors[] = {
        { 673, 4448, 50, "S/PDIF", "S/PDIF" },
        { 676, 4451, 50, "Hi.Level", "高电平" },
        { 688, 4454, 50, "Bluetooth", "蓝牙" },
        { 655, 4430, 50, "AUX1 CH1-CH2", "AUX1 CH1-CH2" }, // 30 units could not hold its words
        { 658, 4433, 50, "AUX2 CH3-CH4", "AUX2 CH3-CH4" },
        { 661, 4436, 50, "AUX3 CH5-CH6", "AUX3 CH5-CH6" },
        { 667, 4439, 50, "AUX1 CH1-CH4", "AUX1 CH1-CH4" },
        { 700, 4442, 50, "AUX2 CH5-CH6", "AUX2 CH5-CH6" },
        { 670, 4445, 66, "AUX1 CH1-CH6", "AUX1 CH1-CH6" },
        { 703, 0, 50, "AUX3 CH7-CH8", "" },
        { 710, 0, 50, "AUX2 CH7-CH8", "" },
    };
    const QString role = QStringLiteral("input connector button");
    for (const Connector& c : connectors) {
        const QSize size(du.x(c.widthDu), height);
        for (int k = 0; k < 3; ++k) {
            addFace(skin, c.first + k, size, role, stateOf(k), SkinLang::English, QString::fromUtf8(c.en),
                connectorFace, {}, ResKind::Png);
            if (c.cnFirst)
                addFace(skin, c.cnFirst + k, size, role, stateOf(k), SkinLang::Chinese, QString::fromUtf8(c.cn),
                    connectorFace, {}, ResKind::Png);
        }
    }
}

} // namespace

void registerControls2Skin(Skin& skin)
{
    registerDropLists(skin);
    registerXpButtons(skin);
    registerSpeakerIcons(skin);
    registerFamilyLinks(skin);
    registerModeStrip(skin);
}

} // namespace res
