#pragma once
// The program's one main window: frameless, fixed at 1282 x 732 pixels, holding one
// child frame with the main view. Its visible area is 2 pixels inside its rectangle
// on every side, so no edge of the desktop's window decoration ever shows.
//
// The frame takes WM_COMMAND messages through its message target (the start screen
// sends its mode commands there). The view classes are not the frame's business:
// it builds them through factories that the application hands it.

#include "platform/Messages.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class CChildFrame;

class CMainFrame : public QWidget, public plat::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1282;
    static constexpr int kHeight = 732;
    static constexpr int kDisplayChangeWidth = 1254;
    static constexpr int kDisplayChangeHeight = 706;
    static constexpr int kRegionInset = 2;
    static constexpr int kResourceId = 128;

    static constexpr unsigned kCmdOpenWorkMode1 = 8000;
    static constexpr unsigned kCmdOpenWorkMode2 = 8001;
    static constexpr unsigned kCmdShowStartScreen = 32774;
    static constexpr unsigned kCmdFileClose = 57602;

    // Builds the widget a new child frame shows; the frame passes itself as the
    // target that widget may send commands to.
    using ViewFactory = std::function<QWidget*(plat::MessageTarget& mainWindow)>;

    // What the work-mode commands need of the device link.
    struct LinkHooks {
        std::function<bool()> reconnectPending;
        std::function<void()> clearReconnectPending;
        std::function<void()> reconnectByState;
    };

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    void SetViewFactory(ViewFactory f) { m_viewFactory = std::move(f); }
    // Default: the start screen CCaptionView.
    void SetStartScreenFactory(ViewFactory f) { m_startFactory = std::move(f); }
    void SetLinkHooks(LinkHooks hooks) { m_link = std::move(hooks); }

    // Creates a child frame around `view` (may be null), shown maximised.
    CChildFrame* CreateChild(QWidget* view);
    CChildFrame* ActiveChild() const { return m_child.data(); }

    // WM_COMMAND: true when the frame handled the command.
    bool OnCommand(unsigned id);
    void OnOpenWorkMode1() { OpenWorkMode(1); }
    void OnOpenWorkMode2() { OpenWorkMode(2); }
    void OnShowStartScreen();
    void OnDisplayChange();
    // The window state changed to maximised or normal: lay the child out again.
    void OnSize(bool maximizedOrRestored);

    int ChildLayouts() const { return m_childLayouts; }

    // plat::MessageTarget: WM_COMMAND with the command id in the low word of wParam.
    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The desktop closed the window: the view hears it first (it stops the device link).
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PreCreateWindow();
    void OnCreate();
    void OpenWorkMode(int mode);
    void CloseActiveChild();
    void ApplyRegion();

    ViewFactory m_viewFactory;
    ViewFactory m_startFactory;
    LinkHooks m_link;
    QPointer<CChildFrame> m_child;
    int m_childLayouts = 0;
};
