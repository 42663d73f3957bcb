/*
 * Paints a button from skin pictures and keeps its own check mark, hover and pressed flags beside
 * the base class's down state. SetSkin() loads the pictures and the shape; changes of state ask
 * for a repaint, and paintEvent() lets ChosenFace() pick the picture. Mouse release and the space
 * key go through SetCheck(), which also tells the other radios of the group to clear. A click
 * reaches the owner as a command through the notifier, while holding the left button feeds
 * onRepeat() from a timer when repetition is on.
 */
#include "controls/CxSkinButton.h"

#include "controls/ControlCursor.h"
#include "controls/EdgeRing.h"
#include "controls/KeyFlags.h"
#include "controls/SkinFont.h"
#include "controls/SystemColours.h"
#include "res/Skin.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kFontHeight = 18;
constexpr int kFontWeight = 500; // medium

// Id 0 and ids the skin does not hold give a null image, which ChosenFace() takes as "no such
// picture".
QImage skinImage(int id, qreal ratio = 1.0)
{
    if (id == 0 || !res::Skin::instance().contains(id))
        return {};
    return res::Skin::instance().image(id, res::ResKind::Bitmap, ratio);
}

} // namespace

CxSkinButton::CxSkinButton(QWidget* parent, Kind kind)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    m_font = skinfont::arial(kFontHeight, kFontWeight);
    m_repeatTimer.setInterval(kRepeatPeriodMs);
    connect(&m_repeatTimer, &QTimer::timeout, this, &CxSkinButton::onRepeat);
    connect(this, &QAbstractButton::clicked, this, [this] { m_notifier.sendCommand(0); });
    // Without the program's hand cursor the pointer stays the arrow.
    m_hasHand = ctlcursor::applyHandCursor(this);
}

CxSkinButton::~CxSkinButton() = default;

// Collects each row's runs of non-white pixels as rectangles one pixel high: a row of white,
// black, black, white adds QRect(1, y, 2, 1). The comparison drops the top byte, so alpha plays no
// part.
QRegion CxSkinButton::RegionFromMask(const QImage& mask)
{
    QRegion region;
    const QImage img = mask.convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            while (x < img.width() && (line[x] & 0xFFFFFF) == (white & 0xFFFFFF))
                ++x;
            const int start = x;
            while (x < img.width() && (line[x] & 0xFFFFFF) != (white & 0xFFFFFF))
                ++x;
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void CxSkinButton::SetSkin(
    int normal, int down, int over, int disabled, int focus, int mask, int drawMode, int border, int focusMargin)
{
    // The faces at the screen's ratio; the mask stays in layout pixels, as the region is.
    const qreal ratio = devicePixelRatio();
    m_normal = skinImage(normal, ratio);
    m_down = skinImage(down, ratio);
    m_over = skinImage(over, ratio);
    m_focus = skinImage(focus, ratio);
    // Only id 0 borrows the normal picture. A non-zero id the skin lacks stays null, and the
    // disabled button then shows the plain face.
    m_disabled = disabled ? skinImage(disabled, ratio) : m_normal;
    // Out-of-range modes are pulled to the nearest one: -3 becomes 0 and 5 becomes 2.
    m_drawMode = drawMode < 0 ? kModeAtSize : drawMode > 1 ? kModeTile : drawMode;
    m_border = border != 0;
    m_focusMargin = focusMargin < 0 ? 0 : focusMargin;
    m_mask = QImage();
    if (mask) {
        m_mask = skinImage(mask);
        m_region = RegionFromMask(m_mask);
        // A picture drawn at its own size needs a widget of just that size, so the mask sets it.
        if (!m_mask.isNull() && m_drawMode == kModeAtSize)
            resize(m_mask.size());
        setMask(m_region);
    } else {
        m_region = QRegion();
        clearMask();
    }
    // A new shape can uncover parts of the parent, which must then be repainted too.
    if (parentWidget())
        parentWidget()->update();
    update();
}

QColor CxSkinButton::SetTextColor(const QColor& colour)
{
    const QColor old = m_normalColour;
    m_normalColour = colour;
    update();
    return old;
}

void CxSkinButton::SetToolTipText(const QString& text)
{
    m_hasTip = true;
    setToolTip(text);
}

void CxSkinButton::SetToolTipColors(const QColor& text, const QColor& background)
{
    if (!m_hasTip)
        return;
    m_tipText = text;
    m_tipBackground = background;
}

// Turns repetition on; 0 is an ordinary value here, not a switch to off. The value travels as
// lParam of each repeat.
void CxSkinButton::SetAutoRepeat(int value)
{
    m_autoRepeat = true;
    m_repeatValue = value;
}

void CxSkinButton::ResetState()
{
    m_check = 0;
    m_pressed = false;
    update();
}

void CxSkinButton::CancelPress()
{
    setDown(false);
    m_pressed = false;
    update();
}

// Sets the mark without emitting clicked(), so no command goes out from here. A push button always
// ends at 0.
void CxSkinButton::SetCheck(int check)
{
    m_check = check != 0 ? 1 : 0;
    if (m_kind == Kind::Push)
        m_check = 0;
    if (m_kind == Kind::Radio && m_check && parentWidget()) {
        // Every other radio of the group gets "uncheck yourself", posted.
        for (CxSkinButton* other : parentWidget()->findChildren<CxSkinButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == this || other->m_group != m_group)
                continue;
            // The siblings clear only when the event loop runs the queued call, so right after
            // SetCheck(1) two radios of one group can both still read as checked.
            QPointer<CxSkinButton> target(other);
            QMetaObject::invokeMethod(
                other,
                [target] {
                    if (target)
                        target->OnUncheckGroup();
                },
                Qt::QueuedConnection);
        }
    }
    update();
}

// Clears the mark directly rather than through SetCheck(), and tells nobody.
void CxSkinButton::OnUncheckGroup()
{
    if (m_check) {
        m_check = 0;
        update();
    }
}

// The order of the tests is the priority: disabled, down or checked, hover, focus, normal. Missing
// disabled or down pictures give the plain face, while a missing hover or focus picture falls
// through to the next choice. A picture face is returned only if its image is not null; drawSkin()
// relies on that.
CxSkinButton::Face CxSkinButton::ChosenFace() const
{
    if (!isEnabled())
        return m_disabled.isNull() ? Face::ButtonFace : Face::Disabled;
    if (isDown() || m_check)
        return m_down.isNull() ? Face::ButtonFace : Face::Down;
    if (m_normal.isNull())
        return Face::ButtonFace;
    if (m_hover && !m_over.isNull())
        return Face::Over;
    if (hasFocus() && !m_focus.isNull())
        return Face::Focus;
    return Face::Normal;
}

QColor CxSkinButton::CaptionColour() const
{
    // A press clears m_hover, so m_pressed is tested as well to keep the hover colour while the
    // button is held.
    return (m_hover || m_pressed) ? m_hoverColour : m_normalColour;
}

void CxSkinButton::drawSkin(QPainter& p, const QImage& img, const QRect& r) const
{
    p.save();
    if (!m_mask.isNull()) {
        QRegion clip = m_region;
        // The region is in mask pixels, so a stretched picture needs a stretched clip: a 20-pixel
        // mask on a 40-pixel button doubles every x.
        if (m_drawMode == kModeStretch && !m_mask.size().isEmpty()) {
            const QTransform t
                = QTransform::fromScale(double(r.width()) / m_mask.width(), double(r.height()) / m_mask.height());
            clip = t.map(m_region);
        }
        p.setClipRegion(clip.translated(r.topLeft()));
    }
    switch (m_drawMode) {
    case kModeTile: {
        // Steps in layout pixels; the source rectangle in the picture's own.
        const qreal ratio = img.devicePixelRatio();
        const QSize tile = img.deviceIndependentSize().toSize();
        // Edge tiles are cut, not squeezed: a 10-pixel tile across 25 pixels is drawn 10, 10 and 5
        // wide. right() and bottom() are the last pixels inside, hence the +1. A tile of size 0
        // would never advance the loop.
        for (int y = r.top(); y <= r.bottom(); y += tile.height())
            for (int x = r.left(); x <= r.right(); x += tile.width()) {
                const QSize part(
                    std::min(tile.width(), r.right() + 1 - x), std::min(tile.height(), r.bottom() + 1 - y));
                p.drawImage(QRectF(QPointF(x, y), QSizeF(part)), img,
                    QRectF(0, 0, part.width() * ratio, part.height() * ratio));
            }
        break;
    }
    case kModeAtSize:
        p.drawImage(r.topLeft(), img);
        break;
    default:
        p.drawImage(r, img);
        break;
    }
    p.restore();
}

// Swapping the two colours is what turns a raised edge into a sunken one.
void CxSkinButton::drawEdge(QPainter& p, const QRect& r, bool raised) const
{
    sysc::drawEdgeRing(p, r, raised ? sysc::buttonHighlight() : sysc::buttonShadow(),
        raised ? sysc::buttonShadow() : sysc::buttonHighlight());
}

void CxSkinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect item = rect();
    // Two pixels more than the focus margin keep the caption clear of the dotted rectangle.
    QRect caption = item.adjusted(m_focusMargin + 2, 0, -(m_focusMargin + 2), 0);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    p.setFont(m_font);

    const Face face = ChosenFace();
    const QImage* picture = nullptr;
    switch (face) {
    case Face::Normal:
        picture = &m_normal;
        break;
    case Face::Down:
        picture = &m_down;
        break;
    case Face::Over:
        picture = &m_over;
        break;
    case Face::Disabled:
        picture = &m_disabled;
        break;
    case Face::Focus:
        picture = &m_focus;
        break;
    case Face::ButtonFace:
        break;
    }
    if (picture)
        drawSkin(p, *picture, item);
    else
        p.fillRect(item, sysc::buttonFace());

    if (!isEnabled()) {
        if (m_border)
            drawEdge(p, item, true);
        // Embossed caption.
        const QRect lit = m_check ? caption.translated(1, 1) : caption;
        // A light copy is drawn first and the grey one over it, one pixel up and left, so the
        // light shows as a rim below and right.
        p.setPen(sysc::buttonHighlight());
        p.drawText(lit, flags, text());
        p.setPen(sysc::grayText());
        p.drawText(lit.translated(-1, -1), flags, text());
        return;
    }
    const bool down = isDown() || m_check;
    if (down)
        caption.translate(1, 1);
    if (m_border)
        drawEdge(p, item, !down);
    if (hasFocus() && m_focusMargin > 0) {
        p.setPen(QPen(sysc::windowText(), 1, Qt::DotLine));
        // The outline from drawRect() runs one pixel past the right and bottom of its rectangle,
        // hence the extra 1.
        p.drawRect(item.adjusted(m_focusMargin, m_focusMargin, -m_focusMargin - 1, -m_focusMargin - 1));
    }
    p.setPen(CaptionColour());
    p.drawText(caption, flags, text());
}

void CxSkinButton::enterEvent(QEnterEvent*)
{
    if (!m_pressed) {
        m_hover = true;
        update();
    }
}

void CxSkinButton::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void CxSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Hover ends with the press and is not restored on release; the pointer has to enter the
        // button again.
        m_hover = false;
        m_pressed = true;
        if (m_autoRepeat)
            m_repeatTimer.start();
    }
    QAbstractButton::mousePressEvent(event);
    update();
}

// The second press of a quick pair counts as a full press, so fast clicking toggles a check box
// each time.
void CxSkinButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The mark changes before the base class handles the release, because that emits clicked()
        // and sends the command: a receiver asking GetCheck() must see the new state.
        const bool inside = hitButton(event->position().toPoint());
        if (inside && m_kind == Kind::CheckBox)
            SetCheck(m_check ? 0 : 1);
        else if (inside && m_kind == Kind::Radio)
            SetCheck(1);
        m_pressed = false;
        if (m_autoRepeat)
            m_repeatTimer.stop();
    }
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void CxSkinButton::focusOutEvent(QFocusEvent* event)
{
    // Losing focus drops the press without a click and stops the repeats, as the release may never
    // arrive here.
    if (m_pressed) {
        m_pressed = false;
        setDown(false);
        m_repeatTimer.stop();
    }
    QAbstractButton::focusOutEvent(event);
}

void CxSkinButton::keyPressEvent(QKeyEvent* event)
{
    // Check boxes and radios change on key down and return before the base class can press the
    // button. Repeats of a held key are excluded, or the mark would flicker.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (m_kind == Kind::CheckBox) {
            SetCheck(m_check ? 0 : 1);
            return;
        }
        if (m_kind == Kind::Radio) {
            SetCheck(1);
            return;
        }
    }
    QAbstractButton::keyPressEvent(event);
}

void CxSkinButton::onRepeat()
{
    const int id = ctl::controlId(this);
    if (plat::MessageTarget* t = ctl::controlChannelOf(this, m_repeatTarget))
        t->post(ctl::WM_USER_AUTO_REPEAT, static_cast<ctl::WParam>(id), m_repeatValue);
    // Emitted even when no channel was found; the id is -1 if none was set.
    emit autoRepeated(id, m_repeatValue);
}
