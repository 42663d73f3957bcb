/*
 * Puts a CGridCtrl on screen and feeds it input in the form of Win32-style handlers. Qt events
 * arrive here, are translated into virtual keys, MK_ flags and viewport points, and go to the
 * grid, which does the work and draws itself through OnDraw. Scrolling runs both ways:
 * SyncScrollBars copies the grid's state to the bars, and OnBarMoved reports bar movements back,
 * with m_syncing keeping the first from setting off the second. After DetachGrid the grid pointer
 * is null, so the handlers test it before use.
 */
#include "grid/GridWindow.h"

#include "controls/CMemDC.h"

#include "grid/CGridCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

using namespace grid;

GridWindow::GridWindow(CGridCtrl* grid, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_grid(grid)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt no longer clears the background before painting, so OnDraw has to cover the whole clip
    // box.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { OnBarMoved(SB_HORZ, v); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { OnBarMoved(SB_VERT, v); });
}

GridWindow::~GridWindow() = default;

// The viewport excludes the scroll bars, so this is the area the grid can really draw in.
QSize GridWindow::ClientSize() const
{
    return viewport()->size();
}

void GridWindow::SyncScrollBars()
{
    if (!m_grid)
        return;
    // setRange and setValue can emit valueChanged, which would otherwise come back through
    // OnBarMoved as if the user had scrolled.
    m_syncing = true;
    for (int bar : { SB_HORZ, SB_VERT }) {
        QScrollBar* sb = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
        const int max = m_grid->GetScrollMax(bar);
        const int page = m_grid->GetScrollPage(bar);
        // The grid's maximum counts the last page in, while a Qt bar's maximum is the furthest
        // position itself: maximum 999 with page 200 gives 800. A range of 0 to 0 lets the bar
        // hide.
        const int top = max > 0 ? std::max(0, max - page + 1) : 0;
        sb->setRange(0, top);
        sb->setPageStep(std::max(page, 1));
        sb->setValue(m_grid->GetScrollPosition(bar));
    }
    m_syncing = false;
}

// Arrow clicks, page clicks and drags all arrive as a new absolute position, so one code,
// SB_THUMBTRACK, serves for all of them.
void GridWindow::OnBarMoved(int bar, int value)
{
    if (m_syncing || !m_grid)
        return;
    if (bar == SB_HORZ)
        m_grid->OnHScroll(SB_THUMBTRACK, value);
    else
        m_grid->OnVScroll(SB_THUMBTRACK, value);
}

void GridWindow::paintEvent(QPaintEvent* e)
{
    if (!m_grid)
        return;
    const QRect clip = e->rect();
    QPainter screen(viewport());
    if (m_grid->GetDoubleBuffering() && !CMemDC::DrawsRecorded(&screen)) {
        // The whole clip box is painted off-screen first, then copied in one go.
        // As many pixels as the screen shows for the box (a scaled desktop shows more).
        const qreal ratio = viewport()->devicePixelRatio();
        // At ratio 1.5 a clip of 100 x 40 gets a buffer of 150 x 60 pixels; setting the ratio on
        // the buffer keeps the painter in logical units.
        QPixmap buffer(ratio == 1.0 ? clip.size() : clip.size() * ratio);
        buffer.setDevicePixelRatio(ratio);
        QPainter p(&buffer);
        // OnDraw works in viewport coordinates, so the clip's corner is moved to the buffer's
        // origin: a point at (30,20) lands at (0,0) when the clip starts there.
        p.translate(-clip.topLeft());
        p.setClipRect(clip);
        m_grid->OnDraw(&p, clip);
        // Painting on the buffer must end before the buffer is itself drawn.
        p.end();
        screen.drawPixmap(clip.topLeft(), buffer);
    } else {
        screen.setClipRect(clip);
        m_grid->OnDraw(&screen, clip);
    }
}

void GridWindow::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (m_grid)
        m_grid->OnSize(viewport()->size());
}

unsigned GridWindow::KeyFlags(Qt::KeyboardModifiers m)
{
    unsigned f = 0;
    if (m & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (m & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

void GridWindow::mousePressEvent(QMouseEvent* e)
{
    if (!m_grid)
        return;
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        m_grid->OnLButtonDown(KeyFlags(e->modifiers()), pt);
    else if (e->button() == Qt::RightButton)
        m_grid->OnRButtonDown(KeyFlags(e->modifiers()), pt);
}

void GridWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_grid && e->button() == Qt::LeftButton)
        m_grid->OnLButtonUp(KeyFlags(e->modifiers()), e->position().toPoint());
}

// Qt sends this event in place of the second press. A quick second right click is therefore passed
// on as an ordinary right press, or the grid would miss it.
void GridWindow::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!m_grid)
        return;
    if (e->button() == Qt::LeftButton)
        m_grid->OnLButtonDblClk(KeyFlags(e->modifiers()), e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        m_grid->OnRButtonDown(KeyFlags(e->modifiers()), e->position().toPoint());
}

void GridWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (m_grid)
        m_grid->OnMouseMove(KeyFlags(e->modifiers()), e->position().toPoint());
}

void GridWindow::wheelEvent(QWheelEvent* e)
{
    if (m_grid)
        m_grid->OnMouseWheel(e->angleDelta().y());
    // Accepted even without a grid, so the wheel does not go on to scroll a parent window.
    e->accept();
}

int GridWindow::VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Backspace:
        return VK_BACK;
    default:
        break;
    }
    // Letters map to their capital's code, so Qt::Key_C gives 'C' whether or not Shift is down.
    // Keys not covered, such as digits, give 0 and reach the grid through OnChar only.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    return 0;
}

void GridWindow::keyPressEvent(QKeyEvent* e)
{
    if (!m_grid) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    unsigned flags = KeyFlags(e->modifiers());
    // Qt reports Shift+Tab as a key of its own, which VirtualKey folds into VK_TAB; the flag keeps
    // the direction.
    if (e->key() == Qt::Key_Backtab)
        flags |= MK_SHIFT;
    const int vk = VirtualKey(e->key());
    if (vk)
        m_grid->OnKeyDown(vk, flags);
    // WM_CHAR: what the key types (Tab and Backspace type their control codes).
    const QString text = e->text();
    // The key-down call comes first, as in Windows. Text below 0x08 is dropped, for example code 3
    // from Ctrl+C, which the grid has already had as a key; Delete is left out because its text is
    // a control code, not typing.
    if (vk == VK_TAB)
        m_grid->OnChar(VK_TAB, flags);
    else if (!text.isEmpty() && text.at(0).unicode() >= 0x08 && vk != VK_DELETE)
        m_grid->OnChar(text.at(0).unicode(), flags);
    e->accept();
}

bool GridWindow::focusNextPrevChild(bool next)
{
    if (m_grid && m_grid->WantsTab())
        return false; // the grid takes Tab itself
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Takes Tab before the base class can use it to move the focus. When the grid does not want it,
// the event goes on to Qt's normal focus handling.
bool GridWindow::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && m_grid
            && m_grid->WantsTab(KeyFlags(ke->modifiers()))) {
            keyPressEvent(ke);
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}
