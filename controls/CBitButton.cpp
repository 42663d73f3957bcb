/*
 * Flags for check, hover, press and highlight are reduced by currentLook to one picture, font and
 * colour. Both syncSize and paintEvent take the picture from there, so the widget's size follows
 * what is drawn, and a state change is normally followed by syncSize and then a repaint. Clicks
 * arrive through the clicked signal of QAbstractButton; onClicked updates the check state before
 * it tells the message target. Check boxes and radio buttons skip the pictures and are drawn by
 * paintSystemKind.
 */
#include "controls/CBitButton.h"

#include "controls/ControlCursor.h"
#include "controls/KeyFlags.h"
#include "platform/Trace.h"
#include "res/Skin.h"
#include "res/SkinPaint.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
QColor colourOrBlack(const QColor& c)
{
    return c.isValid() ? c : QColor(0, 0, 0);
}

} // namespace

CBitButton::CBitButton(QWidget* parent, int controlId, unsigned style)
    : QAbstractButton(parent)
    , m_notify(this)
{
    ctl::setControlId(this, controlId);
    // BS_CENTER is the left and right alignment bits together, so it doubles as the mask. Both
    // bits or neither give a centred caption.
    const unsigned horizontal = style & winstyle::BS_CENTER;
    if (horizontal == winstyle::BS_LEFT)
        m_alignment = winstyle::DT_LEFT;
    else if (horizontal == winstyle::BS_RIGHT)
        m_alignment = winstyle::DT_RIGHT;
    else
        m_alignment = winstyle::DT_CENTER;
    const unsigned type = style & 0xF;
    // The bit test alone would also accept BS_OWNERDRAW, as 0xB & 3 is 3, so that type is excluded
    // by name and keeps the picture look.
    if ((type & winstyle::BS_AUTOCHECKBOX) == winstyle::BS_AUTOCHECKBOX && type != winstyle::BS_OWNERDRAW
        && type != winstyle::BS_AUTORADIOBUTTON)
        m_kind = KindCheckBox;
    else if (type == winstyle::BS_AUTORADIOBUTTON)
        m_kind = KindRadio;
    // Hover starts in mouseMoveEvent, which without tracking would run only while a mouse button
    // is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    plat::trace("loading from IDC_HAND\n");
    plat::trace("loading from winhlp32\n");
    ctlcursor::applyHandCursor(this, m_handCursor);
    for (QColor& c : m_colours)
        c = QColor(0, 0, 0);
    for (QColor& c : m_coloursChecked)
        c = QColor(0, 0, 0);
    m_disabledColour = QColor(0, 0, 0);
    m_linkClickTimer.setSingleShot(true);
    m_linkClickTimer.setInterval(kLinkClickTimerMs);
    // A single click of the link button is reported late: the press starts the timer and a double
    // click within 200 ms stops it, so the owner gets one report or the other. A slower second
    // press finds the single click already posted.
    connect(&m_linkClickTimer, &QTimer::timeout, this,
        [this] { m_notify.post(ctl::WM_USER_LINK_CLICK, ctl::kLinkClickSingle, 0); });
    connect(this, &QAbstractButton::clicked, this, &CBitButton::onClicked);
}

CBitButton::~CBitButton() = default;

// The check state changes before the command is sent, so an owner that calls GetCheck in its
// handler reads the new state. A radio button only ever turns on here, and an owner-drawn button
// keeps its check until SetCheck is called.
void CBitButton::onClicked()
{
    if (m_kind == KindCheckBox)
        m_check = m_check ? 0 : 1;
    else if (m_kind == KindRadio)
        m_check = 1;
    m_notify.sendCommand(winstyle::BN_CLICKED);
}

// A checked id of 0 falls back to the unchecked picture of the same state: SetBitmaps(10, 11, 12,
// 20) leaves 20, 11, 12 for the checked states. The highlight slots are not touched.
void CBitButton::SetBitmaps(int normal, int hover, int pressed, int checkedNormal, int checkedHover, int checkedPressed)
{
    m_bmp[0] = normal;
    m_bmp[1] = hover;
    m_bmp[2] = pressed;
    m_bmpChecked[0] = checkedNormal ? checkedNormal : normal;
    m_bmpChecked[1] = checkedHover ? checkedHover : hover;
    m_bmpChecked[2] = checkedPressed ? checkedPressed : pressed;
    syncSize();
    redraw();
}

// Must follow SetBitmaps, which would overwrite these three slots again.
void CBitButton::SetCheckedBitmaps(int id)
{
    m_bmpChecked[0] = m_bmpChecked[1] = m_bmpChecked[2] = id;
    syncSize();
    redraw();
}

void CBitButton::SetDisabledBitmaps(int unchecked, int checked)
{
    m_disabledUnchecked = unchecked;
    m_disabledChecked = checked;
    syncSize();
    redraw();
}

// Stores the ids without resizing or repainting; set them before SetHighlight(true), which does
// both.
void CBitButton::SetHighlightBitmaps(int unchecked, int checked)
{
    m_bmp[3] = unchecked;
    m_bmpChecked[3] = checked;
}

void CBitButton::SetTextColors(const QColor& normal, const QColor& hover, const QColor& pressed,
    const QColor& checkedNormal, const QColor& checkedHover, const QColor& checkedPressed)
{
    m_colours[0] = colourOrBlack(normal);
    m_colours[1] = colourOrBlack(hover);
    m_colours[2] = colourOrBlack(pressed);
    m_coloursChecked[0] = colourOrBlack(checkedNormal);
    m_coloursChecked[1] = colourOrBlack(checkedHover);
    m_coloursChecked[2] = colourOrBlack(checkedPressed);
    redraw();
}

// The pointers are kept, not the fonts, so each font must outlive its use by this button. A null
// entry makes paintEvent use the widget's own font.
void CBitButton::SetFonts(const QFont* normal, const QFont* hover, const QFont* pressed, const QFont* checkedNormal,
    const QFont* checkedHover, const QFont* checkedPressed)
{
    m_fonts[0] = normal;
    m_fonts[1] = hover;
    m_fonts[2] = pressed;
    m_fontsChecked[0] = checkedNormal ? checkedNormal : normal;
    m_fontsChecked[1] = checkedHover ? checkedHover : hover;
    m_fontsChecked[2] = checkedPressed ? checkedPressed : pressed;
    redraw();
}

void CBitButton::SetDisabledTextColor(const QColor& c)
{
    m_disabledColour = colourOrBlack(c);
    redraw();
}
void CBitButton::SetDisabledFont(const QFont* f)
{
    m_disabledFont = f;
    redraw();
}
void CBitButton::SetDisabledTextFormat(unsigned dtFlags)
{
    m_disabledFormat = dtFlags;
    redraw();
}
void CBitButton::SetDisabledTextIndent(int pixels)
{
    m_disabledIndent = pixels;
    redraw();
}

void CBitButton::SetTextOffset(bool on, int pixels)
{
    m_topOffsetMode = on;
    m_topOffset = pixels;
    redraw();
}

// The linked buttons are not owned and must stay alive while linked. They light up and go dark
// with this one as long as it is unchecked.
void CBitButton::SetLinkedButtons(CBitButton* first, CBitButton* second)
{
    m_linked[0] = first;
    m_linked[1] = second;
}

void CBitButton::SetHighlight(bool on)
{
    if (m_highlight == on)
        return;
    m_highlight = on;
    syncSize();
    redraw();
}

void CBitButton::SetCheck(int check)
{
    m_check = check;
    // Partners lit while this button was unchecked stay lit if it gets checked before the pointer
    // leaves, because leaveEvent skips them then. Clearing the check puts them out.
    if (check == 0)
        for (CBitButton* b : m_linked)
            if (b)
                b->SetHover(false);
    syncSize();
    redraw();
}

// Does not pass the state on to this button's own partners, so two buttons linked to each other
// cannot call back and forth without end.
void CBitButton::SetHover(bool on)
{
    m_hover = on;
    syncSize();
    redraw();
}

void CBitButton::SetUseHandCursor(bool on)
{
    m_handCursor = on;
    ctlcursor::applyHandCursor(this, on);
}

// Hiding also drops the links, so they must be set again after the button is shown. Any command
// other than SW_HIDE shows it.
void CBitButton::ShowWindow(int command)
{
    if (command == winstyle::SW_HIDE) {
        m_linked[0] = nullptr;
        m_linked[1] = nullptr;
    }
    setVisible(command != winstyle::SW_HIDE);
}

// Disabled wins over everything, then the check picks the set, then hover and press pick the slot.
// Highlight replaces just the resting picture; font and colour stay those of the normal state. A
// checked, highlighted button under the pointer thus shows m_bmpChecked[1], not slot 3.
CBitButton::StateLook CBitButton::currentLook() const
{
    if (!isEnabled())
        return { m_check ? m_disabledChecked : m_disabledUnchecked, m_disabledFont, m_disabledColour };
    // The pressed look shows only while the pointer is also over the button.
    const int state = m_hover ? (m_pressedFlag ? 2 : 1) : 0;
    if (m_check) {
        const int bmp = state == 0 && m_highlight ? m_bmpChecked[3] : m_bmpChecked[state];
        return { bmp, m_fontsChecked[state], m_coloursChecked[state] };
    }
    const int bmp = state == 0 && m_highlight ? m_bmp[3] : m_bmp[state];
    return { bmp, m_fonts[state], m_colours[state] };
}

int CBitButton::CurrentBitmapId() const
{
    return currentLook().bitmap;
}

void CBitButton::syncSize()
{
    if (m_kind != KindOwnerDraw)
        return;
    const int id = CurrentBitmapId();
    if (!id)
        return;
    const QSize s = res::Skin::instance().size(id);
    // The comparison with the present size ends the loop through resizeEvent: resize calls it, it
    // calls syncSize again, and the sizes now match.
    if (s.isValid() && !s.isEmpty() && s != size())
        resize(s);
}

bool CBitButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void CBitButton::paintSystemKind(QPainter& p)
{
    // The plain check box / radio look with its caption beside the indicator.
    const int box = std::min(13, height());
    // Centres the indicator vertically: at height 20 the 13 pixel box starts at 3. A lower button
    // shrinks the box to its height.
    const QRect ind(0, (height() - box) / 2, box, box);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.setBrush(Qt::white);
    // The one pixel pen draws its right and bottom edge just past the rectangle, so the rectangle
    // is one smaller to keep the outline inside the box.
    if (m_kind == KindRadio)
        p.drawEllipse(ind.adjusted(0, 0, -1, -1));
    else
        p.drawRect(ind.adjusted(0, 0, -1, -1));
    if (m_check) {
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.setPen(Qt::NoPen);
        if (m_kind == KindRadio)
            p.drawEllipse(ind.adjusted(3, 3, -4, -4));
        else
            p.drawRect(ind.adjusted(3, 3, -4, -4));
    }
    p.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(109, 109, 109));
    p.drawText(rect().adjusted(box + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void CBitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_kind != KindOwnerDraw) {
        paintSystemKind(p);
        return;
    }
    const StateLook look = currentLook();
    if (look.bitmap) {
        const qreal ratio = devicePixelRatio();
        // Picture, size and pixel ratio together decide whether the cached copy still fits; a move
        // to a screen with another scale also renews it.
        if (m_cachedId != look.bitmap || m_cached.deviceIndependentSize() != QSizeF(size())
            || m_cached.devicePixelRatio() != ratio) {
            const QPixmap pm = res::Skin::instance().pixmap(look.bitmap, res::ResKind::Bitmap, ratio);
            if (pm.isNull() || pm.deviceIndependentSize() == QSizeF(size())) {
                m_cached = pm;
            } else {
                // Scaled in device pixels and then marked with the ratio: a 30 x 20 button at
                // ratio 2 gets a 60 x 40 pixmap that still covers 30 x 20. Without the mark it
                // would draw at twice the size.
                m_cached = pm.scaled(size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                m_cached.setDevicePixelRatio(ratio);
            }
            m_cachedId = look.bitmap;
        }
    }
    // With no picture in this state m_cached may still hold an earlier one, so the id is tested as
    // well.
    if (look.bitmap && !m_cached.isNull())
        p.drawPixmap(0, 0, m_cached);
    else
        p.fillRect(rect(), QColor(240, 240, 240)); // the system button face
    const QString caption = text();
    p.setFont(look.font ? *look.font : font());
    p.setPen(look.colour);
    // A disabled caption follows its own format and indent; m_alignment and the top offset do not
    // apply to it.
    if (!isEnabled()) {
        QRect r = rect();
        r.setLeft(r.left() + m_disabledIndent);
        p.drawText(
            r, winstyle::qtTextFlags(m_disabledFormat | winstyle::DT_VCENTER | winstyle::DT_SINGLELINE), caption);
        return;
    }
    if (caption.isEmpty())
        return;
    if (m_topOffsetMode) {
        QRect r = rect();
        r.setTop(r.top() + m_topOffset);
        p.drawText(r, winstyle::qtTextFlags(m_alignment | winstyle::DT_VCENTER | winstyle::DT_CENTER), caption);
    } else {
        p.drawText(rect(), winstyle::qtTextFlags(winstyle::DT_CENTER | winstyle::DT_VCENTER | winstyle::DT_SINGLELINE),
            caption);
    }
}

void CBitButton::mousePressEvent(QMouseEvent* e)
{
    if (ctl::controlId(this) == ctl::kIdStripLinkButton) {
        if (e->button() == Qt::RightButton)
            m_notify.post(ctl::WM_USER_LINK_CLICK, ctl::kLinkClickRight, 0);
        else if (e->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonPress)
            m_linkClickTimer.start();
    }
    if (e->button() == Qt::LeftButton) {
        m_pressedFlag = true;
        syncSize();
        update();
    }
    QAbstractButton::mousePressEvent(e);
}

void CBitButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        // The default handler calls mousePressEvent, so the second press of a fast right double
        // click is still reported as a right click.
        QAbstractButton::mouseDoubleClickEvent(e);
        return;
    }
    if (ctl::controlId(this) == ctl::kIdStripLinkButton) {
        m_linkClickTimer.stop();
        m_notify.post(ctl::WM_USER_LINK_CLICK, ctl::kLinkClickDouble, 0);
    }
    // The second press of a double click shows pressed but is no second click: an
    // owner-drawn button reports it as a double click, which no owner handles.
    m_pressedFlag = true;
    update();
    e->accept();
}

void CBitButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Cleared before the base call, which emits clicked, so click handlers already find the
        // button released.
        m_pressedFlag = false;
        syncSize();
        update();
    }
    QAbstractButton::mouseReleaseEvent(e);
}

void CBitButton::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_hover) {
        m_hover = true;
        if (!m_check)
            for (CBitButton* b : m_linked)
                if (b)
                    b->SetHover(true);
        syncSize();
        update();
    }
    const QPoint p = e->position().toPoint();
    // Repeated events at an unchanged position are dropped, so the owner hears of real movement
    // only.
    if (m_hoverNotify && rect().contains(p) && p != m_lastMouse) {
        m_lastMouse = p;
        m_notify.send(ctl::WM_USER_HOVER, ctl::mouseKeyFlags(e->buttons(), e->modifiers()),
            static_cast<ctl::LParam>(ctl::controlId(this)));
    }
    QAbstractButton::mouseMoveEvent(e);
}

void CBitButton::leaveEvent(QEvent* e)
{
    m_hover = false;
    syncSize();
    update();
    if (!m_check)
        for (CBitButton* b : m_linked)
            if (b)
                b->SetHover(false);
    QAbstractButton::leaveEvent(e);
}

void CBitButton::resizeEvent(QResizeEvent* e)
{
    QAbstractButton::resizeEvent(e);
    // The picture decides the size, whatever rectangle the template gave.
    syncSize();
}

void CBitButton::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::EnabledChange) {
        syncSize();
        update();
    }
    QAbstractButton::changeEvent(e);
}
