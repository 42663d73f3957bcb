#include "app/MessageBoxes.h"

#include "app/CMessageBox.h"
#include "model/Globals.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <deque>

namespace {

QString applicationTitle()
{
    if (g_appTitle != nullptr && *g_appTitle != '\0')
        return QString::fromUtf8(g_appTitle);
    // No title yet: the program's path, as the framework shows before start-up.
    return QCoreApplication::applicationFilePath();
}

// Requests that the UI thread has taken over; touched on the UI thread only.
std::deque<plat::NoticeRequest>& pending()
{
    static std::deque<plat::NoticeRequest> q;
    return q;
}
bool g_showingNotice = false;

void showPendingNotices()
{
    // One box at a time: a request that comes while a box runs waits for it to
    // end instead of stacking a second modal loop on top.
    if (g_showingNotice)
        return;
    g_showingNotice = true;
    while (!pending().empty()) {
        const plat::NoticeRequest r = pending().front();
        pending().pop_front();
        DoMessageBox(QString::fromStdString(r.text), r.type, r.code);
    }
    g_showingNotice = false;
}

} // namespace

int DoMessageBox(const QString& text, unsigned type, int helpId, QWidget* owner)
{
    // The box is application-modal: the owner takes no input while it runs, and
    // gets it back when the box ends, however the box ends.
    QWidget* parent = owner != nullptr ? owner->window() : QApplication::activeWindow();
    CMessageBox box(text, type, applicationTitle(), helpId, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.DoModal();
    return box.Result();
}

int ShowMessageBox(QWidget* /*owner*/, const std::string& text, const std::string& /*caption*/, unsigned type,
    int /*language*/, int timeout)
{
    return DoMessageBox(QString::fromStdString(text), type, timeout);
}

void InstallMessageBoxSink()
{
    plat::setNoticeSink([](const plat::NoticeRequest& request) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            plat::trace("notice without an application: %s", request.text.c_str());
            return;
        }
        QMetaObject::invokeMethod(
            app,
            [request] {
                pending().push_back(request);
                showPendingNotices();
            },
            Qt::QueuedConnection);
    });
}

void RemoveMessageBoxSink()
{
    plat::setNoticeSink({});
}

int PendingMessageBoxes()
{
    return static_cast<int>(pending().size());
}
