// Renders every control of the first kit in each of its states into PNG files
// for review ($DSP_TEST_OUTPUT/controls1, default ./test-output), and checks that
// each control has the size its pictures give it.
#include "controls/CBitButton.h"
#include "controls/CBitmapSlider.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CSpinBtn.h"
#include "controls/KitGlobals.h"
#include "res/Skin.h"
#include "res/SkinFonts.h"

#include <QDir>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// An unset and an empty DSP_TEST_OUTPUT both read back as an empty string, so either gives
// test-output under the working directory. The folder is created on each call, so a caller can
// write a picture without any setup, and an existing folder is no error.
QString outputDir()
{
    QString base = qEnvironmentVariable("DSP_TEST_OUTPUT");
    if (base.isEmpty())
        base = QStringLiteral("test-output");
    const QString dir = QDir(base).filePath(QStringLiteral("controls1"));
    QDir().mkpath(dir);
    return dir;
}

// grab() paints the widget and its children off screen, so nothing has to be shown first. The
// ASSERT returns from this helper only: the calling test goes on to its next picture, though it
// still counts as failed.
void save(QWidget& w, const QString& name)
{
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull()) << name.toStdString();
    EXPECT_TRUE(img.save(QDir(outputDir()).filePath(name + QStringLiteral(".png")))) << name.toStdString();
}

// A panel of the strip background behind its children, as a page shows them.
class Backdrop : public QWidget {
public:
    // The id is only stored here and looked up at each paint. The size is the caller's choice and
    // need not match the picture.
    Backdrop(int bitmapId, QSize size)
        : m_id(bitmapId)
    {
        resize(size);
    }

protected:
    // The picture is drawn at its own size from the top left corner, neither stretched nor tiled,
    // so a larger panel keeps an unpainted rest. An id that yields no picture gives a flat dark
    // fill instead, so the controls in front still get a background.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPixmap pm = res::Skin::instance().pixmap(m_id);
        if (pm.isNull())
            p.fillRect(rect(), QColor(0x23, 0x26, 0x2b));
        else
            p.drawPixmap(0, 0, pm);
    }

private:
    int m_id;
};

// Sends a press without a release, which leaves the control held down for the grab that follows.
// sendEvent delivers at once, so no event loop has to run in between.
void press(QWidget* w)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Hands the event straight to the widget. Real focus needs an active window, which these tests
// never open; hasFocus() therefore stays false and only the control's own handler reacts.
void focusIn(QWidget* w)
{
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(KitRender, BitButtonStates)
{
    // The language override is state shared by the whole process, so it is set before any control
    // is built and given -1 again at the end.
    ctl::overrideChineseUi(0);
    // The ids go to SetBitmaps in this order. A repeated id means that several states share one
    // picture, as 825 does four times in select_ch3.
    struct Set {
        const char* name;
        int ids[6];
    };
    const Set sets[] = {
        { "mute", { 526, 527, 528, 528, 530, 526 } },
        { "phase_en", { 4370, 4371, 4372, 4373, 4374, 4375 } },
        { "phase_cn", { 4380, 4381, 4382, 4383, 4384, 4385 } },
        { "select_ch3", { 824, 823, 825, 825, 825, 825 } },
        { "link_en", { 1019, 1019, 1019, 1030, 1030, 1030 } },
        { "mixer_cn", { 1011, 1010, 1012, 1012, 1016, 1011 } },
        { "lr_link_en", { 1142, 1143, 1144, 1144, 1145, 1142 } },
        { "lock_en", { 1129, 1130, 1130, 1131, 1210, 1210 } },
        { "master_mute", { 1007, 1006, 1008, 1008, 1009, 1007 } },
        { "unit_cm_en", { 4323, 4324, 4325, 4325, 4325, 4325 } },
        { "curve_ch1", { 969, 970, 971, 971, 971, 971 } },
        { "input_toggle1", { 1060, 1059, 1061, 1061, 1117, 1060 } },
        { "page_output_en", { 4300, 4301, 4302, 4302, 4302, 4302 } },
    };
    for (const Set& s : sets) {
        const char* states[6] = { "normal", "hover", "pressed", "checked", "checked_hover", "checked_pressed" };
        // The index carries three flags: 3 and up is checked, all but 0 and 3 hover, and 2 and 5
        // are also pressed. So st 5 is checked, hovered and then pressed, matching
        // "checked_pressed".
        for (int st = 0; st < 6; ++st) {
            // A new panel and button for each state keep a hover or press from leaking into the
            // next picture. The panel is declared first so that the button is destroyed before its
            // parent, which would otherwise try to delete a stack object.
            Backdrop back(1152, QSize(100, 40));
            CBitButton b(&back, 2000);
            b.move(4, 4);
            b.SetBitmaps(s.ids[0], s.ids[1], s.ids[2], s.ids[3], s.ids[4], s.ids[5]);
            b.SetCheck(st >= 3 ? 1 : 0);
            if (st == 1 || st == 2 || st == 4 || st == 5)
                b.SetHover(true);
            if (st == 2 || st == 5)
                press(&b);
            // The expected size is that of the picture shown at this moment, not of the normal
            // one, so a set whose pictures differ in size must resize the button with its state.
            EXPECT_EQ(b.size(), res::Skin::instance().size(b.CurrentBitmapId())) << s.name;
            save(
                b, QStringLiteral("bitbutton_%1_%2").arg(QString::fromLatin1(s.name), QString::fromLatin1(states[st])));
        }
    }
    // Disabled look with a drawn caption (the view's preset name).
    Backdrop back(284, QSize(120, 30));
    CBitButton name(&back, 2770);
    name.SetDisabledBitmaps(718, 716);
    // lighter(250) multiplies the HSV value by 2.5. For this navy the value passes its maximum and
    // the excess is taken from the saturation, which ends near (118, 118, 255), a light blue.
    name.SetDisabledTextColor(QColor(14, 14, 139).lighter(250));
    name.SetDisabledTextFormat(winstyle::DT_LEFT);
    name.SetDisabledTextIndent(8);
    name.setText(QStringLiteral("Custom"));
    name.SetCheck(1);
    // Disabling comes last, when the disabled pictures, text colour, format and indent are all in
    // place for the grab.
    name.setEnabled(false);
    save(name, QStringLiteral("bitbutton_preset_name_disabled"));
    CBitButton plain(&back, 2828);
    // Without pictures nothing gives the button a size, so it is set by hand.
    plain.resize(60, 20);
    plain.setText(QStringLiteral("Preset 7"));
    save(plain, QStringLiteral("bitbutton_no_bitmaps"));
    ctl::overrideChineseUi(-1);
}

TEST(KitRender, FaderStates)
{
    // The first four numbers are picture ids. band_gain passes 0 as its active channel, and
    // SetBitmapChannel is still expected to return true for it.
    struct FaderSet {
        const char* name;
        int channel, activeChannel, thumb, activeThumb;
        bool channelTransparent, thumbTransparent;
        int margins[4];
        int max;
    };
    const FaderSet sets[] = {
        { "strip_level", 281, 281, 358, 280, false, false, { 5, 6, 1, 5 }, 600 },
        { "master", 357, 357, 358, 282, false, true, { 30, 9, 1, 8 }, 66 },
        { "band_gain", 610, 0, 611, 613, false, true, { 3, 1, 1, 1 }, 240 },
        { "page_level", 281, 283, 280, 282, false, true, { 11, 4, 1, 4 }, 600 },
    };
    for (const FaderSet& s : sets) {
        // State 0 leaves the fader as built, 1 gives it the focused look and 2 disables it.
        for (int state = 0; state < 3; ++state) {
            Backdrop back(1152, QSize(120, 140));
            CBitmapSlider f(&back, 2826);
            f.move(2, 2);
            // A fader without its channel or thumb has nothing worth comparing, so a failed load
            // ends the whole test here.
            ASSERT_TRUE(f.SetBitmapChannel(s.channel, s.activeChannel, s.channelTransparent));
            ASSERT_TRUE(f.SetBitmapThumb(s.thumb, s.activeThumb, s.thumbTransparent));
            f.SetMargin(s.margins[0], s.margins[1], s.margins[2], s.margins[3]);
            f.SetRange(0, s.max);
            // Integer division puts the thumb a third of the way along, clear of both ends: 200 of
            // 600, 22 of 66, 80 of 240.
            f.SetPos(s.max / 3);
            if (state == 1)
                f.SetFocused(true);
            if (state == 2)
                f.Enable(false);
            // The size must come from the normal channel in all three states, even for page_level,
            // whose active channel is another picture (283 against 281).
            EXPECT_EQ(f.size(), res::Skin::instance().size(s.channel)) << s.name;
            const char* names[3] = { "normal", "active", "disabled" };
            save(f, QStringLiteral("fader_%1_%2").arg(QString::fromLatin1(s.name), QString::fromLatin1(names[state])));
        }
    }
    // Horizontal mixer fader.
    for (int current = 0; current < 2; ++current) {
        Backdrop back(995, QSize(92, 30));
        CBitmapSlider f(&back, 2819);
        f.SetVertical(false);
        f.SetValueMode(33);
        f.SetBitmapChannel(current ? 1182 : 1096, current ? 1182 : 1096);
        // The current fader has a second thumb for its active look; the other one passes 1192
        // twice, so its thumb looks the same either way.
        f.SetBitmapThumb(current ? 1099 : 1192, current ? 1100 : 1192);
        f.SetMargin(2, 1, 1, 2);
        f.SetRange(0, 100);
        f.SetValue(70);
        save(f, current ? QStringLiteral("fader_mixer_current") : QStringLiteral("fader_mixer_other"));
    }
}

TEST(KitRender, NumericFieldsSpinsAndStepButtons)
{
    ctl::overrideChineseUi(0);
    Backdrop back(1152, QSize(140, 60));
    CNumEdit field(&back, 2827);
    field.setFont(res::skinFont(QStringLiteral("Arial"), 12));
    field.setGeometry(4, 4, 70, 18);
    field.SetRange(0, 600);
    // Raw values are shown as value x scale - offset, so the 540 set below stands for 540 x 0.1 -
    // 60 = -6.0 dB.
    field.SetScale(0.1);
    field.SetOffset(60.0);
    field.SetMode(23, QString());
    field.SetValue(540);
    save(field, QStringLiteral("numedit_level_normal"));
    field.SetHighlight(true);
    save(field, QStringLiteral("numedit_level_highlight"));

    CNumEdit delay(&back, 4010);
    delay.setFont(res::skinFont(QStringLiteral("Arial"), 12));
    delay.setGeometry(4, 30, 110, 22);
    CNumSpin spin(&back, 4013);
    spin.setGeometry(116, 30, 14, 22);
    spin.SetBuddy(&delay);
    delay.SetMode(0, QStringLiteral("MS"));
    spin.SetRange32(0, 960);
    spin.SetPos(240);
    // Creates the embedded button that SpinButton() returns, so it has to come before the pictures
    // and the target. The same id, 4016, then ties that button to the spin.
    delay.CreateSpinButton(4016);
    delay.SpinButton()->SetBitmaps(804, 805, 806, 807);
    delay.SetSpinTarget(4016, &spin);
    save(spin, QStringLiteral("numspin"));
    // The embedded button is only visible while its field is read-only.
    delay.SetReadOnly(true);
    const char* zones[4] = { "none", "minus", "middle", "plus" };
    for (int z = 0; z < 4; ++z) {
        CSpinBtn* b = delay.SpinButton();
        b->SetActive(z != 0);
        if (z == 1 || z == 3) {
            // The x positions 5 and 105 lie five pixels inside the left and right ends of the 110
            // pixel wide button.
            QMouseEvent mv(QEvent::MouseMove, QPointF(z == 1 ? 5 : 105, 10), QPointF(), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
            QApplication::sendEvent(b, &mv);
        }
        // The button takes the size of its field, 110 x 22, not that of its pictures.
        EXPECT_EQ(b->size(), QSize(110, 22));
        save(*b, QStringLiteral("spinbtn_%1").arg(QString::fromLatin1(zones[z])));
    }
    ctl::overrideChineseUi(-1);
}

// One output strip and the master strip as the view lays them out.
TEST(KitRender, StripsAtTheirSizes)
{
    for (int cn = 0; cn < 2; ++cn) {
        // The loop index doubles as the language flag and picks the panel and the captioned
        // pictures to match it.
        ctl::overrideChineseUi(cn);
        Backdrop strip(cn ? 1151 : 1152, QSize(91, 210));
        // The panel size is written out above, so this checks that the background really fills it;
        // a smaller picture would leave an unpainted edge.
        EXPECT_EQ(res::Skin::instance().size(cn ? 1151 : 1152), QSize(91, 210));
        CBitButton select(&strip, 2636);
        select.move(8, 6);
        select.SetBitmaps(824, 823, 825);
        select.SetCheckedBitmaps(825);
        select.SetCheck(1);
        CBitmapSlider fader(&strip, 2826);
        fader.move(1, 40);
        fader.SetBitmapChannel(281, 281);
        fader.SetBitmapThumb(358, 280);
        fader.SetMargin(5, 6, 1, 5);
        fader.SetRange(0, 600);
        fader.SetValue(450);
        CBitButton phase(&strip, 2825);
        phase.move(56, 60);
        phase.SetBitmaps(cn ? 4380 : 4370, cn ? 4381 : 4371, cn ? 4383 : 4373);
        CBitButton mute(&strip, 1001);
        mute.move(56, 84);
        mute.SetBitmaps(526, 527, 528);
        CBitButton link(&strip, ctl::kIdStripLinkButton);
        link.move(56, 108);
        link.SetBitmaps(cn ? 1018 : 1019, cn ? 1018 : 1019, cn ? 1018 : 1019);
        link.SetCheckedBitmaps(cn ? 1021 : 1029);
        link.SetCheck(1);
        CNumEdit level(&strip, 2827);
        level.setFont(res::skinFont(QStringLiteral("Arial"), 12));
        level.setGeometry(6, 130, 60, 16);
        level.SetRange(0, 600);
        level.SetScale(0.1);
        level.SetOffset(60.0);
        level.SetMode(23, QString());
        // Fader and field are not linked here. Both get 450 by hand so that the picture agrees
        // with itself: 450 x 0.1 - 60 = -15.0 dB.
        level.SetValue(450);
        CNumEdit delay(&strip, 2817);
        delay.setFont(res::skinFont(QStringLiteral("Arial"), 12));
        delay.setGeometry(6, 150, 70, 16);
        delay.SetRange(0, 960);
        delay.SetMode(0, QStringLiteral("MS"));
        delay.SetValue(96);
        EXPECT_EQ(strip.grab().size(), QSize(91, 210));
        save(strip, cn ? QStringLiteral("strip_output_cn") : QStringLiteral("strip_output_en"));

        Backdrop master(cn ? 739 : 1153, QSize(94, 203));
        EXPECT_EQ(res::Skin::instance().size(cn ? 739 : 1153), QSize(94, 203));
        CNumEdit value(&master, 2812);
        value.setFont(res::skinFont(QStringLiteral("Arial"), 12));
        value.setGeometry(27, 30, 40, 16);
        value.SetRange(0, 66);
        value.SetScale(1.0);
        value.SetOffset(60.0);
        value.SetMode(25, QString());
        value.SetValue(54);
        CBitmapSlider mf(&master, 2816);
        mf.move(2, 54);
        mf.SetBitmapChannel(357, 357);
        mf.SetBitmapThumb(358, 282, true);
        mf.SetMargin(30, 9, 1, 8);
        mf.SetRange(0, 66);
        mf.SetValue(54);
        // Gives the master fader its focused look, so this picture covers a focused fader while
        // the strip above shows an unfocused one.
        focusIn(&mf);
        CBitButton mm(&master, 2819);
        mm.move(32, 172);
        mm.SetBitmaps(1007, 1006, 1008, 1008, 1009, 1007);
        save(master, cn ? QStringLiteral("strip_master_cn") : QStringLiteral("strip_master_en"));
    }
    ctl::overrideChineseUi(-1);
}
