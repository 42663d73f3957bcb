#pragma once
// Numbers of the grid control: cell states, record masks, notification codes,
// mouse modes, text formats, keys and the popup commands. They keep the values the
// machine-preset dialog and the grid's text formats have always used.

#include <cstdint>

using COLORREF = std::uint32_t;

namespace grid {

// 0x00bbggrr, as the program's colours were always written.
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }
// "Use the grid's colour."
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// Cell state bits.
constexpr unsigned CellFocused = 0x01;
constexpr unsigned CellSelected = 0x02;
constexpr unsigned CellDropHilited = 0x04;
constexpr unsigned CellReadOnly = 0x08;
constexpr unsigned CellModified = 0x20;

// GridItemRecord mask bits.
constexpr unsigned ItemText = 0x01;
constexpr unsigned ItemImage = 0x02;
constexpr unsigned ItemData = 0x04;
constexpr unsigned ItemState = 0x08;
constexpr unsigned ItemBkColor = 0x10;
constexpr unsigned ItemFgColor = 0x20;
constexpr unsigned ItemFormat = 0x40;
constexpr unsigned ItemFont = 0x80;

// FindNextCell direction bits.
constexpr unsigned FindAbove = 0x100;
constexpr unsigned FindBelow = 0x200;
constexpr unsigned FindToLeft = 0x400;
constexpr unsigned FindToRight = 0x800;
constexpr unsigned FindAll = FindBelow | FindToLeft | FindToRight;

// Which grid lines are drawn.
constexpr int GridLinesNone = 0;
constexpr int GridLinesHorz = 1;
constexpr int GridLinesVert = 2;
constexpr int GridLinesBoth = 3;

// Mouse modes.
enum MouseMode {
    MouseIdle = 0,
    MouseSelectAll = 1,
    MouseSelectColumns = 2,
    MouseSelectRows = 3,
    MouseSelectCells = 4,
    MouseOverRowDivider = 6,
    MouseSizingRow = 7,
    MouseOverColumnDivider = 8,
    MouseSizingColumn = 9,
    MousePrepareEdit = 10,
    MousePrepareDrag = 11,
    MouseDragging = 12,
};

// Notification codes of the grid's WM_NOTIFY to its owner.
constexpr int NM_DBLCLK = -3;
constexpr int LVN_ITEMCHANGING = -100;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_DELETEITEM = -103;
constexpr int LVN_BEGINLABELEDIT = -105;
constexpr int LVN_ENDLABELEDIT = -106;
constexpr int LVN_BEGINDRAG = -109;
// WM_COMMAND notification code posted after a left-button release on a cell.
constexpr unsigned BN_CLICKED = 0;

// Popup menu commands, sent to the grid's owner as WM_COMMAND.
constexpr unsigned kCmdSaveMachinePreset = 713;
constexpr unsigned kCmdLoadMachinePreset = 714;
constexpr unsigned kCmdDeleteMachinePreset = 715;
// String resources of the first two popup items.
constexpr int kStrLoadPresetCn = 6100;
constexpr int kStrSavePresetCn = 6101;
constexpr int kStrLoadPresetEn = 6120;
constexpr int kStrSavePresetEn = 6121;

// Edit commands.
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_CUT = 57635;
constexpr unsigned ID_EDIT_PASTE = 57637;
constexpr unsigned ID_EDIT_SELECT_ALL = 57642;

// The control id every in-place editor gets.
constexpr int kInPlaceEditId = 8;
// The edit box inside an in-place combo box.
constexpr int kInPlaceListEditId = 1001;
// Longest text an in-place edit accepts, in bytes of the code page.
constexpr int kInPlaceEditByteLimit = 8;
// Lines of the in-place combo box's list.
constexpr int kInPlaceListLines = 4;

// Auto-scroll timer.
constexpr int kAutoScrollTimerId = 513;
constexpr int kAutoScrollInterval = 25;

// Text formats (DrawText flags) cells carry.
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_NOPREFIX = 0x0800;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// Edit styles handed to an in-place editor.
constexpr unsigned ES_LEFT = 0x0000;
constexpr unsigned ES_CENTER = 0x0001;
constexpr unsigned ES_RIGHT = 0x0002;
// Combo styles.
constexpr int CBS_SIMPLE = 1;
constexpr int CBS_DROPDOWN = 2;
constexpr int CBS_DROPDOWNLIST = 3;

// Virtual keys the grid and its editors handle.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_DELETE = 0x2E;

// Modifier flags of mouse and key events (MK_ values).
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;

// Scroll-bar codes.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// Mouse-wheel delta of one notch.
constexpr int WHEEL_DELTA = 120;
// Lines per notch when the setting cannot be read, and the most the desktop's
// setting may ask for.
constexpr int kDefaultWheelLines = 3;
constexpr int kMaxWheelLines = 100;

// Drop effects.
enum DropEffect { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2 };

} // namespace grid
