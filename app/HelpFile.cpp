/*
 * Finds the user guide for the current language and hands it to an opener, telling the user when
 * either step fails. OnHelpMenu takes the first existing guide from the folders and gives the
 * opener a callback for failures that show up later. The desktop opener runs a child process that
 * cleans up after itself, so neither the process nor the callback depends on the HelpFile object
 * still existing.
 */
#include "app/HelpFile.h"

#include "app/CMessageBox.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <utility>

namespace {

HelpFile::Environment& environment()
{
    // Built at first use and shared by reference. A HelpFile copies what it needs when
    // constructed, so SetEnvironment affects only objects made afterwards.
    static HelpFile::Environment e;
    return e;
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
        environment().opener ? environment().opener : DesktopOpener(),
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
    // A program in /usr/bin gives /usr/bin and /usr/share/dsp-tuner. cleanPath resolves the ".."
    // in the text alone, without looking at the disk.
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

HelpFile::Opener HelpFile::DesktopOpener(const QString& program)
{
    return [program](const QString& path, const Failed& failed) {
        // Unowned: a browser the opener waits for must outlive this menu command, and
        // the program quitting must not end it.
        auto* process = new QProcess;
        // The opener's error messages go straight to this program's standard error.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(
            process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
                if ((status != QProcess::NormalExit || code != 0) && failed)
                    failed();
                process->deleteLater();
            });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError e) {
            // A process that fails to start emits no finished signal, so it is dealt with here.
            // Other errors, such as a crash, are followed by finished; handling them here too
            // would tell the user twice.
            if (e != QProcess::FailedToStart)
                return;
            if (failed)
                failed();
            process->deleteLater();
        });
        // start does not wait, so the true below means only that the launch was requested; a
        // missing program is reported through the callback.
        process->start(program, { path });
        return true;
    };
}

QString HelpFile::NotOpenedText(const QString& path, bool chinese)
{
    return QString::fromUtf8(chinese ? kNotOpenedCn : kNotOpenedEn) + QLatin1Char('\n')
        + QDir::toNativeSeparators(path);
}

bool HelpFile::OnHelpMenu()
{
    const bool chinese = g_chineseUi != 0;
    const QString path = FindHelp(m_folders, chinese);
    const QString caption = QString::fromUtf8(chinese ? kCaptionCn : kCaptionEn);
    if (path.isEmpty()) {
        plat::trace("help: no guide in %s", m_folders.join(QLatin1Char(':')).toLocal8Bit().constData());
        if (m_notice)
            m_notice(QString::fromUtf8(chinese ? kNotFoundCn : kNotFoundEn), caption);
        return false;
    }
    // The language is the one asked in; the notice may come after a switch.
    const Notice notice = m_notice;
    // Captures copies and not this, since the call may come after the HelpFile is gone.
    const Failed failed = [notice, path, chinese, caption] {
        plat::trace("help: %s not opened", path.toLocal8Bit().constData());
        if (notice)
            notice(NotOpenedText(path, chinese), caption);
    };
    // An opener that returns false must not call the callback itself, because the call below does
    // so and the user would get two notices. An empty opener counts as a failure.
    if (m_opener && m_opener(path, failed))
        return true;
    failed();
    return false;
}
