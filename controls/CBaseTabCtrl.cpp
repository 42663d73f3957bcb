#include "controls/CBaseTabCtrl.h"

#include "controls/ControlCursor.h"
#include "controls/SystemColours.h"
#include "platform/Trace.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kRowTop = 2; // the tab row starts two pixels below the top
constexpr int kFirstTabX = 2;
constexpr int kTextPadding = 6; // left and right of a tab's text
constexpr int kTabExtraHeight = 6;
constexpr int kDisplayMargin = 4;

} // namespace

CBaseTabCtrl::CBaseTabCtrl(int drawStyle, QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    if (drawStyle >= kStyleSystem && drawStyle <= kStyleOwnerAll)
        m_drawStyle = drawStyle;
    m_ownerDrawFixed = m_drawStyle != kStyleSystem;
}

CBaseTabCtrl::~CBaseTabCtrl() = default;

void CBaseTabCtrl::SetBkgndColor(const QColor& colour)
{
    m_background = colour;
    update();
}

QColor CBaseTabCtrl::BkgndColor() const
{
    return m_background.isValid() ? m_background : sysc::buttonFace();
}

bool CBaseTabCtrl::EnableDraw(int style)
{
    if (style < kStyleSystem || style > kStyleOwnerAll)
        return false;
    m_drawStyle = style;
    m_ownerDrawFixed = style != kStyleSystem;
    update();
    return true;
}

int CBaseTabCtrl::InsertItem(int index, const QString& text, int image)
{
    const int at = std::clamp(index, 0, GetItemCount());
    m_items.insert(at, Item { text, image });
    if (m_current < 0)
        m_current = 0;
    else if (at <= m_current && GetItemCount() > 1)
        ++m_current;
    update();
    return at;
}

void CBaseTabCtrl::DeleteAllItems()
{
    m_items.clear();
    m_current = -1;
    update();
}

QString CBaseTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[index].text : QString();
}

int CBaseTabCtrl::SetCurSel(int index)
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    const int previous = m_current;
    m_current = index;
    update();
    return previous;
}

void CBaseTabCtrl::SetItemSize(const QSize& size)
{
    m_itemSize = size;
    update();
}

int CBaseTabCtrl::tabHeight() const
{
    if (m_itemSize.height() > 0)
        return m_itemSize.height();
    return fontMetrics().height() + kTabExtraHeight;
}

QRect CBaseTabCtrl::GetItemRect(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    int x = kFirstTabX;
    for (int i = 0; i <= index; ++i) {
        const int w = m_itemSize.width() > 0 ? m_itemSize.width()
                                             : fontMetrics().horizontalAdvance(m_items[i].text) + 2 * kTextPadding;
        if (i == index)
            return QRect(x, kRowTop, w, tabHeight());
        x += w;
    }
    return {};
}

int CBaseTabCtrl::HitTest(const QPoint& pos) const
{
    for (int i = GetItemCount() - 1; i >= 0; --i)
        if (GetItemRect(i).contains(pos))
            return i;
    return -1;
}

QRect CBaseTabCtrl::DisplayRect() const
{
    const int rowBottom = kRowTop + tabHeight();
    return rect().adjusted(kDisplayMargin, rowBottom + 2, -kDisplayMargin, -kDisplayMargin);
}

QRect CBaseTabCtrl::tabsUnion() const
{
    QRect u;
    for (int i = 0; i < GetItemCount(); ++i)
        u = u.united(GetItemRect(i));
    return u;
}

void CBaseTabCtrl::DrawItem(const TabDrawItem&)
{
    plat::reportAssert("derived tab control draws its items", __FILE__, __LINE__);
}

void CBaseTabCtrl::DrawMainBorder(const TabDrawItem&)
{
    plat::reportAssert("derived tab control draws its border", __FILE__, __LINE__);
}

void CBaseTabCtrl::DrawItemBorder(const TabDrawItem&)
{
    plat::reportAssert("derived tab control draws its tab borders", __FILE__, __LINE__);
}

QColor CBaseTabCtrl::GetTabColor(bool)
{
    return QColor(255, 0, 0);
}

QColor CBaseTabCtrl::GetTabTextColor(bool)
{
    return sysc::windowText();
}

void CBaseTabCtrl::paintBackground(QPainter& painter)
{
    const QRect c = rect();
    const QColor bk = BkgndColor();
    painter.fillRect(c, sysc::buttonFace()); // the default erase
    const QRect u = tabsUnion();
    const int h = u.height();
    // Above the tabs, a strip at the left and the area right of the tabs.
    painter.fillRect(QRect(QPoint(c.left(), c.top()), QPoint(c.right(), (u.isNull() ? c.top() : u.top()) - 1)), bk);
    painter.fillRect(QRect(c.left(), c.top(), 2 - c.left(), h + 2), bk);
    const int right = c.left() + u.width() + 2;
    painter.fillRect(QRect(right, c.top(), c.right() + 1 - right, h + 2), bk);
}

void CBaseTabCtrl::paintSystemLook(QPainter& painter)
{
    // The plain look of a tab control: raised tabs on the button face and a
    // 3-D frame around the display area.
    const QRect frame = DisplayRect().adjusted(-kDisplayMargin + 1, -2, kDisplayMargin - 1, kDisplayMargin - 1);
    painter.setPen(sysc::buttonHighlight());
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(sysc::buttonShadow());
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        QRect r = GetItemRect(i);
        const bool selected = i == m_current;
        if (selected)
            r.adjust(-2, -2, 2, 0);
        if (m_ownerDrawFixed) {
            TabDrawItem item { &painter, i, selected, r };
            DrawItem(item);
            continue;
        }
        painter.fillRect(r, sysc::buttonFace());
        painter.setPen(sysc::buttonHighlight());
        painter.drawLine(r.bottomLeft(), r.topLeft());
        painter.drawLine(r.topLeft(), r.topRight());
        painter.setPen(sysc::buttonShadow());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.setPen(sysc::windowText());
        painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_items[i].text);
    }
}

void CBaseTabCtrl::PaintAll(QPainter& painter)
{
    paintBackground(painter);
    if (m_drawStyle != kStyleOwnerAll) {
        paintSystemLook(painter);
        return;
    }
    TabDrawItem border { &painter, -1, false, rect() };
    border.rect.setTop(DisplayRect().top() - 2);
    DrawMainBorder(border);
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (i == m_current)
            continue;
        TabDrawItem item { &painter, i, false, GetItemRect(i).adjusted(0, 0, 0, -2) };
        DrawItem(item);
        DrawItemBorder(item);
    }
    if (m_current >= 0 && m_current < GetItemCount()) {
        TabDrawItem item { &painter, m_current, true, GetItemRect(m_current).adjusted(0, -2, 0, 2) };
        DrawItem(item);
        DrawItemBorder(item);
    }
}

void CBaseTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintAll(painter);
}

void CBaseTabCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int tab = HitTest(event->position().toPoint());
    m_handArmed = tab >= 0 && tab != kSpacerTab && tab != m_current;
    ctlcursor::applyHandCursor(this, m_handArmed);
    if (tab < 0)
        QWidget::mouseMoveEvent(event);
}

void CBaseTabCtrl::leaveEvent(QEvent*)
{
    m_handArmed = false;
    setCursor(Qt::ArrowCursor);
}

void CBaseTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int tab = HitTest(event->position().toPoint());
    if (tab < 0 || tab == m_current)
        return;
    SetCurSel(tab);
    emit selectionChanged(tab);
}
