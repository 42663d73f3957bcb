#include "grid/SpreadsheetExport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace xlsxexport {

namespace {

QString lxwText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// Fills and closes the workbook at `path`; empty on success.
QString writeWorkbook(
    const QString& path, const QString& sheetName, const QStringList& headings, const std::vector<QStringList>& rows)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book)
        return QStringLiteral("The workbook could not be created.");
    const QByteArray sheetUtf8 = sheetName.toUtf8();
    const lxw_error nameCheck = workbook_validate_sheet_name(book, sheetUtf8.constData());
    lxw_worksheet* sheet = nameCheck == LXW_NO_ERROR ? workbook_add_worksheet(book, sheetUtf8.constData()) : nullptr;
    QString error;
    if (!sheet) {
        error = QStringLiteral("\"%1\" cannot name a sheet: %2").arg(sheetName, lxwText(nameCheck));
    } else {
        for (int c = 0; c < headings.size() && error.isEmpty(); ++c) {
            const lxw_error e
                = worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c].toUtf8().constData(), nullptr);
            if (e != LXW_NO_ERROR)
                error = lxwText(e);
        }
        for (size_t r = 0; r < rows.size() && error.isEmpty(); ++r) {
            for (int c = 0; c < rows[r].size() && error.isEmpty(); ++c) {
                if (rows[r][c].isEmpty())
                    continue;
                const lxw_error e = worksheet_write_string(
                    sheet, lxw_row_t(r + 1), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
                if (e != LXW_NO_ERROR)
                    error = lxwText(e);
            }
        }
    }
    const lxw_error closed = workbook_close(book); // frees the workbook in every case
    if (error.isEmpty() && closed != LXW_NO_ERROR)
        error = lxwText(closed);
    return error;
}

} // namespace

Result WriteTable(
    const QString& path, const QString& sheetName, const QStringList& headings, const std::vector<QStringList>& rows)
{
    Result result;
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
