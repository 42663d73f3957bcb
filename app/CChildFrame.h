#pragma once
// The one child frame inside the main window: no caption, no border, and shown
// maximised, so the view it holds covers the whole client area of the main window.
// The view draws its own title area and buttons.

#include <QWidget>

// A view that wants to hear the frame's initial update (the view's first showing).
class IFrameView {
public:
    virtual ~IFrameView() = default;
    virtual void OnInitialUpdate() = 0;
};

class CChildFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResourceId = 233;
    // Size before the frame is shown maximised.
    static constexpr int kCreateWidth = 1204;
    static constexpr int kCreateHeight = 70;

    // The frame takes ownership of `view` (may be null: an empty frame).
    explicit CChildFrame(QWidget* view, QWidget* parent = nullptr);

    QWidget* View() const { return m_view; }
    // Fills the parent's client area.
    void ShowMaximized();
    bool IsMaximized() const { return m_maximized; }
    // Runs the view's initial update when the view asks for one.
    void InitialUpdate();
    // Closes the view (so its close handling runs) and then the frame.
    void CloseFrame();
    void RecalcLayout();

private:
    QWidget* m_view = nullptr;
    bool m_maximized = false;
};
