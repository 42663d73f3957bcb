// The grid's comma-separated files as a hand-edited file reaches them: the input
// is written to a file, loaded into a grid, saved, loaded into a second grid and
// saved again (CGridCtrl::Load and Save, as the program runs them), and the paste
// tokeniser reads the same text.
//   Every record has a first field (the load takes it as the row's title).
//   Records written back with the grid's own quoting parse to the same records.
//   The second grid holds what the first held, cell by cell, and its file is the
//   first grid's file byte for byte.

#include "fuzz/FuzzSupport.h"

#include "grid/CGridCtrl.h"
#include "grid/GridText.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace fuzzsupport;

namespace {

// A file of this process's own, removed when the process ends.
struct ScratchFile {
    QString path;
    explicit ScratchFile(const char* what)
    {
        std::string name = std::string("/tmp/fuzz-grid-") + what + "-XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            fail("no scratch file for the grid");
        ::close(fd);
        path = QString::fromStdString(name);
    }
    ~ScratchFile() { QFile::remove(path); }
};

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail("a saved grid file cannot be read");
    return f.readAll();
}

void checkSameCells(const CGridCtrl& a, const CGridCtrl& b)
{
    check(a.GetRowCount() == b.GetRowCount() && a.GetColumnCount() == b.GetColumnCount(),
        "a grid loaded back has another shape");
    for (int r = 0; r < a.GetRowCount(); ++r)
        for (int c = 0; c < a.GetColumnCount(); ++c)
            check(a.GetItemText(r, c) == b.GetItemText(r, c), "a grid loaded back holds another text");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    plat::setNoticeSink([](const plat::NoticeRequest&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile inputFile("in"), firstFile("first"), secondFile("second");
    const QString& input = inputFile.path;
    const QString& first = firstFile.path;
    const QString& second = secondFile.path;

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    gridtext::TokenisePaste(text);
    const auto records = gridtext::ParseRecords(text);
    std::string written;
    for (const auto& fields : records) {
        check(!fields.empty(), "a record without a first field");
        written += gridtext::JoinRecord(fields) + "\r\n";
    }
    check(gridtext::ParseRecords(written) == records, "records written back parse differently");

    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            fail("the grid's input file cannot be written");
    }
    CGridCtrl loaded;
    check(loaded.Load(input), "a readable file did not load");
    check(loaded.Save(first), "a loaded grid did not save");
    CGridCtrl again;
    check(again.Load(first), "a saved grid did not load");
    checkSameCells(loaded, again);
    check(again.Save(second), "a grid loaded back did not save");
    check(fileBytes(first) == fileBytes(second), "a grid loaded back saves other bytes");
    return 0;
}
