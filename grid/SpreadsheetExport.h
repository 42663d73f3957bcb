#pragma once
// Writes a table of texts into a new .xlsx workbook: one sheet named after the
// table, the headings in the first row, then one row per record, every cell a
// text exactly as given. The workbook is written beside the target under a
// temporary name and moved over it only once complete, so a failed export leaves
// an existing file as it was.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace xlsxexport {

struct Result {
    bool ok = false;
    QString error; // what went wrong, for the user
};

// The workbook library is loaded on the first export; this names another file for it
// (tests: a missing one), used from the next export on; an empty name is the usual one.
void UseLibrary(std::string soname);

Result WriteTable(
    const QString& path, const QString& sheetName, const QStringList& headings, const std::vector<QStringList>& rows);

} // namespace xlsxexport
