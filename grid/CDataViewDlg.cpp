/*
 * Shows the parameter report in a table and sends that table to the printer or to a spreadsheet
 * file. The constructor builds the controls; the first show runs OnInitDialog, which picks the
 * texts for the UI language and calls FillValues to build columns, rows and values from m_data.
 * Printing and exporting both work from the filled table and not from the data set. Failures go
 * through reportFailure, which keeps the text in m_lastError, and the export relies on that text
 * to tell a failure from a cancelled file dialog.
 */
#include "grid/CDataViewDlg.h"

#include "controls/CFileDialogST.h"
#include "controls/KitGlobals.h"
#include "grid/CListCtrlPrint.h"
#include "grid/ListCtrlFormat.h"
#include "grid/ParamReportTable.h"
#include "grid/SpreadsheetExport.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

namespace {

// One chooser shared by all dialogs, made on first use. While it is empty, ChooseExcelFile falls
// back to CFileDialogST.
CDataViewDlg::FileChooser& chooser()
{
    static CDataViewDlg::FileChooser c;
    return c;
}

const QColor kTableBack(247, 247, 255);
const QColor kTableText(0, 0, 255);
constexpr int kFirstWidths[] = { 110, 90, 90 };
constexpr int kWorkModeA = 1;
constexpr int kWorkModeB = 2;

} // namespace

void CDataViewDlg::SetFileChooser(FileChooser c)
{
    chooser() = std::move(c);
}

// The Chinese captions set here last only until OnInitDialog replaces them for the UI language.
// The table starts without columns because FillValues creates them.
CDataViewDlg::CDataViewDlg(QWidget* parent)
    : QDialog(parent)
    , m_startDir(QDir::currentPath())
{
    const res::DialogUnits du(QStringLiteral("System"), 8);
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("System"), 8));
    setFixedSize(du.size(kWidthDlu, kHeightDlu));
    setWindowTitle(QStringLiteral("参数值显示"));
    m_printButton = new QPushButton(QStringLiteral("打印"), this);
    m_printButton->setGeometry(du.rect(16, 7, 50, 12));
    m_exportButton = new QPushButton(QStringLiteral("导出Excel"), this);
    m_exportButton->setGeometry(du.rect(130, 7, 50, 12));
    m_table = new QTreeWidget(this);
    m_table->setGeometry(du.rect(7, 21, 365, 218));
    m_table->setRootIsDecorated(false);
    m_table->setItemsExpandable(false);
    m_table->setUniformRowHeights(true);
    m_table->setColumnCount(0);
    // Column widths stay as set: the dividers cannot be dragged.
    m_table->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->header()->setStretchLastSection(false);
    connect(m_printButton, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { OnExportExcel(); });
}

CDataViewDlg::~CDataViewDlg() = default;

// Filling waits for the first show because the opener sets m_data after construction. It runs
// before the base handler, and later shows keep the table as it is.
void CDataViewDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CDataViewDlg::OnInitDialog()
{
    // Set at the start, so a direct call before the dialog is shown also keeps showEvent from
    // running this again.
    m_initialised = true;
    const bool cn = ctl::chineseUi();
    m_printText = cn ? QStringLiteral("打印") : QStringLiteral("Print");
    m_closeText = cn ? QStringLiteral("关闭") : QStringLiteral("close");
    m_exportText = cn ? QStringLiteral("导出Excel") : QStringLiteral("Export Excel");
    m_rowNames = paramreport::RowNames(cn);
    m_columnNames = paramreport::ColumnHeadings(cn);
    setWindowTitle(cn ? QStringLiteral("参数值显示") : QStringLiteral("Report"));
    m_printButton->setText(m_printText);
    m_exportButton->setText(m_exportText);

    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette pal = m_table->palette();
    pal.setColor(QPalette::Base, kTableBack);
    pal.setColor(QPalette::Text, kTableText);
    m_table->setPalette(pal);

    // FillValues makes its rows from m_shownRowNames, so the names must be in place before the
    // call.
    m_shownRowNames = m_rowNames;
    FillValues();
    return true;
}

// Rebuilds the table from nothing, so it can be called again after the data changes. It needs the
// heading and row name lists that OnInitDialog prepares.
void CDataViewDlg::FillValues()
{
    m_table->clear();
    // QTreeWidget::clear() removes the rows but keeps the header, so the columns are dropped
    // separately.
    m_table->setColumnCount(0);
    for (int c = 0; c < m_columnNames.size(); ++c) {
        // Columns 0, 1 and 2 get 110, 90 and 90; from column 3 on the width is kValueWidth.
        const int width = c < int(std::size(kFirstWidths)) ? kFirstWidths[c] : paramreport::kValueWidth;
        listfmt::insertColumn(*m_table, c, m_columnNames[c], listfmt::LVCFMT_CENTER, width);
    }
    for (const QString& name : m_shownRowNames)
        listfmt::insertRow(*m_table, name);
    // Without a data set the table still shows its headings and row names.
    if (!m_data)
        return;
    const paramreport::Table values = paramreport::BuildTable(*m_data, ctl::chineseUi());
    // Stops at the shorter of the value table and the rows made above. Column 0 is skipped because
    // it holds the row name.
    for (int r = 0; r < int(values.size()) && r < m_table->topLevelItemCount(); ++r)
        for (int c = 1; c < values[r].size(); ++c)
            listfmt::setCellText(*m_table, r, c, values[r][c]);
}

void CDataViewDlg::reportFailure(const QString& what)
{
    m_lastError = what;
    plat::requestNotice(what.toStdString(), plat::MB_OK, plat::kCodeWarningTimed);
}

CPrinterJob::Outcome CDataViewDlg::OnPrint(QPrinter* printer)
{
    CListCtrlPrint job;
    job.m_list = m_table;
    job.m_pageHeader = QString::fromLatin1(kReportHeader);
    job.m_footer = QString::fromLatin1(kReportFooter);
    job.m_pageNumberFormat = QString::fromLatin1(kPageNumberFormat);
    const CPrinterJob::Outcome outcome = printer ? job.PrintTo(*printer) : job.Print();
    // Only a failed job is reported; other outcomes just go back to the caller and leave
    // m_lastError as it was.
    if (outcome == CPrinterJob::Outcome::Failed)
        reportFailure(QString::fromUtf8(UiText("打印失败：", "Printing failed: ")) + job.LastError());
    return outcome;
}

CDataViewDlg::ExportOutcome CDataViewDlg::OnExportExcel()
{
    // In other work modes the button ends here, before a file is asked for.
    if (g_workMode == kWorkModeA || g_workMode == kWorkModeB)
        return ExportExcel(*m_table, QString::fromLatin1(kTableName));
    return ExportOutcome::NothingToExport;
}

CDataViewDlg::ExportOutcome CDataViewDlg::ExportExcel(QTreeWidget& list, const QString& tableName)
{
    // Must be empty before the file is chosen: when ChooseExcelFile returns false, an empty text
    // means the user cancelled and a filled one means the folder could not be made.
    m_lastError.clear();
    if (listfmt::rowCount(list) == 0)
        return ExportOutcome::NothingToExport;
    QString file;
    if (!ChooseExcelFile(file))
        return m_lastError.isEmpty() ? ExportOutcome::Cancelled : ExportOutcome::Failed;

    QStringList headings;
    for (int c = 0; c < listfmt::columnCount(list); ++c)
        headings << listfmt::columnHeading(list, c);
    // Collects the cells as shown, each row with as many texts as there are headings.
    std::vector<QStringList> rows;
    rows.reserve(size_t(listfmt::rowCount(list)));
    for (int r = 0; r < listfmt::rowCount(list); ++r) {
        QStringList cells;
        for (int c = 0; c < headings.size(); ++c)
            cells << listfmt::cellText(list, r, c);
        rows.push_back(cells);
    }
    const xlsxexport::Result result = xlsxexport::WriteTable(file, tableName, headings, rows);
    if (!result.ok) {
        reportFailure(QString::fromUtf8(UiText("导出失败：", "Export failed: ")) + result.error);
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Exported;
}

// Writes to file only on success, so the caller's string is untouched after a cancel or a failure.
bool CDataViewDlg::ChooseExcelFile(QString& file)
{
    const QString title = QString::fromUtf8(UiText("导出", "Load"));
    // The offered name in the export folder; while that folder is not made yet the
    // dialog starts in the start-up folder, never in a missing one.
    const QString start = CFileDialogST::StartPath(
        QDir(m_startDir).filePath(QStringLiteral("MusicFile")), QStringLiteral("TB417"), { m_startDir });
    const QString filter = QStringLiteral("Excel(*.xlsx)");
    QString chosen
        = chooser() ? chooser()(this, title, start, filter) : CFileDialogST::SaveFileName(this, title, start, filter);
    if (chosen.isEmpty())
        return false;
    // Only a name without a suffix is completed: "report" becomes "report.xlsx", while "report.v2"
    // counts as having the suffix "v2" and stays.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".xlsx");
    chosen = QFileInfo(chosen).absoluteFilePath();
    if (!CreateDirectories(chosen, true)) {
        reportFailure(QString::fromUtf8(UiText("导出失败：无法建立文件夹 ", "Export failed: cannot create the folder "))
            + QDir::toNativeSeparators(QFileInfo(chosen).absolutePath()));
        return false;
    }
    // An existing file stays until the new workbook is complete.
    file = chosen;
    return true;
}

// Makes the folder with its missing parents. For a file, "/a/b/c.xlsx" makes "/a/b"; otherwise the
// path itself becomes the folder. A folder that already exists counts as success.
bool CDataViewDlg::CreateDirectories(const QString& path, bool isFile)
{
    const QFileInfo info(path);
    const QString folder = isFile ? info.absolutePath() : info.absoluteFilePath();
    if (!QDir().mkpath(folder))
        return false;
    return isFile ? QFileInfo(folder).isDir() : QFileInfo::exists(folder);
}

void CDataViewDlg::OnClose()
{
    accept();
}
