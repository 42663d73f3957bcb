// Pointer side of the curve display: hit tests of the handles, drags handed to the
// filter under the pointer, and the reports to the owner at most every 200 ms.
#include "pages/output/CFStatic.h"

#include "model/Effect_Data.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/KTV_OutData.h"
#include "model/MIC_InData.h"
#include "model/Music_InData.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QTimerEvent>

namespace {

// The left and top edges belong to the rectangle, the right and bottom ones do not. With left 10
// and right 20, x = 19 hits and x = 20 misses, so two handles that touch cannot both claim a
// pixel, and an empty rectangle is never hit.
bool inside(const curve::Rect& r, curve::Point p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool isCrossover(const CFilter* f)
{
    return f->GetType() == CFilter::kTypeHighPass || f->GetType() == CFilter::kTypeLowPass;
}

curve::Point pointOf(const QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    return { p.x(), p.y() };
}

// A range test, so it depends on the numeric order of the mode constants: the modes TrackPointer
// handles have to lie between kModeEffect and kModeOutput.
bool dragMode(int mode)
{
    return mode >= CFStatic::kModeEffect && mode <= CFStatic::kModeOutput;
}

} // namespace

// Reads the flags the last pointer move left on the picked filter. The sideways shape is tested
// first, because a crossover or a bandwidth handle moves along the frequency axis; a filter in GEQ
// mode moves in height, and whatever else is hovered gets the four-way shape.
Qt::CursorShape CFStatic::CursorFor() const
{
    settle();
    if (m_picked && m_hover) {
        if (m_picked->overLeftBandwidth || m_picked->overRightBandwidth || isCrossover(m_picked))
            return Qt::SizeHorCursor;
        if (m_picked->GetGeqMode())
            return Qt::SizeVerCursor;
    }
    return m_hover ? Qt::SizeAllCursor : Qt::ArrowCursor;
}

void CFStatic::setCursorShape()
{
    setCursor(CursorFor());
}

void CFStatic::OnLButtonDown(curve::Point point)
{
    settle();
    if (dragMode(m_mode))
        BeginPointerDrag(point);
    m_released = 0;
}

// Starts what the last move prepared: TrackPointer has already set m_hover, m_picked and the
// selected or over flags, and the press itself does no hit test. The selected flag goes first, and
// entering a bandwidth handle clears it, so a press there reaches the second branch. A bandwidth
// handle gets the press point at once, before the pointer moves.
void CFStatic::BeginPointerDrag(curve::Point point)
{
    if (!m_hover || !m_picked)
        return;
    if (m_picked->selected) {
        m_picked->dragging = 1;
        m_picked->BeginDrag(point);
    } else if (m_picked->GetType() == CFilter::kTypePeq) {
        if (m_picked->overLeftBandwidth) {
            m_picked->draggingLeftBandwidth = 1;
            m_picked->MoveBandwidthHandle(point);
        } else if (m_picked->overRightBandwidth) {
            m_picked->draggingRightBandwidth = 1;
            m_picked->MoveBandwidthHandle(point);
        }
    }
}

void CFStatic::OnLButtonUp(curve::Point)
{
    settle();
    m_released = 1;
    if (dragMode(m_mode))
        EndPointerDrag();
}

// Clears the drag flags but keeps m_picked, so the next move tests the same filter before it scans
// the others. With m_hover at 0, BeginPointerDrag refuses a press until a move has found a handle
// again.
void CFStatic::EndPointerDrag()
{
    if (!m_picked)
        return;
    CFilter* f = m_picked;
    if (f->selected) {
        f->selected = f->overLeftBandwidth = f->overRightBandwidth = 0;
        f->dragging = f->draggingLeftBandwidth = f->draggingRightBandwidth = 0;
        m_hover = 0;
        return;
    }
    if (f->overLeftBandwidth) {
        f->draggingLeftBandwidth = f->overLeftBandwidth = 0;
        m_hover = 0;
    }
    if (f->overRightBandwidth) {
        f->overRightBandwidth = f->draggingRightBandwidth = 0;
        m_hover = 0;
    }
}

void CFStatic::OnMouseMove(curve::Point point)
{
    settle();
    if (dragMode(m_mode) && (g_workMode == 1 || g_workMode == 2))
        TrackPointer(point);
}

// The picked filter is asked before the scan, so a drag stays with its filter even when the
// pointer crosses another band's handle. For it the order is handle, left bandwidth, right
// bandwidth; where they overlap, the earlier one wins. The scan is reached when none of them is
// hit or being dragged.
void CFStatic::TrackPointer(curve::Point point)
{
    if (!m_eq)
        return;
    int hover = 0;
    int n = m_mode == kModeMusic ? std::min(kMusicBandsPickable, m_eq->GetSize()) : m_eq->GetSize();
    // A negative m_scanLimit means no extra limit. With 10 bands and a limit of 2, bands 0 and 1
    // are tried. The limit applies to the scan below, not to a filter that is already picked.
    if (m_scanLimit >= 0)
        n = std::min(n, m_scanLimit);
    // A zero result means the filter did not change: m_changed stays as it was, so the move alone
    // gives the timer nothing to report, and no redraw is requested.
    auto dragged = [&](int result) {
        m_lastDragResult = result;
        if (result) {
            m_changed = 1;
            Redraw(-1);
        }
    };
    if (CFilter* f = m_picked) {
        // A crossover is handled here to the end, without a scan in the same move. When
        // DragChannelCutoff lets go of it by clearing m_picked, the next move is the first that
        // can pick another handle.
        if (isCrossover(f)) {
            if (m_mode == kModeOutput && m_out)
                DragOutputCutoff(point);
            else if (m_mode == kModeMusic && m_music)
                DragChannelCutoff(point, m_music->GetEq().GetHighPass(), m_music->GetEq().GetLowPass());
            else if (m_mode == kModeEffect && m_effect)
                DragChannelCutoff(point, m_effect->GetEq().GetHighPass(), m_effect->GetEq().GetLowPass());
            else if (m_mode == kModeMic && m_mic)
                DragChannelCutoff(point, m_mic->GetEq().GetHighPass(), m_mic->GetEq().GetLowPass());
            setCursorShape();
            return;
        }
        const bool inHandle = inside(HandleRect(f), point);
        // A fast pointer can leave the handle before the redraw catches up, so the dragging flag,
        // not the hit test, keeps the drag going until the button is released.
        if (!inHandle && f->dragging) {
            m_lastDragResult = f->DragBand(point);
            Redraw(-1);
            if (m_lastDragResult) {
                m_changed = 1;
                Redraw(-1);
            }
            m_hover = 0;
            setCursorShape();
            return;
        }
        // Setting selected here is what makes a later press drag the band; the bandwidth flags are
        // cleared so the cursor shape and the press agree on the handle.
        if (inHandle) {
            f->selected = 1;
            f->overLeftBandwidth = f->overRightBandwidth = 0;
            if (f->dragging)
                dragged(f->DragBand(point));
            m_hover = 1;
            setCursorShape();
            return;
        }
        if (!f->GetGeqMode()) {
            const bool inLeft = inside(LeftBandwidthRect(f), point);
            if (!inLeft && f->draggingLeftBandwidth) {
                dragged(f->DragBandwidth(point));
                m_hover = 0;
                setCursorShape();
                return;
            }
            // Entering the left handle clears both flags of the right one, and the right handle
            // does the same in return, so a press has one bandwidth handle to act on.
            if (inLeft) {
                f->selected = 0;
                f->overLeftBandwidth = 1;
                f->overRightBandwidth = f->draggingRightBandwidth = 0;
                if (f->draggingLeftBandwidth)
                    dragged(f->DragBandwidth(point));
                m_hover = 1;
                setCursorShape();
                return;
            }
            const bool inRight = inside(RightBandwidthRect(f), point);
            if (!inRight && f->draggingRightBandwidth) {
                dragged(f->DragBandwidth(point));
                m_hover = 0;
                setCursorShape();
                return;
            }
            if (inRight) {
                f->selected = 0;
                f->overRightBandwidth = 1;
                f->overLeftBandwidth = f->draggingLeftBandwidth = 0;
                if (f->draggingRightBandwidth)
                    dragged(f->DragBandwidth(point));
                m_hover = 1;
                setCursorShape();
                return;
            }
        }
    }
    // The first hit in index order wins where handles overlap. m_pointIndex is stored with the
    // pick because OnTimer sends it to the owner. Without a hit m_picked stays and m_hover becomes
    // 0.
    for (int i = 0; i < n; ++i) {
        CFilter* f = m_eq->GetAt(i);
        if (inside(HandleRect(f), point)) {
            m_picked = f;
            f->selected = 1;
            m_pointIndex = i;
            Redraw(-1);
            hover = 1;
            break;
        }
    }
    m_hover = hover;
    setCursorShape();
}

void CFStatic::DragOutputCutoff(curve::Point point)
{
    DragChannelCutoff(point, m_out->GetHighPass(), m_out->GetLowPass());
}

// Drags one cutoff of a high-pass and low-pass pair, passing the other's frequency to DragCutoff.
// With the high-pass picked and the low-pass at 16000, it passes 16000; with no partner it passes
// 0. The caller must have a picked filter.
void CFStatic::DragChannelCutoff(curve::Point point, CFilter* highPass, CFilter* lowPass)
{
    CFilter* f = m_picked;
    auto drag = [&] {
        const CFilter* other = f == highPass ? lowPass : highPass;
        m_lastDragResult = f->DragCutoff(point, other ? other->GetFreq() : 0);
        return m_lastDragResult;
    };
    // Outside the handle there are two cases: a running drag goes on and keeps the hover, while a
    // pointer that merely left drops the pick so that the next move can scan.
    if (!inside(HandleRect(f), point)) {
        if (f->dragging) {
            const int result = drag();
            Redraw(-1);
            if (result) {
                Redraw(-1);
                m_changed = 1;
            }
            m_hover = 1;
        } else {
            m_picked = nullptr;
            m_hover = 0;
        }
        return;
    }
    if (f->dragging && drag()) {
        Redraw(-1);
        m_changed = 1;
    }
    m_hover = 1;
}

// A change takes precedence over a release, so one tick posts one message at most. Moves between
// two ticks merge into a single report because they set the same flag.
void CFStatic::OnTimer(int id)
{
    if (id != kReportTimerId || !m_owner)
        return;
    if (m_changed || m_released)
        settle(); // the report names the point a pending redraw picks
    if (m_changed) {
        m_changed = 0;
        m_owner->post(
            kMsgCurveChanged, static_cast<plat::WParam>(m_pointIndex), static_cast<plat::LParam>(m_selectionCode));
    } else if (m_released) {
        m_owner->post(
            kMsgCurveChanged, static_cast<plat::WParam>(m_pointIndex), static_cast<plat::LParam>(m_selectionCode));
    }
}

// Translates Qt's run-time timer id into the fixed kReportTimerId that OnTimer checks; other
// timers go to the base class.
void CFStatic::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_timer.timerId())
        OnTimer(kReportTimerId);
    else
        QWidget::timerEvent(e);
}

void CFStatic::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        OnLButtonDown(pointOf(e));
    }
    QWidget::mousePressEvent(e);
}

void CFStatic::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(pointOf(e));
    QWidget::mouseReleaseEvent(e);
}

// Hovering without a button held depends on mouse tracking being on for the widget, as Qt
// otherwise sends moves only during a press.
void CFStatic::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(pointOf(e));
    QWidget::mouseMoveEvent(e);
}

void CFStatic::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    if (m_owner)
        m_owner->post(kMsgFocusLost, 0, 0);
}

// ---- The six-output layout's move handlers -------------------------------------------------

int CFStatic::SixOutputBandCount(int output)
{
    if (output == 0 || output == 1)
        return 5;
    if (output >= 2 && output <= 5)
        return 2;
    return 0;
}

// Sets the scan limit around one TrackPointer call and restores -1 afterwards, so ordinary moves
// are not limited. Output 3 scans two bands, and an index outside 0 to 5 scans none. The mode and
// g_workMode tests of OnMouseMove do not apply on this path.
void CFStatic::TrackPointerByOutput(curve::Point point)
{
    settle();
    m_scanLimit = SixOutputBandCount(m_outputIndex);
    TrackPointer(point);
    m_scanLimit = -1;
}

// A variant of TrackPointer without the crossover branch, the GEQ test or the scan limit. It also
// clears selected as soon as the pointer is off the handle and no drag runs.
void CFStatic::TrackPointerSimple(curve::Point point)
{
    settle();
    if (!m_eq)
        return;
    auto dragged = [&](int result) {
        m_lastDragResult = result;
        if (result) {
            m_changed = 1;
            Redraw(-1);
        }
    };
    if (CFilter* f = m_picked) {
        const bool inHandle = inside(HandleRect(f), point);
        if (inHandle) {
            f->selected = 1;
            f->overLeftBandwidth = f->overRightBandwidth = 0;
            if (f->dragging)
                dragged(f->DragBand(point));
            m_hover = 1;
            setCursorShape();
            return;
        }
        if (f->dragging) {
            dragged(f->DragBand(point));
            m_hover = 0;
            setCursorShape();
            return;
        }
        // With selected still set, BeginPointerDrag would take a press on a bandwidth handle for a
        // drag of the band itself.
        f->selected = 0;
        // One bandwidth handle: over it or dragging it ends the look; leaving it
        // clears its hover.
        auto handle = [&](const auto& rect, int& over, int& otherOver, int& dragging, int& otherDragging) {
            const bool in = inside(rect, point);
            if (!in && !dragging) {
                over = 0;
                return false;
            }
            if (in) {
                over = 1;
                otherOver = otherDragging = 0;
            }
            if (dragging)
                dragged(f->DragBandwidth(point));
            m_hover = in ? 1 : 0;
            setCursorShape();
            return true;
        };
        // The right handle is examined only if the left one returned false, meaning it is neither
        // under the pointer nor being dragged.
        if (handle(LeftBandwidthRect(f), f->overLeftBandwidth, f->overRightBandwidth, f->draggingLeftBandwidth,
                f->draggingRightBandwidth))
            return;
        if (handle(RightBandwidthRect(f), f->overRightBandwidth, f->overLeftBandwidth, f->draggingRightBandwidth,
                f->draggingLeftBandwidth))
            return;
    }
    int hover = 0;
    for (int i = 0; i < m_eq->GetSize(); ++i) {
        CFilter* f = m_eq->GetAt(i);
        if (inside(HandleRect(f), point)) {
            m_picked = f;
            f->selected = 1;
            m_pointIndex = i;
            Redraw(-1);
            hover = 1;
            break;
        }
    }
    m_hover = hover;
    setCursorShape();
}
