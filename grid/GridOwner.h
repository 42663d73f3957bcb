#pragma once
// How a grid talks to the window that owns it. The notification codes are the
// grid's own (grid::NM_DBLCLK, grid::LVN_...) and travel only on this interface, so
// they never meet the messages other controls send to the same window.

#include "grid/CGridItem.h"
#include "platform/Messages.h"

class CGridCtrl;

// Header of a notification: who sent it and what it says.
struct GridNmHdr {
    const void* hwndFrom = nullptr; // the grid (or the in-place editor)
    int idFrom = 0;                 // its control id
    int code = 0;
};

struct GridNotify {
    GridNmHdr hdr;
    int row = -1;
    int col = -1;
};

// What an in-place editor reports when its edit ends (code LVN_ENDLABELEDIT).
struct GridEditNotify {
    GridNmHdr hdr;
    GridItemRecord item;
};

class GridOwner {
public:
    virtual ~GridOwner() = default;
    // WM_NOTIFY, sent: the owner's handler runs inside the grid's handler and its
    // answer goes back to the grid. For LVN_DELETEITEM a non-zero answer keeps the
    // cell's text (the owner declined the delete).
    virtual plat::LParam OnGridNotify(const GridNotify& nm) = 0;
    // WM_COMMAND, posted: (control id | BN_CLICKED << 16, grid) after a click on a
    // cell, and (713/714/715, 0) for the popup menu's commands.
    virtual void OnGridCommand(plat::WParam wParam, plat::LParam lParam) = 0;
};
