#include "app/KWM471App.h"

#include "app/CAboutDlg.h"
#include "app/CAdd_PW_Dlg.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CSplashWnd.h"
#include "app/KWM471Doc.h"
#include "app/MessageBoxes.h"
#include "link/ConnectionManager.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/SpeakerRules.h"
#include "pages/output/StripLinkGroups.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "res/AppIcon.h"
#include "res/SkinFonts.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

CKWM471App* g_app = nullptr;

namespace {

// A terminal's Ctrl+C or the session's end closes the main window the way the
// close button does, so the link is stopped and the in-use mark is given back.
int g_signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void installQuitSignals()
{
    // Once per process; the handler closes whichever main window is up.
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof buf) > 0) { }
        CKWM471App::CloseForQuit();
    });
    struct sigaction sa { };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

struct FontSpec {
    int height;
    int weight;
};
// g_fontArial16, 108, 14, 12, 15, 16 bold, 24 bold, 16 (second), 16 heavy.
constexpr std::array<FontSpec, 9> kSharedFonts = { { { 16, 400 }, { 108, 400 }, { 14, 400 }, { 12, 400 }, { 15, 400 },
    { 16, 700 }, { 24, 700 }, { 16, 400 }, { 16, 1000 } } };

} // namespace

CKWM471App::CKWM471App()
{
    g_app = this;
}

CKWM471App::~CKWM471App()
{
    if (m_fontWarmup.joinable())
        m_fontWarmup.join();
    ExitInstance();
    if (g_app == this)
        g_app = nullptr;
}

int CKWM471App::FindOneOf(const QString& text, int from, const QString& separators)
{
    for (int i = std::max(from, 0); i < text.size(); ++i)
        if (separators.contains(text[i]))
            return i + 1;
    return -1;
}

bool CKWM471App::FindRegistrationSwitch(const QString& commandLine)
{
    const QString separators = QStringLiteral("-/");
    int at = FindOneOf(commandLine, 0, separators);
    while (at >= 0) {
        // The whole rest of the command line must be the switch.
        const QString rest = commandLine.mid(at);
        if (rest.compare(QStringLiteral("UnregServer"), Qt::CaseInsensitive) == 0
            || rest.compare(QStringLiteral("RegServer"), Qt::CaseInsensitive) == 0)
            return true;
        at = FindOneOf(commandLine, at, separators);
    }
    return false;
}

int CKWM471App::SystemLocaleId()
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::Chinese) {
        switch (locale.territory()) {
        case QLocale::China:
            return kChineseLocaleId;
        case QLocale::Taiwan:
            return 1028;
        case QLocale::HongKong:
            return 3076;
        case QLocale::Singapore:
            return 4100;
        case QLocale::Macao:
            return 5124;
        default:
            return 2052 + 0x10000; // Chinese of no territory the program knows
        }
    }
    return 1033;
}

int CKWM471App::FindFreeLinkGroup()
{
    return striplink::FindFreeLinkGroup();
}

void CKWM471App::CloseForQuit()
{
    // A modal window runs an event loop of its own: closing the main window under it
    // left the program running behind the box until someone answered it.
    if (QPointer<QWidget> modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
            dialog->reject();
        else
            modal->close();
        if (modal && modal->isVisible())
            modal->hide(); // one that refuses to close still ends its loop
        QTimer::singleShot(0, qApp, &CKWM471App::CloseForQuit);
        return;
    }
    if (g_app != nullptr && g_app->MainFrame() != nullptr)
        g_app->MainFrame()->close();
    else
        QCoreApplication::quit();
}

void CKWM471App::createSharedObjects()
{
    void** fontSlots[9] = { &g_fontArial16, &g_fontArial108, &g_fontArial14, &g_fontArial12, &g_fontArial15,
        &g_fontArial16Bold, &g_fontArial24Bold, &g_fontArial16Alt, &g_fontArial16Heavy };
    for (std::size_t i = 0; i < kSharedFonts.size(); ++i) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(kSharedFonts[i].height);
        // Qt's heaviest weight is 1000; the heavy font asks for more and gets the heaviest.
        f.setWeight(static_cast<QFont::Weight>(std::min(kSharedFonts[i].weight, 1000)));
        f.setStyleHint(QFont::SansSerif);
        m_fonts[i] = f;
        *fontSlots[i] = &m_fonts[i];
    }
}

CKWM471App::Start CKWM471App::InitInstance(const QStringList& arguments)
{
    // 1-3: the splash switch, the registration switches (nothing is registered on
    // this system; either switch ends the program without a window).
    CSplashWnd::EnableSplash(true);
    if (FindRegistrationSwitch(arguments.mid(1).join(QLatin1Char(' '))))
        return Start::RegistrationDone;
    installQuitSignals();
    // The font database (the font configuration's set-up is about a tenth of the
    // start-up) is read on a helper thread while the data and the document are made;
    // the first text measured waits for it if need be.
    if (!m_fontWarmup.joinable())
        m_fontWarmup = std::thread([] {
            res::finishFontConfigWarmUp(); // main's head start, if it gave one
            (void)QFontDatabase::families();
        });
    // 6-9.
    g_perfFrequency = 1'000'000'000; // steady-clock ticks per second
    g_outputEdited.fill(0);
    striplink::ResetLinkTables();
    InitAllData();
    // No device is connected yet: the data objects made now carry no change marks.
    g_deviceSynced = 0;
    g_transferActive = 0;
    // Nothing stored is known yet: the view's first showing reads the language.
    g_languageName.clear();
    // 10-12.
    res::installApplicationFont();
    createSharedObjects();
    const int locale = m_localeId >= 0 ? m_localeId : SystemLocaleId();
    g_chineseUi = locale == kChineseLocaleId ? 1 : 0;
    m_localeChinese = locale == kChineseLocaleId;
    m_dialogBrush = QBrush(QColor(227, 228, 238));
    g_dialogBrush = &m_dialogBrush;
    m_speakerMenu = std::make_unique<QMenu>();
    FillSpeakerTypeMenu(*m_speakerMenu);
    g_speakerTypeMenu = m_speakerMenu.get();
    InstallMessageBoxSink();
    {
        plat::Settings settings;
        CAdd_PW_Dlg::LoadPanelPassword(settings);
    }
    // 13-14: the document and the frameless main frame.
    m_doc = std::make_unique<CKWM471Doc>();
    m_doc->OnNewDocument();
    if (m_fontWarmup.joinable())
        m_fontWarmup.join();
    m_frame = std::make_unique<CMainFrame>();
    // Every window carries the program's icon, drawn at each size the desktop asks for.
    QApplication::setWindowIcon(res::appIcon());
    m_frame->SetViewFactory([this](plat::MessageTarget&) -> QWidget* {
        m_view = new CKWM471View(*m_doc, m_env);
        m_view->SetSystemLocaleChinese(m_localeChinese);
        return m_view;
    });
    // The work-mode commands replace the view: a link that was up is taken up again
    // by the new one.
    m_frame->SetLinkHooks(
        { [] { return dsplink::g_linkReconnectPending.load() != 0; }, [] { dsplink::g_linkReconnectPending = 0; },
            [this] {
                if (m_view != nullptr)
                    m_view->ReconnectByState();
            } });
    // 18: the document's view in the maximised child frame; its first showing.
    m_view = new CKWM471View(*m_doc, m_env);
    m_view->SetSystemLocaleChinese(locale == kChineseLocaleId);
    CChildFrame* child = m_frame->CreateChild(m_view);
    child->InitialUpdate();
    // 19.
    m_frame->show();
    child->ShowMaximized();
    return Start::Run;
}

void CKWM471App::FillSpeakerTypeMenu(QMenu& menu)
{
    menu.clear();
    for (int code = 0; code <= kSpeakerTypeMax; ++code) {
        const auto i = static_cast<std::size_t>(code);
        menu.addAction(QString::fromUtf8(UiText(g_speakerTypeNamesCn[i], g_speakerTypeNamesEn[i])))
            ->setData(kSpeakerMenuFirstCommand + code);
    }
}

int CKWM471App::ExitInstance()
{
    if (m_exited)
        return 0;
    m_exited = true;
    if (m_view != nullptr && m_frame) {
        // The settings the view keeps go out before the view stops the link.
        m_view->Settings().SaveFirmwareSettings();
    }
    // The frame owns the child frame and the view: the view stops the worker, drops
    // its in-use mark and ends the network watch as it goes.
    m_frame.reset();
    // The program ends: no view is left to take the link up again.
    dsplink::g_linkReconnectPending = 0;
    g_connectionKind = 0;
    m_view = nullptr;
    m_doc.reset();
    RemoveMessageBoxSink();
    g_speakerTypeMenu = nullptr;
    g_dialogBrush = nullptr;
    m_speakerMenu.reset();
    return 0;
}

void CKWM471App::OnAppAbout()
{
    CAboutDlg about(m_frame.get());
    about.exec();
}
