// Renders every control of the second kit in its states into PNG files under
// $DSP_TEST_OUTPUT/controls2 (default ./test-output), for review by eye, and
// checks that each picture came out at the control's size with something drawn.
#include "controls/CAdv_ComBox.h"
#include "controls/CBtnPng.h"
#include "controls/CButtonRadio.h"
#include "controls/CChEnEdit.h"
#include "controls/CColorListCtrl.h"
#include "controls/CColorMenu.h"
#include "controls/CComBoxBtn.h"
#include "controls/CDropBtn.h"
#include "controls/CDropBtnList.h"
#include "controls/CDropBtnWnd.h"
#include "controls/CEnTabCtrl.h"
#include "controls/CFontStatic.h"
#include "controls/CGradientProgressCtrl.h"
#include "controls/CHyLink.h"
#include "controls/CMuteStatic.h"
#include "controls/CPassWordEdit.h"
#include "controls/CSLamp.h"
#include "controls/CShow_Link.h"
#include "controls/CSxGroupBox.h"
#include "controls/CTransparentStatic.h"
#include "controls/CXPButton.h"
#include "controls/CxSkinButton.h"
#include "controls/UiState.h"
#include "res/SkinPaint.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// The skinned page surface the controls sit on.
class Page : public QWidget {
public:
    // A default QColor is invalid, so a Page with no tint set gets the skinned panel; setting a
    // valid one switches to a flat fill.
    QColor tint;
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (tint.isValid())
            p.fillRect(rect(), tint);
        else
            res::paint::panel(p, rect());
    }
};

// Collects the pictures in m_shots as shot() takes them, so writeOverview() has to come last: a
// picture taken after it has its own file but no place on the sheet.
class Gallery {
public:
    Gallery()
    {
        QString root = qEnvironmentVariable("DSP_TEST_OUTPUT");
        // Unset and set-but-empty look the same here. The fallback is relative, so it lands under
        // the directory the test is started from.
        if (root.isEmpty())
            root = QStringLiteral("test-output");
        m_dir = QDir(root).filePath(QStringLiteral("controls2"));
        // Creates missing parent directories too and is content if the path already exists. If it
        // cannot be made, the failure surfaces in shot() when the save fails.
        QDir().mkpath(m_dir);
    }

    // Renders `w` (with what lies under it in its parent) and writes the file.
    void shot(QWidget& w, const QString& name, bool plain = false)
    {
        // Delivers events still queued from the state changes before the call, so that the picture
        // shows their effect.
        QCoreApplication::processEvents();
        // Rendering the parent, cut to the control's rectangle, brings in the page behind the
        // control, which a control with transparent parts needs to look right. Overlapping
        // siblings would show up as well, so controls in use together are placed apart.
        QWidget* area = w.parentWidget() ? w.parentWidget() : &w;
        const QRect r = w.parentWidget() ? w.geometry() : w.rect();
        // A new QImage holds undefined pixels until filled. Starting from transparent keeps places
        // that nothing paints recognisable in the overview.
        QImage img(r.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        // The region's top left corner is moved to the image's origin: a control at (10, 60) on
        // the page starts at (0, 0) in the picture.
        area->render(&img, QPoint(), QRegion(r));
        const QString path = QDir(m_dir).filePath(name + QStringLiteral(".png"));
        // A fatal assertion leaves only this function. The test fails but goes on with the next
        // state, and the picture that was not saved is missing from the overview.
        ASSERT_TRUE(img.save(path)) << path.toStdString();
        // The checks below run on the file as read back, so they cover the written PNG and not
        // just the image in memory.
        const QImage back(path);
        EXPECT_EQ(back.size(), w.size()) << name.toStdString();
        EXPECT_FALSE(w.size().isEmpty()) << name.toStdString();
        // Samples every second pixel of every second row, which is a quarter of the picture.
        // Detail that lies wholly on odd rows or columns is not counted.
        std::set<QRgb> colours;
        for (int y = 0; y < back.height(); y += 2)
            for (int x = 0; x < back.width(); x += 2)
                colours.insert(back.pixel(x, y));
        // A picture in a single colour normally means the control drew nothing. With plain set
        // that is the expected result, and only the size checks count.
        if (!plain) {
            EXPECT_GE(colours.size(), 2u) << name.toStdString() << " shows nothing";
        }
        m_shots.push_back({ name, back });
    }

    // One sheet with every picture and its name, for a quick look.
    void writeOverview()
    {
        // Pictures are laid out in rows from left to right. The positions are worked out first,
        // because the height of the sheet is known only once the last row is placed.
        const int width = 1000;
        int x = 0, y = 0, rowHeight = 0;
        struct Placed {
            // Top left corner of the cell; the name is drawn here and the picture starts 13 pixels
            // lower.
            QPoint at;
            // Points into m_shots, which must not grow while the placed list is in use, since
            // growth could move its elements.
            const Shot* shot;
        };
        std::vector<Placed> placed;
        for (const Shot& s : m_shots) {
            // A cell is at least 120 pixels wide to give the name room above a small picture. The
            // minimum height of 0 leaves the height as it is.
            const QSize size = s.image.size().expandedTo(QSize(120, 0));
            // With cells of 120 and a gap of 10, seven fit in a row: the eighth would start at 910
            // and end at 1030, past 1000, so it opens a new row.
            if (x + size.width() > width) {
                x = 0;
                // Of the 22 pixels, 13 go to the name strip above each picture, which leaves 9
                // between the tallest picture and the next row.
                y += rowHeight + 22;
                rowHeight = 0;
            }
            placed.push_back({ QPoint(x, y), &s });
            x += size.width() + 10;
            rowHeight = std::max(rowHeight, size.height());
        }
        // At this point y is the top of the last row and rowHeight its tallest picture. The 24
        // pixels cover the 13 of the name strip and 11 of margin.
        QImage sheet(width, y + rowHeight + 24, QImage::Format_RGB32);
        sheet.fill(QColor(255, 255, 255));
        QPainter p(&sheet);
        QFont f(QStringLiteral("Arial"));
        // A size in pixels, not points, keeps the names fitting their strip whatever the screen's
        // resolution.
        f.setPixelSize(10);
        p.setFont(f);
        for (const Placed& pl : placed) {
            p.setPen(Qt::black);
            // The point given to drawText is the baseline, so the letters stand above y + 10,
            // clear of the picture at y + 13.
            p.drawText(pl.at + QPoint(0, 10), pl.shot->name);
            // Magenta under the picture makes transparent pixels stand out, where white would hide
            // them.
            p.fillRect(QRect(pl.at + QPoint(0, 13), pl.shot->image.size()), QColor(255, 0, 255));
            p.drawImage(pl.at + QPoint(0, 13), pl.shot->image);
        }
        // Finishes painting on the sheet before it is written out.
        p.end();
        EXPECT_TRUE(sheet.save(QDir(m_dir).filePath(QStringLiteral("overview.png"))));
    }

private:
    struct Shot {
        QString name;
        QImage image;
    };
    // Kept in the order taken, which is also the order on the overview sheet.
    std::vector<Shot> m_shots;
    QString m_dir;
};

} // namespace

TEST(Controls2Gallery, EveryControlInEachState)
{
    Gallery g;
    // Declared before the controls placed on it, so it is destroyed after them. The other way
    // round it would delete children that live on the stack. It is never shown; the pictures come
    // from render().
    Page page;
    // Has to hold every control placed on it, since rendering the page reaches no further than its
    // edges.
    page.resize(900, 600);

    // XP button, on and off, normal, hover and pressed.
    {
        CXPButton xp(&page);
        xp.move(10, 10);
        xp.SetBitmaps(8820, 8821, 8821, 8822, 8823, 8823);
        for (int on : { 1, 0 }) {
            xp.SetCheck(on);
            // In the second round the button still has the mouse over it from the first, so hover
            // is cleared before the normal picture.
            xp.OnMouseLeave();
            g.shot(xp, QStringLiteral("xpbutton-%1-normal").arg(on ? "on" : "off"));
            xp.OnMouseEnter(QPoint(2, 2), 0);
            g.shot(xp, QStringLiteral("xpbutton-%1-hover").arg(on ? "on" : "off"));
            // The button is held down while the picture is taken and released only afterwards.
            // Whatever the click does to the check state, SetCheck at the top of the next round
            // sets it again.
            QTest::mousePress(&xp, Qt::LeftButton, {}, QPoint(2, 2));
            g.shot(xp, QStringLiteral("xpbutton-%1-pressed").arg(on ? "on" : "off"));
            QTest::mouseRelease(&xp, Qt::LeftButton, {}, QPoint(2, 2));
        }
        CXPButton dot(&page);
        dot.move(100, 10);
        dot.SetBitmaps(8830, 8831, 8831, 8832, 8833, 8833);
        // No SetCheck has been called yet: the file name is right only as long as a new button
        // starts checked. The same goes for the connect button below.
        g.shot(dot, QStringLiteral("xpbutton-bypass-on"));
        dot.SetCheck(0);
        g.shot(dot, QStringLiteral("xpbutton-bypass-off"));
        CXPButton connect(&page);
        connect.move(140, 10);
        connect.SetBitmaps(8743, 8752, 8752, 8753, 8742, 8742);
        g.shot(connect, QStringLiteral("xpbutton-connect-connected"));
        connect.SetCheck(0);
        g.shot(connect, QStringLiteral("xpbutton-connect-not-connected"));
    }

    // Combo button: normal, hover, disabled with NULL, and its open list.
    {
        CComBoxBtn combo(&page);
        combo.move(10, 60);
        combo.SetBitmaps(701, 702);
        combo.SetDisabledBitmap(1218);
        combo.Create(nullptr, 1014);
        for (const char* s : { "Link_Ril", "Butter_W", "Bessel" })
            combo.AddString(QString::fromLatin1(s));
        combo.SetCurSel(1);
        g.shot(combo, QStringLiteral("combobox-normal"));
        QMouseEvent move(QEvent::MouseMove, QPointF(4, 4), combo.mapToGlobal(QPointF(4, 4)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        // The move event is made by hand and delivered at once, so the hover state does not depend
        // on where the real mouse pointer is.
        QCoreApplication::sendEvent(&combo, &move);
        g.shot(combo, QStringLiteral("combobox-hover"));
        combo.SetShowNullWhenDisabled(true);
        combo.EnableWindow(false);
        g.shot(combo, QStringLiteral("combobox-disabled-null"));
        // Both settings are turned back because the same combo supplies the open list at the end
        // of this block.
        combo.EnableWindow(true);
        combo.SetShowNullWhenDisabled(false);
        CComBoxBtn source(&page);
        source.move(120, 60);
        source.SetBitmaps(763, 764);
        source.Create(nullptr, 2820);
        source.AddString(QStringLiteral("AUX1"));
        source.SetCurSel(0);
        ctl::setControlId(&source, CComBoxBtn::kSourceTypeListId);
        // The override is set outside the control, so it outlives this picture. It goes back to -1
        // straight after it, or later pictures would be taken with the highlight forced.
        uistate::setSourceHighlightOverride(1);
        g.shot(source, QStringLiteral("combobox-source-highlighted"));
        uistate::setSourceHighlightOverride(-1);

        // The list is not opened by a click here, so list and popup get their sizes by hand, the
        // popup 2 pixels higher than the list.
        combo.List()->resize(combo.width(), combo.ListHeight());
        combo.Popup()->resize(combo.width(), combo.ListHeight() + 2);
        // Rows count from 0, so the marked row is "Bessel", while the combo's own selection stays
        // on entry 1, "Butter_W".
        combo.List()->setCurrentRow(2);
        g.shot(*combo.Popup(), QStringLiteral("droplist-open"));
    }

    // The simple drop-down button: closed, hot, and its open list, in both languages.
    for (int chinese : { 0, 1 }) {
        // Set before the button is built, so that its construction and all its pictures run under
        // the same language. It is reset at the end of each round.
        uistate::setChineseOverride(chinese);
        const char* const en[] = { "Link_Ril", "Butter_W", "Bessel" };
        const char* const cn[] = { "宁克-锐", "巴特沃斯", "贝塞尔" };
        // Without the suffix the second round would overwrite the pictures of the first.
        const QString tail = chinese ? QStringLiteral("-chinese") : QString();
        CDropBtn drop(&page, CDropBtn::Settings { {}, {}, false, {}, QString::fromUtf8(chinese ? cn[1] : en[1]) });
        drop.setGeometry(250, 60, 110, 22);
        for (int i = 0; i < 3; ++i)
            drop.AddString(QString::fromUtf8(chinese ? cn[i] : en[i]));
        g.shot(drop, QStringLiteral("dropbtn-normal") + tail);
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QCoreApplication::sendEvent(&drop, &enter);
        g.shot(drop, QStringLiteral("dropbtn-hot") + tail);
        drop.ShowDropDown();
        drop.List()->setCurrentRow(1);
        g.shot(*drop.Popup(), QStringLiteral("dropbtn-list-open") + tail);
        // Closes the popup that ShowDropDown opened before the button goes out of scope.
        drop.Popup()->hide();
        uistate::setChineseOverride(-1);
    }

    // Tab control with the main view's look; and on few colours.
    {
        // The custom look belongs to the class, not to one tab control, and is switched on before
        // the control is made. It is turned off again below for the system look.
        CEnTabCtrl::EnableCustomLook(true, 0x1F);
        CEnTabCtrl tabs(&page);
        tabs.setGeometry(10, 100, 560, 90);
        tabs.SetBkgndColor(QColor(227, 228, 238));
        tabs.EnableDraw(2);
        tabs.SetItemSize(QSize(100, 26));
        // The item count is the index just past the last tab, so each caption is appended: the
        // first at 0, the last at 4. The fourth is empty, which puts a tab without text into the
        // picture.
        for (const char* t : { "Output", "Input", "Mixer", "", "Level and delay settings" })
            tabs.InsertItem(tabs.GetItemCount(), QString::fromLatin1(t));
        tabs.SetCurSel(1);
        g.shot(tabs, QStringLiteral("tabs-main-view"));
        CEnTabCtrl::SetScreenDepth(8);
        g.shot(tabs, QStringLiteral("tabs-256-colours"));
        // The depth is shared by the class as well, so it returns to 32 before anything else is
        // drawn.
        CEnTabCtrl::SetScreenDepth(32);
        CEnTabCtrl::EnableCustomLook(false, 0);
        tabs.EnableDraw(0);
        g.shot(tabs, QStringLiteral("tabs-system"));
    }

    // PNG speaker buttons: each state, Chinese set.
    {
        CBtnPng png(&page);
        png.move(10, 200);
        png.LoadImages(7100, 7101, 7102);
        g.shot(png, QStringLiteral("pngbutton-normal"));
        png.SetHover(true);
        g.shot(png, QStringLiteral("pngbutton-hover"));
        QTest::mousePress(&png, Qt::LeftButton, {}, QPoint(3, 3));
        g.shot(png, QStringLiteral("pngbutton-pressed"));
        QTest::mouseRelease(&png, Qt::LeftButton, {}, QPoint(3, 3));
        png.SetHover(false);
        // The click above may have changed the check state, so it is set outright and the picture
        // does not depend on it.
        png.SetCheck(1);
        g.shot(png, QStringLiteral("pngbutton-checked"));
        png.LoadChineseImages(582, 583, 584, 584, 584, 584);
        uistate::setChineseOverride(1);
        g.shot(png, QStringLiteral("pngbutton-chinese-checked"));
        uistate::setChineseOverride(-1);

        CBtnPng link(&page);
        link.move(60, 200);
        link.LoadImages(7400, 7401, 7402);
        // This button gets separate pictures for the checked state, whereas the one above was
        // checked with only its first three loaded.
        link.LoadCheckedImages(7403, 7404, 7405);
        g.shot(link, QStringLiteral("pngbutton-family-link"));
        link.SetCheck(1);
        g.shot(link, QStringLiteral("pngbutton-family-link-checked"));

        CBtnPng jack(&page);
        jack.move(100, 200);
        jack.LoadImages(676, 677, 678);
        jack.LoadChineseImages(4451, 4452, 4453, 4453, 4453, 4453);
        g.shot(jack, QStringLiteral("pngbutton-connector"));
        // Only the override changes between these two pictures. The button is not reloaded, so it
        // has to choose its image set by the current language.
        uistate::setChineseOverride(1);
        g.shot(jack, QStringLiteral("pngbutton-connector-chinese"));
        uistate::setChineseOverride(-1);
    }

    // Progress bar: empty, partly filled with percent, full.
    {
        CGradientProgressCtrl bar(&page);
        bar.setGeometry(10, 240, 300, 18);
        bar.SetShowPercent(true);
        // With 7 steps the percentage is not a whole number: 3 of 7 is 42.86 percent, which the
        // file name gives cut down to 42.
        bar.SetRange(0, 7);
        bar.SetPos(0);
        g.shot(bar, QStringLiteral("progress-empty"), true); // the background only
        bar.SetPos(3);
        QCoreApplication::processEvents();
        g.shot(bar, QStringLiteral("progress-42"));
        bar.SetPos(7);
        QCoreApplication::processEvents();
        g.shot(bar, QStringLiteral("progress-full"));
    }

    // Link label and lamp.
    {
        CShow_Link link(&page);
        link.setGeometry(10, 270, 160, 22);
        link.SetText(QStringLiteral("USB connected"));
        g.shot(link, QStringLiteral("linklabel-normal"));
        link.StartBlink();
        // Called directly to move the blink on by one step without waiting for a real timer.
        link.OnTimer();
        g.shot(link, QStringLiteral("linklabel-blink-red"));
        link.StopBlink();
        CSLamp lamp(&page);
        lamp.setGeometry(200, 270, 130, 12);
        for (unsigned char level : { 0x00, 0x05, 0x79 }) {
            lamp.SetLevel(level);
            // Writes the level as two hexadecimal digits padded with zero, giving lamp-00, lamp-05
            // and lamp-79.
            g.shot(lamp, QStringLiteral("lamp-%1").arg(level, 2, 16, QLatin1Char('0')));
        }
    }

    // Labels.
    {
        CFontStatic label(&page);
        label.setGeometry(10, 300, 160, 20);
        label.SetTextColor(QColor(230, 230, 230));
        label.SetWindowText(QStringLiteral("Delay (ms)"));
        g.shot(label, QStringLiteral("fontstatic-centred"));
        label.SetBkColor(QColor(40, 60, 90));
        g.shot(label, QStringLiteral("fontstatic-filled"));
        // No timer step follows, so this shows the colour that blinking starts with.
        label.StartBlink();
        g.shot(label, QStringLiteral("fontstatic-blink"));
        label.StopBlink();
        CMuteStatic mute(&page);
        mute.setGeometry(200, 300, 50, 20);
        // Taken before any SetState, so it shows the state a new label starts in.
        g.shot(mute, QStringLiteral("mutestatic-on"));
        mute.SetState(0);
        g.shot(mute, QStringLiteral("mutestatic-off"));
        CTransparentStatic text(&page, 0x1);
        text.setGeometry(260, 300, 160, 20);
        text.SetTextColor(QColor(250, 220, 120));
        text.SetText(QStringLiteral("Firmware V1.00"));
        g.shot(text, QStringLiteral("transparentstatic"));
        CHyLink hy(&page, 0x1 | 0x200);
        hy.setGeometry(430, 300, 180, 20);
        hy.SetWindowText(QStringLiteral("https://example.com"));
        g.shot(hy, QStringLiteral("hylink-normal"));
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QCoreApplication::sendEvent(&hy, &enter);
        g.shot(hy, QStringLiteral("hylink-hover"));
    }

    // Edits, group box, skin buttons, radio, click combo, colour list and menu.
    {
        CChEnEdit name(&page);
        name.setGeometry(10, 330, 160, 22);
        // The blank puts the first Chinese character on an even byte: "A" and the blank fill bytes
        // 0 and 1, and the character starts at 2.
        name.setText(QString::fromUtf8("A 前置"));
        g.shot(name, QStringLiteral("chenedit"));
        CPassWordEdit pass(&page);
        pass.setGeometry(200, 330, 120, 22);
        pass.setEchoMode(QLineEdit::Password);
        pass.setText(QStringLiteral("123456"));
        g.shot(pass, QStringLiteral("passwordedit"));

        // A second page with a flat light background for the controls of this block. It too is
        // declared before its controls, so that it is destroyed after them.
        Page light;
        light.tint = QColor(227, 228, 238);
        light.resize(400, 200);
        CSxGroupBox box(&light);
        box.setGeometry(10, 10, 220, 90);
        box.SetText(QStringLiteral("Upgrade"), false);
        g.shot(box, QStringLiteral("groupbox-enabled"));
        box.setEnabled(false);
        g.shot(box, QStringLiteral("groupbox-disabled"));
        CSxGroupBox right(&light, CSxGroupBox::BS_RIGHT);
        right.setGeometry(10, 105, 220, 90);
        right.SetText(QStringLiteral("System"), false);
        right.SetFrameStyle(CSxGroupBox::kFrameRaised);
        g.shot(right, QStringLiteral("groupbox-right-raised"));
        {
            // The edges of the extended styles, with the upgrade dialog's captions.
            Page edges;
            edges.tint = light.tint;
            // Three boxes 90 high, one every 95 pixels from y = 10, end at 290 and so fit on the
            // page.
            edges.resize(240, 300);
            struct Edged {
                unsigned exStyle;
                const char* name;
            };
            const Edged styles[]
                = { { CSxGroupBox::WS_EX_CLIENTEDGE, "client-edge" }, { CSxGroupBox::WS_EX_STATICEDGE, "static-edge" },
                      { CSxGroupBox::WS_EX_DLGMODALFRAME, "dialog-frame" } };
            for (int chinese : { 0, 1 }) {
                int y = 10;
                for (const Edged& e : styles) {
                    // Each box lives for one round only, so no other box is on the page when its
                    // picture is taken.
                    CSxGroupBox edged(&edges, 0, e.exStyle);
                    edged.setGeometry(10, y, 220, 90);
                    // Only the caption changes with the language here; the language override is
                    // not touched.
                    edged.SetText(chinese ? QString::fromUtf8("Hex文件") : QStringLiteral("Update File"), false);
                    g.shot(
                        edged, QStringLiteral("groupbox-%1%2").arg(QLatin1String(e.name), chinese ? "-chinese" : ""));
                    y += 95;
                }
            }
        }

        CxSkinButton skin(&light);
        skin.setGeometry(250, 10, 70, 26);
        skin.setText(QStringLiteral("Mode 1"));
        g.shot(skin, QStringLiteral("skinbutton-normal"));
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QCoreApplication::sendEvent(&skin, &enter);
        g.shot(skin, QStringLiteral("skinbutton-hover"));
        CxSkinButton radio(&light, CxSkinButton::Kind::Radio);
        radio.setGeometry(250, 40, 70, 26);
        radio.setText(QStringLiteral("Mode 2"));
        radio.SetCheck(1);
        g.shot(radio, QStringLiteral("skinbutton-checked"));
        // The button is still checked, so this is the disabled look of a checked button.
        radio.setEnabled(false);
        g.shot(radio, QStringLiteral("skinbutton-disabled"));
        CxSkinButton skinned(&light);
        skinned.setGeometry(330, 10, 60, 20);
        skinned.SetSkin(8720, 8721, 8730, 0, 0, 0, CxSkinButton::kModeStretch, 0, 0);
        g.shot(skinned, QStringLiteral("skinbutton-skinned"));

        CButtonRadio r1(&light);
        r1.setGeometry(250, 80, 140, 22);
        r1.setText(QStringLiteral("Left to right"));
        r1.setChecked(true);
        g.shot(r1, QStringLiteral("buttonradio-checked"));
        CButtonRadio c1(&light, CButtonRadio::Kind::CheckBox);
        c1.setGeometry(250, 105, 140, 22);
        c1.setText(QStringLiteral("Check box"));
        g.shot(c1, QStringLiteral("buttonradio-checkbox"));

        CAdv_ComBox adv(&light);
        adv.setGeometry(250, 135, 120, 24);
        adv.addItem(QStringLiteral("AUX1"));
        g.shot(adv, QStringLiteral("advcombox"));
    }
    {
        CColorListCtrl list(&page);
        list.setGeometry(10, 370, 300, 120);
        for (int c = 0; c < 3; ++c)
            list.InsertColumn(c, QStringLiteral("Col %1").arg(c), 90);
        for (int r = 0; r < 4; ++r) {
            list.InsertItem(r, QStringLiteral("Row %1").arg(r));
            // Only column 1 gets text here, 0 to 30 in steps of 10. Column 2 stays empty, so the
            // coloured cell at row 2, column 2 shows its colours without text.
            list.SetItemText(r, 1, QStringLiteral("%1").arg(r * 10));
        }
        list.SetRowColor(1, Qt::white, QColor(13, 132, 138));
        list.SetCellColor(2, 2, Qt::red, Qt::yellow);
        g.shot(list, QStringLiteral("colorlist"));

        // Menu items are drawn straight into an image as there is no widget to pass to shot().
        // This picture is therefore neither checked for colours nor placed on the overview sheet.
        QImage menu(150, 2 * CColorMenu::kMenuBarHeight, QImage::Format_ARGB32);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&menu);
            CColorMenu::DrawItem(p, QRect(0, 0, 150, CColorMenu::kMenuBarHeight), true);
            CColorMenu::DrawItem(p, QRect(0, CColorMenu::kMenuBarHeight, 150, CColorMenu::kMenuBarHeight), false);
        }
        // Has to follow the same rule as the Gallery constructor, which has already created the
        // controls2 directory this file goes into.
        QString root = qEnvironmentVariable("DSP_TEST_OUTPUT");
        if (root.isEmpty())
            root = QStringLiteral("test-output");
        EXPECT_TRUE(menu.save(QDir(root).filePath(QStringLiteral("controls2/colormenu-items.png"))));
    }
    g.writeOverview();
}
