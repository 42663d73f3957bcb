// The main window, its child frame, the start screen and the splash.
#include "app/CCaptionView.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CSplashWnd.h"
#include "controls/CxSkinButton.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "res/DialogUnits.h"
#include "tests/app/WorkModeGuard.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A view that notes its initial update and its closing.
class RecordingView : public QWidget, public IFrameView {
public:
    // The counter belongs to the test and is shared by several views, so one total covers old and
    // new ones. It must outlive each view, because closing writes through the pointer.
    explicit RecordingView(int* closes)
        : m_closes(closes)
    {
    }
    void OnInitialUpdate() override { ++initialUpdates; }
    int initialUpdates = 0;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Counts close events, not destruction: a view that is merely deleted leaves the total
        // unchanged.
        ++*m_closes;
        QWidget::closeEvent(e);
    }

private:
    int* m_closes;
};

// The path is relative to the working directory. An existing folder is fine for mkpath, and its
// result is ignored, so a folder that could not be made shows up when the image save fails.
QString outputDir()
{
    QDir().mkpath(QStringLiteral("test-output"));
    return QStringLiteral("test-output");
}

} // namespace

// The region loses 2 pixels on each side: 1282 - 4 = 1278 wide and 732 - 4 = 728 high. Starting at
// (2, 2), its last pixel is (1279, 729), so (1280, 730) is the first one outside at the far
// corner.
TEST(MainFrame, FixedFramelessWindowWithInsetRegionAndTitle)
{
    CMainFrame frame;
    EXPECT_EQ(frame.size(), QSize(1282, 732));
    EXPECT_EQ(frame.minimumSize(), frame.maximumSize());
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(frame.isWindow());
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8(g_appTitle));
    frame.show();
    // The visible area is 2 pixels inside the rectangle on every side.
    EXPECT_EQ(frame.mask().boundingRect(), QRect(2, 2, 1278, 728));
    EXPECT_FALSE(frame.mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(frame.mask().contains(QPoint(1280, 730)));
    EXPECT_TRUE(frame.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(frame.mask().contains(QPoint(1279, 729)));
}

TEST(MainFrame, StartsCentredOnTheDesktop)
{
    CMainFrame frame;
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    // Centres are whole pixels, so rounding may put each axis one off. The Manhattan length adds
    // both axes, hence a limit of 2.
    EXPECT_LE((frame.geometry().center() - desk.center()).manhattanLength(), 2);
}

TEST(MainFrame, DisplayChangeMovesToCornerWithSmallerSize)
{
    CMainFrame frame;
    frame.show();
    frame.OnDisplayChange();
    EXPECT_EQ(frame.pos(), QPoint(0, 0));
    EXPECT_EQ(frame.size(), QSize(1254, 706));
    EXPECT_TRUE(frame.isVisible());
    // The region follows the new size with the same inset: 1254 - 4 = 1250 and 706 - 4 = 702.
    EXPECT_EQ(frame.mask().boundingRect(), QRect(2, 2, 1250, 702));
}

TEST(MainFrame, ChildIsCaptionlessAndFillsTheClientArea)
{
    CMainFrame frame;
    auto* view = new QWidget;
    CChildFrame* child = frame.CreateChild(view);
    EXPECT_EQ(frame.ActiveChild(), child);
    EXPECT_FALSE(child->isWindow());
    EXPECT_EQ(child->geometry(), frame.rect());
    EXPECT_EQ(view->parentWidget(), child);
    EXPECT_TRUE(child->IsMaximized());
}

// A relay needs both a true size state and work mode 1 or 2. Mode 0 fails the first two rows'
// condition by its mode, and the last row fails it by its state although the mode is 1.
TEST(MainFrame, RestoreOrMaximiseRelaysTheChildOnlyInWorkModes)
{
    apptest::WorkModeGuard guard;
    CMainFrame frame;
    CChildFrame* child = frame.CreateChild(nullptr);
    child->setGeometry(0, 0, 10, 10);
    struct Case {
        int mode;
        bool state;
        bool relaid;
    };
    for (const Case c : { Case { 1, true, true }, Case { 2, true, true }, Case { 0, true, false }, Case { 1, false, false } }) {
        g_workMode = c.mode;
        // Shrinking the child again before each case keeps a layout from the previous row from
        // passing as this row's result.
        child->setGeometry(0, 0, 10, 10);
        // The layout counter runs on over the cases, so only its difference counts.
        const int before = frame.ChildLayouts();
        frame.OnSize(c.state);
        EXPECT_EQ(frame.ChildLayouts() - before, c.relaid ? 1 : 0) << c.mode;
        EXPECT_EQ(child->geometry() == frame.rect(), c.relaid) << c.mode;
    }
}

// Each open command must close the current view, put the factory's view in a new child frame, set
// the mode, reset language and title, and reconnect only if a reconnect is pending. A second send
// of the same command shows that a cleared request is not served again.
TEST(MainFrame, WorkModeCommandsReplaceTheChildAndReconnect)
{
    apptest::WorkModeGuard guard;
    for (unsigned cmd : { CMainFrame::kCmdOpenWorkMode1, CMainFrame::kCmdOpenWorkMode2 }) {
        CMainFrame frame;
        int closes = 0;
        std::vector<RecordingView*> made;
        frame.SetViewFactory([&](plat::MessageTarget&) {
            made.push_back(new RecordingView(&closes));
            return made.back();
        });
        bool pending = true;
        int reconnects = 0;
        // The first hook answers whether a reconnect is pending, the second clears that state and
        // the third reconnects. Counting the third apart from the flag shows that both the
        // clearing and the reconnect took place.
        frame.SetLinkHooks({ [&] { return pending; }, [&] { pending = false; }, [&] { ++reconnects; } });
        auto* old = new RecordingView(&closes);
        // QPointer turns null once the frame is destroyed, which lets the end of the loop check
        // the deletion without touching a dead object.
        QPointer<CChildFrame> oldChild = frame.CreateChild(old);
        // Language and title start with values the command has to overwrite, otherwise the checks
        // below would pass without it doing anything.
        g_chineseUi = 1;
        frame.setWindowTitle(QStringLiteral("x"));

        EXPECT_EQ(frame.send(plat::WM_COMMAND, cmd), 1);
        EXPECT_EQ(closes, 1) << "the old view is closed";
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(frame.ActiveChild()->View(), made[0]);
        EXPECT_NE(frame.ActiveChild(), oldChild.data());
        EXPECT_EQ(g_workMode, cmd == CMainFrame::kCmdOpenWorkMode1 ? 1 : 2);
        EXPECT_EQ(g_chineseUi, 0);
        // Only mode 2 runs the initial update from the command; in mode 1 the new view's count
        // stays 0.
        EXPECT_EQ(made[0]->initialUpdates, cmd == CMainFrame::kCmdOpenWorkMode2 ? 1 : 0);
        EXPECT_EQ(frame.ActiveChild()->geometry(), frame.rect());
        EXPECT_EQ(frame.windowTitle(), QString::fromUtf8(g_appTitle));
        EXPECT_EQ(reconnects, 1);
        EXPECT_FALSE(pending);

        // No pending reconnect: none made.
        EXPECT_EQ(frame.send(plat::WM_COMMAND, cmd), 1);
        EXPECT_EQ(reconnects, 1);
        EXPECT_EQ(closes, 2);
        // No event loop runs here, so deferred deletions have to be delivered by hand before the
        // pointer can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(oldChild.isNull()) << "the closed child frame is deleted";
    }
}

TEST(MainFrame, UnknownCommandsAndMessagesAreLeftAlone)
{
    CMainFrame frame;
    CChildFrame* child = frame.CreateChild(nullptr);
    EXPECT_EQ(frame.send(plat::WM_COMMAND, 12345), 0);
    // The number is a known command, but it arrives under another message, so the frame must look
    // at the message before the command number.
    EXPECT_EQ(frame.send(plat::WM_USER + 1, CMainFrame::kCmdFileClose), 0);
    EXPECT_EQ(frame.ActiveChild(), child);
}

// Positions are expected through the same dialog unit conversion for Arial 10 instead of fixed
// pixels, so the test does not depend on the metrics of the installed font.
TEST(StartScreen, ButtonsSendTheirModeCommandsToTheMainWindow)
{
    plat::RecordingTarget main;
    CCaptionView view(&main);
    const res::DialogUnits du(QStringLiteral("Arial"), 10);
    EXPECT_EQ(view.size(), du.size(471, 237));
    EXPECT_EQ(view.Mode1Button()->geometry(), du.rect(346, 133, 46, 17));
    EXPECT_EQ(view.Mode2Button()->geometry(), du.rect(170, 133, 50, 17));
    EXPECT_FALSE(view.Background().isNull());
    view.show();

    QTest::mouseClick(view.Mode1Button(), Qt::LeftButton);
    QTest::mouseClick(view.Mode2Button(), Qt::LeftButton);
    const auto msgs = main.messages();
    ASSERT_EQ(msgs.size(), 2u);
    // Mode 1 sends 8000 and mode 2 sends 8001, in the order of the clicks and with a zero last
    // parameter.
    EXPECT_EQ(msgs[0], (plat::Message { plat::WM_COMMAND, 8000, 0 }));
    EXPECT_EQ(msgs[1], (plat::Message { plat::WM_COMMAND, 8001, 0 }));

    CCaptionView orphan(nullptr);
    orphan.OnMode1Clicked(); // no main window: nothing happens
}

TEST(StartScreen, CommandShowsItAndItsButtonOpensAWorkMode)
{
    apptest::WorkModeGuard guard;
    CMainFrame frame;
    frame.show();
    int closes = 0;
    RecordingView* work = nullptr;
    // The assignment is also the returned value, so the test keeps the view that the factory hands
    // to the frame. It stays null until a work mode is opened.
    frame.SetViewFactory([&](plat::MessageTarget&) { return work = new RecordingView(&closes); });
    frame.CreateChild(new RecordingView(&closes));

    EXPECT_EQ(frame.send(plat::WM_COMMAND, CMainFrame::kCmdShowStartScreen), 1);
    EXPECT_EQ(closes, 1);
    auto* start = qobject_cast<CCaptionView*>(frame.ActiveChild()->View());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(frame.ActiveChild()->geometry(), frame.rect());
    EXPECT_EQ(frame.windowTitle(), QString::fromUtf8(g_appTitle));

    // The start screen's button replaces it with the work view of mode 2.
    QTest::mouseClick(start->Mode2Button(), Qt::LeftButton);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(frame.ActiveChild()->View(), work);
    EXPECT_EQ(g_workMode, 2);
    EXPECT_EQ(work->initialUpdates, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(StartScreen, PostedCommandArrivesLater)
{
    apptest::WorkModeGuard guard;
    CMainFrame frame;
    // Posting only queues the command: there is no child until the events are processed, where
    // send would have made one at once.
    frame.post(plat::WM_COMMAND, CMainFrame::kCmdShowStartScreen);
    EXPECT_EQ(frame.ActiveChild(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(frame.ActiveChild(), nullptr);
    EXPECT_NE(qobject_cast<CCaptionView*>(frame.ActiveChild()->View()), nullptr);
}

// Gives each test a readable 200 x 120 bitmap and an enabled splash. The enabled flag and the
// shown instance are static state of the class, so both are put back after each test.
class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("splash.bmp"));
        QImage img(200, 120, QImage::Format_RGB32);
        img.fill(QColor(30, 60, 120));
        QPainter p(&img);
        p.setPen(Qt::white);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("SPLASH"));
        // The painter has to let go of the image before it is saved.
        p.end();
        ASSERT_TRUE(img.save(file, "BMP"));
        CSplashWnd::EnableSplash(true);
    }
    void TearDown() override
    {
        // A test may end with a splash still shown. It is hidden first and its deferred deletion
        // delivered next, so the following test starts with no instance.
        if (CSplashWnd::Instance() != nullptr)
            CSplashWnd::Instance()->HideSplash();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CSplashWnd::EnableSplash(false);
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(SplashTest, ShowsOnlyWhenEnabledOnceAndWithAReadableFile)
{
    CSplashWnd::EnableSplash(false);
    EXPECT_FALSE(CSplashWnd::ShowSplash(1000, file, nullptr));
    CSplashWnd::EnableSplash(true);
    EXPECT_FALSE(CSplashWnd::ShowSplash(1000, QString(), nullptr));
    EXPECT_FALSE(CSplashWnd::ShowSplash(1000, dir.filePath(QStringLiteral("missing.bmp")), nullptr));
    const QString junk = dir.filePath(QStringLiteral("junk.bmp"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text starts with the two letters of a bitmap signature, so checking those alone
        // would not be enough to refuse it.
        f.write("BM not really a bitmap");
    }
    EXPECT_FALSE(CSplashWnd::ShowSplash(1000, junk, nullptr));
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);

    ASSERT_TRUE(CSplashWnd::ShowSplash(1000, file, nullptr));
    CSplashWnd* s = CSplashWnd::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size(), QSize(200, 120));
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(s->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(CSplashWnd::ShowSplash(1000, file, nullptr)) << "one splash at a time";
    EXPECT_EQ(CSplashWnd::Instance(), s);

    // A bad file leaves the picture shown; a good one replaces it.
    EXPECT_FALSE(CSplashWnd::LoadBitmapFile(junk));
    EXPECT_EQ(s->Bitmap().size(), QSize(200, 120));
    QImage other(64, 32, QImage::Format_RGB32);
    other.fill(Qt::red);
    const QString otherFile = dir.filePath(QStringLiteral("other.bmp"));
    ASSERT_TRUE(other.save(otherFile, "BMP"));
    EXPECT_TRUE(CSplashWnd::LoadBitmapFile(otherFile));
    EXPECT_EQ(s->size(), QSize(64, 32));
}

TEST_F(SplashTest, GoesAwayWhenItsTimeIsUp)
{
    QWidget owner;
    ASSERT_TRUE(CSplashWnd::ShowSplash(60, file, &owner));
    QPointer<CSplashWnd> s = CSplashWnd::Instance();
    ASSERT_FALSE(s.isNull());
    EXPECT_TRUE(s->isWindow()) << "a popup of its own, owned by the parent";
    QTest::qWait(10);
    EXPECT_EQ(CSplashWnd::Instance(), s.data()) << "still shown before its time";
    QElapsedTimer t;
    t.start();
    // Waiting runs the event loop, which the splash's timer needs. The 3 second limit leaves a
    // slow machine ample time beyond the 60 ms and still ends the loop if the splash stays.
    while (CSplashWnd::Instance() != nullptr && t.elapsed() < 3000)
        QTest::qWait(10);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull()) << "the splash deletes itself";
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage({ CSplashWnd::kWmKeyDown, 0, 0 })) << "nothing shown";
}

// The 10 second time is far longer than the test takes, so the message and not the timer ends the
// splash. A true result marks the message as used up, while false lets it pass on.
TEST_F(SplashTest, KeysAndClicksEndItOtherMessagesPass)
{
    const unsigned enders[] = { CSplashWnd::kWmKeyDown, CSplashWnd::kWmSysKeyDown, CSplashWnd::kWmLButtonDown,
        CSplashWnd::kWmRButtonDown, CSplashWnd::kWmMButtonDown, CSplashWnd::kWmNcLButtonDown,
        CSplashWnd::kWmNcRButtonDown, CSplashWnd::kWmNcMButtonDown };
    for (unsigned m : enders) {
        ASSERT_TRUE(CSplashWnd::ShowSplash(10000, file, nullptr)) << m;
        EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage({ 0x0200 /* mouse move */, 0, 0 }));
        EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage({ 0x0101 /* key up */, 0, 0 }));
        EXPECT_NE(CSplashWnd::Instance(), nullptr);
        EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage({ m, 0, 0 })) << m;
        EXPECT_EQ(CSplashWnd::Instance(), nullptr) << m;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(CSplashWnd::ShowSplash(10000, file, nullptr));
    // This click goes to the widget itself and not through the message filter, so it covers the
    // second way to end the splash.
    QTest::mouseClick(CSplashWnd::Instance(), Qt::LeftButton);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
}

TEST_F(SplashTest, RenderFramesStartScreenAndSplash)
{
    const QString out = outputDir();
    {
        CMainFrame frame;
        frame.CreateChild(new QWidget);
        frame.show();
        // Drawn through the window's region, as the desktop shows it.
        QImage img(frame.size(), QImage::Format_ARGB32);
        // A new QImage has undefined contents. The transparent fill is what makes alpha 0 at (1,
        // 1) prove that nothing was drawn outside the region.
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setClipRegion(frame.mask());
            p.drawPixmap(0, 0, frame.grab());
        }
        EXPECT_EQ(img.size(), QSize(1282, 732));
        EXPECT_EQ(img.pixelColor(1, 1).alpha(), 0);
        EXPECT_EQ(img.pixelColor(2, 2).alpha(), 255);
        EXPECT_TRUE(img.save(out + QStringLiteral("/frames_main_empty.png")));
    }
    {
        CCaptionView view(nullptr);
        view.show();
        const QImage img = view.grab().toImage();
        EXPECT_TRUE(img.save(out + QStringLiteral("/frames_start_screen.png")));
        // The background is drawn, not a blank face.
        EXPECT_NE(img.pixelColor(img.width() / 2, 10), img.pixelColor(img.width() / 2, img.height() - 10));
    }
    ASSERT_TRUE(CSplashWnd::ShowSplash(10000, file, nullptr));
    const QImage img = CSplashWnd::Instance()->grab().toImage();
    // The corner is clear of the centred text, so it shows the bitmap's plain fill colour.
    EXPECT_EQ(img.pixelColor(5, 5), QColor(30, 60, 120));
    EXPECT_TRUE(img.save(out + QStringLiteral("/frames_splash.png")));
}
