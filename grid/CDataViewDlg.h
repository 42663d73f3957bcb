#pragma once
// The parameter report: every parameter of the data set as a table of texts, one
// row per parameter and one column per channel block, which can be printed or
// exported into a spreadsheet file. It only reads the data set.

#include "grid/CPrinterJob.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class CKTV_Data;
class QPrinter;
class QPushButton;
class QTreeWidget;

class CDataViewDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_PRINT = 1366;
    static constexpr int IDC_TABLE = 1367;
    static constexpr int IDC_CLOSE = 1368;
    static constexpr int IDC_EXPORT = 1369;
    static constexpr int kWidthDlu = 377;
    static constexpr int kHeightDlu = 247;

    enum class ExportOutcome { Exported, NothingToExport, Cancelled, Failed };

    // The file dialog of the export: parent, title, start name, filter; the chosen
    // path or empty when cancelled. Tests replace it.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    static void SetFileChooser(FileChooser chooser);

    explicit CDataViewDlg(QWidget* parent = nullptr);
    ~CDataViewDlg() override;

    // Set by the opener before the dialog runs.
    CKTV_Data* m_data = nullptr;
    QObject* m_view = nullptr;
    // The folder the program started in; the export's file dialog starts below it.
    QString m_startDir;

    // Texts, table appearance, and the table filled from the data set.
    bool OnInitDialog();
    void FillValues();

    // Print button: the table through a list print job (on `printer` without a
    // dialog, or with the print dialog when null). A failed job is reported.
    CPrinterJob::Outcome OnPrint(QPrinter* printer = nullptr);
    // Export button.
    ExportOutcome OnExportExcel();
    ExportOutcome ExportExcel(QTreeWidget& list, const QString& tableName);
    // The export's file: false when cancelled or when its folder cannot be made.
    bool ChooseExcelFile(QString& file);
    static bool CreateDirectories(const QString& path, bool isFile);
    void OnClose();

    QTreeWidget& Table() { return *m_table; }
    QPushButton& PrintButton() { return *m_printButton; }
    QPushButton& ExportButton() { return *m_exportButton; }
    const QString& LastError() const { return m_lastError; }

    static constexpr const char* kTableName = "TB417";
    static constexpr const char* kReportHeader = "This is the report of the file\r\nMultiline!\r\n";
    static constexpr const char* kReportFooter = "Just a huar for the footers\r\neventually multiline too ..";
    static constexpr const char* kPageNumberFormat = "Page %d of %d";

protected:
    void showEvent(class QShowEvent* event) override;

private:
    void reportFailure(const QString& what);

    QPushButton* m_printButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QTreeWidget* m_table = nullptr;
    QStringList m_shownRowNames;
    QStringList m_rowNames;
    QString m_printText;
    QString m_closeText;
    QString m_exportText;
    QStringList m_columnNames;
    bool m_initialised = false;
    QString m_lastError;
};
