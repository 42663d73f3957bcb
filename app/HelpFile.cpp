#include "app/HelpFile.h"

#include "app/CMessageBox.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <utility>

namespace {

HelpFile::Environment& environment()
{
    static HelpFile::Environment e;
    return e;
}

bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void showNotice(const QString& text, const QString& caption)
{
    CMessageBox box(text, plat::MB_QUIT, caption, 0);
    box.DoModal();
}

} // namespace

void HelpFile::SetEnvironment(Environment e)
{
    environment() = std::move(e);
}

HelpFile::HelpFile()
    : HelpFile(
        environment().folders.isEmpty() ? SearchFolders(QCoreApplication::applicationDirPath()) : environment().folders,
        environment().opener ? environment().opener : Opener(openWithDesktop),
        environment().notice ? environment().notice : Notice(showNotice))
{
}

HelpFile::HelpFile(QStringList folders, Opener opener, Notice notice)
    : m_folders(std::move(folders))
    , m_opener(std::move(opener))
    , m_notice(std::move(notice))
{
}

QStringList HelpFile::SearchFolders(const QString& programFolder)
{
    return { programFolder, QDir::cleanPath(QDir(programFolder).filePath(QString::fromLatin1(kInstalledFolder))) };
}

QString HelpFile::HelpPath(const QString& folder, bool chinese)
{
    return QDir(folder).filePath(QString::fromLatin1(chinese ? kHelpFileCn : kHelpFileEn));
}

QString HelpFile::FindHelp(const QStringList& folders, bool chinese)
{
    for (const QString& folder : folders) {
        const QString path = HelpPath(folder, chinese);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool HelpFile::OnHelpMenu()
{
    const bool chinese = g_chineseUi != 0;
    const QString path = FindHelp(m_folders, chinese);
    const bool opened = !path.isEmpty() && m_opener && m_opener(path);
    if (!opened) {
        plat::trace("help: %s not opened",
            (path.isEmpty() ? m_folders.join(QLatin1Char(':')) : path).toLocal8Bit().constData());
        if (m_notice)
            m_notice(QString::fromUtf8(chinese ? kNotFoundCn : kNotFoundEn),
                QString::fromUtf8(chinese ? kCaptionCn : kCaptionEn));
    }
    return opened;
}
