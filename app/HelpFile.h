#pragma once
// The settings menu's help item: the Chinese or English help file next to the
// program. The file is looked for in the program's folder, not the current one, so
// starting the program from elsewhere (a shortcut, a shell) still finds it. How the
// file is opened and how a missing file is told are given at construction, so tests
// open nothing and show no box.

#include <QString>

#include <functional>

class QWidget;

class HelpFile {
public:
    static constexpr const char* kHelpFileCn = "CH_Help.chm";
    static constexpr const char* kHelpFileEn = "EN_Help.chm";
    static constexpr const char* kNotFoundCn = "没有发现帮助文件!";
    static constexpr const char* kNotFoundEn = "Not find help file!";
    static constexpr const char* kCaptionCn = "帮助";
    static constexpr const char* kCaptionEn = "Help";

    // Opens the file with the desktop's "open"; false when that failed.
    using Opener = std::function<bool(const QString& path)>;
    // Tells the user (text, caption) in the program's message box with a single Quit button.
    using Notice = std::function<void(const QString& text, const QString& caption)>;

    // Defaults: the program's folder, the desktop opener and the program's message box.
    HelpFile();
    HelpFile(QString folder, Opener opener, Notice notice);

    static QString HelpPath(const QString& folder, bool chinese);
    // Opens the file of g_chineseUi's language; a file that is missing or does not
    // open gives the help notice. True when it opened.
    bool OnHelpMenu();

private:
    QString m_folder;
    Opener m_opener;
    Notice m_notice;
};
