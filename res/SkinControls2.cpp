// Pictures of the second set of controls: the drop-list buttons, the two-state
// (XP) buttons of the pages and the PNG speaker-position icons.
#include "res/Skin.h"

#include "res/SkinPaint.h"

#include <QPainter>
#include <QPainterPath>

namespace res {

namespace {

// Picture sizes. The templates give dialog units of fonts they do not name; these
// are the pixel sizes the pages lay out around.
const QSize kSourceListSize(80, 20);  // input source and source type lists of the main view
const QSize kFilterListSize(90, 20);  // crossover family and slope lists of the output page
const QSize kUnitListSize(40, 20);    // delay-unit list of the master strip
const QSize kMenuButtonSize(58, 20);  // preset and settings menu buttons
const QSize kConnectSize(58, 20);     // connect / disconnect
const QSize kDotSize(14, 14);         // band bypass dot
const QSize kWideButtonSize(64, 20);  // all-bypass, EQ mode, EQ reset
const QSize kSpeakerIconSize(24, 24); // speaker-position icons (PNG)

SkinState stateOf(int k)
{
    static const SkinState states[] = {SkinState::Normal, SkinState::Hover, SkinState::Pressed};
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
                       : e.state == SkinState::Hover  ? paint::accent().lighter(130)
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

void addFace(Skin& skin, int id, QSize size, const QString& role, SkinState state, SkinLang lang,
             const QString& text, SkinPainter painter = {}, QColor accent = {}, ResKind kind = ResKind::Bitmap)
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

// A face with baked words in a colour of its own for the checked look.
SkinPainter captionedFace(const QColor& tint)
{
    return [tint](QPainter& p, const SkinEntry& e) {
        const QRect r(QPoint(0, 0), e.size);
        paint::buttonFace(p, r, e.state, tint);
        paint::caption(p, r, e.text, e.lang, paint::textNormal());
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
    for (int id : {8701, 8702})
        addFace(skin, id, kMenuButtonSize, menu, SkinState::Checked, SkinLang::Chinese, {});
    for (int id : {8710, 8711})
        addFace(skin, id, kMenuButtonSize, menu, SkinState::Normal, SkinLang::Chinese, {});
    for (int id : {8720, 8721})
        addFace(skin, id, kMenuButtonSize, menu, SkinState::Checked, SkinLang::English, {});
    for (int id : {8730, 8731})
        addFace(skin, id, kMenuButtonSize, menu, SkinState::Normal, SkinLang::English, {});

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
    addFace(skin, 8831, kDotSize, bypass, SkinState::CheckedHover, SkinLang::Any, {}, dotFace,
            QColor(0xe0, 0x20, 0x20));

    // All-bypass: "Bypass" and "Restore" faces.
    const QString allBypass = QStringLiteral("all bypass button");
    const QColor warm = paint::accentWarm();
    addFace(skin, 7000, kWideButtonSize, allBypass, SkinState::Normal, SkinLang::Chinese, QStringLiteral("直通"),
            captionedFace(warm));
    addFace(skin, 7005, kWideButtonSize, allBypass, SkinState::Hover, SkinLang::Chinese, QStringLiteral("直通"),
            captionedFace(warm));
    addFace(skin, 7002, kWideButtonSize, allBypass, SkinState::Checked, SkinLang::Chinese, QStringLiteral("恢复"),
            captionedFace(warm));
    addFace(skin, 7001, kWideButtonSize, allBypass, SkinState::CheckedHover, SkinLang::Chinese,
            QStringLiteral("恢复"), captionedFace(warm));
    addFace(skin, 8820, kWideButtonSize, allBypass, SkinState::Normal, SkinLang::English, QStringLiteral("Bypass"),
            captionedFace(warm));
    addFace(skin, 8821, kWideButtonSize, allBypass, SkinState::Hover, SkinLang::English, QStringLiteral("Bypass"),
            captionedFace(warm));
    addFace(skin, 8822, kWideButtonSize, allBypass, SkinState::Checked, SkinLang::English, QStringLiteral("Restore"),
            captionedFace(warm));
    addFace(skin, 8823, kWideButtonSize, allBypass, SkinState::CheckedHover, SkinLang::English,
            QStringLiteral("Restore"), captionedFace(warm));

    // EQ mode: PEQ and GEQ faces (the same words in both sets).
    const QString mode = QStringLiteral("eq mode button");
    const QColor cool = paint::accent();
    addFace(skin, 744, kWideButtonSize, mode, SkinState::Normal, SkinLang::Chinese, QStringLiteral("PEQ"),
            captionedFace(cool));
    addFace(skin, 747, kWideButtonSize, mode, SkinState::Hover, SkinLang::Chinese, QStringLiteral("PEQ"),
            captionedFace(cool));
    addFace(skin, 746, kWideButtonSize, mode, SkinState::Checked, SkinLang::Chinese, QStringLiteral("GEQ"),
            captionedFace(cool));
    addFace(skin, 745, kWideButtonSize, mode, SkinState::CheckedHover, SkinLang::Chinese, QStringLiteral("GEQ"),
            captionedFace(cool));
    addFace(skin, 740, kWideButtonSize, mode, SkinState::Normal, SkinLang::English, QStringLiteral("PEQ"),
            captionedFace(cool));
    addFace(skin, 743, kWideButtonSize, mode, SkinState::Hover, SkinLang::English, QStringLiteral("PEQ"),
            captionedFace(cool));
    addFace(skin, 742, kWideButtonSize, mode, SkinState::Checked, SkinLang::English, QStringLiteral("GEQ"),
            captionedFace(cool));
    addFace(skin, 741, kWideButtonSize, mode, SkinState::CheckedHover, SkinLang::English, QStringLiteral("GEQ"),
            captionedFace(cool));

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
        {7100, QColor(0xf2, 0xd2, 0x6b)}, {7103, QColor(0x9c, 0xd8, 0x8e)}, {7106, QColor(0x8c, 0xb8, 0xf0)},
        {7110, QColor(0xf2, 0xd2, 0x6b)}, {7113, QColor(0x9c, 0xd8, 0x8e)}, {7116, QColor(0x8c, 0xb8, 0xf0)},
        {7120, QColor(0xf2, 0xd2, 0x6b)}, {7123, QColor(0x8c, 0xb8, 0xf0)}, {582, QColor(0xd0, 0x8c, 0xf0)},
        {585, QColor(0xd0, 0x8c, 0xf0)},  {588, QColor(0xd0, 0x8c, 0xf0)},
    };
    const QString role = QStringLiteral("speaker position icon");
    for (const Family& f : families)
        for (int k = 0; k < 3; ++k)
            addFace(skin, f.first + k, kSpeakerIconSize, role, stateOf(k), SkinLang::Any, {}, speakerIcon, f.cone,
                    ResKind::Png);
}

} // namespace

void registerControls2Skin(Skin& skin)
{
    registerDropLists(skin);
    registerXpButtons(skin);
    registerSpeakerIcons(skin);
}

} // namespace res
