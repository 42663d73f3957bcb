#pragma once
// How the skinned controls talk to the window that owns them. As in the device
// program, a control reports with (msg, wParam, lParam) triples: some are sent (the
// owner's handler runs before the call returns), most are posted (queued).
//
// The receiver of a control is found in this order:
//   1. the target given to the control with setMessageTarget();
//   2. its parent widget, when that widget is itself a plat::MessageTarget;
//   3. a ControlHost installed on the parent widget.
// A control without a receiver reports to nobody.

#include "platform/Messages.h"
#include "platform/QtMessageTarget.h"

#include <QPointer>
#include <QWidget>

namespace ctl {

using plat::LParam;
using plat::WParam;

// Messages of the control kit.
constexpr unsigned WM_USER_UNCHECK_GROUP = plat::WM_USER + 16; // skin radio: uncheck yourself
constexpr unsigned WM_USER_FOCUS_FADER = plat::WM_USER + 201; // fader: take the focus
constexpr unsigned WM_USER_LINK_CLICK = plat::WM_USER + 220; // link button clicks
constexpr unsigned WM_USER_AUTO_REPEAT = plat::WM_USER + 300; // skin / XP button repeat
constexpr unsigned WM_USER_AUTO_REPEAT_END = plat::WM_USER + 301;
constexpr unsigned WM_USER_HOVER = plat::WM_USER + 602; // hover notify (sent)
constexpr unsigned WM_USER_ITEM_PICKED = plat::WM_USER + 802; // drop list item picked
constexpr unsigned WM_USER_DELAY_STEP = plat::WM_USER + 1100; // delay spin step for linked outputs
constexpr unsigned WM_USER_FADER_MOVING = plat::WM_USER + 9425; // fader position while dragging
constexpr unsigned WM_USER_FADER_MOVED = plat::WM_USER + 9426; // fader position settled

// Mouse-message codes carried by the link button's WM_USER+220.
constexpr WParam kLinkClickSingle = 513; // WM_LBUTTONDOWN
constexpr WParam kLinkClickDouble = 515; // WM_LBUTTONDBLCLK
constexpr WParam kLinkClickRight = 516; // WM_RBUTTONDOWN

// Mouse key flags of the hover notification's wParam.
constexpr WParam MK_LBUTTON = 0x0001;
constexpr WParam MK_RBUTTON = 0x0002;
constexpr WParam MK_SHIFT = 0x0004;
constexpr WParam MK_CONTROL = 0x0008;
constexpr WParam MK_MBUTTON = 0x0010;

// Control ids with behaviour of their own.
constexpr int kIdStripLinkButton = 2830; // reports clicks with WM_USER+220
constexpr int kIdThresholdDbuField = 28180; // noise-threshold dBu field: always white text
// The sixteen level fields of a mixer column (grey unless the column is the current output).
constexpr int kMixerLevelFieldIds[16]
    = { 2818, 2820, 2822, 2824, 2826, 2828, 2830, 2832, 2834, 2836, 2860, 2864, 2868, 2872, 2876, 2880 };
bool isMixerLevelFieldId(int id);

// wParam of WM_COMMAND: control id in the low word, notification code in the high word.
constexpr WParam makeWParam(unsigned low, unsigned high)
{
    return (WParam(high & 0xFFFF) << 16) | (low & 0xFFFF);
}
constexpr unsigned loWord(WParam w)
{
    return unsigned(w & 0xFFFF);
}
constexpr unsigned hiWord(WParam w)
{
    return unsigned((w >> 16) & 0xFFFF);
}

// A widget travels as lParam ("window handle") where the messages carry one.
inline LParam handleOf(const QWidget* w)
{
    return reinterpret_cast<LParam>(w);
}
inline QWidget* widgetOf(LParam l)
{
    return reinterpret_cast<QWidget*>(l);
}

// The control id of a widget (a template control's id); -1 when none was given.
void setControlId(QWidget* w, int id);
int controlId(const QWidget* w);

// Receiver of a widget's controls: install one on a parent that is not a
// MessageTarget itself. Posted messages are queued to the parent's thread;
// sent messages run the handler at once on the UI thread.
class ControlHost : public plat::QtMessageTarget {
    Q_OBJECT
public:
    static ControlHost* install(QWidget* parent, Handler handler);
    static ControlHost* of(const QWidget* parent);

private:
    ControlHost(Handler handler, QWidget* parent);
};

// Per-control routing to the receiver (used by the controls as a member).
class ControlNotifier {
public:
    explicit ControlNotifier(QWidget* control)
        : m_control(control)
    {
    }

    void setMessageTarget(plat::MessageTarget* target) { m_target = target; }
    plat::MessageTarget* target() const;
    bool hasTarget() const { return target() != nullptr; }

    void post(unsigned msg, WParam wParam = 0, LParam lParam = 0) const;
    LParam send(unsigned msg, WParam wParam = 0, LParam lParam = 0) const;
    // WM_COMMAND (id, code 0; the control's handle), sent.
    void sendCommand(unsigned code = 0) const;

private:
    QWidget* m_control;
    plat::MessageTarget* m_target = nullptr;
};

// The receiver of `control` as described at the top (explicit target excluded).
plat::MessageTarget* parentTargetOf(const QWidget* control);

} // namespace ctl
