#pragma once
// The message target of a window: messages are delivered as queued Qt events to
// the thread that owns this object (the UI thread) and handed to its handler.

#include "platform/Messages.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

class QtMessageTarget : public QObject, public MessageTarget {
    Q_OBJECT
public:
    using Handler = std::function<LParam(const Message&)>;

    explicit QtMessageTarget(Handler handler, QObject* parent = nullptr);
    ~QtMessageTarget() override;

    void post(unsigned msg, WParam wParam = 0, LParam lParam = 0) override;
    LParam send(unsigned msg, WParam wParam = 0, LParam lParam = 0) override;
    void cancelSends() override;

protected:
    bool event(QEvent* e) override;

public:
    struct PendingSend; // one send() waiting for the owner thread

private:
    Handler m_handler;
    std::mutex m_mutex;
    std::vector<std::shared_ptr<PendingSend>> m_pending;
    // Bumped after an event is built and read before it is handled: Qt's queue
    // orders the two, this makes the order visible to the thread sanitizer too.
    std::atomic<unsigned> m_posted{0};
};

} // namespace plat
