/*
 * Paints a button from one PNG per state, tracking hover, press and check in its own members. The
 * loaders fill image slots. At each repaint ShownSlot picks the slot for the current state,
 * ResolvedSlot steps back to one that has an image, and StateImage turns, scales and caches that
 * picture. Hover arrives through a short single-shot timer and is passed to two linked buttons
 * while this one is unchecked. Set the rotation before LoadImages or LoadTwoImages, since these
 * fix the button size that the other sets are scaled to.
 */
#include "controls/CBtnPng.h"

#include "controls/ControlCursor.h"
#include "controls/KeyFlags.h"
#include "controls/UiState.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

CBtnPng::CBtnPng(QWidget* parent, Kind kind)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setMouseTracking(true);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kHoverDelayMs);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CBtnPng::OnMouseHover);
    connect(this, &QAbstractButton::clicked, this, [this] { m_notifier.sendCommand(0); });
    ctlcursor::applyHandCursor(this, m_handCursor);
}

CBtnPng::~CBtnPng() = default;

void CBtnPng::dropCache()
{
    // Every slot goes, not just the reloaded one: a loader may change the image size next, and the
    // cached pictures were scaled to the old one.
    for (QImage& img : m_cache)
        img = QImage();
}

void CBtnPng::load(Slot slot, int id)
{
    m_present[slot] = m_images[slot].Load(id, devicePixelRatio());
    dropCache();
}

void CBtnPng::takeSizeFrom(Slot slot)
{
    const PngResourceImage& img = m_images[slot];
    m_imageSize = !img.IsLoaded() ? QSize(0, 0) : img.LayoutSize();
    // Odd types are quarter turns, so width and height swap: a 40x20 image of type 1 gives a 20x40
    // button.
    if (m_rotateFlip % 2 == 1)
        m_imageSize.transpose();
    resize(m_imageSize);
    raise();
}

void CBtnPng::LoadImages(int normal, int hover, int pressed)
{
    load(Normal, normal);
    load(Hover, hover);
    load(Pressed, pressed);
    takeSizeFrom(Normal);
    update();
}

void CBtnPng::LoadCheckedImages(int normal, int hover, int pressed)
{
    load(CheckedNormal, normal);
    load(CheckedHover, hover);
    load(CheckedPressed, pressed);
    update();
}

void CBtnPng::LoadTwoImages(int first, int second)
{
    load(DisabledUnchecked, first);
    load(DisabledChecked, second);
    takeSizeFrom(DisabledUnchecked);
    update();
}

void CBtnPng::LoadChineseImages(
    int normal, int hover, int pressed, int checkedNormal, int checkedHover, int checkedPressed)
{
    load(CnNormal, normal);
    load(CnHover, hover);
    load(CnPressed, pressed);
    load(CnCheckedNormal, checkedNormal);
    load(CnCheckedHover, checkedHover);
    load(CnCheckedPressed, checkedPressed);
    m_chineseSet = true;
    update();
}

void CBtnPng::SetCheck(int check)
{
    check = check ? 1 : 0;
    if (check == m_check)
        return;
    m_check = check;
    // Leaving a checked button does not touch the linked ones, so a hover they got before the
    // check is cleared here.
    if (!check)
        for (auto& b : m_linked)
            if (b)
                b->SetHover(false);
    update();
}

void CBtnPng::SetHover(bool on)
{
    // Not passed on to this button's own links, so two buttons linked to each other cannot call
    // back and forth.
    m_hover = on;
    update();
}

void CBtnPng::SetLinkedButtons(CBtnPng* first, CBtnPng* second)
{
    m_linked[0] = first;
    m_linked[1] = second;
}

void CBtnPng::SetRotateFlip(int type)
{
    m_rotateFlip = (type >= 0 && type <= 7) ? type : 0;
    dropCache();
    update();
}

void CBtnPng::ShowWindow(bool show)
{
    if (!show) {
        // Hiding forgets the links; SetLinkedButtons must be called again after the button is
        // shown.
        m_linked[0] = nullptr;
        m_linked[1] = nullptr;
    }
    update();
    setVisible(show);
}

void CBtnPng::SetHandCursor(bool on)
{
    m_handCursor = on;
    ctlcursor::applyHandCursor(this, on);
}

CBtnPng::Slot CBtnPng::ShownSlot() const
{
    Slot s;
    if (!isEnabled())
        return m_check ? DisabledChecked : DisabledUnchecked;
    // The pressed picture needs hover as well as the press; a press without hover shows the plain
    // one.
    if (m_check)
        s = m_hover && m_pressed ? CheckedPressed : m_hover ? CheckedHover : CheckedNormal;
    else
        s = m_hover && m_pressed ? Pressed : m_hover ? Hover : Normal;
    // The Chinese slots repeat the order of the first six, so a fixed offset of 8 maps
    // CheckedHover (4) to CnCheckedHover (12). Disabled states have returned above and have no
    // Chinese twin.
    if (m_chineseSet && uistate::chinese())
        s = static_cast<Slot>(s + (CnNormal - Normal));
    return s;
}

std::optional<CBtnPng::Slot> CBtnPng::ResolvedSlot(Slot slot) const
{
    // The state pictures are rendered in slot order and a state without an image
    // keeps what the one before it rendered. The Chinese set is rendered only
    // when it is present.
    for (int s = slot; s >= 0; --s) {
        if (s >= CnNormal && !m_chineseSet)
            continue;
        if (m_present[s])
            return static_cast<Slot>(s);
    }
    return std::nullopt;
}

QImage CBtnPng::StateImage(Slot slot) const
{
    const auto resolved = ResolvedSlot(slot);
    if (!resolved)
        return {};
    // Cached under the resolved slot, so states that fall back to the same image share one
    // picture.
    QImage& cached = m_cache[*resolved];
    if (cached.isNull()) {
        QImage img = m_images[*resolved].GetBitmap();
        const qreal ratio = img.devicePixelRatio();
        if (m_rotateFlip != 0) {
            QTransform t;
            // Type 5 gives 5 % 4 = 1, a turn of 90 degrees, and is then mirrored as it is at least
            // 4.
            t.rotate(90.0 * (m_rotateFlip % 4));
            img = img.transformed(t);
            if (m_rotateFlip >= 4)
                img = img.mirrored(true, false);
            img.setDevicePixelRatio(ratio);
        }
        // The image size is in layout units but img.size() is in device pixels: 40x20 at ratio 1.5
        // must compare with 60x30.
        const QSize pixels = ratio == 1.0 ? m_imageSize : m_imageSize * ratio;
        if (!m_imageSize.isEmpty() && img.size() != pixels) {
            img = img.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            img.setDevicePixelRatio(ratio);
        }
        cached = img;
    }
    return cached;
}

void CBtnPng::paintEvent(QPaintEvent*)
{
    if (m_kind != Kind::OwnerDrawn)
        return;
    const QImage img = StateImage(ShownSlot());
    if (img.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), img);
}

void CBtnPng::OnMouseHover()
{
    if (!m_hover) {
        // update() only schedules the paint, so it runs after m_hover is set below.
        update();
        if (!m_check)
            for (auto& b : m_linked)
                if (b)
                    b->SetHover(true);
    }
    m_hover = true;
}

void CBtnPng::OnMouseLeave()
{
    // A timer still pending would otherwise set the hover after the pointer has left.
    m_hoverTimer.stop();
    m_hover = false;
    update();
    if (!m_check)
        for (auto& b : m_linked)
            if (b)
                b->SetHover(false);
}

void CBtnPng::enterEvent(QEnterEvent*)
{
    m_hoverTimer.start();
}

void CBtnPng::leaveEvent(QEvent*)
{
    OnMouseLeave();
}

void CBtnPng::mouseMoveEvent(QMouseEvent* event)
{
    // Starts the hover again if SetHover(false), say from a linked button, cleared it while the
    // pointer stayed inside.
    if (!m_hover && !m_hoverTimer.isActive())
        m_hoverTimer.start();
    const QPoint p = event->position().toPoint();
    if (m_hoverNotify && p != m_lastPoint) {
        m_lastPoint = p;
        m_notifier.send(
            ctl::WM_USER_HOVER, ctl::mouseKeyFlags(event->buttons(), event->modifiers()), ctl::controlId(this));
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CBtnPng::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void CBtnPng::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base class runs, because that emits clicked and its handlers should find
    // IsPressed() false.
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QAbstractButton::mouseReleaseEvent(event);
}
