/*
 * Runs the dialogs and keeps their result in one text buffer that the path getters take apart.
 * DoModal works out a start path, calls the replaceable runner or the Qt one, and writes the
 * buffer: a plain path, or a folder followed by names separated by NUL characters.
 * GetStartPosition and GetNextPathName then walk that buffer, while SelectFolder keeps its answer
 * in a separate field. The static functions show a dialog directly and do not touch any object.
 */
#include "controls/CFileDialogST.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

namespace {

// One runner shared by the whole program, built on first use. While it is empty, DoModal falls
// back to the Qt dialog.
CFileDialogST::Runner& runner()
{
    static CFileDialogST::Runner r;
    return r;
}

CFileDialogST::FolderRunner& folderRunner()
{
    static CFileDialogST::FolderRunner r;
    return r;
}

QStringList runFileDialog(QWidget* parent, const QString& title, const QString& start, const QString& filter,
    QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, QFileDialog::Options options = {})
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    dialog.setOptions(options);
    // Has to happen before exec, which does not return until the dialog is closed.
    CFileDialogST::FitColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// The default runner. Acceptance is inferred from the paths: an empty answer counts as cancelled.
CFileDialogST::Choice runQtDialog(
    bool open, const QString& title, const QString& start, const QString& filter, bool multi, QWidget* parent)
{
    CFileDialogST::Choice c;
    if (!open) {
        const QString path = CFileDialogST::SaveFileName(parent, title, start, filter);
        c.accepted = !path.isEmpty();
        if (c.accepted)
            c.paths << path;
        return c;
    }
    if (multi)
        c.paths = CFileDialogST::OpenFileNames(parent, title, start, filter);
    else if (const QString path = CFileDialogST::OpenFileName(parent, title, start, filter); !path.isEmpty())
        c.paths << path;
    c.accepted = !c.paths.isEmpty();
    return c;
}

// "Text files (*.txt)|*.txt|All (*)|*|" as the old filter strings were written,
// or a Qt filter as it stands.
QString qtFilter(const QString& filter)
{
    // Pairs of label and patterns become Qt entries: "Text|*.txt;*.log|All|*|" gives "Text (*.txt
    // *.log);;All (*)". A last label without patterns is dropped.
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(
            parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

} // namespace

CFileDialogST::CFileDialogST(bool open, const QString& defaultExt, const QString& fileName, unsigned flags,
    const QString& filter, QWidget* parent)
    : m_open(open)
    , m_defaultExt(defaultExt)
    , m_buffer(fileName)
    , m_flags(flags | OFN_EXPLORER)
    , m_filter(filter)
    , m_parent(parent)
{
}

CFileDialogST::CFileDialogST()
    : CFileDialogST(true)
{
}

QString CFileDialogST::OpenFileName(
    QWidget* parent, const QString& title, const QString& start, const QString& filter, QFileDialog::Options options)
{
    // value(0) turns the empty list of a cancelled dialog into an empty string.
    return runFileDialog(parent, title, start, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, options)
        .value(0);
}

QStringList CFileDialogST::OpenFileNames(
    QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return runFileDialog(parent, title, start, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

QString CFileDialogST::SaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    return runFileDialog(parent, title, start, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile).value(0);
}

void CFileDialogST::FitColumns(QFileDialog& dialog)
{
    // Looks up the detail view inside Qt's dialog by its object name; when there is none, nothing
    // is changed.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr)
        return;
    QHeaderView* header = list->header();
    // A stretched last column would be squeezed below its contents in a narrow list.
    header->setStretchLastSection(false);
    for (int column = 0; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

void CFileDialogST::SetRunner(Runner r)
{
    runner() = std::move(r);
}
void CFileDialogST::SetFolderRunner(FolderRunner r)
{
    folderRunner() = std::move(r);
}

QString CFileDialogST::StartPath(const QString& folder, const QString& name, const QStringList& fallbacks)
{
    auto isFolder = [](const QString& f) { return !f.isEmpty() && QFileInfo(f).isDir(); };
    QString start;
    if (isFolder(folder)) {
        start = folder;
    } else {
        for (const QString& f : fallbacks) {
            if (isFolder(f)) {
                start = f;
                break;
            }
        }
    }
    // Reached only when neither the folder nor a fallback exists. It climbs one level at a time:
    // for a missing /data/jobs/old with /data present, the result is /data.
    if (start.isEmpty() && !folder.isEmpty()) {
        QString up = QFileInfo(folder).absoluteFilePath();
        while (!isFolder(up)) {
            const QString parent = QFileInfo(up).absolutePath();
            // At the root the parent is the path itself, so this test ends the climb.
            if (parent == up)
                break;
            up = parent;
        }
        // The root is not accepted as a nearest folder; the home folder below is used in its
        // place.
        if (isFolder(up) && !QDir(up).isRoot())
            start = up;
    }
    if (start.isEmpty())
        start = isFolder(QDir::homePath()) ? QDir::homePath() : QDir::rootPath();
    return name.isEmpty() ? start : QDir(start).filePath(name);
}

int CFileDialogST::DoModal()
{
    const bool multi = (m_flags & OFN_ALLOWMULTISELECT) != 0;
    // Either choice yields a temporary copy, which the const reference keeps alive until the
    // function ends.
    const Runner& run = runner() ? runner() : Runner(runQtDialog);
    // The buffer is a file name; its folder, when gone, is replaced by one that exists.
    QString start = m_buffer;
    // An existing folder is passed on unchanged, and so is an empty buffer.
    if (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QFileInfo given(start);
        start = StartPath(given.absolutePath(), given.fileName());
    }
    Choice c = run(m_open, {}, start, qtFilter(m_filter), multi, m_parent);
    if (!c.accepted || c.paths.isEmpty())
        return IDCANCEL;
    // Only a save gets the default extension, and only when the name has none: "report" becomes
    // "report.txt" with "txt", while "report.csv" stays.
    if (!m_open && !m_defaultExt.isEmpty() && QFileInfo(c.paths.first()).suffix().isEmpty())
        c.paths.first() += QLatin1Char('.') + m_defaultExt;
    // A single pick is stored as a full path even with multi-selection on, so readers tell the two
    // forms apart by the presence of a separator.
    if (multi && c.paths.size() > 1) {
        // Folder first, then the names, as a multi-selection buffer holds them.
        QStringList items { QFileInfo(c.paths.first()).absolutePath() };
        for (const QString& p : c.paths)
            items << QFileInfo(p).fileName();
        m_buffer = items.join(QChar(0));
    } else {
        m_buffer = c.paths.first();
    }
    return IDOK;
}

QString CFileDialogST::GetPathName() const
{
    if (!(m_flags & OFN_ALLOWMULTISELECT))
        return m_buffer;
    // With several names the part before the first NUL is the folder, so the getters built on this
    // then describe the folder.
    const int nul = m_buffer.indexOf(QChar(0));
    return nul < 0 ? m_buffer : m_buffer.left(nul);
}

QString CFileDialogST::GetFileName() const
{
    return QFileInfo(GetPathName()).fileName();
}
QString CFileDialogST::GetFileTitle() const
{
    // Only the last suffix is removed: "a.tar.gz" gives the title "a.tar" and the extension "gz".
    return QFileInfo(GetPathName()).completeBaseName();
}
QString CFileDialogST::GetFileExt() const
{
    return QFileInfo(GetPathName()).suffix();
}

QString CFileDialogST::GetFileDir() const
{
    const QString path = GetPathName();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // The closing slash is kept: "/a/b.txt" gives "/a/".
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString CFileDialogST::GetFileDrive() const
{
    // Drives belong to another system; a path here starts at the root.
    return GetPathName().startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
}

int CFileDialogST::GetStartPosition() const
{
    // Positions are buffer indexes plus one, which leaves 0 free to mean the end.
    return m_buffer.isEmpty() ? 0 : 1;
}

// Returns one path and moves the position on to the next name. For "/a", "x" and "y" joined by
// NULs, position 1 gives "/a/x" and becomes 6, and position 6 gives "/a/y" and becomes 0.
QString CFileDialogST::GetNextPathName(int& position) const
{
    if (position <= 0 || position > m_buffer.size()) {
        position = 0;
        return {};
    }
    if (!(m_flags & OFN_ALLOWMULTISELECT)) {
        position = 0;
        return m_buffer;
    }
    const QChar sep = (m_flags & OFN_EXPLORER) ? QChar(0) : QLatin1Char(' ');
    const int folderEnd = m_buffer.indexOf(sep);
    if (folderEnd < 0) {
        // One name only: the buffer is the path.
        position = 0;
        return m_buffer;
    }
    const QString folder = m_buffer.left(folderEnd);
    int start = position - 1;
    // The first position points into the folder part, so it is moved to the first name behind the
    // separator.
    if (start < folderEnd + 1)
        start = folderEnd + 1;
    int end = m_buffer.indexOf(sep, start);
    if (end < 0)
        end = static_cast<int>(m_buffer.size());
    const QString name = m_buffer.mid(start, end - start);
    // Goes on only if a character other than a separator follows; the end of the buffer or two
    // separators in a row finish the walk.
    position = (end + 1 < m_buffer.size() && m_buffer.at(end + 1) != sep) ? end + 2 : 0;
    if (name.isEmpty()) {
        position = 0;
        return {};
    }
    // A root folder already ends in a slash, and a second one must not be added.
    const bool joined = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    return joined ? folder + name : folder + QLatin1Char('/') + name;
}

int CFileDialogST::SelectFolder(const QString& title, const QString& startFolder, unsigned, QWidget* parent)
{
    const QString chosen = folderRunner() ? folderRunner()(title, startFolder, parent)
                                          : runFileDialog(parent, title, startFolder, {}, QFileDialog::AcceptOpen,
                                              QFileDialog::Directory, QFileDialog::ShowDirsOnly)
                                                .value(0);
    // A cancelled dialog leaves the previously selected folder in place.
    if (chosen.isEmpty())
        return IDCANCEL;
    m_folder = chosen;
    return IDOK;
}
