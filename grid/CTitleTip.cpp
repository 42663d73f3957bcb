/*
 * Lays a borderless window over a grid cell whose text is too wide, and passes the user's input
 * on. Show decides whether the tip is needed and then grabs the mouse, so that moves outside the
 * window arrive here too. A move out of the hover area, a click or a key press hides the tip,
 * which gives up the grab, and posts a copy of the event to the widget below or to the parent.
 * Positions come in as the parent's client coordinates, while m_hoverRect is kept relative to the
 * tip.
 */
#include "grid/CTitleTip.h"

#include "grid/GridWindow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
bool defaultAppHasFocus() { return QApplication::focusWidget() != nullptr; }
// The tooltip background (COLOR_INFOBK).
const QColor kInfoBk(255, 255, 225);
} // namespace

bool (*CTitleTip::s_appHasFocus)() = &defaultAppHasFocus;

CTitleTip::CTitleTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The program losing the keyboard focus takes the tip away.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now && isVisible())
            Hide();
    });
}

CTitleTip::~CTitleTip() = default;

// This is not the Qt parent: the tip stays a top-level window that its owner must destroy, and
// m_parent turns null if the grid goes first.
bool CTitleTip::Create(QWidget* parent)
{
    m_parent = parent;
    return parent != nullptr;
}

void CTitleTip::Show(QRect cellRect, const QString& text, int xOffset, const QRect* hoverRect, const QFont* font)
{
    if (!m_parent || cellRect.isEmpty())
        return;
    QWidget* client = m_parent;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_parent.data()))
        client = area->viewport();
    const QRect hover = hoverRect ? *hoverRect : cellRect;
    const QPoint screenTopLeft = client->mapToGlobal(QPoint(0, 0));
    // A tip already on screen keeps its text and place; only its hover area is replaced.
    if (isVisible()) {
        m_hoverRect = hover.translated(screenTopLeft - pos());
        return;
    }
    if (!s_appHasFocus())
        return;
    const QRect screenCell = cellRect.translated(screenTopLeft);
    m_text = QStringLiteral(" ") + text + QStringLiteral(" ");
    m_font = font ? *font : client->font();
    const int width = QFontMetrics(m_font).horizontalAdvance(m_text);
    QRect show(QPoint(screenCell.left() + xOffset, screenCell.top()),
               QPoint(screenCell.left() + xOffset + width + xOffset, screenCell.bottom()));
    // With a cell from 100 to 199 and xOffset 4, text 80 wide ends at 188, within the limit of
    // 195, so no tip appears; text 120 wide ends at 228 and is shown.
    if (show.right() <= screenCell.right() - xOffset)
        return; // it fits: nothing to show
    setGeometry(show);
    m_hoverRect = hover.translated(screenTopLeft - show.topLeft());
    show.moveTo(0, 0);
    QWidget::show();
    raise();
    grabMouse();
    update();
}

void CTitleTip::Hide()
{
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    hide();
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kInfoBk);
    p.setPen(Qt::black);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so it is shrunk to
    // keep the border inside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setFont(m_font);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

QWidget* CTitleTip::TargetAt(QPoint global) const
{
    // Callers hide the tip first so that the widget beneath can be found. Where the program has no
    // widget, the parent or its viewport gets the event.
    QWidget* w = QApplication::widgetAt(global);
    if (!w || w == this) {
        w = m_parent;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            w = area->viewport();
    }
    return w;
}

void CTitleTip::mouseMoveEvent(QMouseEvent* e)
{
    if (m_hoverRect.contains(e->position().toPoint()))
        return;
    const QPoint global = e->globalPosition().toPoint();
    Hide();
    if (QWidget* target = TargetAt(global)) {
        const QPointF local = target->mapFromGlobal(QPointF(global));
        // The event queue takes ownership of the posted event and deletes it after delivery.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseMove, local, QPointF(global), Qt::NoButton,
                                                            e->buttons(), e->modifiers()));
    }
}

void CTitleTip::mousePressEvent(QMouseEvent* e)
{
    const QPoint global = e->globalPosition().toPoint();
    Hide();
    if (QWidget* target = TargetAt(global)) {
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, local, QPointF(global),
                                                            e->button(), e->buttons(), e->modifiers()));
    }
}

void CTitleTip::keyPressEvent(QKeyEvent* e)
{
    Hide();
    if (m_parent)
        QCoreApplication::postEvent(m_parent, new QKeyEvent(e->type(), e->key(), e->modifiers(), e->text()));
}
