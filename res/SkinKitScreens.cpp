// Pictures of the screens that no command of the program opens (input page, level
// and delay page, advanced settings, preset mini panel, version picture). They are
// here so every id a window may name has a picture of the same family.
#include "res/SkinKitTable.h"

#include "res/DialogUnits.h"
#include "res/Skin.h"
#include "res/SkinPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace res {

namespace {

namespace sp = paint;
using S = SkinState;
using L = SkinLang;

// A base holds the pixels for four horizontal and eight vertical dialog units: with 5 and 10, a 40
// x 12 unit button becomes 50 x 15 pixels.
const DialogUnits kArial7(5, 10);
const DialogUnits kArial8(6, 12);
const DialogUnits kArial9(7, 14);
// Equal to kArial8 for now, but only the preset panel is measured with it, so changing it leaves
// the level page and advanced settings alone.
const DialogUnits kPanelUnits(6, 12);
// Already in pixels; it must not go through a DialogUnits conversion.
const QSize kPageSize(1280, 466);

QRect full(const SkinEntry& e)
{
    return QRect(QPoint(0, 0), e.size);
}

// DisabledChecked is left out on purpose of the test: face() handles both disabled states first
// and gives them dim words, so only live checked looks reach the white ink.
bool checkedState(S s)
{
    return s == S::Checked || s == S::CheckedHover || s == S::CheckedPressed;
}

// Wraps the skin with one helper per kind of picture. auxDisplay() and face() leave an id alone
// when the skin already has it, so the first registration wins and the order of calls decides
// which picture an id keeps. background() makes no such check, so its ids should be used once. The
// skin is held by reference and must outlive this object.
struct Screens {
    Skin& skin;

    // The auxiliary display switch: an off or on lamp beside its words, which take a
    // second line rather than a size too small to read.
    void auxDisplay(int id, QSize size, S state, L lang, const QString& text)
    {
        if (skin.contains(id))
            return;
        SkinEntry e;
        e.id = id;
        e.size = size;
        e.role = QStringLiteral("auxiliary display");
        e.state = state;
        e.lang = lang;
        e.text = text;
        // The painter captures nothing: size, state, language and words come from the entry, so
        // the four switch pictures share it.
        e.paint = [](QPainter& p, const SkinEntry& en) {
            const QRect r = full(en);
            p.fillRect(r, sp::surface());
            sp::buttonFace(p, r, S::Normal);
            const bool lit = en.state == S::Checked;
            // A 75 x 21 face gives a lamp 7 pixels across at x 4 to 10, y 7 to 13. The lower limit
            // of 4 keeps it visible on very flat faces.
            const int d = std::max(4, r.height() / 3);
            const QRect lamp(r.left() + 4, r.center().y() - d / 2, d, d);
            p.setPen(QPen(sp::edgeDark(), 1));
            p.setBrush(lit ? sp::accentGreen() : QColor(0x2a, 0x2d, 0x32));
            p.drawEllipse(lamp);
            // The words start three columns after the lamp's last one. On the 75 x 21 face that is
            // column 13, and with the margins taken off they have 59 x 19 pixels.
            const QRect words = r.adjusted(lamp.right() + 3 - r.left(), 1, -3, -1);
            const int flags = Qt::AlignCenter | Qt::TextWordWrap;
            QFont f = sp::captionFont(en.lang, 12, false);
            // Tries 12 down to 8 pixels and stops at the first size whose wrapped words fit both
            // ways. If none fits, the font is left at 8 and the words are drawn at that size
            // anyway.
            for (int px = 12; px > 7; --px) {
                f.setPixelSize(px);
                const QRect need = QFontMetrics(f).boundingRect(words, flags, en.text);
                if (need.width() <= words.width() && need.height() <= words.height())
                    break;
            }
            p.setFont(f);
            p.setPen(lit ? QColor(Qt::white) : sp::textNormal());
            p.drawText(words, flags, en.text);
        };
        skin.add(std::move(e));
    }

    // `px`: the caption size (0: the face picks one that fits its own words).
    void face(int id, QSize size, const char* role, S state, L lang, const QString& text, bool arrow = false,
        const sp::CaptionSize& px = {}, bool bold = true)
    {
        if (skin.contains(id))
            return;
        SkinEntry e;
        e.id = id;
        e.size = size;
        e.role = QString::fromLatin1(role);
        e.state = state;
        e.lang = lang;
        e.text = text;
        // Arrow, size and weight have no place in the entry, so the painter carries them. They are
        // captured by value because it outlives this call and its arguments.
        e.paint = [arrow, px, bold](QPainter& p, const SkinEntry& en) {
            const QRect r = full(en);
            // Filled first, so the corners outside a rounded face show the surface colour instead
            // of whatever the painter held before.
            p.fillRect(r, sp::surface());
            sp::buttonFace(p, r, en.state);
            // The disabled test has to come first: a disabled face stays dim even when it is
            // checked.
            const QColor ink = en.state == S::Disabled || en.state == S::DisabledChecked ? sp::textDim()
                : checkedState(en.state)                                                 ? QColor(Qt::white)
                                                                                         : sp::textNormal();
            // With an arrow the words give up 14 columns at the right instead of 3. On a 70-pixel
            // source button they end at column 55, and the arrow spans 57 to 65.
            sp::caption(p, r.adjusted(3, 0, arrow ? -14 : -3, 0), en.text, en.lang, ink, px.px(), bold);
            if (arrow) {
                QPainterPath tri;
                const QPointF c(r.right() - 8, r.center().y());
                tri.moveTo(c.x() - 4, c.y() - 2);
                tri.lineTo(c.x() + 4, c.y() - 2);
                tri.lineTo(c.x(), c.y() + 3);
                tri.closeSubpath();
                p.fillPath(tri, ink);
            }
        };
        skin.add(std::move(e));
    }
    // normal, hover, pressed ids; `checked` marks the pressed picture as the checked look.
    void triple(std::initializer_list<int> ids, QSize size, const char* role, L lang, const QString& text)
    {
        // The third id gets the Checked look, not Pressed. The ids index this array without a
        // check, so a list may hold three at most; a shorter one simply leaves out the later
        // looks.
        const S states[3] = { S::Normal, S::Hover, S::Checked };
        // Counts repeated ids too. In { 884, 885, 885 } the second 885 would be Checked, but
        // face() finds the id taken and keeps the hover picture.
        int i = 0;
        for (int id : ids)
            face(id, size, role, states[i++], lang, text);
    }
    void background(int id, QSize size, const char* role, L lang, const QString& title)
    {
        // The entry gets no painter of its own here, and an empty title is allowed.
        SkinEntry e;
        e.id = id;
        e.size = size;
        e.role = QString::fromLatin1(role);
        e.state = S::Background;
        e.lang = lang;
        e.text = title;
        skin.add(std::move(e)); // the skin's own panel painter
    }
};

// The position in this list is the offset added to 4200 for the label's picture id, so reordering
// names would put them on the wrong pictures. The Chinese list below must keep the same order and
// length.
const char* const kSpeakerEn[25] = { "NULL", "FL-Tweeter", "FL-Midrange", "FL-Woofer", "FL-M & T", "FL-M & WF",
    "FL-Full", "FR-Tweeter", "FR-Midrange", "FR-Woofer", "FR-M & T", "FR-M & WF", "FR-Full", "RL-Tweeter", "RL-Woofer",
    "RL-Full", "RR-Tweeter", "RR-Woofer", "RR-Full", "C-Tweeter", "C-Woofer", "C-Full", "L-Subwoofer", "R-Subwoofer",
    "Subwoofer" };
// These are UTF-8 bytes and must be read with fromUtf8(); fromLatin1(), which serves the English
// lists, would garble them.
const char* const kSpeakerCn[25] = { "空", "前置左高频", "前置左中频", "前置左低频", "前置左中高频", "前置左中低频",
    "前置左全频", "前置右高频", "前置右中频", "前置右低频", "前置右中高频", "前置右中低频", "前置右全频", "后置左高频",
    "后置左低频", "后置左全频", "后置右高频", "后置右低频", "后置右全频", "中置高频", "中置低频", "中置全频",
    "左超低频", "右超低频", "超低频" };
const char* const kInputs[6] = { "S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3" };
// The first six entries match kInputs position for position and also name the Chinese input
// buttons. The seventh, the off entry, is used only by the source menus.
const char* const kSourcesCn[7] = { "数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3", "关闭" };
const char* const kSourcesEn[7] = { "S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3", "OFF" };

void registerInputPage(Screens& s)
{
    // In each such pair only the language differs; here the Chinese page has the higher id, which
    // is not so for all pairs below.
    s.background(389, kPageSize, "input page background", L::Chinese, QString());
    s.background(383, kPageSize, "input page background", L::English, QString());
    const QSize wide = kArial7.size(40, 12);
    const char* arrangement[3] = { "2 CH", "4CH 2CH", "6 CH" };
    for (int m = 0; m < 3; ++m) {
        // Each arrangement takes three ids in a row, so the step is 3: m = 1 gives 4423, 4424 and
        // 4425 for \"4CH 2CH\", and 682 to 684 in English.
        s.triple({ 4420 + 3 * m, 4421 + 3 * m, 4422 + 3 * m }, wide, "input arrangement", L::Chinese,
            QString::fromLatin1(arrangement[m]));
        s.triple({ 679 + 3 * m, 680 + 3 * m, 681 + 3 * m }, wide, "input arrangement", L::English,
            QString::fromLatin1(arrangement[m]));
    }
    s.triple({ 3140, 3141, 3142 }, wide, "one-way mode", L::Chinese, QStringLiteral("全频模式"));
    s.triple({ 3143, 3144, 3145 }, wide, "two-way mode", L::Chinese, QStringLiteral("二分频"));
    s.triple({ 3150, 3151, 3152 }, wide, "one-way mode", L::English, QStringLiteral("1-Way"));
    s.triple({ 3153, 3154, 3155 }, wide, "two-way mode", L::English, QStringLiteral("2-Way"));
    // From here to 7023 each control has two pictures, both disabled looks: Disabled for the plain
    // setting and DisabledChecked for the other. Where the words change with the setting, as in
    // Bypass and Restore, each picture carries its own.
    s.face(749, wide, "EQ mode", S::Disabled, L::English, QStringLiteral("PEQ"));
    s.face(751, wide, "EQ mode", S::DisabledChecked, L::English, QStringLiteral("GEQ"));
    s.face(753, wide, "EQ mode", S::Disabled, L::Chinese, QStringLiteral("PEQ"));
    s.face(755, wide, "EQ mode", S::DisabledChecked, L::Chinese, QStringLiteral("GEQ"));
    s.face(7010, wide, "bypass all", S::Disabled, L::Chinese, QStringLiteral("直通"));
    s.face(7011, wide, "bypass all", S::DisabledChecked, L::Chinese, QStringLiteral("恢复"));
    s.face(7012, wide, "EQ reset", S::Disabled, L::Chinese, QStringLiteral("复位"));
    s.face(7013, wide, "EQ reset", S::DisabledChecked, L::Chinese, QStringLiteral("复位"));
    s.face(7020, wide, "bypass all", S::Disabled, L::English, QStringLiteral("Bypass"));
    s.face(7021, wide, "bypass all", S::DisabledChecked, L::English, QStringLiteral("Restore"));
    s.face(7022, wide, "EQ reset", S::Disabled, L::English, QStringLiteral("Reset"));
    s.face(7023, wide, "EQ reset", S::DisabledChecked, L::English, QStringLiteral("Reset"));
    // Source-menu button: by source, normal and hover, with a drop-down arrow.
    const QSize source = kArial7.size(56, 14);
    // Without words or language these two show only the face and its arrow, for use when no source
    // name applies.
    s.face(722, source, "source menu", S::Normal, L::Any, QString(), true);
    s.face(723, source, "source menu", S::Hover, L::Any, QString(), true);
    for (int src = 0; src < 7; ++src) {
        const QString cn = QString::fromUtf8(kSourcesCn[src]), en = QString::fromLatin1(kSourcesEn[src]);
        // Ids come in blocks of ten, one per language and look, with the source as the last digit:
        // src = 2 gives 3102, 3112, 3122 and 3132 for the phone source. Seven sources fit; an
        // eleventh would run into the next block.
        s.face(3100 + src, source, "source menu", S::Normal, L::Chinese, cn, true);
        s.face(3110 + src, source, "source menu", S::Hover, L::Chinese, cn, true);
        s.face(3120 + src, source, "source menu", S::Normal, L::English, en, true);
        s.face(3130 + src, source, "source menu", S::Hover, L::English, en, true);
        s.face(3200 + src, source, "advanced source", S::Normal, L::Chinese, cn, true);
        s.face(3210 + src, source, "advanced source", S::Hover, L::Chinese, cn, true);
        s.face(3220 + src, source, "advanced source", S::Normal, L::English, en, true);
        s.face(3230 + src, source, "advanced source", S::Hover, L::English, en, true);
    }
    // Input buttons: normal, hover, checked; the mixing look is the checked input dark.
    const QSize input = kArial7.size(40, 12);
    for (int k = 0; k < 6; ++k) {
        const QString name = QString::fromLatin1(kInputs[k]);
        const QString cn = QString::fromUtf8(kSourcesCn[k]);
        // The three looks of one input lie ten ids apart, not side by side: k = 2 takes 8102 for
        // normal, 8112 for hover and 8122 for checked.
        s.triple({ 8100 + k, 8110 + k, 8120 + k }, input, "input", L::English, name);
        s.triple({ 8130 + k, 8140 + k, 8150 + k }, input, "input", L::Chinese, cn);
        // The language order turns round here: English has the higher block, 8210, and Chinese
        // 8200, whereas the plain pictures above start with English. Pressed keeps the normal ink,
        // since checkedState() does not count it.
        s.face(8210 + k, input, "input, mixing", S::Pressed, L::English, name);
        s.face(8200 + k, input, "input, mixing", S::Pressed, L::Chinese, cn);
    }
}

void registerLevelPageButtons(Screens& s)
{
    // All six input buttons have pictures (the last is wider, as its template is),
    // so strips 5 and 6 look like the others.
    for (int k = 0; k < 6; ++k) {
        // Units again: 42 wide and 10 high at this base make 63 x 15 pixels. Only the last input,
        // k = 5, has the wider face.
        const QSize input = kArial8.size(k == 5 ? 63 : 42, 10);
        const QString name = QString::fromLatin1(kInputs[k]);
        const QString cn = QString::fromUtf8(kSourcesCn[k]);
        // English fills the blocks from 4810 to 4840 and Chinese those from 4850 to 4880, each
        // with normal, hover, checked and mixing in that order.
        s.triple({ 4810 + k, 4820 + k, 4830 + k }, input, "level page input", L::English, name);
        s.face(4840 + k, input, "level page input, mixing", S::Pressed, L::English, name);
        s.triple({ 4850 + k, 4860 + k, 4870 + k }, input, "level page input", L::Chinese, cn);
        s.face(4880 + k, input, "level page input, mixing", S::Pressed, L::Chinese, cn);
    }
    // These four ids lie between the two \"master on\" sets of registerKitTable(), 4890 to 4895
    // and 4900 to 4905. They have the same size but no words.
    for (int id = 4896; id <= 4899; ++id)
        s.face(id, kArial8.size(19, 10), "master on", S::Normal, L::Any, QString());
    // The eight type labels stand in one row: all names of a language at one size.
    const QSize label = kArial8.size(40, 14);
    // The margins must equal those face() leaves for a caption without an arrow; otherwise the
    // size is measured for a different width than the words are drawn in.
    const QRect labelText = QRect(QPoint(0, 0), label).adjusted(3, 0, -3, 0);
    QStringList en, cn;
    for (int t = 0; t <= 24; ++t) {
        en << QString::fromLatin1(kSpeakerEn[t]);
        cn << QString::fromUtf8(kSpeakerCn[t]);
    }
    // Regular weight: the longest names keep a readable size.
    const sp::CaptionSize enPx = sp::CaptionSize::fitting(labelText, en, L::English, false);
    // Measured over the whole list, so the longest name sets the size for its language. The weight
    // passed here and to face() below must stay the same, or the measured size would not suit the
    // drawn words.
    const sp::CaptionSize cnPx = sp::CaptionSize::fitting(labelText, cn, L::Chinese, false);
    for (int t = 0; t <= 24; ++t) {
        // registerKitTable() has already added 4200 as a plate without words, so face() skips t =
        // 0 here and English captions start at 4201. The Chinese block has no such overlap and
        // includes 4230.
        s.face(4200 + t, label, "speaker type label", S::Disabled, L::English, en[t], false, enPx, false);
        s.face(4230 + t, label, "speaker type label", S::Disabled, L::Chinese, cn[t], false, cnPx, false);
    }
    s.face(710, kArial8.size(30, 12), "all outputs linked", S::Checked, L::Any, QStringLiteral("LINK"));
}

void registerAdvanced(Screens& s)
{
    // The titles below name the sections in one line, so each language needs its own background.
    const QSize dlg = kArial8.size(592, 207);
    s.background(
        789, dlg, "advanced settings", L::Chinese, QStringLiteral("网络 · 输入选项 · 辅助显示曲线 · 输出电平限制"));
    s.background(788, dlg, "advanced settings", L::English,
        QStringLiteral("Network · Input Option · EQ Curve of auxiliary display · Output Level Limit"));
    // Comes to 75 x 21 pixels, shared by each button and switch of this screen.
    const QSize btn = kArial8.size(50, 14);
    s.auxDisplay(704, btn, S::Normal, L::English, QStringLiteral("The auxiliary display"));
    s.auxDisplay(705, btn, S::Checked, L::English, QStringLiteral("The auxiliary display"));
    s.auxDisplay(706, btn, S::Normal, L::Chinese, QStringLiteral("辅助显示"));
    s.auxDisplay(707, btn, S::Checked, L::Chinese, QStringLiteral("辅助显示"));
    // Four ids per language: the triple takes normal, hover and checked, and the disabled look
    // follows as a single face.
    s.triple({ 7200, 7201, 7202 }, btn, "apply", L::English, QStringLiteral("Apply"));
    s.face(7203, btn, "apply", S::Disabled, L::English, QStringLiteral("Apply"));
    s.triple({ 7204, 7205, 7206 }, btn, "apply", L::Chinese, QStringLiteral("应用"));
    s.face(7207, btn, "apply", S::Disabled, L::Chinese, QStringLiteral("应用"));
    s.triple({ 7210, 7211, 7212 }, btn, "load default", L::English, QStringLiteral("Load Default"));
    s.face(7213, btn, "load default", S::Disabled, L::English, QStringLiteral("Load Default"));
    s.triple({ 7214, 7215, 7216 }, btn, "load default", L::Chinese, QStringLiteral("恢复出厂设置"));
    s.face(7217, btn, "load default", S::Disabled, L::Chinese, QStringLiteral("恢复出厂设置"));
    // The list order counts, not the numbers: hover is 792 and the checked look 791. Sorting the
    // ids would swap the two pictures; the Chinese set runs the same way.
    s.triple({ 790, 792, 791 }, btn, "quit", L::English, QStringLiteral("Quit"));
    s.triple({ 793, 795, 794 }, btn, "quit", L::Chinese, QStringLiteral("退出"));
}

void registerMiniPanel(Screens& s)
{
    const QSize panel = kPanelUnits.size(187, 316);
    s.background(875, panel, "preset panel", L::Chinese, QStringLiteral("预置"));
    s.background(876, panel, "preset panel", L::English, QStringLiteral("PRESETS"));
    s.background(877, panel, "preset panel, basic", L::Any, QString());
    const QSize btn = kPanelUnits.size(37, 15);
    s.triple({ 878, 879, 880 }, btn, "panel language", L::Any, QStringLiteral("中/EN"));
    // Three ids share one checked picture, so this toggle does not change under the mouse while it
    // is on.
    for (int id = 881; id <= 883; ++id)
        s.face(id, btn, "panel language", S::Checked, L::Any, QStringLiteral("中/EN"));
    const QSize connect = kPanelUnits.size(20, 15);
    // Naming 885 twice gives the button only two pictures, and the hover one stands for both. The
    // checked looks have ids of their own, 886 and 887.
    s.triple({ 884, 885, 885 }, connect, "panel connect", L::Chinese, QStringLiteral("连接"));
    s.face(886, connect, "panel connect", S::Checked, L::Chinese, QStringLiteral("连接"));
    s.face(887, connect, "panel connect", S::CheckedHover, L::Chinese, QStringLiteral("连接"));
    s.triple({ 890, 891, 891 }, connect, "panel connect", L::English, QStringLiteral("LINK"));
    s.face(892, connect, "panel connect", S::Checked, L::English, QStringLiteral("LINK"));
    s.face(893, connect, "panel connect", S::CheckedHover, L::English, QStringLiteral("LINK"));
    s.triple({ 888, 889, 889 }, btn, "panel basic mode", L::Chinese, QStringLiteral("简洁"));
    s.triple({ 894, 895, 895 }, btn, "panel basic mode", L::English, QStringLiteral("BASIC"));
    // The four blocks start at 896, 906, 916 and 920, so the English checked set follows its
    // normal set directly: i = 3 gives 899, 909, 919 and 923. A fifth round would make 916 + 4
    // collide with 920.
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        s.face(896 + i, btn, "panel preset", S::Normal, L::Chinese, QStringLiteral("预置") + n);
        s.face(906 + i, btn, "panel preset", S::Checked, L::Chinese, QStringLiteral("预置") + n);
        s.face(916 + i, btn, "panel preset", S::Normal, L::English, QStringLiteral("PRESET ") + n);
        s.face(920 + i, btn, "panel preset", S::Checked, L::English, QStringLiteral("PRESET ") + n);
    }
    // Presets 5 and 6 continue the first two blocks, at 896 + 4 and 906 + 4, but show the bare
    // number and serve both languages.
    s.face(900, btn, "panel preset", S::Normal, L::Any, QStringLiteral("5"));
    s.face(901, btn, "panel preset", S::Normal, L::Any, QStringLiteral("6"));
    s.face(910, btn, "panel preset", S::Checked, L::Any, QStringLiteral("5"));
    s.face(911, btn, "panel preset", S::Checked, L::Any, QStringLiteral("6"));
    // Three different ids here, so the password button does get a checked picture, unlike the
    // full-mode button after it.
    s.triple({ 924, 925, 926 }, btn, "panel password", L::Chinese, QStringLiteral("密码"));
    s.triple({ 927, 928, 929 }, btn, "panel password", L::English, QStringLiteral("PASSWORD"));
    s.triple({ 930, 931, 931 }, btn, "panel full mode", L::Chinese, QStringLiteral("完整"));
    s.triple({ 932, 933, 933 }, btn, "panel full mode", L::English, QStringLiteral("FULL"));
    s.triple({ 934, 935, 935 }, kPanelUnits.size(8, 10), "panel minimise", L::Any, QStringLiteral("–"));
    s.triple({ 936, 937, 937 }, kPanelUnits.size(11, 11), "panel return", L::Any, QStringLiteral("↩"));
    // The prompt's size is given in pixels directly, unlike the other sizes of this panel.
    s.background(939, QSize(270, 161), "panel password prompt", L::Any, QString());
    s.triple({ 940, 941, 941 }, btn, "panel password OK", L::Chinese, QStringLiteral("确定"));
    s.triple({ 942, 943, 943 }, btn, "panel password OK", L::English, QStringLiteral("OK"));
    s.face(944, kPanelUnits.size(11, 11), "panel close", S::Normal, L::Any, QStringLiteral("×"));
}

// Builds its entry by hand because face() and background() offer no way to pass a painter. It also
// skips the check for a taken id, so 275 must not be added elsewhere.
void registerVersionPicture(Screens& s)
{
    SkinEntry e;
    e.id = 275;
    e.size = kArial9.size(73, 61);
    e.role = QStringLiteral("version picture");
    e.state = S::Background;
    e.paint = [](QPainter& p, const SkinEntry& en) {
        const QRect r = full(en);
        sp::panel(p, r);
        // A response curve over a grid: the program's emblem.
        p.setPen(QPen(QColor(255, 255, 255, 25), 1));
        // Only upright lines are drawn, 12 pixels apart, beginning at the same 8-pixel margin as
        // the curve.
        for (int x = r.left() + 8; x < r.right(); x += 12)
            p.drawLine(x, r.top() + 6, x, r.bottom() - 6);
        QPainterPath curve;
        // One point per column inside the 8-pixel margins. A picture 16 pixels wide or less gets
        // no points, so the division below never meets a zero.
        for (int x = 0; x < r.width() - 16; ++x) {
            const double t = x / double(r.width() - 16);
            // One full sine wave that fades to half its height. It is subtracted because y grows
            // downwards, so the crest comes first: at a height of 100 it rises about 19 pixels at
            // t = 0.25 and dips about 14 at t = 0.75.
            const double y = r.center().y() - std::sin(t * 3.1416 * 2.0) * r.height() * 0.22 * (1.0 - t * 0.5);
            if (x == 0)
                curve.moveTo(r.left() + 8 + x, y);
            else
                curve.lineTo(r.left() + 8 + x, y);
        }
        p.setPen(QPen(sp::accent(), 2.5));
        p.drawPath(curve);
    };
    s.skin.add(std::move(e));
}

} // namespace

// Runs after registerKitTable(), which registerKitSkin() calls first; the helpers rely on that
// order to leave the ids of the table untouched.
void registerKitScreens(Skin& skin)
{
    Screens s { skin };
    registerInputPage(s);
    registerLevelPageButtons(s);
    registerAdvanced(s);
    registerMiniPanel(s);
    registerVersionPicture(s);
}

} // namespace res
