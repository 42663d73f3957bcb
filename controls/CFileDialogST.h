#pragma once
// A small wrapper around the file-open, file-save and folder dialogs that keeps
// the chosen path and splits it into its parts, and walks a multi-selection. Every
// file dialog of the program is run through it.

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class CFileDialogST {
public:
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr unsigned OFN_ALLOWMULTISELECT = 0x200;
    static constexpr unsigned OFN_EXPLORER = 0x80000;

    // What the dialog chose: the folder and the names in it (one name without
    // multi-selection: then the folder is empty and the name is the whole path).
    struct Choice {
        bool accepted = false;
        QStringList paths;
    };
    // Runs a dialog; tests replace it so that nothing modal is shown.
    using Runner = std::function<Choice(
        bool open, const QString& title, const QString& startPath, const QString& filter, bool multi, QWidget* parent)>;
    using FolderRunner = std::function<QString(const QString& title, const QString& start, QWidget* parent)>;

    CFileDialogST(bool open, const QString& defaultExt = {}, const QString& fileName = {}, unsigned flags = 0,
        const QString& filter = {}, QWidget* parent = nullptr);
    CFileDialogST();
    virtual ~CFileDialogST() = default;

    virtual int DoModal();

    QString GetPathName() const;
    QString GetFileName() const;
    QString GetFileTitle() const;
    QString GetFileExt() const;
    QString GetFileDir() const;
    QString GetFileDrive() const;

    // Multi-selection: a position of 0 means no more names.
    int GetStartPosition() const;
    QString GetNextPathName(int& position) const;

    int SelectFolder(
        const QString& title, const QString& startFolder = {}, unsigned flags = 0, QWidget* parent = nullptr);
    QString GetSelectedFolder() const { return m_folder; }

    // Where a file dialog starts: `folder` when it is an existing folder, else the
    // first of `fallbacks` that is, else the nearest existing folder above `folder`,
    // else the home folder (or the root); followed by `name` when one is given. A
    // missing folder must never reach the dialog: it would open the folder above
    // with the missing folder's last part typed as the file name.
    static QString StartPath(const QString& folder, const QString& name = {}, const QStringList& fallbacks = {});

    // The program's file dialogs: the desktop's own where the platform has one, else
    // Qt's, whose detail columns are made as wide as what they show (its own widths
    // cut a date such as "27 Dec 2024 09:12:43" in the middle). Empty when cancelled.
    static QString OpenFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter,
        QFileDialog::Options options = {});
    static QStringList OpenFileNames(
        QWidget* parent, const QString& title, const QString& start, const QString& filter);
    // Asks before it overwrites a file.
    static QString SaveFileName(QWidget* parent, const QString& title, const QString& start, const QString& filter);
    // Gives each detail column of Qt's file dialog the width of its contents, as
    // they come in; a desktop dialog is left as it is.
    static void FitColumns(QFileDialog& dialog);

    static void SetRunner(Runner runner);
    static void SetFolderRunner(FolderRunner runner);

    // The selection buffer as the dialog leaves it: without multi-selection the
    // path; with it the folder followed by the names, separated by NUL characters
    // (or blanks in an old-style list).
    void SetSelectionBuffer(const QString& buffer) { m_buffer = buffer; }
    unsigned Flags() const { return m_flags; }

private:
    bool m_open = true;
    QString m_defaultExt;
    QString m_buffer;
    unsigned m_flags = 0;
    QString m_filter;
    QWidget* m_parent = nullptr;
    QString m_folder;
};
