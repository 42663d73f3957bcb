#pragma once
// The up-down control that steps a CNumEdit, its buddy. It keeps its own position
// and range, copies every new position into the buddy and tells its owner with the
// field's WM_COMMAND, so one handler serves typing and stepping. The step rule
// depends on the spin kind: frequency kinds walk the 241-point grid, the delay kind
// moves by whole shown centimetres or inches and posts WM_USER+1100 for linked
// outputs, kind 40 steps by 5 above 10, kind 50 swaps the arrows. While an arrow is
// held the owner hears of changes at most once per 400 ms and once on release.

#include "controls/ControlMessages.h"
#include "platform/Clock.h"

#include <QTimer>
#include <QWidget>

#include <chrono>

class CNumEdit;

class CNumSpin : public QWidget {
    Q_OBJECT
public:
    static constexpr int kKindDelay = 2;
    static constexpr int kKindCoarse = 40;
    static constexpr int kKindReversed = 50;
    static constexpr int kCoarseThreshold = 10;
    static constexpr int kCoarseStep = 5;
    static constexpr std::chrono::milliseconds kRepeatInterval { 400 }; // timer 550: thinning
    static constexpr std::chrono::milliseconds kAutoRepeatDelay { 500 }; // held arrow: first repeat
    static constexpr std::chrono::milliseconds kAutoRepeatPeriod { 100 }; // held arrow: later repeats

    explicit CNumSpin(QWidget* parent = nullptr, int controlId = -1);

    void setMessageTarget(plat::MessageTarget* target) { m_notify.setMessageTarget(target); }
    // The clock of the repeat and thinning timers (tests inject a ManualClock).
    void SetClock(const plat::Clock* clock) { m_clock = clock ? clock : &plat::Clock::steady(); }

    void SetBuddy(CNumEdit* buddy) { m_buddy = buddy; }
    CNumEdit* GetBuddy() const { return m_buddy; }
    virtual void SetRange32(int min, int max);
    virtual void GetRange32(int& min, int& max) const
    {
        min = m_min;
        max = m_max;
    }
    void SetSpinKind(int kind) { m_kind = kind; }
    int GetSpinKind() const { return m_kind; }
    virtual int GetPos();
    int GetDelayPos();
    int GetBuddyMode() const;
    virtual int GetBuddyModified() const;
    // A position outside the range is reported (once per run of bad positions, in
    // the program's non-blocking box) and clamped.
    virtual void SetPos(int pos);
    // For values from the device or a file: clamped without a report.
    void SetPosClamped(int pos);
    int StoredPos() const { return m_pos; }
    void StepFrequency();
    void Step(int delta);
    void SetChannelIndex(int index) { m_channelIndex = index; }
    int GetChannelIndex() const { return m_channelIndex; }

    // One arrow step with the notification's delta (+1 up, -1 down), as the arrows
    // and the arrow keys make it.
    void ArrowStep(int delta);
    // Held-arrow handling, also for tests: press and release an arrow, and run the
    // timers that are due by the clock.
    void PressArrow(int delta);
    void ReleaseArrow();
    void ProcessTimers();
    bool IsHeld() const { return m_held; }
    bool HasPendingChange() const { return m_pending; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int clampPos(int p) const;
    void notifyChange() { m_notify.sendCommand(); }
    void setBuddyValue();
    void delayStep(int a, int delta);

    ctl::ControlNotifier m_notify;
    const plat::Clock* m_clock = &plat::Clock::steady();
    CNumEdit* m_buddy = nullptr;
    int m_pos = 0;
    int m_min = 0;
    int m_max = 0;
    bool m_held = false;
    bool m_pending = false;
    int m_kind = 0;
    int m_channelIndex = -1;
    bool m_lastPosBad = false;
    int m_heldDelta = 0;
    plat::Clock::time_point m_nextRepeat {};
    plat::Clock::time_point m_nextThin {};
    QTimer m_tick;
};
