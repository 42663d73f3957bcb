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

HelpFile::HelpFile()
    : HelpFile(
        QCoreApplication::applicationDirPath(),
        [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
        [](const QString& text, const QString& caption) {
            CMessageBox box(text, plat::MB_QUIT, caption, 0);
            box.DoModal();
        })
{
}

HelpFile::HelpFile(QString folder, Opener opener, Notice notice)
    : m_folder(std::move(folder))
    , m_opener(std::move(opener))
    , m_notice(std::move(notice))
{
}

QString HelpFile::HelpPath(const QString& folder, bool chinese)
{
    return QDir(folder).filePath(QString::fromLatin1(chinese ? kHelpFileCn : kHelpFileEn));
}

bool HelpFile::OnHelpMenu()
{
    const bool chinese = g_chineseUi != 0;
    const QString path = HelpPath(m_folder, chinese);
    const bool opened = QFileInfo(path).isFile() && m_opener && m_opener(path);
    if (!opened) {
        plat::trace("help: %s not opened", path.toLocal8Bit().constData());
        if (m_notice)
            m_notice(QString::fromUtf8(chinese ? kNotFoundCn : kNotFoundEn),
                QString::fromUtf8(chinese ? kCaptionCn : kCaptionEn));
    }
    return opened;
}
