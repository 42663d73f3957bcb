#pragma once
// The limiter transfer graph of one output: input level across, output level up,
// both -30..+12 dBu (0..420 in tenths of a dB). The curve rises at 45 degrees up to
// the threshold and runs flat after it; the knob at the threshold can be dragged.
// A drag writes the threshold to the channel only when linked spins and fields are
// set, otherwise only the drawn copy moves.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QWidget>

class CKTV_Data;
class CKTV_OutData;
class CNumEdit;
class CNumSpin;

// The plot's geometry as pure arithmetic, so the mapping can be checked alone.
struct LimiterPlot {
    static constexpr int kInsetLeft = 20;
    static constexpr int kInsetTop = 5;
    static constexpr int kInsetRight = 10;
    static constexpr int kInsetBottom = 15;
    static constexpr int kFullScale = 420; // +12 dBu
    static constexpr int kKnobSize = 6;

    QRect plot;
    double sx = 0.0;
    double sy = 0.0;

    static LimiterPlot fromClient(const QRect& client);
    // Knob of a threshold: (left + t * sx, bottom - t * sy).
    QPointF knob(int threshold) const;
    QPointF curveStart() const;
    QPointF rightEnd(int threshold) const;
    QRect knobRect(int threshold) const;
    // The threshold a pointer at height y stands for, truncated and clamped to 0..420.
    int thresholdAt(int y) const;
    // The compressor ratio code a vertical drag to y stands for: the knob's height
    // over the plot top against its height over y, in tenths, snapped, 1..191.
    int ratioAt(int threshold, int y) const;
    // Grid positions (pixels) of -20/-10/0 dBu input and 0/-10/-20 dBu output.
    int gridX(int tenthsAboveMinus30) const;
    int gridY(int tenthsBelowTop) const;
};

class CCOM_EXT_LIMStatic : public QWidget {
    Q_OBJECT
public:
    static constexpr int kModeDraw = 3;

    explicit CCOM_EXT_LIMStatic(QWidget* parent = nullptr, int controlId = -1);

    void CalcPlotRect();
    void SetMode(int mode);
    int Mode() const { return m_mode; }
    void SetChannelArray(CKTV_Data* data) { m_data = data; }
    void SetChannel(int index);
    // The font of one axis's labels at the graph's present size: output levels up
    // the left, input levels along the bottom.
    enum class Axis { Level, Input };
    QFont LabelFont(Axis axis) const;
    void RefreshFromChannel();
    void SetLinkedControls(CNumSpin* spin, CNumEdit* field);
    void SetLinkedControls2(CNumSpin* spin, CNumEdit* field);
    void SetRatioSpin(CNumSpin* spin) { m_ratioSpin = spin; }
    // Turns a vertical drag into a compressor ratio of the channel (no window uses it).
    int DragRatio(int y);

    int ChannelIndex() const { return m_channelIndex; }
    CKTV_OutData* Channel() const { return m_channel; }
    int Threshold() const { return m_threshold; }
    QColor ChannelColour() const { return m_colour; }
    const LimiterPlot& Plot() const { return m_plot; }
    bool IsDragging() const { return m_dragging; }
    bool IsOverKnob() const { return m_overKnob; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void readLimiter();
    void dragTo(int y);

    CKTV_Data* m_data = nullptr;
    CKTV_OutData* m_channel = nullptr;
    int m_threshold = 0;
    int m_attack = 0;
    int m_release = 0;
    LimiterPlot m_plot;
    int m_mode = 0;
    int m_channelIndex = 0;
    bool m_overKnob = false;
    bool m_dragging = false;
    CNumSpin* m_spin1 = nullptr;
    CNumEdit* m_field1 = nullptr;
    CNumSpin* m_spin2 = nullptr;
    CNumEdit* m_field2 = nullptr;
    CNumSpin* m_ratioSpin = nullptr;
    QColor m_colour = QColor(0, 0, 0);
};
