#pragma once
// The application object: prepares the process, fills the model with its defaults,
// picks the language, creates the shared fonts, brush and speaker menu, the one
// document with its main view inside the frameless main frame, and ends the program
// cleanly (the view stops the link, the settings are written).

#include "app/KWM471View.h"

#include <QBrush>
#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <thread>

class CKWM471Doc;
class CMainFrame;

class CKWM471App {
public:
    static constexpr int kChineseLocaleId = 2052;
    static constexpr int kAboutCommand = 57664;
    static constexpr int kSpeakerMenuId = 106;
    static constexpr int kSpeakerMenuFirstCommand = 4100;
    // The shared speaker-position menu (g_speakerTypeMenu) emptied and filled again
    // with the 25 positions in the current language, commands 4100 + type.
    static void FillSpeakerTypeMenu(QMenu& menu);

    // What InitInstance decided.
    enum class Start { Run, RegistrationDone, Failed };

    CKWM471App();
    ~CKWM471App();
    CKWM471App(const CKWM471App&) = delete;
    CKWM471App& operator=(const CKWM471App&) = delete;

    // The view's environment (tests: the fake device); before InitInstance.
    void SetViewEnvironment(ViewEnvironment env) { m_env = env; }
    // The system locale id as the start-up sees it; before InitInstance.
    void SetSystemLocaleId(int id) { m_localeId = id; }

    // Start-up; Run when the main window is up.
    Start InitInstance(const QStringList& arguments);
    // Shutdown: the view first (it stops the link), then the settings.
    int ExitInstance();

    // The registration switches: "RegServer" or "UnregServer" after "-" or "/",
    // in any case, with nothing after them; true when one was found.
    static bool FindRegistrationSwitch(const QString& commandLine);
    // The position just behind the first separator character in `text` at or after
    // `from`, or -1.
    static int FindOneOf(const QString& text, int from, const QString& separators);
    // The system's locale as a Windows locale id (2052 for Chinese as written in
    // mainland China, 1028 Taiwan, 3076 Hong Kong, 1033 otherwise).
    static int SystemLocaleId();
    // Index of the first unused link group, 0 when all twelve are used.
    static int FindFreeLinkGroup();
    // A quit asked from outside (SIGTERM, SIGINT, SIGHUP: a logout, a kill): closes
    // the modal windows that are open, one per turn of the event loop, then the main
    // window, as its close button does.
    static void CloseForQuit();

    void OnAppAbout();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    // The main view in front; none while the start screen is (the view it replaced
    // is deleted an event turn later).
    CKWM471View* View() const { return m_view.data(); }
    CKWM471Doc* Document() const { return m_doc.get(); }

private:
    void createSharedObjects();

    ViewEnvironment m_env;
    int m_localeId = -1;
    bool m_localeChinese = false;
    std::unique_ptr<CKWM471Doc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    QPointer<CKWM471View> m_view;
    std::array<QFont, 9> m_fonts;
    QBrush m_dialogBrush;
    std::unique_ptr<QMenu> m_speakerMenu;
    // Reads the font database while the start-up makes the data (joined before the
    // first window is made).
    std::thread m_fontWarmup;
    bool m_exited = false;
};

// The one application object while it exists.
extern CKWM471App* g_app;
