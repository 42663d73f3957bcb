#pragma once
// The window-style numbers the skinned controls still speak: DrawText alignment
// flags (captions), button styles (which kind a template button is), show commands
// and the notification codes of their WM_COMMAND messages.

#include <Qt>

namespace winstyle {

// DrawText flags.
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;

// Qt alignment and text flags for a DrawText format.
inline int qtTextFlags(unsigned dt)
{
    int f = 0;
    if (dt & DT_CENTER)
        f |= Qt::AlignHCenter;
    else if (dt & DT_RIGHT)
        f |= Qt::AlignRight;
    else
        f |= Qt::AlignLeft;
    if (dt & DT_SINGLELINE) {
        f |= Qt::TextSingleLine;
        if (dt & DT_VCENTER)
            f |= Qt::AlignVCenter;
        else if (dt & DT_BOTTOM)
            f |= Qt::AlignBottom;
        else
            f |= Qt::AlignTop;
    } else {
        f |= (dt & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    }
    if (dt & DT_WORDBREAK)
        f |= Qt::TextWordWrap;
    return f;
}

// Button styles (low four bits: the type; horizontal alignment bits).
constexpr unsigned BS_PUSHBUTTON = 0x0;
constexpr unsigned BS_AUTOCHECKBOX = 0x3;
constexpr unsigned BS_AUTORADIOBUTTON = 0x9;
constexpr unsigned BS_OWNERDRAW = 0xB;
constexpr unsigned BS_LEFT = 0x100;
constexpr unsigned BS_RIGHT = 0x200;
constexpr unsigned BS_CENTER = 0x300;
constexpr unsigned BS_TOP = 0x400;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Notification codes in the high word of WM_COMMAND.
constexpr unsigned BN_CLICKED = 0;
constexpr unsigned STN_CLICKED = 0;

} // namespace winstyle
