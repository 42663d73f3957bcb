/*
 * Searches all descendants of the dialog for the first widget with the given control id and hands
 * it to the grid; once the grid has a window, further calls change nothing.
 */
#include "grid/DdxAttachGrid.h"

#include "controls/ControlMessages.h"
#include "grid/CGridCtrl.h"
#include "platform/Trace.h"

#include <QWidget>

bool DdxAttachGrid(QWidget* dialog, int id, CGridCtrl& grid)
{
    if (grid.IsWindow())
        return true;
    if (!dialog)
        return false;
    QWidget* control = nullptr;
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (ctl::controlId(child) == id) {
            control = child;
            break;
        }
    }
    const bool ok = control && grid.SubclassWindow(control);
    DSP_ASSERT(ok);
    return ok;
}
