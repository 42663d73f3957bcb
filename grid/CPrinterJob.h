#pragma once
// One print job outside any document: asks for a printer and a page range, opens
// the printer, and calls the page hooks once per page. Between pages it lets the
// user interface run, and a cancel (g_printUserAbort) stops the job after the
// page in hand.

#include <QRect>
#include <QString>

#include <atomic>
#include <functional>

class QPainter;
class QPrinter;

// Set to stop the running print job; every job clears it when it starts.
extern std::atomic<int> g_printUserAbort;

// What the hooks know of the job.
struct CPrintInfo {
    static constexpr int kUnknownMaxPage = 0xFFFF;
    QPrinter* printer = nullptr;
    int minPage = 1;
    int maxPage = kUnknownMaxPage;
    int fromPage = 0; // 0: from the first page
    int toPage = 0; // 0: to the last page
    int currentPage = 1;
    bool continuePrinting = true;
    QRect drawRect; // the printable area in device units, origin at its top left
};

class CPrinterJob {
public:
    enum class Outcome {
        NotStarted, // nothing to print, or the dialog was cancelled
        Printed,
        Aborted, // the user cancelled between pages
        Failed, // the printer refused the document or a page
    };

    // Progress of a running job, once per page.
    struct Progress {
        int pagesDone = 0;
        int pages = 0;
        QString percent; // "%d %"
        QString remaining; // minutes and seconds still to go
    };
    using ProgressSink = std::function<void(const Progress&)>;

    CPrinterJob();
    virtual ~CPrinterJob();
    CPrinterJob(const CPrinterJob&) = delete;
    CPrinterJob& operator=(const CPrinterJob&) = delete;

    // The whole job with the print dialog and a progress window with Cancel.
    virtual Outcome Print();
    // The whole job on a printer set up by the caller, no dialog.
    Outcome PrintTo(QPrinter& printer);

    virtual void OnPrint(QPainter& painter, CPrintInfo& info);
    virtual void OnEndPrinting(QPrinter& printer, CPrintInfo& info);
    virtual void OnBeginPrinting(QPrinter& printer, CPrintInfo& info);
    virtual bool OnPreparePrinting(CPrintInfo& info, bool skipDialog);

    bool DoPreparePrinting(CPrintInfo& info);
    static void PreparePage(CPrintInfo& info);
    // Lets pending events run while no cancel is set; false once the job must stop.
    static bool AbortProc();

    void SetProgressSink(ProgressSink sink) { m_progress = std::move(sink); }
    // The error of the last failed job.
    const QString& LastError() const { return m_lastError; }

    QString m_strTitle = QStringLiteral("senza nome");

private:
    Outcome runJob(QPrinter& printer, bool skipDialog);

    ProgressSink m_progress;
    QString m_lastError;
};
