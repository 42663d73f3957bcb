/*
 * Keeps the item texts, the current index and the caption in the button itself and mirrors the
 * texts into the popup's list once that exists. A pick comes back through the callback given in
 * Create, and a wheel turn goes to OnWheel; both pass through SetCurSel and then post the index.
 * m_cur is either LB_ERR or a valid index into m_items, and the code that reads m_items[m_cur]
 * depends on it. Painting derives picture, caption and colour from the current flags.
 */
#include "controls/CComBoxBtn.h"

#include "controls/CDropBtnList.h"
#include "controls/CDropBtnWnd.h"
#include "controls/ControlCursor.h"
#include "controls/KeyFlags.h"
#include "controls/SkinFont.h"
#include "controls/SystemColours.h"
#include "controls/UiState.h"
#include "res/Skin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kFontHeight = 14;
constexpr int kCaptionLeft = 5;
constexpr int kCaptionRight = 20; // room for the arrow of the picture
} // namespace

CComBoxBtn::CComBoxBtn(QWidget* parent)
    : QWidget(parent)
{
    m_normalFont = skinfont::arial(kFontHeight, 400);
    m_hoverFont = m_normalFont;
    setMouseTracking(true);
    // A click must not take the focus: the open list would lose it and close
    // before the click is seen, and the click would open it again.
    setFocusPolicy(Qt::TabFocus);
    ctlcursor::applyHandCursor(this, m_handCursor);
}

CComBoxBtn::~CComBoxBtn() = default;

bool CComBoxBtn::Create(void* ownerData, int notifyId)
{
    // The popup width is recorded here, so a resize by SetBitmaps has to come first if the list is
    // to be as wide as the picture.
    m_popupWidth = width();
    if (!m_popup)
        m_popup = std::make_unique<CDropBtnWnd>();
    if (!m_popup->Create(this, [this](int index) { OnPicked(index); }))
        return false;
    m_popup->List()->SetListFont(m_normalFont);
    // Strings added before the popup existed are in m_items only and are copied over now; from
    // here on AddString feeds both.
    for (const QString& s : std::as_const(m_items))
        m_popup->List()->AddString(s);
    m_ownerData = ownerData;
    m_notifyId = notifyId;
    return true;
}

CDropBtnList* CComBoxBtn::List() const
{
    return m_popup ? m_popup->List() : nullptr;
}

void CComBoxBtn::SetBitmaps(int normal, int hover)
{
    m_normalBitmap = normal;
    m_hoverBitmap = hover;
    const QSize size = res::Skin::instance().size(normal);
    if (size.isValid() && !size.isEmpty())
        resize(size);
    update();
}

void CComBoxBtn::SetDisabledBitmap(int id)
{
    m_disabledBitmap = id;
    update();
}

int CComBoxBtn::AddString(const QString& text)
{
    m_items << text;
    if (CDropBtnList* list = List())
        list->AddString(text);
    return static_cast<int>(m_items.size()) - 1;
}

void CComBoxBtn::ResetContent()
{
    m_items.clear();
    m_cur = LB_ERR;
    if (CDropBtnList* list = List())
        list->ResetContent();
}

int CComBoxBtn::GetCurSel() const
{
    return m_cur;
}
int CComBoxBtn::GetCount() const
{
    return static_cast<int>(m_items.size());
}

QString CComBoxBtn::GetItemText(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[index] : QString();
}

void CComBoxBtn::SetCurSel(int index)
{
    if (index < 0 || index >= GetCount()) {
        // The caption keeps its last text; only the selection is dropped.
        m_cur = LB_ERR;
        repaint();
        return;
    }
    m_cur = index;
    m_caption = m_items[index];
    if (CDropBtnList* list = List()) {
        // Keeps the list from announcing a row change that did not come from the user.
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
    }
    repaint();
}

void CComBoxBtn::EnableWindow(bool enable)
{
    if (m_showNull && enable && m_cur != LB_ERR)
        m_caption = m_items[m_cur];
    setEnabled(enable);
    update();
}

bool CComBoxBtn::IsDroppedDown() const
{
    return m_popup && m_popup->isVisible();
}

int CComBoxBtn::ListHeight() const
{
    const int itemHeight = List() ? List()->ItemHeight() : CDropBtnList::kInitialItemHeight;
    // Five items of 16 pixels give 80; ten would give 160 and are held at 130, and the list
    // scrolls.
    int height = kMaxPopupHeight;
    if (GetCount() > 0 && GetCount() * itemHeight < height)
        height = GetCount() * itemHeight;
    return height;
}

QRect CComBoxBtn::PopupRect(const QRect& button, const QRect& workArea, int popupWidth, int listHeight)
{
    // The border adds a pixel above and below. A button at y 200, 24 high, with a list of 80 gets
    // a popup from 223 to 304. At y 700 that would end at 804, so in a work area ending at 731 it
    // moves to 618 to 699.
    const int outer = listHeight + 2;
    QRect r(button.left(), button.bottom(), popupWidth, outer); // overlaps the bottom edge by one pixel
    if (r.bottom() > workArea.bottom())
        r.moveBottom(button.top() - 1); // flipped: ends where the button starts
    return r;
}

void CComBoxBtn::ShowDropDown()
{
    if (!m_popup && !Create(m_ownerData, m_notifyId))
        return;
    const QRect button(mapToGlobal(QPoint(0, 0)), size());
    QRect work = m_workArea.value_or(QRect());
    if (!m_workArea) {
        QScreen* s = screen();
        work = s ? s->availableGeometry() : QRect(0, 0, 1282, 732);
    }
    const QRect r = PopupRect(button, work, m_popupWidth > 0 ? m_popupWidth : width(), ListHeight());
    m_popup->setAttribute(Qt::WA_NoMouseReplay, false);
    m_popup->setGeometry(r);
    if (m_cur != LB_ERR) {
        const QSignalBlocker block(m_popup->List());
        m_popup->List()->setCurrentRow(m_cur);
    }
    m_popup->show();
    // The list hides the popup when it loses the focus, so it has to hold the focus for that to
    // work.
    m_popup->List()->setFocus();
}

void CComBoxBtn::HideDropDown()
{
    if (m_popup)
        m_popup->hide();
}

void CComBoxBtn::OnPicked(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // The selection is set before the message goes out, so a receiver asking for GetCurSel gets
    // the new index.
    SetCurSel(index);
    if (CDropBtnList* list = List())
        list->SetLastPick(index);
    m_notifier.post(ctl::WM_USER_ITEM_PICKED, static_cast<ctl::WParam>(m_notifyId), index);
}

void CComBoxBtn::OnWheel(int delta)
{
    if (GetCount() == 0)
        return;
    // Small turns add up until a full notch: three deltas of -40 reach -120 and move one item
    // down. A single -240 is clamped and also moves only one. Turning back first takes away from
    // what has gathered. At either end of the list the index stays, but it is posted all the same.
    m_wheel = std::clamp(m_wheel + delta, -kWheelNotch, kWheelNotch);
    int index;
    if (m_wheel == -kWheelNotch)
        index = std::min(m_cur + 1, GetCount() - 1);
    else if (m_wheel == kWheelNotch)
        index = std::max(m_cur - 1, 0);
    else
        return;
    index = std::max(index, 0);
    SetCurSel(index);
    m_notifier.post(ctl::WM_USER_ITEM_PICKED, static_cast<ctl::WParam>(m_notifyId), index);
    m_wheel = 0;
}

int CComBoxBtn::CurrentBitmap() const
{
    if (!isEnabled())
        return m_disabledBitmap;
    return m_hover ? m_hoverBitmap : m_normalBitmap;
}

QString CComBoxBtn::Caption() const
{
    // A list with no choice to offer (a 6 dB/Oct filter's family) shows no caption
    // while disabled: a "NULL" there read as a value the user had picked.
    if (!isEnabled() && m_showNull)
        return QString();
    return m_caption;
}

QColor CComBoxBtn::CaptionColour() const
{
    // The order is the priority: disabled beats hover, and hover beats both reasons for the alert
    // colour.
    if (!isEnabled())
        return m_disabledColour;
    if (m_hover)
        return m_hoverColour;
    if (m_alert)
        return m_alertColour;
    if (ctl::controlId(this) == kSourceTypeListId && uistate::sourceHighlight())
        return m_alertColour;
    return m_normalColour;
}

void CComBoxBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int id = CurrentBitmap();
    const QPixmap pm = id ? res::skinPixmap(id, devicePixelRatio()) : QPixmap();
    if (!pm.isNull())
        painter.drawPixmap(rect(), pm);
    else
        painter.fillRect(rect(), sysc::buttonFace());
    const QString caption = Caption();
    if (!caption.isEmpty()) {
        painter.setFont(isEnabled() && m_hover ? m_hoverFont : m_normalFont);
        painter.setPen(CaptionColour());
        // In a button 100 wide the caption is centred between x 5 and 79, clear of the arrow.
        painter.drawText(
            rect().adjusted(kCaptionLeft, 0, -kCaptionRight, 0), Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
}

void CComBoxBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_hover = false;
    if (IsDroppedDown()) {
        if (!m_popup->geometry().contains(event->globalPosition().toPoint()))
            HideDropDown();
    } else {
        ShowDropDown();
    }
    update();
}

void CComBoxBtn::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_hover) {
        m_hover = true;
        update();
    }
    const QPoint p = event->position().toPoint();
    // A move reported again at the same point sends nothing.
    if (m_hoverNotify && p != m_lastPoint) {
        m_lastPoint = p;
        if (IsDroppedDown()) {
            if (!m_popup->List()->hasFocus()) {
                m_notifier.send(ctl::WM_USER_HOVER, static_cast<ctl::WParam>(-1), ctl::controlId(this));
                m_popup->List()->setFocus();
            }
        } else if (!hasFocus()) {
            m_notifier.send(
                ctl::WM_USER_HOVER, ctl::mouseKeyFlags(event->buttons(), event->modifiers()), ctl::controlId(this));
        }
    }
}

void CComBoxBtn::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void CComBoxBtn::focusOutEvent(QFocusEvent* event)
{
    m_hover = false;
    update();
    QWidget::focusOutEvent(event);
}

void CComBoxBtn::wheelEvent(QWheelEvent* event)
{
    OnWheel(event->angleDelta().y());
    event->accept();
}

void CComBoxBtn::changeEvent(QEvent* event)
{
    // Catches a setEnabled that bypasses EnableWindow, also one passed down from a parent.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
