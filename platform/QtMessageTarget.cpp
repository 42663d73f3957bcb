/*
 * Carries messages to the thread that owns the object by wrapping them in Qt events, which event()
 * unpacks and hands to the handler. A send() from another thread also registers a PendingSend and
 * sleeps until event() stores the result or cancelSends() releases it. The mutex guards that list
 * and the flags in its entries.
 */
#include "platform/QtMessageTarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace plat {

namespace {
const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

// Shared by the sender and the queued event, so it stays valid for whichever of them finishes
// last.
struct QtMessageTarget::PendingSend {
    Message message;
    bool done = false;
    bool cancelled = false;
    LParam result = 0;
    std::condition_variable cv;
};

class MessageEvent : public QEvent {
public:
    MessageEvent(Message m, std::shared_ptr<QtMessageTarget::PendingSend> pending)
        : QEvent(kMessageEvent), message(m), pending(std::move(pending))
    {
    }
    Message message;
    std::shared_ptr<QtMessageTarget::PendingSend> pending;
};

QtMessageTarget::QtMessageTarget(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {}

QtMessageTarget::~QtMessageTarget() { cancelSends(); }

void QtMessageTarget::post(unsigned msg, WParam wParam, LParam lParam)
{
    auto* e = new MessageEvent({msg, wParam, lParam}, nullptr);
    m_posted.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, e);
}

LParam QtMessageTarget::send(unsigned msg, WParam wParam, LParam lParam)
{
    const Message m{msg, wParam, lParam};
    // Queueing here would make the owner thread wait for itself. The direct call also runs ahead
    // of messages already queued.
    if (QThread::currentThread() == thread())
        return m_handler ? m_handler(m) : 0;

    auto pending = std::make_shared<PendingSend>();
    pending->message = m;
    std::unique_lock lock(m_mutex);
    m_pending.push_back(pending);
    auto* e = new MessageEvent(m, pending);
    m_posted.fetch_add(1, std::memory_order_release);
    QCoreApplication::postEvent(this, e);
    // Waiting releases the mutex, which event() needs to report the result; the flags rule out a
    // missed or spurious wake-up.
    pending->cv.wait(lock, [&] { return pending->done || pending->cancelled; });
    std::erase(m_pending, pending);
    return pending->done ? pending->result : 0;
}

void QtMessageTarget::cancelSends()
{
    std::lock_guard lock(m_mutex);
    for (auto& p : m_pending) {
        p->cancelled = true;
        p->cv.notify_all();
    }
}

bool QtMessageTarget::event(QEvent* e)
{
    m_posted.load(std::memory_order_acquire);
    if (e->type() != kMessageEvent)
        return QObject::event(e);
    auto* me = static_cast<MessageEvent*>(e);
    if (me->pending) {
        {
            std::lock_guard lock(m_mutex);
            if (me->pending->cancelled)
                return true; // the sender has given up; do not run the handler late
        }
        // Runs without the mutex, so the handler may itself call send() or cancelSends() on this
        // target.
        const LParam r = m_handler ? m_handler(me->message) : 0;
        std::lock_guard lock(m_mutex);
        me->pending->result = r;
        me->pending->done = true;
        me->pending->cv.notify_all();
    } else if (m_handler) {
        m_handler(me->message);
    }
    return true;
}

} // namespace plat
