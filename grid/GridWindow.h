#pragma once
// The window of a CGridCtrl: paints it (through an off-screen buffer when double
// buffering is on), carries its scroll bars and turns Qt's mouse, key, wheel,
// focus and size events into the grid's handlers.

#include <QAbstractScrollArea>

class CGridCtrl;

class GridWindow : public QAbstractScrollArea {
    Q_OBJECT
public:
    GridWindow(CGridCtrl* grid, QWidget* parent);
    ~GridWindow() override;

    CGridCtrl* Grid() const { return m_grid; }
    // The grid is going away first: the window must not call it any more.
    void DetachGrid() { m_grid = nullptr; }
    // Shows the grid's scroll ranges, pages and positions on the bars.
    void SyncScrollBars();
    QSize ClientSize() const;

    // Qt key -> virtual key of the grid's handlers (0 when it has none).
    static int VirtualKey(int qtKey);
    static unsigned KeyFlags(Qt::KeyboardModifiers m);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* e) override;
    void scrollContentsBy(int, int) override {}

private:
    void OnBarMoved(int bar, int value);

    CGridCtrl* m_grid;
    bool m_syncing = false;
};
