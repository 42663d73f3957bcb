/*
 * Steps a buddy field: an arrow press, an arrow key or a Step call works out a new position,
 * clamps it to the range, writes it to the buddy and notifies the owner. While an arrow is held,
 * PressArrow sets two deadlines on the clock and ProcessTimers serves them from a 10 ms tick.
 * m_pending carries a change from the step to the next thinned report or to ReleaseArrow. SetBuddy
 * has to come before SetRange32, which also hands the limits to the buddy and takes the spin kind
 * from its mode.
 */
#include "controls/CNumSpin.h"

#include "controls/CNumEdit.h"
#include "controls/KitGlobals.h"
#include "model/DataDefine.h"
#include "platform/UserNotice.h"
#include "res/SkinPaint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFreqKindPlain = 4;
constexpr int kFreqKind = 8;
constexpr int kFreqKindTop = 9;
constexpr int kBuddyModeMs = 0;
constexpr int kBuddyModeCm = 1;
constexpr int kBuddyModeInch = 2;
constexpr int kTickMs = 10;
constexpr const char* kSetPosErrorCn = "设定Pos错误!";
constexpr const char* kSetPosErrorEn = "Set Pos Error!";
constexpr int kNoticePromptCn = -2; // prompt caption, waits for OK
constexpr int kNoticePromptEn = -3;

bool isFrequencyKind(int kind)
{
    return kind == kFreqKindPlain || kind == kFreqKind || kind == kFreqKindTop;
}
// The index is clamped to the grid, so a step past either end stays on the end point. The cast
// drops any fraction of a hertz.
int gridHz(int index)
{
    return static_cast<int>(g_curveFreqs[static_cast<std::size_t>(std::clamp(index, 0, kCurveLastIndex))]);
}
} // namespace

CNumSpin::CNumSpin(QWidget* parent, int controlId)
    : QWidget(parent)
    , m_notify(this)
{
    ctl::setControlId(this, controlId);
    // A click on the arrows does not take the focus from the edit field. Text still being typed
    // there is picked up by ArrowStep through GetBuddyModified's source, the buddy's modified
    // flag.
    setFocusPolicy(Qt::NoFocus);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &CNumSpin::ProcessTimers);
}

void CNumSpin::SetRange32(int min, int max)
{
    m_min = min;
    m_max = max;
    if (m_buddy) {
        m_buddy->SetRange(min, max);
        // This overwrites a kind set earlier with SetSpinKind. A later mode change of the buddy is
        // not followed until this runs again, so a special kind has to be set after the range.
        m_kind = m_buddy->GetMode();
    }
}

int CNumSpin::clampPos(int p) const
{
    // std::clamp needs its low bound first, so a range given as 10 to 0 is treated as 0 to 10.
    return std::clamp(p, std::min(m_min, m_max), std::max(m_min, m_max));
}

int CNumSpin::GetPos()
{
    // Not a plain read: m_pos is replaced by the buddy's value. StoredPos gives the position
    // without this.
    if (m_buddy)
        m_pos = m_buddy->GetValue();
    return m_pos;
}

int CNumSpin::GetDelayPos()
{
    if (m_buddy)
        m_pos = m_buddy->GetDelayValue();
    return m_pos;
}

int CNumSpin::GetBuddyMode() const
{
    return m_buddy ? m_buddy->GetMode() : -1;
}
int CNumSpin::GetBuddyModified() const
{
    return m_buddy ? m_buddy->GetModified() : 0;
}

void CNumSpin::SetPos(int pos)
{
    if (pos < m_min || pos > m_max) {
        // Reported without blocking, and once per run of bad positions: status
        // replies arrive every few milliseconds and must not stack up boxes.
        if (!m_lastPosBad) {
            const bool cn = ctl::chineseUi();
            plat::requestNotice(
                cn ? kSetPosErrorCn : kSetPosErrorEn, plat::MB_OK, cn ? kNoticePromptCn : kNoticePromptEn);
        }
        m_lastPosBad = true;
        pos = clampPos(pos);
    } else {
        m_lastPosBad = false;
    }
    m_pos = pos;
    setBuddyValue();
}

void CNumSpin::SetPosClamped(int pos)
{
    // Clearing the flag ends a run of bad positions, so the next bad SetPos is reported again.
    m_lastPosBad = false;
    m_pos = clampPos(pos);
    setBuddyValue();
}

void CNumSpin::setBuddyValue()
{
    if (m_buddy)
        m_buddy->SetValue(m_pos);
}

// m_pos serves as a hint here: ArrowStep moves it off the shown value first, and comparing the two
// gives the direction. The target is the neighbour of the grid point nearest to m_pos, so an up
// step with nearest index 100 lands on point 101. Equal values, as when the clamp held the step
// back, change nothing.
void CNumSpin::StepFrequency()
{
    if (!m_buddy)
        return;
    const int shown = m_buddy->GetValue();
    if (m_pos == shown)
        return;
    const int e = NearestFreqIndex(m_pos);
    if (m_pos > shown) {
        m_pos = gridHz(std::min(e + 1, kCurveLastIndex));
        if (m_pos > m_max)
            m_pos = m_max;
    } else {
        m_pos = e <= 1 ? gridHz(e) : gridHz(e - 1);
        if (m_pos < m_min)
            m_pos = m_min;
    }
    SetPos(m_pos);
}

// `a` is the position before the step. Centimetre and inch steps are worked out from it and
// replace the raw move the caller has already made in m_pos, while the millisecond mode keeps that
// move. Without a buddy the mode is -1 and nothing happens.
void CNumSpin::delayStep(int a, int delta)
{
    switch (GetBuddyMode()) {
    case kBuddyModeMs:
        setBuddyValue();
        break;
    case kBuddyModeCm:
        m_pos = clampPos(StepDelayByCentimetre(a, delta));
        setBuddyValue();
        break;
    case kBuddyModeInch:
        m_pos = clampPos(StepDelayByInch(a, delta));
        setBuddyValue();
        break;
    default:
        break;
    }
}

void CNumSpin::ArrowStep(int delta)
{
    int a = m_pos;
    if (m_buddy && m_buddy->GetModified()) {
        a = GetPos(); // step from what was typed
        m_pos = a;
    }
    int b = a + delta;
    // Only the sign of delta counts here. Up from 10 gives 11 and up from 11 gives 16; down from
    // 10 gives 9 and down from 11 gives 6. Down from 0 gives -5, which the clamp below brings back
    // into the range.
    if (m_kind == kKindCoarse) {
        if (delta >= 1)
            b = a <= kCoarseThreshold ? a + 1 : a + kCoarseStep;
        else if (delta < 0)
            b = (a >= 1 && a <= kCoarseThreshold) ? a - 1 : a - kCoarseStep;
        else
            b = a;
    } else if (m_kind == kKindReversed) {
        b = a - delta;
    }
    b = clampPos(b);
    if (b != m_pos) {
        m_pos = b;
        m_pending = true;
    }
    // This has to run before the buddy is written: StepFrequency compares m_pos with the buddy's
    // value and returns when they are equal.
    if (isFrequencyKind(m_kind))
        StepFrequency();
    // A held arrow shows each step in the buddy at once but leaves the notification to
    // ProcessTimers and ReleaseArrow.
    if (m_held) {
        setBuddyValue();
        return;
    }
    if (m_kind == kKindDelay) {
        delayStep(a, delta);
        notifyChange();
        // The message carries the arrow's delta, not the distance moved, and goes out even when
        // the clamp left the position unchanged.
        m_notify.post(ctl::WM_USER_DELAY_STEP, static_cast<ctl::WParam>(ctl::controlId(this)), delta);
        return;
    }
    setBuddyValue();
    notifyChange();
}

// Starts from the buddy's value each time and adds delta plainly: the coarse, reversed and
// frequency rules of ArrowStep do not apply, only the delay rule does. While an arrow is held,
// neither the buddy nor the owner is told.
void CNumSpin::Step(int delta)
{
    const int a = GetPos();
    m_pos = a;
    const int r = clampPos(a + delta);
    if (r != a) {
        m_pos = r;
        m_pending = true;
    }
    if (m_held)
        return;
    if (m_kind == kKindDelay) {
        delayStep(a, delta);
        notifyChange();
        m_notify.post(ctl::WM_USER_DELAY_STEP, static_cast<ctl::WParam>(ctl::controlId(this)), delta);
        return;
    }
    setBuddyValue();
    notifyChange();
}

// m_held is set before the first step, so that step is not notified at once. Counted from the
// press, reports fall due at 400, 800 and 1200 ms and repeated steps at 500, 600, 700 ms and so
// on.
void CNumSpin::PressArrow(int delta)
{
    const auto now = m_clock->now();
    m_held = true;
    m_heldDelta = delta;
    m_nextThin = now + kRepeatInterval;
    m_nextRepeat = now + kAutoRepeatDelay;
    ArrowStep(delta);
    m_tick.start();
}

void CNumSpin::ReleaseArrow()
{
    if (!m_held)
        return;
    // Cleared before the notification, so the owner's handler already sees the arrow as released.
    m_held = false;
    m_tick.stop();
    if (m_pending) {
        m_pending = false;
        notifyChange();
    }
}

void CNumSpin::ProcessTimers()
{
    if (!m_held)
        return;
    // Deadlines advance by their period and not from `now`, so a late tick catches up: a call at
    // 750 ms after one at 450 ms makes the steps of 500, 600 and 700 ms. m_held is tested on each
    // pass, so a release during a step or report ends the loop.
    const auto now = m_clock->now();
    // Due events in time order; at equal times the step comes before the report.
    while (m_held && (m_nextRepeat <= now || m_nextThin <= now)) {
        if (m_nextRepeat <= m_nextThin) {
            m_nextRepeat += kAutoRepeatPeriod;
            ArrowStep(m_heldDelta);
        } else {
            m_nextThin += kRepeatInterval;
            // Without a parent the change stays pending and is reported on release.
            if (m_pending && parentWidget()) {
                m_pending = false;
                notifyChange();
            }
        }
    }
}

void CNumSpin::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const bool upper = e->position().y() < height() / 2.0;
    PressArrow(upper ? 1 : -1);
    update();
}

void CNumSpin::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        ReleaseArrow();
        update();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void CNumSpin::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Up) {
        ArrowStep(1);
    } else if (e->key() == Qt::Key_Down) {
        ArrowStep(-1);
    } else {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

void CNumSpin::paintEvent(QPaintEvent*)
{
    namespace sp = res::paint;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int h = height() / 2;
    // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
    const QRect up(0, 0, width(), h), down(0, h, width(), height() - h);
    const bool upHeld = m_held && m_heldDelta > 0, downHeld = m_held && m_heldDelta < 0;
    sp::buttonFace(p, up, upHeld ? res::SkinState::Pressed : res::SkinState::Normal);
    sp::buttonFace(p, down, downHeld ? res::SkinState::Pressed : res::SkinState::Normal);
    auto arrow = [&p](const QRect& r, bool pointsUp, bool lit) {
        const QPointF c = QRectF(r).center();
        const qreal s = std::max<qreal>(2.0, std::min(r.width(), r.height()) / 4.0);
        QPainterPath path;
        if (pointsUp) {
            path.moveTo(c.x() - s, c.y() + s / 2);
            path.lineTo(c.x() + s, c.y() + s / 2);
            path.lineTo(c.x(), c.y() - s / 2);
        } else {
            path.moveTo(c.x() - s, c.y() - s / 2);
            path.lineTo(c.x() + s, c.y() - s / 2);
            path.lineTo(c.x(), c.y() + s / 2);
        }
        path.closeSubpath();
        p.fillPath(path, lit ? sp::accent() : sp::textNormal());
    };
    arrow(up, true, upHeld);
    arrow(down, false, downHeld);
}
