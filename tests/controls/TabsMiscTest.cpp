// Tab control colours and borders; hyperlink, file picker, colour list, click
// combo, colour menu and the radio button; the controls' fonts by cell height.
#include "controls/CAdv_ComBox.h"
#include "controls/CButtonRadio.h"
#include "controls/CColorListCtrl.h"
#include "controls/CColorMenu.h"
#include "controls/CEnTabCtrl.h"
#include "controls/CFileDialogST.h"
#include "controls/CHyLink.h"
#include "controls/SkinFont.h"
#include "res/SkinFonts.h"
#include "platform/RecordingTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// No widget here needs to be shown to be drawn. A pixel it leaves unpainted reads as white.
QImage render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img);
    return img;
}

// The main view's page tabs: all five look flags, its background, style 2.
struct TabFixture : testing::Test {
    CEnTabCtrl tabs;
    void SetUp() override
    {
        // The look flags and the screen depth are static, shared by every tab control in the
        // process, which is why TearDown puts them back.
        CEnTabCtrl::EnableCustomLook(true, 0x1F);
        CEnTabCtrl::SetScreenDepth(32);
        tabs.SetBkgndColor(QColor(227, 228, 238));
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with another draw style.
        ASSERT_TRUE(tabs.EnableDraw(2));
        tabs.resize(700, 120);
        tabs.SetItemSize(QSize(100, 26));
        // The count is the insert position, so each tab is appended. The empty text at index 3
        // makes the pale block that cannot be chosen.
        for (const char* t : { "Output", "Input", "Mixer", "", "Level" })
            tabs.InsertItem(tabs.GetItemCount(), QString::fromLatin1(t));
        tabs.SetCurSel(1);
    }
    void TearDown() override
    {
        CEnTabCtrl::EnableCustomLook(false, 0);
        CEnTabCtrl::SetScreenDepth(32);
    }
};

} // namespace

// A cell height gives the largest pixel size whose cell fits (measured size by size
// from the height down, as the fonts were first made), in the skin's stand-in face;
// a negative height is the character height itself.
TEST(SkinFont, CellHeightGivesTheLargestSizeThatFits)
{
    // Weight 0 stands for the normal weight, so the reference font is made with 400 in that case.
    for (int weight : { 0, 400, 700 }) {
        for (int height = 1; height <= 60; ++height) {
            QFont reference = res::skinFont(QStringLiteral("Arial"), height, weight <= 0 ? 400 : weight);
            // The search starts at the height itself and goes down one pixel at a time until the
            // measured cell fits. It stops at 1, since a font cannot have pixel size 0, even if
            // that cell is still too tall.
            int px = height;
            while (px > 1 && QFontMetrics(reference).height() > height)
                reference.setPixelSize(--px);
            const QFont made = skinfont::make(QStringLiteral("Arial"), height, weight);
            // The assertion ends the test at the first wrong size, instead of reporting up to 180
            // combinations.
            ASSERT_EQ(made.pixelSize(), px) << "height " << height << " weight " << weight;
            EXPECT_EQ(made.weight(), skinfont::weightFrom(weight));
        }
    }
    EXPECT_EQ(skinfont::make(QStringLiteral("Arial"), -15, 400).pixelSize(), 15);
    // Height 0 asks for a default, which has to equal a cell height of 13.
    EXPECT_EQ(skinfont::make(QStringLiteral("Arial"), 0, 400), skinfont::make(QStringLiteral("Arial"), 13, 400));
    EXPECT_TRUE(skinfont::make(QStringLiteral("Arial"), 20, 400, true).italic());
    // QFontInfo tells which face was really found, not which was asked for, so this also fails
    // when the font is not available.
    EXPECT_EQ(QFontInfo(skinfont::arial(16, 400)).family(), QString::fromLatin1(res::kSansFace));
}

TEST(TabColours, DarkenAndLighten)
{
    // Products are cut off, not rounded: 222 * 0.9 = 199.8 gives 199, and 255 * 0.9 = 229.5 gives
    // 229 below.
    EXPECT_EQ(CEnTabCtrl::DarkenColor(QColor(127, 168, 222), 0.9f), QColor(114, 151, 199));
    EXPECT_EQ(CEnTabCtrl::DarkenColor(QColor(255, 0, 0), 0.9f), QColor(229, 0, 0));
    EXPECT_EQ(CEnTabCtrl::DarkenColor(QColor(100, 100, 100), 3.0f), QColor(100, 100, 100)) << "factor limited to 1";
    EXPECT_EQ(CEnTabCtrl::LightenColor(QColor(0, 0, 0), 1.9f), QColor(0, 0, 0));
    // 200 * 1.5 = 300 is limited to 255, while 100 and 10 become 150 and 15. Each component is
    // limited by itself, so the hue can shift.
    EXPECT_EQ(CEnTabCtrl::LightenColor(QColor(200, 100, 10), 1.5f), QColor(255, 150, 15));
    EXPECT_EQ(CEnTabCtrl::LightenColor(QColor(200, 100, 10), 0.5f), QColor(200, 100, 10)) << "factor at least 1";
}

TEST_F(TabFixture, EnableDrawRejectsUnknownStyles)
{
    EXPECT_FALSE(tabs.EnableDraw(3));
    // A refused style leaves the one set in SetUp in force.
    EXPECT_EQ(tabs.DrawStyle(), 2);
}

TEST_F(TabFixture, MainViewLook)
{
    EXPECT_EQ(tabs.GetTabColor(true), QColor(0, 0, 0)) << "current tab black";
    EXPECT_EQ(tabs.GetTabTextColor(true), QColor(229, 0, 0));
    EXPECT_EQ(tabs.GetTabTextColor(false), QColor(229, 229, 229));
    const QImage img = render(tabs);

    // Unselected tab 0: blue at the top, shading down towards RGB(158,159,166).
    const QRect t0 = tabs.GetItemRect(0);
    // The sample is one row down because the top row belongs to the border.
    const QColor top = img.pixelColor(t0.center().x(), t0.top() + 1);
    EXPECT_EQ(top, QColor(114, 151, 199));
    // Near the bottom the shading is close to its end colour but not exactly there, so limits are
    // checked: red has risen from 114 and blue has fallen from 199.
    const QColor low = img.pixelColor(t0.center().x(), t0.bottom() - 1);
    EXPECT_GT(low.red(), 140);
    EXPECT_LT(low.blue(), 175);

    // The current tab starts black.
    const QRect t1 = tabs.GetItemRect(1);
    // The row above the item rectangle is already black, so the current tab is drawn one pixel
    // higher than its rectangle.
    EXPECT_EQ(img.pixelColor(t1.center().x() + 20, t1.top() - 1), QColor(0, 0, 0));

    // Tab 3 is a pale block without a border.
    const QRect t3 = tabs.GetItemRect(3);
    // Both samples are edge columns, where a border would show. They have to carry the background
    // colour set in SetUp.
    EXPECT_EQ(img.pixelColor(t3.left(), t3.top() + 1), QColor(227, 228, 238));
    EXPECT_EQ(img.pixelColor(t3.right(), t3.top() + 1), QColor(227, 228, 238));
}

TEST_F(TabFixture, BordersByTabIndex)
{
    const QImage img = render(tabs);
    // This is the colour at the top of an unselected tab, and both border colours derive from it.
    // Light is (171, 226, 255), with blue limited from 298, and dark is (85, 113, 149).
    const QColor t(114, 151, 199);
    const QColor light = CEnTabCtrl::LightenColor(t, 1.5f);
    const QColor dark = CEnTabCtrl::DarkenColor(t, 0.75f);
    // Tabs 0 and 4: dark columns at both sides and a dark top row.
    const QRect t0 = tabs.GetItemRect(0);
    // Eight rows down is below the top row, so only the side column is measured.
    EXPECT_EQ(img.pixelColor(t0.left() + 1, t0.top() + 8), dark);
    EXPECT_EQ(img.pixelColor(t0.center().x(), t0.top()), dark);
    EXPECT_EQ(img.pixelColor(t0.right() - 1, t0.top() + 8), dark);
    // Any other tab: light left column and top row, dark right column.
    const QRect t2 = tabs.GetItemRect(2);
    EXPECT_EQ(img.pixelColor(t2.left() + 2, t2.top() + 8), light);
    EXPECT_EQ(img.pixelColor(t2.center().x(), t2.top()), light);
    EXPECT_EQ(img.pixelColor(t2.right() - 2, t2.top() + 8), dark);
}

TEST_F(TabFixture, FlatFillOnFewColoursAndEllipsis)
{
    // With 8 bits of colour the tab has to be filled with one colour, so a sample near the top
    // equals one near the bottom. TearDown restores the depth.
    CEnTabCtrl::SetScreenDepth(8);
    const QImage img = render(tabs);
    const QRect t0 = tabs.GetItemRect(0);
    EXPECT_EQ(img.pixelColor(t0.center().x(), t0.top() + 2), img.pixelColor(t0.center().x(), t0.bottom() - 2));

    QString text = QStringLiteral("A tab text far wider than its tab");
    const QFontMetrics fm(tabs.TabFont());
    // The text is shortened in place, so the caller's string ends in the single ellipsis character
    // afterwards. The returned size belongs to the shortened text and has to fit in 60 px.
    const QSize extent = CEnTabCtrl::GetEllipsisTextExtent(text, fm, 60);
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
    EXPECT_LE(extent.width(), 60);
}

TEST_F(TabFixture, HandOnlyOverChoosableTabs)
{
    auto moveTo = [&](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, tabs.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&tabs, &move);
    };
    // The two tabs that must not show the hand come first, while it is still unarmed. Only the
    // last move, to tab 4, may arm it.
    moveTo(tabs.GetItemRect(3).center());
    EXPECT_FALSE(tabs.HandArmed());
    EXPECT_EQ(tabs.cursor().shape(), Qt::ArrowCursor);
    moveTo(tabs.GetItemRect(1).center());
    EXPECT_FALSE(tabs.HandArmed()) << "the current tab";
    moveTo(tabs.GetItemRect(4).center());
    EXPECT_TRUE(tabs.HandArmed());
    EXPECT_EQ(tabs.cursor().shape(), Qt::PointingHandCursor);
}

TEST(HyLink, OpensOnlyWebAddresses)
{
    struct Case {
        const char* text;
        bool opens;
    };
    const Case cases[] = {
        { "http://www.example.com/help", true },
        { "https://example.com", true },
        { "HTTPS://example.com/a?b=1", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "ftp://example.com", false },
        { "http://", false },
        { "", false },
    };
    for (const Case& c : cases) {
        CHyLink link;
        link.resize(200, 20);
        link.SetWindowText(QString::fromLatin1(c.text));
        QList<QUrl> opened;
        // The opener replaces the real one and only collects the address, so no browser starts.
        // Returning true reports success to the link.
        link.SetOpener([&](const QUrl& u) {
            opened << u;
            return true;
        });
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.text;
    }
}

TEST(HyLink, HoverTurnsTheTextRed)
{
    CHyLink link;
    link.resize(100, 20);
    EXPECT_EQ(link.CurrentTextColour(), QColor(0, 0, 0));
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.CurrentTextColour(), QColor(255, 0, 0));
    // x = 300 is outside the 100 px label. The hover has to end on such a move alone, since no
    // leave event is sent.
    QMouseEvent off(QEvent::MouseMove, QPointF(300, 5), QPointF(300, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&link, &off);
    EXPECT_FALSE(link.IsHover());
    EXPECT_EQ(render(link).pixelColor(1, 1), QColor(229, 229, 229));
}

TEST(FileDialogST, PartsAndMultiSelection)
{
    // The runner stands in for the real dialog and answers at once, with two paths when several
    // may be chosen and one otherwise. It is static and stays in force until replaced, so the test
    // removes it at the end.
    CFileDialogST::SetRunner([](bool, const QString&, const QString&, const QString&, bool multi, QWidget*) {
        CFileDialogST::Choice c;
        c.accepted = true;
        c.paths = multi ? QStringList { QStringLiteral("/tmp/x/a.txt"), QStringLiteral("/tmp/x/b.txt") }
                        : QStringList { QStringLiteral("/tmp/x/preset.dxfs") };
        return c;
    });
    CFileDialogST single(true);
    ASSERT_EQ(single.DoModal(), CFileDialogST::IDOK);
    EXPECT_EQ(single.GetPathName(), QStringLiteral("/tmp/x/preset.dxfs"));
    EXPECT_EQ(single.GetFileName(), QStringLiteral("preset.dxfs"));
    // The title is the name without its extension, the extension comes without the dot, and the
    // folder keeps its final slash.
    EXPECT_EQ(single.GetFileTitle(), QStringLiteral("preset"));
    EXPECT_EQ(single.GetFileExt(), QStringLiteral("dxfs"));
    EXPECT_EQ(single.GetFileDir(), QStringLiteral("/tmp/x/"));
    // The position works as a cursor: GetNextPathName returns one path and moves it on, and 0
    // means that no path is left. With a single file it is 0 after the first call.
    int pos = single.GetStartPosition();
    EXPECT_EQ(single.GetNextPathName(pos), QStringLiteral("/tmp/x/preset.dxfs"));
    EXPECT_EQ(pos, 0);

    CFileDialogST multi(true, {}, {}, CFileDialogST::OFN_ALLOWMULTISELECT);
    ASSERT_EQ(multi.DoModal(), CFileDialogST::IDOK);
    pos = multi.GetStartPosition();
    EXPECT_EQ(multi.GetNextPathName(pos), QStringLiteral("/tmp/x/a.txt"));
    // The second path may be fetched only while the position is not 0, so the test stops here
    // otherwise.
    ASSERT_NE(pos, 0);
    EXPECT_EQ(multi.GetNextPathName(pos), QStringLiteral("/tmp/x/b.txt"));
    EXPECT_EQ(pos, 0);

    // A default Choice is not accepted, which DoModal turns into IDCANCEL.
    CFileDialogST::SetRunner(
        [](bool, const QString&, const QString&, const QString&, bool, QWidget*) { return CFileDialogST::Choice {}; });
    CFileDialogST cancelled(false);
    EXPECT_EQ(cancelled.DoModal(), CFileDialogST::IDCANCEL);
    CFileDialogST::SetRunner({});

    // The answer is built from the start folder, so "/tmp/sub" also proves that the start folder
    // reached the runner.
    CFileDialogST::SetFolderRunner([](const QString&, const QString& start, QWidget*) { return start + "/sub"; });
    CFileDialogST folder;
    EXPECT_EQ(folder.SelectFolder(QStringLiteral("Pick"), QStringLiteral("/tmp")), CFileDialogST::IDOK);
    EXPECT_EQ(folder.GetSelectedFolder(), QStringLiteral("/tmp/sub"));
    CFileDialogST::SetFolderRunner({});
}

// A dialog never starts in a folder that is gone: that folder's last part would
// be typed as the file name in the folder above it.
TEST(FileDialogST, StartsInAFolderThatExists)
{
    QTemporaryDir tmp;
    const QString here = tmp.path();
    const QString sub = QDir(here).filePath(QStringLiteral("presets"));
    ASSERT_TRUE(QDir(here).mkdir(QStringLiteral("presets")));
    // Two levels are missing here, so a search upwards has to pass "deleted" as well before it
    // reaches the temporary folder.
    const QString gone = QDir(here).filePath(QStringLiteral("deleted/Documents"));
    const QString home = QDir::homePath();
    struct Case {
        QString folder;
        QString name;
        QStringList fallbacks;
        QString start;
    };
    // The wanted folder comes first, then the fallbacks in order, and only then the nearest
    // existing folder above the wanted one. If that climb ends at the root, or no folder is given,
    // home is used. A name is appended to whichever folder was found.
    const Case cases[] = {
        { sub, {}, {}, sub },
        { sub, QStringLiteral("live.dxfs"), { here }, QDir(sub).filePath(QStringLiteral("live.dxfs")) },
        { gone, {}, { sub }, sub },
        { gone, {}, { QDir(here).filePath(QStringLiteral("nor")), sub }, sub },
        { gone, {}, {}, here }, // the nearest folder above that exists
        { gone, QStringLiteral("TB417"), { gone }, QDir(here).filePath(QStringLiteral("TB417")) },
        { QStringLiteral("/no-such-folder/Documents"), {}, {}, home },
        { {}, {}, {}, home },
    };
    for (const Case& c : cases) {
        const QString start = CFileDialogST::StartPath(c.folder, c.name, c.fallbacks);
        EXPECT_EQ(start, c.start) << c.folder.toStdString() << " + " << c.name.toStdString();
        // With a name, the start path is a file that need not exist, so its folder is checked
        // instead of the path itself.
        EXPECT_TRUE(QFileInfo(c.name.isEmpty() ? start : QFileInfo(start).absolutePath()).isDir());
    }

    // The dialog object keeps a given file name, in a folder that exists.
    QString asked;
    // The runner writes to a local variable by reference, so it has to be removed before this test
    // ends.
    CFileDialogST::SetRunner([&](bool, const QString&, const QString& start, const QString&, bool, QWidget*) {
        asked = start;
        return CFileDialogST::Choice {};
    });
    CFileDialogST missing(false, QStringLiteral("dxfs"), QDir(gone).filePath(QStringLiteral("live.dxfs")));
    EXPECT_EQ(missing.DoModal(), CFileDialogST::IDCANCEL);
    EXPECT_EQ(asked, QDir(here).filePath(QStringLiteral("live.dxfs")));
    // The path given as a file name is itself an existing folder. It has to stay the start folder
    // and not be split into a folder and a name.
    CFileDialogST folderOnly(true, {}, sub);
    folderOnly.DoModal();
    EXPECT_EQ(asked, sub);
    CFileDialogST::SetRunner({});
}

TEST(ColorListCtrl, EntriesByRowAndColumn)
{
    CColorListCtrl list;
    for (int c = 0; c < 5; ++c)
        list.InsertColumn(c, QStringLiteral("C%1").arg(c), 60);
    for (int r = 0; r < 5; ++r)
        list.InsertItem(r, QStringLiteral("row %1").arg(r));
    // Colouring a row adds one entry per column, hence 5.
    EXPECT_EQ(list.SetRowColor(0, Qt::red, Qt::black), 5);
    EXPECT_EQ(list.Colors().size(), 5);

    list.ClearColors();
    list.SetCellColor(1, 1, Qt::red, Qt::yellow);
    list.SetCellColor(1, 1, Qt::blue, Qt::green);
    EXPECT_EQ(list.Colors().size(), 2) << "setting a cell twice keeps both entries";
    EXPECT_EQ(list.ColorsOf(1, 1).text, QColor(Qt::blue)) << "the last one wins";

    list.ClearColors();
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta };
    for (int r = 0; r < 5; ++r)
        list.SetCellColor(r, 0, Qt::black, colours[r]);
    // Deleting an item drops the entries of row 2 but does not renumber the later ones. The former
    // row 3 is now row 2 and has no entry, and the entry of row 4 lies past the last item.
    EXPECT_TRUE(list.DeleteItem(2));
    EXPECT_EQ(list.Colors().size(), 4);
    EXPECT_EQ(list.ColorsOf(2, 0).background, QColor(255, 255, 255)) << "the item moved up shows the system colours";
    EXPECT_EQ(list.ColorsOf(3, 0).background, QColor(Qt::cyan)) << "row 3's entry colours the former row 4";
    EXPECT_FALSE(list.DeleteItem(9));

    EXPECT_EQ(list.header()->sectionResizeMode(0), QHeaderView::Fixed) << "dividers cannot be dragged";
    list.DeleteAllItemsAndColors();
    EXPECT_TRUE(list.Colors().isEmpty());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(AdvComBox, ClickTellsTheParentAndOpensNoList)
{
    QWidget dialog;
    plat::RecordingTarget rec;
    // The combo is declared after its parent and is therefore destroyed first. It leaves the
    // parent's child list by itself, so the dialog does not delete it again.
    CAdv_ComBox combo(&dialog);
    combo.addItems({ QStringLiteral("A"), QStringLiteral("B") });
    combo.setMessageTarget(&rec);
    QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(5, 5));
    // The next lines read through the last recorded message, so the test stops here if there is
    // none.
    ASSERT_EQ(rec.count(plat::WM_COMMAND), 1u);
    EXPECT_EQ(ctl::loWord(rec.last(plat::WM_COMMAND)->wParam), 2729u);
    EXPECT_EQ(ctl::widgetOf(rec.last(plat::WM_COMMAND)->lParam), &combo);
    combo.showPopup();
    EXPECT_FALSE(combo.view()->isVisible());
}

TEST(ColorMenu, LinkGroupMenuAndItemLook)
{
    CColorMenu menu;
    ASSERT_TRUE(menu.LoadMenu(962));
    // The actions are indexed up to 3 below, so the count has to hold before going on.
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[0]->text(), QString::fromUtf8("生成新联调组"));
    EXPECT_EQ(menu.actions()[3]->data().toInt(), 32774);
    EXPECT_FALSE(menu.LoadMenu(12345));
    EXPECT_EQ(menu.MeasureItem().width(), 150);

    QImage img(150, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        CColorMenu::DrawItem(p, img.rect(), true);
    }
    EXPECT_EQ(img.pixelColor(0, 0), QColor(10, 36, 106)) << "framed by the pen";
    // QPainter's drawRect with a thin pen reaches one pixel past the given size. The far corner
    // shows that the frame was fitted inside the 150 x 20 rectangle.
    EXPECT_EQ(img.pixelColor(149, 19), QColor(10, 36, 106));
    EXPECT_EQ(img.pixelColor(75, 10), QColor(182, 189, 210)) << "filled edge to edge";
}

TEST(ButtonRadio, TransparentOverTheBackground)
{
    class Backdrop : public QWidget {
    public:
        // A plain fill in an unusual colour makes anything the radio button paints behind its text
        // visible.
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(10, 90, 10)); }
    } page;
    page.resize(150, 30);
    CButtonRadio radio(&page);
    radio.setText(QStringLiteral("Left to right"));
    radio.setGeometry(0, 0, 150, 30);
    radio.SetTextColor(QColor(250, 250, 0));
    // Rendering the page draws its children too, so the image shows the radio button laid over the
    // fill.
    const QImage img = render(page);
    EXPECT_EQ(img.pixelColor(148, 2), QColor(10, 90, 10)) << "the page shows behind the text";
    EXPECT_EQ(radio.GetTextColor(), QColor(250, 250, 0));
}
