#pragma once
// The program's progress bar: the filled length is painted as colour bands from a
// start colour to an end colour, with an optional centred percent text.
//
// The bulk-transfer and firmware code moves it from the I/O worker and the
// firmware threads. Those threads never touch the widget: SetPos stores the
// position atomically and queues the repaint to the UI thread. Threads should hold
// the bar through its port() rather than a raw pointer: the port outlives the bar
// and quietly drops positions once the bar is gone.

#include <QColor>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

class CGradientProgressCtrl;

// A thread-safe handle on a progress bar that may be destroyed at any time.
class CGradientProgressPort {
public:
    // Posts the position to the bar; does nothing when the bar no longer exists.
    void SetPos(int pos);
    bool Attached() const;

private:
    friend class CGradientProgressCtrl;
    explicit CGradientProgressPort(CGradientProgressCtrl* bar)
        : m_bar(bar)
    {
    }
    void Detach();

    mutable std::mutex m_mutex;
    CGradientProgressCtrl* m_bar;
};

class CGradientProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CGradientProgressCtrl(QWidget* parent = nullptr);
    ~CGradientProgressCtrl() override;

    // UI thread only.
    void SetRange(int lower, int upper);
    void SetRange32(int lower, int upper) { SetRange(lower, upper); }
    void SetStep(int step);
    void StepIt();
    void SetShowPercent(bool on);
    void SetBackgroundColor(const QColor& colour);
    void SetTextColor(const QColor& colour);
    void SetStartColor(const QColor& colour);
    void SetEndColor(const QColor& colour);
    void SetVertical(bool vertical);

    // Any thread: the bar is repainted later on the UI thread.
    void SetPos(int pos);
    int GetPos() const { return m_pos.load(); }
    int GetUpper() const { return m_upper.load(); }
    int GetLower() const { return m_lower.load(); }
    int GetStep() const { return m_step; }

    // The handle for other threads.
    std::shared_ptr<CGradientProgressPort> port() const { return m_port; }
    // SetPos through a pointer that may be stale (the shared bar pointers the
    // transfer and firmware code keep): does nothing unless `bar` is a live bar.
    // Any thread.
    static bool PostPos(const void* bar, int pos);

    // The text the bar shows for the current position ("" when it shows none).
    QString PercentText() const;
    // Number of colour bands between the two colours.
    int BandCount() const;
    // Pixels of the bar that are coloured for the current position and size.
    int FilledExtent() const;
    // Number of repaint requests SetPos has queued (one at a time).
    int PostedRepaints() const { return m_postedRepaints.load(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintBar(QPainter& painter) const;

    std::atomic<int> m_lower { 0 };
    std::atomic<int> m_upper { 100 };
    std::atomic<int> m_pos { 0 };
    std::atomic<int> m_postedRepaints { 0 };
    std::atomic<bool> m_repaintPending { false };
    int m_step = 10;
    QColor m_start { 255, 0, 0 };
    QColor m_end { 0, 0, 255 };
    QColor m_background;
    QColor m_text { 0, 0, 0 };
    bool m_showPercent = false;
    bool m_vertical = false;
    std::shared_ptr<CGradientProgressPort> m_port;
};
