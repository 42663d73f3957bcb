// The parameter report: its rows against a known data set, printing the table,
// and the spreadsheet export (a real .xlsx, and failures that keep the old file).

#include "grid/CDataViewDlg.h"
#include "grid/ListCtrlFormat.h"
#include "grid/ParamReportTable.h"
#include "grid/SpreadsheetExport.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "platform/UserNotice.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace paramreport;

namespace {

// Returns the standard output of a tool. It is empty when the tool is missing or still running
// after 20 seconds, and the checks on the text then fail.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An unreadable file and an empty one both give an empty array, so the tests compare against
// contents that are not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ParamReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared global state is set before the data set is built and before a test opens a
        // dialog, so values left by an earlier test do not leak in.
        InitAllData();
        g_deviceSynced = 0;
        g_chineseUi = 0;
        data = std::make_unique<CKTV_Data>();
        plat::setNoticeSink([this](const plat::NoticeRequest& r) { notices.push_back(r); });
        // Stands in for the file dialog: it records what the dialog was asked to show and answers
        // with chosenFile, which a test sets before it exports.
        CDataViewDlg::SetFileChooser(
            [this](QWidget*, const QString& title, const QString& start, const QString& filter) {
                ++chooserCalls;
                lastTitle = title;
                lastStart = start;
                lastFilter = filter;
                return chosenFile;
            });
    }
    void TearDown() override
    {
        // Both hooks hold a pointer to this fixture, which is destroyed after each test, so they
        // must be removed here.
        CDataViewDlg::SetFileChooser({});
        plat::setNoticeSink({});
        data.reset();
        // The global output pointers are cleared after the data set is gone, so the next test
        // finds no pointers left from this one.
        for (auto& p : g_outputData)
            p = nullptr;
    }

    // A known state: values in every kind of block.
    void editData()
    {
        // The numbers are raw settings, not display values. The tests compare the table with the
        // texts the same objects produce, so the units play no part here.
        CKTV_OutData* o = data->GetOutData(0);
        o->SetGain(123);
        o->SetDelay(40);
        o->SetPolarity(1);
        o->GetBand(0)->SetFreq(1234, 1);
        // Index 30 is the 31st band, the last one with rows in the report, so a loop that stops
        // one short is noticed.
        o->GetBand(30)->SetGainIndex(300);
        o->GetHighPass()->SetFreq(80, 1);
        data->GetOutData(11)->SetLimiterThreshold(390);
        data->GetMicIn(0)->SetGain(77);
        data->GetMusicIn(2)->SetThreshold(25);
        // A shelf type is chosen because the report then shows a slope in the Q row of that band.
        data->GetMusicIn(1)->GetBand(0)->SetType(CFilter::kTypeLowShelf);
        data->GetEffect()->SetLevel4(12);
    }

    std::unique_ptr<CKTV_Data> data;
    // Notices in the order they came. Nothing clears them within a test, so the size counts all of
    // them so far.
    std::vector<plat::NoticeRequest> notices;
    QString chosenFile;
    int chooserCalls = 0;
    QString lastTitle, lastStart, lastFilter;
};

QString s(const std::string& t)
{
    return QString::fromStdString(t);
}

} // namespace

// Each band takes five rows: type, gain, frequency, Q and a blank one. Band b therefore starts at
// row 5 * b: EQ15 has index 14, starts at 70 and has its gain in row 71, and the frequency of EQ31
// is at 150 + 2 = 152.
TEST_F(ParamReport, RowNamesAndHeadings)
{
    const QStringList en = RowNames(false);
    ASSERT_EQ(en.size(), kRows);
    EXPECT_EQ(en[0], "EQ1 Type");
    EXPECT_EQ(en[3], "EQ1 Q");
    EXPECT_EQ(en[4], "");
    EXPECT_EQ(en[5], "EQ2 Type");
    EXPECT_EQ(en[71], "EQ15Gain");
    EXPECT_EQ(en[72], "EQ15req");
    EXPECT_EQ(en[152], "EQ31req");
    EXPECT_EQ(en[kRowHighPassType], "HPF_Type");
    EXPECT_EQ(en[kRowLowPassSlope], "LPF_Oct");
    EXPECT_EQ(en[kRowGain], "Gain");
    EXPECT_EQ(en[kRowRelease], "Release");
    EXPECT_EQ(en[173], "");
    const QStringList cn = RowNames(true);
    ASSERT_EQ(cn.size(), kRows);
    EXPECT_EQ(cn[0], QStringLiteral("均衡1类型"));
    EXPECT_EQ(cn[bandRow(30, 3)], QStringLiteral("均衡31Q值"));
    EXPECT_EQ(cn[kRowHighPassType], QStringLiteral("低切类型"));
    EXPECT_EQ(cn[kRowMute], QStringLiteral("静  音"));

    const QStringList h = ColumnHeadings(false);
    ASSERT_EQ(h.size(), kColumns);
    EXPECT_EQ(h[0], "Args");
    EXPECT_EQ(h[kColumnMic], "MIC");
    EXPECT_EQ(h[kColumnMusic + 3], "MUSIC4");
    EXPECT_EQ(h[kColumnEffect], "EFFECT");
    EXPECT_EQ(h[kColumnOutput], "CH1");
    EXPECT_EQ(h[kColumnOutput + 11], "CH12");
    // A set drops duplicates, so it keeps the full size only if no two headings are equal.
    EXPECT_EQ(QSet<QString>(h.begin(), h.end()).size(), kColumns); // every block its own heading
    EXPECT_EQ(ColumnHeadings(true)[0], QStringLiteral("参数"));
}

// Expected texts come from the data objects themselves, so the test checks that each value lands
// in the right row and column, not how it is worded.
TEST_F(ParamReport, RowsCarryTheValuesOfEveryBlock)
{
    editData();
    const Table t = BuildTable(*data, false);
    // Must hold before the cells are indexed, since a shorter table would be read past its end.
    ASSERT_EQ(int(t.size()), kRows);
    CKTV_OutData* o = data->GetOutData(0);
    const int ch1 = kColumnOutput;
    EXPECT_EQ(t[bandRow(0, 2)][ch1], s(o->GetBand(0)->GetFreqText()));
    // A literal besides the comparison above, which would also pass if the edit had never reached
    // the band.
    EXPECT_TRUE(t[bandRow(0, 2)][ch1].contains(QStringLiteral("1234"))) << t[bandRow(0, 2)][ch1].toStdString();
    EXPECT_EQ(t[bandRow(0, 0)][ch1], s(o->GetBand(0)->GetTypeText()));
    EXPECT_EQ(t[bandRow(0, 3)][ch1], s(o->GetBand(0)->GetQText()));
    EXPECT_EQ(t[bandRow(30, 1)][ch1], s(o->GetBand(30)->GetGainText())); // the 31st band too
    EXPECT_EQ(t[kRowHighPassFreq][ch1], s(o->GetHighPass()->GetFreqText()));
    EXPECT_EQ(t[kRowHighPassType][ch1], s(o->GetHighPass()->GetFamilyText()));
    EXPECT_EQ(t[kRowLowPassSlope][ch1], s(o->GetLowPass()->GetSlopeText()));
    EXPECT_EQ(t[kRowGain][ch1], s(o->GetGainText()));
    EXPECT_EQ(t[kRowDelay][ch1], s(o->GetDelayText()));
    EXPECT_EQ(t[kRowPolarity][ch1], s(o->GetPolarityText()));
    EXPECT_EQ(t[kRowSourceLeft][ch1], s(o->GetSourceLeftText()));
    EXPECT_EQ(t[kRowMute][ch1], s(o->GetEnableText()));
    EXPECT_EQ(t[kRowThreshold][kColumnOutput + 11], s(data->GetOutData(11)->GetLimiterThresholdText()));
    EXPECT_EQ(t[kRowAttack][kColumnOutput + 11], s(data->GetOutData(11)->GetLimiterAttackText()));
    // Shows that the columns read different outputs. If all of them showed output 1, the
    // comparisons for that column would still pass.
    EXPECT_NE(t[kRowGain][ch1], t[kRowGain][ch1 + 1]); // output 1 edited, output 2 not

    EXPECT_EQ(t[kRowGain][kColumnMic], s(data->GetMicIn(0)->GetGainText()));
    // Index 8 is the last microphone band. The row names run on to EQ31, so the rows from index 9
    // on must stay blank in this column.
    EXPECT_EQ(t[bandRow(8, 2)][kColumnMic], s(data->GetMicIn(0)->GetBand(8)->GetFreqText()));
    EXPECT_EQ(t[bandRow(9, 2)][kColumnMic], ""); // the microphone has 9 bands
    EXPECT_EQ(t[kRowThreshold][kColumnMusic + 2], s(data->GetMusicIn(2)->GetThresholdText()));
    // A shelf band of an input shows its slope where a peaking band shows Q.
    EXPECT_EQ(t[bandRow(0, 3)][kColumnMusic + 1], s(data->GetMusicIn(1)->GetBand(0)->GetShelfSlopeText()));
    EXPECT_EQ(t[kRowHighPassFreq][kColumnMusic], ""); // music inputs show no crossovers
    EXPECT_EQ(t[kRowGain][kColumnEffect], s(data->GetEffect()->GetLevel4Text()));
    EXPECT_EQ(t[kRowHighPassSlope][kColumnEffect], ""); // the effect block's filters without slope
    EXPECT_EQ(t[kRowPolarity][kColumnEffect], "");
    for (int r = 0; r < kRows; ++r)
        EXPECT_EQ(t[r][0], RowNames(false)[r]);
}

TEST_F(ParamReport, OpenedReportShowsTheFilledTable)
{
    editData();
    CDataViewDlg dlg;
    // The data must be set before OnInitDialog, which fills the table from it.
    dlg.m_data = data.get();
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.windowTitle(), "Report");
    EXPECT_EQ(dlg.PrintButton().text(), "Print");
    EXPECT_EQ(dlg.ExportButton().text(), "Export Excel");
    QTreeWidget& table = dlg.Table();
    EXPECT_EQ(table.columnCount(), kColumns);
    EXPECT_EQ(table.topLevelItemCount(), kRows);
    EXPECT_EQ(listfmt::columnHeading(table, kColumnOutput), "CH1");
    EXPECT_EQ(listfmt::columnFormat(table, 3), listfmt::LVCFMT_CENTER);
    EXPECT_EQ(listfmt::cellText(table, kRowGain, kColumnOutput), s(data->GetOutData(0)->GetGainText()));
    EXPECT_EQ(listfmt::cellText(table, kRowGain, 0), "Gain");

    // The language flag is global. It is put back before the checks, so these read the texts the
    // dialog took on while it was being opened, and a failed check cannot leave the flag set.
    g_chineseUi = 1;
    CDataViewDlg cn;
    cn.m_data = data.get();
    cn.OnInitDialog();
    g_chineseUi = 0;
    EXPECT_EQ(cn.windowTitle(), QStringLiteral("参数值显示"));
    EXPECT_EQ(cn.PrintButton().text(), QStringLiteral("打印"));
    EXPECT_EQ(listfmt::columnHeading(cn.Table(), 0), QStringLiteral("参数"));
    EXPECT_EQ(listfmt::cellText(cn.Table(), 0, 0), QStringLiteral("均衡1类型"));
}

TEST_F(ParamReport, PrintedReportCarriesItsHeaderOnEveryPage)
{
    editData();
    QTemporaryDir dir;
    CDataViewDlg dlg;
    dlg.m_data = data.get();
    dlg.OnInitDialog();
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    ASSERT_EQ(dlg.OnPrint(&printer), CPrinterJob::Outcome::Printed);
    const QString info = runTool(QStringLiteral("pdfinfo"), { path });
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(m.hasMatch());
    const int pages = m.captured(1).toInt();
    EXPECT_GT(pages, 1);
    const QString text = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    EXPECT_EQ(text.count(QStringLiteral("This is the report of the file")), pages);
    // QString::arg replaces every %1 with the same number, so for 5 pages this looks for "Page 5
    // of 5", the last page with its total.
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    EXPECT_TRUE(text.contains(QStringLiteral("HPF_Type")));
    EXPECT_TRUE(notices.empty());
    if (const char* out = std::getenv("DSP_TEST_OUTPUT")) { // kept for a look at the pages
        const QDir outDir(QString::fromLocal8Bit(out));
        QDir().mkpath(outDir.path());
        // QFile::copy refuses to overwrite, so an older copy is removed first.
        QFile::remove(outDir.filePath(QStringLiteral("param-report.pdf")));
        QFile::copy(path, outDir.filePath(QStringLiteral("param-report.pdf")));
    }
}

TEST_F(ParamReport, ExportWritesAWorkbookWithTheTable)
{
    editData();
    QTemporaryDir dir;
    CDataViewDlg dlg;
    dlg.m_data = data.get();
    // Set before the export because the folder offered to the chooser is derived from it.
    dlg.m_startDir = dir.path();
    dlg.OnInitDialog();
    // Row 4 is the blank row between EQ1 and EQ2, so no real value is overwritten.
    listfmt::setCellText(dlg.Table(), 4, 1, QStringLiteral("it's 'quoted'")); // reaches the sheet unchanged
    chosenFile = dir.filePath(QStringLiteral("out/report")); // no suffix, folder not there yet
    ASSERT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Exported) << dlg.LastError().toStdString();
    EXPECT_EQ(lastTitle, "Load");
    // The export folder is not made yet: the name is offered in the start-up folder.
    EXPECT_EQ(lastStart, QDir(dir.path()).filePath(QStringLiteral("TB417")));
    EXPECT_TRUE(lastFilter.contains(QStringLiteral("*.xlsx")));

    const QString file = dir.filePath(QStringLiteral("out/report.xlsx"));
    const QByteArray bytes = readAll(file);
    ASSERT_GT(bytes.size(), 4);
    // The length is given because these are raw bytes and not text: the signature that starts a
    // zip file, which an .xlsx is.
    EXPECT_EQ(bytes.left(4), QByteArray("PK\x03\x04", 4)); // a zip container
    const QString listing = runTool(QStringLiteral("unzip"), { QStringLiteral("-l"), file });
    EXPECT_TRUE(listing.contains(QStringLiteral("xl/worksheets/sheet1.xml"))) << listing.toStdString();
    const QString workbook
        = runTool(QStringLiteral("unzip"), { QStringLiteral("-p"), file, QStringLiteral("xl/workbook.xml") });
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"TB417\""))) << workbook.toStdString();
    // A workbook can keep cell texts in a shared table, with the sheet holding only indexes into
    // it, so the texts are looked for here and not in the sheet.
    const QString strings
        = runTool(QStringLiteral("unzip"), { QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml") });
    // XML allows an apostrophe as itself or as an entity, and both stand for the same cell text.
    EXPECT_TRUE(strings.contains(QStringLiteral("it's 'quoted'"))
        || strings.contains(QStringLiteral("it&apos;s &apos;quoted&apos;")))
        << strings.left(300).toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("HPF_Type")));
    EXPECT_TRUE(strings.contains(QStringLiteral("CH12")));
    EXPECT_TRUE(strings.contains(s(data->GetOutData(0)->GetGainText())));
    const QString sheet
        = runTool(QStringLiteral("unzip"), { QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml") });
    // Sheet row 1 holds the headings, so table row r is at sheet row r + 2. A174 is therefore
    // table row 172, and A176 would be row 174, past the end of the table.
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"A174\""))); // headings + rows to "Release"
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"A176\"")));
    EXPECT_TRUE(notices.empty());
    // Nothing but the workbook is left in its folder.
    EXPECT_EQ(
        QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList { "report.xlsx" });

    // A second export replaces the file and starts at the same folder.
    ASSERT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Exported);
    // The last export went into the "out" folder, yet the offered folder still comes from
    // m_startDir and not from the previous choice.
    EXPECT_EQ(lastStart, QDir(dir.path()).filePath(QStringLiteral("TB417")));
    EXPECT_EQ(chooserCalls, 2);
    // Once the export folder exists, the name is offered there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("MusicFile")));
    ASSERT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Exported);
    EXPECT_EQ(lastStart, QDir(dir.path()).filePath(QStringLiteral("MusicFile/TB417")));
}

TEST_F(ParamReport, EmptyTableOrCancelledChoiceExportsNothing)
{
    QTemporaryDir dir;
    CDataViewDlg dlg;
    QTreeWidget empty;
    // An empty table is noticed before the chooser opens, which the call count below confirms.
    EXPECT_EQ(dlg.ExportExcel(empty, QStringLiteral("TB417")), CDataViewDlg::ExportOutcome::NothingToExport);
    EXPECT_EQ(chooserCalls, 0);
    dlg.m_data = data.get();
    dlg.OnInitDialog();
    chosenFile.clear(); // cancelled
    EXPECT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Cancelled);
    // Neither an empty table nor a cancelled choice is an error, so the user is told nothing.
    EXPECT_TRUE(notices.empty());
}

// Four different failures run on one dialog, each adding one notice, and a successful export
// follows. The old file is compared after the failures that aim at it, so a partial write would
// show.
TEST_F(ParamReport, FailedExportKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    CDataViewDlg dlg;
    dlg.m_data = data.get();
    dlg.OnInitDialog();
    const QString file = dir.filePath(QStringLiteral("keep.xlsx"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The text is no real workbook, so any replacement is easy to tell from it. The file is
        // closed at the end of the block, which puts the bytes on disk before the export runs.
        old.write("old workbook");
    }

    // The workbook cannot be completed (a table name no sheet may carry): the old
    // file stays byte for byte and no temporary file is left behind.
    chosenFile = file;
    // ExportExcel is called directly because it takes the table name as an argument. Square
    // brackets are not allowed in the name of a sheet, so the failure comes from the workbook and
    // not from the folder.
    EXPECT_EQ(dlg.ExportExcel(dlg.Table(), QStringLiteral("TB[417]")), CDataViewDlg::ExportOutcome::Failed);
    EXPECT_EQ(readAll(file), QByteArray("old workbook"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "keep.xlsx" });
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].text.find("Export failed"), std::string::npos) << notices[0].text;
    EXPECT_FALSE(dlg.LastError().isEmpty());

    // A folder that takes no new files, whoever runs the test.
    chosenFile = QStringLiteral("/proc/self/report.xlsx");
    // The /proc file system refuses new files even to the super-user, whom ordinary permissions
    // would not stop.
    EXPECT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Failed);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].text.find("Cannot write in the folder"), std::string::npos) << notices[1].text;

    // A folder that cannot be made (its parent is a file).
    chosenFile = dir.filePath(QStringLiteral("keep.xlsx/sub/new.xlsx"));
    // keep.xlsx is a file, so no folder can be created below it. The old file must also survive
    // this attempt.
    EXPECT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Failed);
    EXPECT_EQ(notices.size(), 3u);
    EXPECT_EQ(readAll(file), QByteArray("old workbook"));

    // The workbook library is opened on the first export: one that cannot be found
    // is said and leaves the file alone; once it is there again the export works.
    xlsxexport::UseLibrary("libxlsxwriter-not-here.so.0");
    chosenFile = file;
    EXPECT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Failed);
    ASSERT_EQ(notices.size(), 4u);
    // The notice has to name the library, so the user can tell what is missing.
    EXPECT_NE(notices[3].text.find("libxlsxwriter-not-here.so.0"), std::string::npos) << notices[3].text;
    EXPECT_EQ(readAll(file), QByteArray("old workbook"));
    // The choice of library is not tied to this dialog and would hold for later exports too, so it
    // is put back.
    xlsxexport::UseLibrary({}); // the usual one
    EXPECT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Exported) << dlg.LastError().toStdString();
    // The same dialog and the same target now succeed, so the earlier failures left nothing behind
    // that blocks an export.
    EXPECT_EQ(readAll(file).left(4), QByteArray("PK\x03\x04", 4));
}

TEST_F(ParamReport, ExportIntoAReadOnlyFolderKeepsTheOldFile)
{
    // For the super-user the folder would stay writable and the export would succeed, so the test
    // could not show anything.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("keep.xlsx"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old workbook");
    }
    // Mode 0555 allows reading and entering the folder but no new files in it. It is set after the
    // old file is written. That file itself stays writable, so an export writing straight into it
    // would get through and change its bytes.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
    CDataViewDlg dlg;
    dlg.m_data = data.get();
    dlg.OnInitDialog();
    chosenFile = file;
    EXPECT_EQ(dlg.OnExportExcel(), CDataViewDlg::ExportOutcome::Failed);
    // Write permission is given back before the checks, because QTemporaryDir could not delete the
    // contents of the folder without it.
    chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(readAll(file), QByteArray("old workbook"));
    EXPECT_EQ(notices.size(), 1u);
}
