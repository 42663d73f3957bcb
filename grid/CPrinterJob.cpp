/*
 * Runs a print job from start to end. Print and PrintTo both go through runJob, which calls the
 * virtual hooks in a fixed order: OnPreparePrinting, OnBeginPrinting, OnPrint for each page, then
 * OnEndPrinting. One CPrintInfo travels through them and carries the page limits, which a hook may
 * change up to the moment the pages are chosen. Once preparation has succeeded, OnEndPrinting runs
 * whether the job prints, fails or is cancelled.
 */
#include "grid/CPrinterJob.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include "grid/ListPrintLayout.h"

#include <memory>

std::atomic<int> g_printUserAbort { 0 };

CPrinterJob::CPrinterJob() = default;
CPrinterJob::~CPrinterJob() = default;

void CPrinterJob::OnPrint(QPainter&, CPrintInfo&)
{
}
void CPrinterJob::OnEndPrinting(QPrinter&, CPrintInfo&)
{
}
void CPrinterJob::OnBeginPrinting(QPrinter&, CPrintInfo&)
{
}

bool CPrinterJob::OnPreparePrinting(CPrintInfo& info, bool skipDialog)
{
    if (skipDialog)
        return true;
    return DoPreparePrinting(info);
}

bool CPrinterJob::DoPreparePrinting(CPrintInfo& info)
{
    if (!info.printer)
        return false;
    // Keeps the range offered in the dialog from being reversed: a minimum of 1 with a maximum of
    // 0 becomes 1 to 1.
    if (info.maxPage < info.minPage)
        info.maxPage = info.minPage;
    QPrintDialog dialog(info.printer);
    dialog.setMinMax(info.minPage, info.maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (info.printer->printRange() == QPrinter::PageRange) {
        info.fromPage = info.printer->fromPage();
        info.toPage = info.printer->toPage();
    }
    return info.printer->isValid();
}

void CPrinterJob::PreparePage(CPrintInfo& info)
{
    // While the page count is unknown only page 1 goes ahead; page 2 then stops the loop without
    // an error.
    info.continuePrinting = info.maxPage != CPrintInfo::kUnknownMaxPage || info.currentPage == 1;
}

bool CPrinterJob::AbortProc()
{
    // Handling events here is what lets a click on Cancel reach g_printUserAbort, so the flag is
    // read again afterwards.
    if (g_printUserAbort.load() == 0 && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (QCoreApplication::closingDown())
        return false;
    return g_printUserAbort.load() == 0;
}

CPrinterJob::Outcome CPrinterJob::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    return runJob(printer, false);
}

CPrinterJob::Outcome CPrinterJob::PrintTo(QPrinter& printer)
{
    return runJob(printer, true);
}

CPrinterJob::Outcome CPrinterJob::runJob(QPrinter& printer, bool skipDialog)
{
    m_lastError.clear();
    g_printUserAbort.store(0);
    CPrintInfo info;
    info.printer = &printer;
    if (!OnPreparePrinting(info, skipDialog))
        return Outcome::NotStarted;
    // With the dialog skipped, DoPreparePrinting has not read the printer's page range, so it is
    // taken over here.
    if (skipDialog && printer.printRange() == QPrinter::PageRange) {
        info.fromPage = printer.fromPage();
        info.toPage = printer.toPage();
    }

    printer.setDocName(m_strTitle);
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    info.drawRect = QRect(0, 0, printable.width(), printable.height());
    // Has to run before ChoosePages, since this hook may replace info.maxPage with the real count.
    OnBeginPrinting(printer, info);

    QPainter painter;
    if (!painter.begin(&printer)) {
        m_lastError = QStringLiteral("The printer could not start the document.");
        OnEndPrinting(printer, info);
        return Outcome::Failed;
    }

    // Jobs the user started get a progress window whose Cancel stops the job; it
    // appears only once the printer has accepted the document.
    std::unique_ptr<QProgressDialog> box;
    if (!skipDialog) {
        box = std::make_unique<QProgressDialog>();
        box->setWindowTitle(m_strTitle);
        box->setRange(0, 100);
        box->setMinimumDuration(0);
        QObject::connect(box.get(), &QProgressDialog::canceled, [] { g_printUserAbort.store(1); });
        box->show();
    }

    const listprint::PageRange range = listprint::ChoosePages(info.fromPage, info.toPage, info.minPage, info.maxPage);
    Outcome outcome = Outcome::Printed;
    QElapsedTimer clock;
    clock.start();
    int done = 0;
    // The loop counts finished pages instead of comparing page numbers, so its end does not depend
    // on range.step.
    for (info.currentPage = range.start; done < range.count; info.currentPage += range.step) {
        PreparePage(info);
        if (!info.continuePrinting)
            break;
        info.drawRect = QRect(0, 0, printable.width(), printable.height());
        // painter.begin has already opened the first page, so a new one is asked for only from the
        // second on.
        if (done > 0 && !printer.newPage()) {
            m_lastError = QStringLiteral("The printer refused page %1.").arg(info.currentPage);
            outcome = Outcome::Failed;
            break;
        }
        PreparePage(info);
        painter.save();
        OnPrint(painter, info);
        painter.restore();
        ++done;
        // The last argument is the average time per page: 3 pages in 6000 ms give 2000. The
        // increment above keeps the divisor at 1 or more.
        const auto t = listprint::Progress(done, range.count, clock.elapsed() / done);
        const Progress progress { done, range.count, t.percent, t.remaining };
        if (box) {
            box->setValue(done * 100 / range.count);
            box->setLabelText(progress.percent + QLatin1Char('\n') + progress.remaining);
        }
        if (m_progress)
            m_progress(progress);
        // Also asked after the last page, so a cancel at that point still gives Aborted.
        if (!AbortProc()) {
            outcome = Outcome::Aborted;
            break;
        }
    }
    if (outcome == Outcome::Printed) {
        if (!painter.end()) {
            m_lastError = QStringLiteral("The printer could not finish the document.");
            outcome = Outcome::Failed;
        }
    } else {
        // Comes before painter.end, which would otherwise complete the document.
        printer.abort();
        painter.end();
    }
    OnEndPrinting(printer, info);
    return outcome;
}
