#pragma once
// The settings menu's help item: the program's user guide in the current language,
// opened with the desktop's opener. The guide is looked for next to the program
// (the build tree puts it there) and in the installed data folder beside the
// program's (../share/dsp-tuner), never in the current folder, so starting the
// program from elsewhere (a shortcut, a shell) still finds it. The desktop's
// opener (xdg-open) is run as a child process and watched: one that cannot start
// or ends in failure (a desktop with nothing that shows HTML) has the user told
// where the guide lies, so it can be opened by hand. The folders, the opener and
// how a missing guide is told can be replaced, so tests open nothing and show no box.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class HelpFile {
public:
    static constexpr const char* kHelpFileCn = "CH_Help.html";
    static constexpr const char* kHelpFileEn = "EN_Help.html";
    // The installed data folder, relative to the program's folder.
    static constexpr const char* kInstalledFolder = "../share/dsp-tuner";
    static constexpr const char* kNotFoundCn = "没有发现帮助文件!";
    static constexpr const char* kNotFoundEn = "Not find help file!";
    static constexpr const char* kNotOpenedCn = "无法打开帮助文件，文件位于：";
    static constexpr const char* kNotOpenedEn = "The help file did not open. It is here:";
    static constexpr const char* kCaptionCn = "帮助";
    static constexpr const char* kCaptionEn = "Help";

    // Called by an opener that had started but failed afterwards.
    using Failed = std::function<void()>;
    // Opens the file with the desktop's "open"; false when that failed at once,
    // `failed` when it fails later.
    using Opener = std::function<bool(const QString& path, const Failed& failed)>;
    // The program's own opener: `program` (the desktop's xdg-open) with the path as
    // its one argument, watched until it ends.
    static Opener DesktopOpener(const QString& program = QStringLiteral("xdg-open"));
    // Tells the user (text, caption) in the program's message box with a single Quit button.
    using Notice = std::function<void(const QString& text, const QString& caption)>;

    // What the default constructor uses; an empty member keeps the program's own
    // (the folders of the running program, the desktop opener, the message box).
    struct Environment {
        QStringList folders;
        Opener opener;
        Notice notice;
    };
    static void SetEnvironment(Environment environment);

    HelpFile();
    HelpFile(QStringList folders, Opener opener, Notice notice);

    // Where the guide may be for a program in `programFolder`, in the order looked at.
    static QStringList SearchFolders(const QString& programFolder);
    static QString HelpPath(const QString& folder, bool chinese);
    // The first guide of the language that exists in `folders`; empty when none.
    static QString FindHelp(const QStringList& folders, bool chinese);
    // Opens the guide of g_chineseUi's language; a missing guide gives the help
    // notice, one that does not open (at once or later) a notice naming its path.
    // True when the opener took it.
    bool OnHelpMenu();
    // The text that tells where a guide that did not open lies.
    static QString NotOpenedText(const QString& path, bool chinese);

private:
    QStringList m_folders;
    Opener m_opener;
    Notice m_notice;
};
