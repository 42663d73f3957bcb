#pragma once
// Makes a grid's window a drop target: Qt's drag events over the window are
// handed to the grid's own drag handlers; drags over any other window are
// refused. It never asks for automatic scrolling.

#include "grid/GridDefs.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class CGridCtrl;
class QMimeData;
class QWidget;
class GridWindow;

class CGridDropTarget : public QObject {
    Q_OBJECT
public:
    CGridDropTarget() = default;
    ~CGridDropTarget() override;

    // FALSE when registered already or the grid has no window.
    bool Register(CGridCtrl* grid);
    void Revoke();
    bool IsRegistered() const { return m_registered; }

    grid::DropEffect OnDragEnter(QWidget* wnd, const QMimeData* data, unsigned keyState, QPoint pt);
    grid::DropEffect OnDragOver(QWidget* wnd, const QMimeData* data, unsigned keyState, QPoint pt);
    void OnDragLeave(QWidget* wnd);
    bool OnDrop(QWidget* wnd, const QMimeData* data, grid::DropEffect effect, QPoint pt);
    grid::DropEffect OnDragScroll(QWidget* wnd, unsigned keyState, QPoint pt);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool IsGridWindow(const QWidget* wnd) const;

    CGridCtrl* m_grid = nullptr;
    QPointer<GridWindow> m_window;
    bool m_registered = false;
};
