#pragma once
// The interactive equaliser curve display: the summed response of one channel on a
// logarithmic 20 Hz..20 kHz grid from +12 to -12 dB, a labelled handle per filter,
// the selected band's own response shaded, and the curves of other outputs laid
// under the current one on request. Everything is painted off-screen at the
// screen's pixel ratio, in the same logical layout: what a drag does not move (the
// frame with its labels, the plot, its grid and the other outputs' curves) is kept
// as one picture until one of them changes, the bypass watermark once per text and
// size; each redraw lays the shaded band, the current curve, the handle labels and
// the readout over that picture and shows it in one go, so redrawing on every
// mouse move is cheap and does not flicker.

#include "model/CurveGeometry.h"
#include "model/DataDefine.h"
#include "model/ParamImage.h"
#include "platform/Messages.h"

#include <QBasicTimer>
#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QStaticText>
#include <QWidget>

#include <array>
#include <string>
#include <utility>
#include <vector>

class CKTV_Data;
class CKTV_OutData;
class CMusic_InData;
class CMIC_InData;
class CEffect_Data;
class CKTVEQ;
class CFilter;
class QPainter;

// The display's pixel layout as pure arithmetic of the client size.
struct CurvePlotGeometry {
    static constexpr int kInsetLeft = curve::kPlotLeft;
    static constexpr int kInsetTop = curve::kPlotTop;
    static constexpr int kInsetRight = 10;
    static constexpr int kInsetBottom = 20;
    static constexpr int kGridCount = 27;
    static constexpr int kGainLabelX = 6;
    static constexpr int kGainLabelOffset = 3;
    static constexpr int kTopLabelY = 5;
    static constexpr int kFirstFreqLabelX = 30;
    static constexpr int kLineCount = 8;
    static constexpr double kOutputLineDivisor = 8.0;
    static constexpr double kEffectLineDivisor = 12.0;

    struct Label {
        const char* text;
        int x;
        int y;
    };

    static curve::Rect plotRect(int clientWidth, int clientHeight);
    // Grid frequency i (20, 30 .. 90, 100 .. 900, 1000 .. 10000 Hz).
    static int gridFreq(int i);
    static int gridX(int freqHz, int plotWidth);
    static std::array<int, kGridCount> gridXs(int plotWidth);
    // Horizontal grid line i (1..8) at plot top + trunc(height / divisor * i).
    static int lineY(int i, const curve::Rect& plot, double divisor);
    static std::vector<Label> gainLabels(const curve::Rect& plot);
    // Label tops on the plot's bottom edge.
    static std::vector<Label> freqLabels(const curve::Rect& plot);
};

class CFStatic : public QWidget {
    Q_OBJECT
public:
    static constexpr int kModeNone = 0;
    static constexpr int kModeEffect = 1;
    static constexpr int kModeMic = 2;
    static constexpr int kModeMusic = 3;
    static constexpr int kModeOutput = 4;
    static constexpr int kKindEffect = 0;
    static constexpr int kKindMic = 1;
    static constexpr int kKindMusic = 2;
    static constexpr int kKindOutput = 3;
    static constexpr int kAttachMusic = 3;
    static constexpr int kAttachOutput = 4;
    static constexpr int kCodeMicBase = 256;
    static constexpr int kCodeOutputBase = 768;
    static constexpr int kReportTimerId = 3;
    static constexpr int kReportPeriodMs = 200;
    static constexpr unsigned kMsgCurveChanged = plat::WM_USER + 100;
    static constexpr unsigned kMsgFocusLost = plat::WM_USER + 101;
    static constexpr int kWatermarkEm = 48;
    static constexpr int kWatermarkPens = 7;
    static constexpr int kMusicBandsPickable = 15;

    explicit CFStatic(QWidget* parent = nullptr);

    CFStatic* SetOwnerWnd(plat::MessageTarget* owner);
    void AttachData(CKTV_Data* data, int kind);
    void SelectEffect();
    void SelectMicInput(int index);
    void SelectMusicInput(int index);
    void SelectOutput(int index);
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    void Redraw(int selection);
    void EnableDisplay(bool enable);
    virtual void EnableAndInvalidate(bool enable);
    void StopTimer();
    int IsCurrentOutputLinked() const;
    void CalcGeometry();

    // What the display holds, for its hosts and tests.
    const curve::Rect& PlotRect() const { return m_plot; }
    const std::array<int, CurvePlotGeometry::kGridCount>& GridXs() const { return m_gridX; }
    CFilter* PickedFilter() const
    {
        settle();
        return m_picked;
    }
    CKTVEQ* ShownEq() const { return m_eq; }
    int PointIndex() const
    {
        settle();
        return m_pointIndex;
    }
    int SelectionCode() const { return m_selectionCode; }
    int SelectionArgument() const
    {
        settle();
        return m_selection;
    }
    int OutputIndex() const { return m_outputIndex; }
    int ChannelKind() const { return m_kind; }
    int IsReleased() const { return m_released; }
    void ClearReleased() { m_released = 0; }
    int IsChanged() const { return m_changed; }
    int HoverFlag() const { return m_hover; }
    int LastDragResult() const { return m_lastDragResult; }
    // The outputs the output view lays under the current curve.
    std::vector<int> OverlayOutputs() const;
    // The composed image of the last redraw (client size).
    const QPixmap& ViewImage() const
    {
        settle();
        return m_view;
    }
    // Whether the last output/music redraw put the bypass watermark on.
    bool WatermarkShown() const
    {
        settle();
        return m_watermarkShown;
    }
    // Where the readout of `f` is drawn (client coordinates): inside the plot, off
    // its bandwidth handles and clear of its own handle label.
    QRect InfoLabelBox(CFilter* f) const;
    // Where the handle of `f` is drawn and picked (client coordinates): a band's
    // handle stands on the drawn curve at the band's frequency, which lies off the
    // band's own gain where other filters (a crossover's cut) act there; its
    // bandwidth handles and readout move with it. A crossover's stays as laid out.
    curve::Rect HandleRect(const CFilter* f) const;
    curve::Rect LeftBandwidthRect(const CFilter* f) const;
    curve::Rect RightBandwidthRect(const CFilter* f) const;
    // The letters of the last watermark drawn (client coordinates).
    QRect WatermarkBox() const
    {
        settle();
        return m_watermarkBox;
    }
    // Label alignment of a filter's handle text (Qt alignment flags).
    static int HandleLabelAlignment(const curve::Rect& handle, int plotRight, int freqHz);

    // Pointer handling (also reached from the mouse events).
    void OnLButtonDown(curve::Point point);
    void OnLButtonUp(curve::Point point);
    void OnMouseMove(curve::Point point);
    Qt::CursorShape CursorFor() const;
    void OnTimer(int id);

    // The picked filter dropped: nothing shaded, no label in red; redrawn with no
    // selection. The page calls it where it clears its own band selection.
    void ClearPick();

    // A six-output layout's variants, reached by no message of this display: the
    // watermark reading "&" in either language; an output view on a black plot with
    // a green outline and the effect view's grid, white labels on as many bands as
    // that layout edits for the shown output and on both crossovers; move handlers
    // that scan only those bands, and one without the cut-off handling, the
    // graphic-mode test and the 15-band limit that also drops the hover flags of a
    // handle the pointer leaves.
    void DrawWatermarkAlt(QPainter& p);
    void DrawOutputViewAlt();
    void TrackPointerSimple(curve::Point point);
    void TrackPointerByOutput(curve::Point point);
    // Bands of the six-output layout for output index `output` (0..5; none beyond).
    static int SixOutputBandCount(int output);

protected:
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Makes the picture a hidden redraw left pending (the accessors and the pointer
    // handlers see what an immediate redraw would have left).
    void settle() const;
    // Pictures of the client size at the pixel ratio drawn with (logical coordinates).
    QPixmap makeLayer(bool opaque) const;
    bool fits(const QPixmap& layer) const;
    void followPixelRatio();
    void DrawGrid();
    void paintFrame(QPainter& p) const;
    void drawGridLines(QPainter& p, double divisor) const;
    void beginView(QPainter& p, const QColor& fill, const QColor& outline);
    // The plot's fill and outline (within the painter's clip).
    void paintPlot(QPainter& p, const QColor& fill, const QColor& outline) const;
    void DrawOutputView();
    void DrawMusicView();
    void DrawChannelView(int mode);
    void DrawEmptyView();
    void DrawOverlayCurves(QPainter& p);
    void DrawBypassWatermark(QPainter& p, const char* text);
    bool overlaysUnchanged(double divisor);
    void paintOverlays(QPainter& p) const;
    void ensureUnderlay();
    void ensureBackdrop(double divisor);
    void drawShade(QPainter& p, const CFilter* f);
    // The output view's shade over the kept backdrop: the plot is laid again from
    // its fill up only where the shade reaches.
    void drawShadeOnBackdrop(QPainter& p, const CFilter* f);
    // Where the handles stand on the curve just drawn (`pts`, client coordinates).
    void placeHandles(const std::array<curve::PointF, kCurvePoints>& pts);
    int handleShift(const CFilter* f) const;
    curve::Rect placedBandwidth(const CFilter* f, const curve::Rect& r) const;
    static QFont labelFont();
    // Bands from `bandLimit` on (-1: none) carry no label; the crossovers always do.
    void drawHandleLabels(QPainter& p, int selected, bool redSelected, int bandLimit = -1);
    void drawBandwidthHandles(QPainter& p, const CFilter* f, const QColor& outline);
    // `plate` is the plot's fill, edging the readout's figures; the readout stands
    // inside the plot and clear of the bandwidth handles.
    void drawInfoLabel(QPainter& p, CFilter* f, const QColor& colour, const QColor& plate = QColor(0, 0, 0));
    void drawBezier(QPainter& p, const std::array<curve::PointF, kCurvePoints>& pts, const QColor& c);
    void compose();
    void setCursorShape();

    void BeginPointerDrag(curve::Point point);
    void EndPointerDrag();
    void TrackPointer(curve::Point point);
    void DragOutputCutoff(curve::Point point);
    void DragChannelCutoff(curve::Point point, CFilter* highPass, CFilter* lowPass);

    plat::MessageTarget* m_owner = nullptr;
    CKTV_Data* m_data = nullptr;
    CEffect_Data* m_effect = nullptr;
    CMIC_InData* m_mic = nullptr;
    CMusic_InData* m_music = nullptr;
    CKTV_OutData* m_out = nullptr;
    CKTVEQ* m_eq = nullptr;
    CFilter* m_picked = nullptr;
    std::array<int, CurvePlotGeometry::kGridCount> m_gridX {};
    QRect m_client;
    curve::Rect m_plot;
    int m_hover = 0;
    int m_lastDragResult = 0;
    int m_changed = 0;
    int m_pointIndex = 0;
    int m_selection = -1;
    int m_mode = kModeNone;
    int m_kind = 0;
    int m_selectionCode = 0;
    int m_outputIndex = 0;
    int m_released = 0;
    QBasicTimer m_timer;
    // The pixel ratio the pictures are drawn at (the widget's).
    qreal m_dpr = 1.0;
    QPixmap m_frame;
    QPixmap m_view;
    // The output view's frame, plot, grid and other outputs' curves in one opaque
    // picture: a drag step starts from a copy of it.
    QPixmap m_backdrop;
    // The grid with the other outputs' curves on it, alone, for the shade to lie under:
    // those curves stay put while one band of the current output is dragged, so the
    // layer (and the backdrop) is drawn again only when one of them (or the set shown,
    // their colour or the size) changed.
    QPixmap m_underlay;
    bool m_underlayFresh = false;
    double m_underlayDivisor = 0.0;
    QRgb m_underlayColour = 0;
    std::array<bool, kOutputs> m_underlayShown {};
    std::array<std::array<curve::PointF, kCurvePoints>, kOutputs> m_underlayPoints {};
    // The bypass watermark, drawn once per text and size.
    QPixmap m_watermark;
    QString m_watermarkText;
    int m_watermarkLimit = -1; // the lowest y its letters may reach when it was drawn
    QRect m_watermarkBox;
    QPainterPath m_currentPath; // kept: its elements' memory serves every redraw
    // The handle labels, laid out once ("1".."31", "H", "L").
    std::vector<QStaticText> m_labelTexts;
    // How far each filter's handle is drawn below (or above) where it is laid out.
    std::vector<std::pair<const CFilter*, int>> m_handleShift;
    bool m_viewFresh = false;
    // A redraw asked for while the display was hidden: the picture (and the pick it
    // settles) is made when it is next needed.
    bool m_composePending = false;
    bool m_watermarkShown = false;
    // A move handler's scan limit (-1: every filter the view allows).
    int m_scanLimit = -1;
};
