/*
 * A fader drawn from pictures, whose state is one integer position between m_min and m_max.
 * PosToPixel and PixelToPos convert between it and the pixel of the thumb's centre, for painting
 * and dragging alike, while SetValue and GetValue translate it to the owner's scale according to
 * m_valueMode. Mouse, wheel and keys move it through SetPos, which is silent; the handlers report
 * to the message target themselves. During a press a timer posts the moving message at intervals
 * when m_moved is set, and the release posts the final one. Pictures come from a cache shared by
 * the sliders.
 */
#include "controls/CBitmapSlider.h"

#include "controls/CMemDC.h"
#include "controls/CNumEdit.h"
#include "controls/ControlCursor.h"
#include "controls/KeyFlags.h"
#include "controls/WinStyles.h"
#include "model/DataDefine.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <compare>
#include <map>

namespace {

constexpr qreal kDisabledThumbOpacity = 0.45;
constexpr int kModeGain = 10;
constexpr int kModeDirect = 33;
constexpr int kModePhase = 34;
constexpr int kModeFrequency = 1;
constexpr int kModeFrequencyHigh = 2;
constexpr int kGainModeOffset = 80;
constexpr int kPhaseModeOffset = 20;
constexpr int kHighGridOffset = 192;

// Converting a double outside the range of int, or one that is not a number, is undefined in C++,
// so such input becomes 0 or the nearest limit. The fraction is cut toward zero: 25.6 gives 25.
int truncDouble(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace

namespace {

// The defaulted comparison orders keys member by member, which std::map needs. A width and height
// of -1 come from an invalid QSize and mean the picture is not scaled.
struct PictureKey {
    int id = 0;
    bool transparent = false;
    unsigned colour = 0;
    int x = 0;
    int y = 0;
    int width = -1;
    int height = -1;
    qreal ratio = 1.0;
    auto operator<=>(const PictureKey&) const = default;
};

} // namespace

// A skin picture as a slider shows it: colour-keyed when asked and scaled to `size`
// (layout pixels) when valid, at the device pixel ratio `ratio`. Every fader of a page
// shows the same few pictures, so each is keyed and converted once and the pixmap
// shared, not copied for each of hundreds of faders.
QPixmap CBitmapSlider::sliderPicture(int id, bool transparent, unsigned colour, int x, int y, QSize size, qreal ratio)
{
    static std::map<PictureKey, QPixmap> cache;
    static int generation = -1;
    res::Skin& skin = res::Skin::instance();
    // A new skin generation may give the same ids other pictures, so the whole cache is dropped.
    // Sliders that already hold a pixmap keep it until they are given their pictures again.
    if (generation != skin.generation()) {
        cache.clear();
        generation = skin.generation();
    }
    // Colour and key pixel have no effect on an opaque picture, so they are zeroed and requests
    // that differ only in them share one entry.
    const PictureKey key { id, transparent, transparent ? colour : 0u, transparent ? x : 0, transparent ? y : 0,
        size.width(), size.height(), ratio };
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    QImage img = skin.image(id, res::ResKind::Bitmap, ratio);
    // A failure is not cached, so a later request tries to load the picture again.
    if (img.isNull())
        return QPixmap();
    // The key pixel is named in layout pixels: its first device pixel holds its colour.
    if (transparent)
        img = keyed(img, colour, qFloor(x * ratio), qFloor(y * ratio));
    // Scaling comes after keying because x and y name a pixel of the unscaled picture. The size is
    // turned into device pixels, and the ratio is then set so that the result still measures
    // `size` in layout pixels.
    if (size.isValid()) {
        img = img.scaled(ratio == 1.0 ? size : size * ratio);
        img.setDevicePixelRatio(ratio);
    }
    QPixmap pm = QPixmap::fromImage(img);
    cache.emplace(key, pm);
    return pm;
}

CBitmapSlider::CBitmapSlider(QWidget* parent, int controlId)
    : QWidget(parent)
    , m_notify(this)
{
    ctl::setControlId(this, controlId);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    ctlcursor::applyHandCursor(this, m_useHandCursor);
    m_moveTimer.setInterval(kMoveTimerMs);
    connect(&m_moveTimer, &QTimer::timeout, this, &CBitmapSlider::OnMoveTimer);
    m_width = width();
    m_height = height();
}

CBitmapSlider::~CBitmapSlider() = default;

void CBitmapSlider::SetRange(int /*min*/, int max, bool redraw)
{
    m_min = 0; // every owner passes 0; the geometry relies on it
    SetRangeMax(max, redraw);
}

// Changes the maximum alone. The position keeps its number, so a value counted from the far end
// moves: at position 30, raising the maximum from 100 to 200 turns a default-mode value of 70 into
// 170.
void CBitmapSlider::SetRangeMax(int max, bool redraw)
{
    m_max = max;
    if (redraw)
        update();
}

void CBitmapSlider::SetPos(int pos)
{
    // std::clamp requires its lower bound not to exceed the upper one; the inner max ensures that
    // even for a negative maximum, which then pins the position to m_min.
    m_pos = std::clamp(pos, m_min, std::max(m_min, m_max));
    update();
}

// In the gain and default modes the value counts from the maximum end, so a larger value means a
// smaller position. Gain with a maximum of 200 and a value of 100 gives 200 - 100 + 80 = 180, and
// GetValue turns 180 back into 100. There is no clamp here, so the caller must pass a value that
// lies within the range of the mode.
void CBitmapSlider::SetValue(int value)
{
    switch (m_valueMode) {
    case kModeGain:
        m_pos = m_max - value + kGainModeOffset;
        break;
    case kModeDirect:
        m_pos = value;
        break;
    case kModePhase:
        m_pos = value - kPhaseModeOffset;
        break;
    default:
        m_pos = m_max - value;
        break;
    }
    repaint();
}

// The exact inverse of SetValue; a change to a formula in one must be mirrored in the other.
int CBitmapSlider::GetValue() const
{
    switch (m_valueMode) {
    case kModeGain:
        return m_max - m_pos + kGainModeOffset;
    case kModeDirect:
        return m_pos;
    case kModePhase:
        return m_pos + kPhaseModeOffset;
    default:
        return m_max - m_pos;
    }
}

void CBitmapSlider::SetFrequency(double hz)
{
    if (m_valueMode == kModeFrequency)
        m_pos = m_max - NearestFreqIndex(hz);
    else if (m_valueMode == kModeFrequencyHigh)
        m_pos = m_max - NearestFreqIndex(hz) + kHighGridOffset;
    SetPos(m_pos);
}

void CBitmapSlider::SetVertical(bool vertical)
{
    m_vertical = vertical;
    update();
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    update();
}
void CBitmapSlider::SetMarginLeft(int m)
{
    m_marginLeft = m;
    update();
}
void CBitmapSlider::SetMarginTop(int m)
{
    m_marginTop = m;
    update();
}
void CBitmapSlider::SetMarginRight(int m)
{
    m_marginRight = m;
    update();
}
void CBitmapSlider::SetMarginBottom(int m)
{
    m_marginBottom = m;
    update();
}

void CBitmapSlider::SetFocused(bool on)
{
    if (m_focusLook == on)
        return;
    m_focusLook = on;
    update();
}

// This switch is separate from the enabled state of the widget. mouseReleaseEvent ignores the
// button while it is off, so a running drag and its timer have to end here, and no final position
// is posted for it.
void CBitmapSlider::Enable(bool on)
{
    m_enabled = on;
    if (!on && m_dragging) {
        m_dragging = false;
        m_moveTimer.stop();
        releaseMouse();
    }
    update();
}

void CBitmapSlider::SetUseHandCursor(bool on)
{
    m_useHandCursor = on;
    ctlcursor::applyHandCursor(this, on);
}

void CBitmapSlider::TakeFocus()
{
    setFocus(Qt::OtherFocusReason);
    // Set directly as well as in focusInEvent, because a widget in an inactive window gets no
    // focus event yet.
    m_focusLook = true;
    update();
}

QImage CBitmapSlider::keyed(const QImage& img, unsigned colour, int x, int y)
{
    // The pixel loop reads each line as QRgb values, which needs a 32 bit format. The conversion
    // also leaves the caller's image unchanged.
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    QRgb key;
    if (colour == kColourFromPixel) {
        // A key pixel outside the picture has no colour to read, so the picture is returned with
        // nothing cleared.
        if (!out.rect().contains(x, y))
            return out;
        key = out.pixel(x, y);
    } else {
        // A COLORREF: red in the low byte.
        key = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    }
    // Alpha is left out of the comparison, so pixels of the key colour match at any opacity.
    const QRgb keyRgb = key & 0x00FFFFFFu;
    for (int row = 0; row < out.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int col = 0; col < out.width(); ++col)
            if ((line[col] & 0x00FFFFFFu) == keyRgb)
                line[col] = 0;
    }
    return out;
}

// Sizes for the geometry are in layout pixels: a 60 x 40 pixmap with ratio 2 counts as 30 x 20.
QSize CBitmapSlider::layoutSize(const QPixmap& pm)
{
    return pm.deviceIndependentSize().toSize();
}

QSize CBitmapSlider::layoutSize(const QImage& img)
{
    return img.deviceIndependentSize().toSize();
}

// With a channel picture the picture sets the size of the widget; without one the widget's size
// sets that of the fader. The geometry methods read m_width and m_height, so this must run after
// the channel changes.
void CBitmapSlider::refreshSize()
{
    if (!m_channel.isNull()) {
        const QSize s = layoutSize(m_channel);
        m_width = s.width();
        m_height = s.height();
        resize(m_width, m_height);
    } else {
        m_width = width();
        m_height = height();
    }
}

bool CBitmapSlider::SetBitmapChannel(int channelId, int activeId, bool transparent, unsigned colour, int x, int y)
{
    if (channelId == 0) {
        m_channel = QPixmap();
        m_channelActive = QPixmap();
        m_channelId = 0;
        m_channelTransparent = false;
        update();
        return true;
    }
    const qreal ratio = devicePixelRatio();
    const QPixmap channel = sliderPicture(channelId, transparent, colour, x, y, QSize(), ratio);
    // A missing channel picture leaves the present one in place, whereas a missing active picture
    // below clears both.
    if (channel.isNull())
        return false;
    QPixmap active;
    if (activeId != 0) {
        // The active picture is scaled to the channel's layout size, so paintEvent can cut
        // matching parts from the two.
        active = sliderPicture(activeId, transparent, colour, x, y, layoutSize(channel), ratio);
        if (active.isNull()) {
            m_channel = QPixmap();
            m_channelActive = QPixmap();
            m_channelId = 0;
            return false;
        }
    }
    m_channel = channel;
    m_channelActive = active;
    m_channelId = channelId;
    m_channelTransparent = transparent;
    refreshSize();
    if (parentWidget())
        parentWidget()->update(geometry());
    update();
    return true;
}

// Asking again for the thumb already shown returns at once, so a different active picture or key
// takes effect only after the thumb was cleared with id 0. If a picture fails to load, the old
// thumb stays as it was.
bool CBitmapSlider::SetBitmapThumb(int thumbId, int activeId, bool transparent, unsigned colour, int x, int y)
{
    if (thumbId == m_thumbId && thumbId != 0)
        return true;
    if (thumbId == 0) {
        m_thumb = QPixmap();
        m_thumbActive = QPixmap();
        m_thumbId = -1;
        m_thumbW = m_thumbH = 0;
        update();
        return true;
    }
    const qreal ratio = devicePixelRatio();
    const QPixmap thumb = sliderPicture(thumbId, transparent, colour, x, y, QSize(), ratio);
    if (thumb.isNull())
        return false;
    QPixmap active;
    if (activeId != 0) {
        active = sliderPicture(activeId, transparent, colour, x, y, QSize(), ratio);
        if (active.isNull())
            return false;
    }
    m_thumb = thumb;
    m_thumbActive = active;
    m_thumbW = layoutSize(thumb).width();
    m_thumbH = layoutSize(thumb).height();
    m_thumbId = thumbId;
    m_thumbTransparent = transparent;
    refreshSize();
    if (parentWidget())
        parentWidget()->update(geometry());
    update();
    return true;
}

// The picture serves twice: as the disabled thumb and as the outline for the others. Call it after
// SetBitmapThumb, since it cuts the thumbs held at that moment and a thumb set later comes in
// uncut.
bool CBitmapSlider::SetThumbMaskBitmap(int id)
{
    // At the thumbs' ratio, so the shape's pixels fall on theirs.
    const qreal ratio = m_thumb.isNull() ? devicePixelRatio() : m_thumb.devicePixelRatio();
    QImage shape = res::Skin::instance().image(id, res::ResKind::Bitmap, ratio);
    if (shape.isNull())
        return false;
    shape = keyed(shape, kColourFromPixel, 0, 0);
    m_thumbDisabled = QPixmap::fromImage(shape);
    // The shape's clear pixels also clear the thumb's, so every thumb state shares one outline.
    auto applyShape = [&shape](QPixmap& pm) {
        // The rows and columns are compared one to one, which makes sense only if both pictures
        // have the same pixel ratio.
        if (pm.isNull() || pm.devicePixelRatio() != shape.devicePixelRatio())
            return;
        QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int row = 0; row < img.height() && row < shape.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
            const auto* mask = reinterpret_cast<const QRgb*>(shape.constScanLine(row));
            for (int col = 0; col < img.width() && col < shape.width(); ++col)
                if (qAlpha(mask[col]) == 0)
                    line[col] = 0;
        }
        // Replaces just this slider's pixmap; the shared one in the cache keeps its full shape.
        pm = QPixmap::fromImage(img);
    };
    applyShape(m_thumb);
    applyShape(m_thumbActive);
    if (m_thumbW == 0) {
        m_thumbW = layoutSize(shape).width();
        m_thumbH = layoutSize(shape).height();
    }
    update();
    return true;
}

// The distance the thumb's centre can travel: a height of 200 with margins of 10 and a thumb of 20
// leaves 160. It can be zero or negative when the fader is too small.
int CBitmapSlider::TrackLength() const
{
    return m_vertical ? m_height - m_marginTop - m_marginBottom - m_thumbH
                      : m_width - m_marginLeft - m_marginRight - m_thumbW;
}

int CBitmapSlider::PosToPixel(int pos) const
{
    const int base = nearMargin() + halfThumb();
    const int span = m_max - m_min;
    // An empty range (or a thumb as large as the channel) puts the thumb at the start.
    if (span == 0)
        return base;
    // Computed as double to keep the fraction until the end. With base 20, track 160 and range 0
    // to 100, position 25 lands on pixel 60.
    return base + truncDouble(static_cast<double>(TrackLength()) * (pos - m_min) / span);
}

int CBitmapSlider::PixelToPos(int pixel) const
{
    const int track = TrackLength();
    if (track <= 0)
        return m_min;
    // Truncation maps several pixels to one position: with the same numbers, pixels 60 and 61 both
    // give 25. Converting back may therefore yield a slightly different pixel.
    return truncDouble(m_min + static_cast<double>(pixel - nearMargin() - halfThumb()) / track * (m_max - m_min));
}

QRect CBitmapSlider::ThumbRect() const
{
    const int centre = PosToPixel(m_pos);
    if (m_vertical)
        return QRect(m_marginLeft, centre - m_thumbH / 2, m_thumbW, m_thumbH);
    return QRect(centre - m_thumbW / 2, m_marginTop, m_thumbW, m_thumbH);
}

int CBitmapSlider::clampCoordinate(int c) const
{
    const int lo = nearMargin() + halfThumb();
    const int hi = extent() - farMargin() - halfThumb();
    // The lower limit is applied last, so it wins when the track is too short and hi falls below
    // lo.
    return std::max(lo, std::min(c, hi));
}

// A press beside the thumb moves it one step toward the pointer: from 25, a press further along
// gives 26. A press on the thumb arrives here as the thumb's own centre and changes nothing, which
// leaves the drag active.
void CBitmapSlider::stepToward(int coordinate)
{
    const int c = clampCoordinate(coordinate);
    if (c == PosToPixel(m_pos))
        return;
    SetPos(m_pos + (m_pos <= PixelToPos(c) ? 1 : -1));
    // The step replaces the drag, so moving the pointer on with the button held does not pull the
    // thumb along.
    m_dragging = false;
    m_moved = true;
}

void CBitmapSlider::postMoved()
{
    m_notify.post(ctl::WM_USER_FADER_MOVED, static_cast<ctl::WParam>(ctl::controlId(this)), m_pos);
}

// Joins the moves since the last tick into one message with the latest position, which keeps a
// fast drag from flooding the owner.
void CBitmapSlider::OnMoveTimer()
{
    if (!m_moved)
        return;
    m_notify.post(ctl::WM_USER_FADER_MOVING, static_cast<ctl::WParam>(ctl::controlId(this)), m_pos);
    m_moved = false;
}

void CBitmapSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_enabled) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    const int click = axisOf(e->position().toPoint());
    const int centre = PosToPixel(m_pos);
    // Remembers where the thumb was grabbed so that it does not jump under the pointer. Grabbed at
    // 64 with its centre at 60, it has offset 4, and a drag to 84 puts the centre at 80.
    m_dragOffset = std::abs(click - centre) <= halfThumb() ? click - centre : 0;
    stepToward(click - m_dragOffset);
    m_moveTimer.start();
    update();
    if (m_notifyClicks)
        m_notify.sendCommand(winstyle::STN_CLICKED);
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (m_dragging && m_enabled) {
        const int c = clampCoordinate(axisOf(p) - m_dragOffset);
        // Comparing pixels first skips the repaint and the report when the pointer has not left
        // the thumb's present place.
        if (c != PosToPixel(m_pos)) {
            SetPos(PixelToPos(c));
            m_moved = true;
        }
    } else if (!m_dragging && m_hoverNotify && p != m_lastMouse) {
        m_lastMouse = p;
        m_notify.send(ctl::WM_USER_HOVER, ctl::mouseKeyFlags(e->buttons(), e->modifiers()),
            static_cast<ctl::LParam>(ctl::controlId(this)));
    }
    QWidget::mouseMoveEvent(e);
}

// The final position is posted even if nothing moved, so an owner can treat it as the end of the
// gesture. Clearing m_moved and stopping the timer keeps a moving message from following it.
void CBitmapSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_enabled) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    m_dragging = false;
    update();
    postMoved();
    m_moved = false;
    m_moveTimer.stop();
}

void CBitmapSlider::wheelEvent(QWheelEvent* e)
{
    // Whole notches move one step each; the finer deltas of touchpads and smooth
    // wheels add up until they make a notch.
    const QPoint d = e->angleDelta();
    // The horizontal delta counts only if there is no vertical one. Turning the wheel up gives
    // positive deltas and lowers the position, which raises the value in the modes that count from
    // the maximum.
    m_wheelRest += d.y() != 0 ? d.y() : d.x();
    while (m_wheelRest >= kWheelNotch) {
        SetPos(m_pos - 1);
        m_wheelRest -= kWheelNotch;
    }
    while (m_wheelRest <= -kWheelNotch) {
        SetPos(m_pos + 1);
        m_wheelRest += kWheelNotch;
    }
    postMoved();
    e->accept();
}

void CBitmapSlider::keyPressEvent(QKeyEvent* e)
{
    if (!m_enabled) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_PageUp:
        SetPos(m_pos - m_page);
        break;
    case Qt::Key_PageDown:
        SetPos(m_pos + m_page);
        break;
    case Qt::Key_End:
        SetPos(m_max);
        break;
    case Qt::Key_Home:
        SetPos(m_min);
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        SetPos(m_pos - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        SetPos(m_pos + 1);
        break;
    default:
        // Keys without a meaning here go to the base class, which leaves them for the parent, and
        // no position is posted.
        QWidget::keyPressEvent(e);
        return;
    }
    postMoved();
    e->accept();
}

void CBitmapSlider::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (m_buddy)
        m_buddy->SetHighlight(true);
    m_focusLook = true;
    // Posted although nothing moved, so the owner learns the position of the fader that has just
    // taken the focus.
    m_notify.post(ctl::WM_USER_FADER_MOVING, static_cast<ctl::WParam>(ctl::controlId(this)), m_pos);
    update();
}

void CBitmapSlider::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    m_focusLook = false;
    if (m_buddy)
        m_buddy->SetHighlight(false);
    update();
}

void CBitmapSlider::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Without a channel picture the control's own size is the fader's size.
    if (m_channel.isNull()) {
        m_width = width();
        m_height = height();
    }
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QPainter target(this);
    CMemDC dc(&target, rect(), m_channelTransparent || m_channel.isNull(), palette().color(QPalette::Window));
    QPainter* p = dc.painter();
    const int centre = PosToPixel(m_pos);
    if (!m_channel.isNull()) {
        if (m_channelActive.isNull() || !m_enabled) {
            p->drawPixmap(0, 0, m_channel);
        } else {
            // From the minimum end to the thumb centre the lit channel, the rest the normal one.
            const QRect lit = m_vertical ? QRect(0, 0, m_width, centre) : QRect(0, 0, centre, m_height);
            const QRect rest = m_vertical ? QRect(0, centre, m_width, m_height - centre)
                                          : QRect(centre, 0, m_width - centre, m_height);
            // The source rectangles are in the pictures' own pixels.
            const qreal r = m_channel.devicePixelRatio();
            auto source = [r](const QRect& layout) {
                return QRectF(layout.x() * r, layout.y() * r, layout.width() * r, layout.height() * r);
            };
            p->drawPixmap(QRectF(lit), m_channelActive, source(lit));
            p->drawPixmap(QRectF(rest), m_channel, source(rest));
        }
    }
    const QRect thumb = ThumbRect();
    // Disabled by its own switch or as a window: both draw the disabled look.
    const bool enabled = m_enabled && isEnabled();
    if (!m_thumb.isNull() && enabled) {
        const bool lit = (m_dragging || m_focusLook) && !m_thumbActive.isNull();
        p->drawPixmap(thumb.topLeft(), lit ? m_thumbActive : m_thumb);
    } else if (!m_thumbDisabled.isNull()) {
        // Also reached while enabled if no thumb picture is set; the mask picture is then the
        // knob, with the size SetThumbMaskBitmap took from it.
        p->drawPixmap(thumb.topLeft(), m_thumbDisabled);
    } else if (!m_thumb.isNull()) {
        // No disabled picture: the thumb still shows where the value is, faded, so a
        // disabled fader never loses its knob.
        p->setOpacity(kDisabledThumbOpacity);
        p->drawPixmap(thumb.topLeft(), m_thumb);
        p->setOpacity(1.0);
    }
}
