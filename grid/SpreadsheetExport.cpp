#include "grid/SpreadsheetExport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace xlsxexport {

namespace {

// The workbook library is opened on the first export, not at start: with the archive
// and crypto libraries it pulls in, it would be over a megabyte of every start-up's
// memory for a command few sessions use.
struct Library {
    decltype(&::workbook_new) workbookNew = nullptr;
    decltype(&::workbook_validate_sheet_name) validateSheetName = nullptr;
    decltype(&::workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&::worksheet_write_string) writeString = nullptr;
    decltype(&::workbook_close) close = nullptr;
    decltype(&::lxw_strerror) strerror = nullptr;
    QString error; // why it could not be opened; empty once it is
};

std::mutex g_libraryMutex;
std::string g_libraryName = DSP_XLSXWRITER_SONAME;
std::string g_loadedName;
Library g_library;

// The library's functions, opened under the current name on first use (a failure is
// tried again on the next export).
const Library& library()
{
    std::lock_guard lock(g_libraryMutex);
    if (g_loadedName == g_libraryName && g_library.error.isEmpty())
        return g_library;
    g_library = Library {};
    g_loadedName = g_libraryName;
    void* handle = ::dlopen(g_libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        g_library.error = QStringLiteral("The spreadsheet library %1 could not be loaded: %2")
                              .arg(QString::fromStdString(g_libraryName), QString::fromLocal8Bit(::dlerror()));
        return g_library;
    }
    bool whole = true;
    auto take = [&](auto& fn, const char* symbol) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, symbol));
        whole = whole && fn != nullptr;
    };
    take(g_library.workbookNew, "workbook_new");
    take(g_library.validateSheetName, "workbook_validate_sheet_name");
    take(g_library.addWorksheet, "workbook_add_worksheet");
    take(g_library.writeString, "worksheet_write_string");
    take(g_library.close, "workbook_close");
    take(g_library.strerror, "lxw_strerror");
    if (!whole)
        g_library.error = QStringLiteral("The spreadsheet library %1 lacks functions the export needs.")
                              .arg(QString::fromStdString(g_libraryName));
    return g_library;
}

QString lxwText(lxw_error e)
{
    return QString::fromUtf8(library().strerror(e));
}

// Fills and closes the workbook at `path`; empty on success.
QString writeWorkbook(
    const QString& path, const QString& sheetName, const QStringList& headings, const std::vector<QStringList>& rows)
{
    const Library& lib = library();
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = lib.workbookNew(file.constData());
    if (!book)
        return QStringLiteral("The workbook could not be created.");
    const QByteArray sheetUtf8 = sheetName.toUtf8();
    const lxw_error nameCheck = lib.validateSheetName(book, sheetUtf8.constData());
    lxw_worksheet* sheet = nameCheck == LXW_NO_ERROR ? lib.addWorksheet(book, sheetUtf8.constData()) : nullptr;
    QString error;
    if (!sheet) {
        error = QStringLiteral("\"%1\" cannot name a sheet: %2").arg(sheetName, lxwText(nameCheck));
    } else {
        for (int c = 0; c < headings.size() && error.isEmpty(); ++c) {
            const lxw_error e
                = lib.writeString(sheet, 0, lxw_col_t(c), headings[c].toUtf8().constData(), nullptr);
            if (e != LXW_NO_ERROR)
                error = lxwText(e);
        }
        for (size_t r = 0; r < rows.size() && error.isEmpty(); ++r) {
            for (int c = 0; c < rows[r].size() && error.isEmpty(); ++c) {
                if (rows[r][c].isEmpty())
                    continue;
                const lxw_error e = lib.writeString(
                    sheet, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
                if (e != LXW_NO_ERROR)
                    error = lxwText(e);
            }
        }
    }
    const lxw_error closed = lib.close(book); // frees the workbook in every case
    if (error.isEmpty() && closed != LXW_NO_ERROR)
        error = lxwText(closed);
    return error;
}

} // namespace

void UseLibrary(std::string soname)
{
    std::lock_guard lock(g_libraryMutex);
    g_libraryName = soname.empty() ? std::string(DSP_XLSXWRITER_SONAME) : std::move(soname);
}

Result WriteTable(
    const QString& path, const QString& sheetName, const QStringList& headings, const std::vector<QStringList>& rows)
{
    Result result;
    if (const QString why = library().error; !why.isEmpty()) {
        result.error = why;
        return result;
    }
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    if (!folder.exists() && !QDir().mkpath(folder.absolutePath())) {
        result.error = QStringLiteral("The folder %1 could not be created.")
                           .arg(QDir::toNativeSeparators(folder.absolutePath()));
        return result;
    }
    if (target.isDir()) {
        result.error = QStringLiteral("%1 is a folder.").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
        return result;
    }

    // Reserve a temporary name in the target's folder, so the final rename stays on
    // one file system and replaces the old file in one step.
    QTemporaryFile temp(folder.filePath(QStringLiteral(".%1.XXXXXX.xlsx").arg(target.completeBaseName())));
    if (!temp.open()) {
        result.error = QStringLiteral("Cannot write in the folder %1: %2")
                           .arg(QDir::toNativeSeparators(folder.absolutePath()), temp.errorString());
        return result;
    }
    temp.close();
    const QString tempPath = temp.fileName();

    result.error = writeWorkbook(tempPath, sheetName, headings, rows);
    if (!result.error.isEmpty())
        return result; // the temporary file goes with `temp`

    // A temporary file is private to its owner; the export keeps the old file's
    // permissions, or gives a new one the usual ones.
    QFile::setPermissions(tempPath,
        target.exists()
            ? QFile::permissions(target.absoluteFilePath())
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QByteArray from = QFile::encodeName(tempPath);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        result.error = QStringLiteral("The file %1 could not be replaced: %2")
                           .arg(QDir::toNativeSeparators(target.absoluteFilePath()),
                               QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    temp.setAutoRemove(false); // it has become the target
    result.ok = true;
    return result;
}

} // namespace xlsxexport
