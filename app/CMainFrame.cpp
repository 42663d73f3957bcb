/*
 * Runs the frameless main window: it places and masks itself, keeps track of one child frame and
 * swaps it when a command arrives. Commands come in through send() or, delayed, post(), and
 * OnCommand routes them. Opening the start screen or a work mode first sends the close command,
 * then builds a view with a factory and wraps it in a new child frame.
 */
#include "app/CMainFrame.h"

#include "app/CCaptionView.h"
#include "app/CChildFrame.h"
#include "model/Globals.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

CMainFrame::CMainFrame(QWidget* parent)
    : QWidget(parent)
{
    PreCreateWindow();
    OnCreate();
    m_startFactory = [](plat::MessageTarget& main) { return new CCaptionView(&main); };
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, [this] { OnDisplayChange(); });
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::PreCreateWindow()
{
    // No title prefix, no sizing frame, no client edge: the view draws the title.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    move(0, 0);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QString::fromUtf8(g_appTitle));
}

void CMainFrame::OnCreate()
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        // Relies on the size set in PreCreateWindow. On a 1920 x 1080 desktop at 0,0 the centre is
        // 959,539, so the window goes to 318,173.
        move(desk.center() - QPoint(kWidth / 2, kHeight / 2));
    }
    ApplyRegion();
}

void CMainFrame::ApplyRegion()
{
    // For 1282 x 732 this leaves 1278 x 728 pixels visible from 2,2. A mask does not follow the
    // size, so resizeEvent sets it anew.
    setMask(QRegion(rect().adjusted(kRegionInset, kRegionInset, -kRegionInset, -kRegionInset)));
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyRegion();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_child && m_child->View() != nullptr)
        m_child->View()->close();
    QWidget::closeEvent(event);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates s = windowState();
        OnSize(!(s & Qt::WindowMinimized));
    }
}

void CMainFrame::OnSize(bool maximizedOrRestored)
{
    if (maximizedOrRestored && (g_workMode == 1 || g_workMode == 2) && m_child) {
        m_child->RecalcLayout();
        ++m_childLayouts;
    }
    ApplyRegion();
}

void CMainFrame::OnDisplayChange()
{
    move(0, 0);
    setFixedSize(kDisplayChangeWidth, kDisplayChangeHeight);
    show();
}

CChildFrame* CMainFrame::CreateChild(QWidget* view)
{
    auto* child = new CChildFrame(view, this);
    m_child = child;
    child->raise();
    child->ShowMaximized();
    return child;
}

void CMainFrame::CloseActiveChild()
{
    if (m_child)
        m_child->CloseFrame();
    m_child = nullptr;
}

void CMainFrame::OpenWorkMode(int mode)
{
    // The old child is closed while g_workMode still holds the old mode; the globals are set next
    // so that the factory builds the new view under the new mode.
    send(plat::WM_COMMAND, kCmdFileClose);
    g_workMode = mode;
    g_chineseUi = 0;
    QWidget* view = m_viewFactory ? m_viewFactory(*this) : nullptr;
    auto* child = new CChildFrame(view, this);
    m_child = child;
    child->raise();
    if (mode == 2)
        child->InitialUpdate();
    child->ShowMaximized();
    setWindowTitle(QString::fromUtf8(g_appTitle));
    // An empty std::function throws when called, so each hook is tested first. The pending mark is
    // cleared after the reconnect call.
    if (m_link.reconnectPending && m_link.reconnectPending()) {
        if (m_link.reconnectByState)
            m_link.reconnectByState();
        if (m_link.clearReconnectPending)
            m_link.clearReconnectPending();
    }
}

void CMainFrame::OnShowStartScreen()
{
    send(plat::WM_COMMAND, kCmdFileClose);
    QWidget* view = m_startFactory ? m_startFactory(*this) : nullptr;
    CChildFrame* child = CreateChild(view);
    child->InitialUpdate();
    setWindowTitle(QString::fromUtf8(g_appTitle));
}

bool CMainFrame::OnCommand(unsigned id)
{
    switch (id) {
    case kCmdOpenWorkMode1:
        OnOpenWorkMode1();
        return true;
    case kCmdOpenWorkMode2:
        OnOpenWorkMode2();
        return true;
    case kCmdShowStartScreen:
        OnShowStartScreen();
        return true;
    case kCmdFileClose:
        CloseActiveChild();
        return true;
    default:
        return false;
    }
}

void CMainFrame::post(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // Runs the command from the event loop, so a widget inside the child frame can return from its
    // handler before the command closes that frame. With the frame as context, the call is dropped
    // if the frame is gone.
    QTimer::singleShot(0, this, [this, msg, wParam, lParam] { send(msg, wParam, lParam); });
}

plat::LParam CMainFrame::send(unsigned msg, plat::WParam wParam, plat::LParam)
{
    if (msg != plat::WM_COMMAND)
        return 0;
    // The id is the low word alone: 0x00011F40 gives 0x1F40, which is 8000 and opens work mode 1.
    return OnCommand(static_cast<unsigned>(wParam & 0xFFFF)) ? 1 : 0;
}
