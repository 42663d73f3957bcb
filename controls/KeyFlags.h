#pragma once
// The mouse key flags (MK_*) a hover notification carries, from Qt's state.

#include "controls/ControlMessages.h"

#include <QGuiApplication>

namespace ctl {

inline WParam mouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WParam f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

inline WParam currentMouseKeyFlags()
{
    return mouseKeyFlags(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
}

// The receiver of control-only messages whose numbers the main view also uses
// for messages of its own: an explicit target, else the parent's ControlHost,
// never a parent that is itself a message target.
inline plat::MessageTarget* controlChannelOf(const QWidget* control, plat::MessageTarget* explicitTarget)
{
    if (explicitTarget)
        return explicitTarget;
    return control ? ControlHost::of(control->parentWidget()) : nullptr;
}

} // namespace ctl
