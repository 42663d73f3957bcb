#pragma once
// What a control's timer did, seen without trusting the clock: the event loop runs
// due timers in the order of their deadlines, so once a precise timer started now
// for `ms` has fired, every timer due before it has fired too, however long a
// loaded machine took to get there.

#include <QTest>
#include <QTimer>

namespace ctltest {

// Runs the event loop until every timer due within `ms` from now has fired.
inline bool waitPastTimersDueWithin(int ms)
{
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(ms);
    // The bound only keeps a broken event loop from hanging the run.
    return QTest::qWaitFor([&fired] { return fired; }, 60000);
}

} // namespace ctltest
