// The view's message map: every message the pages, strips, controls, the link and
// the view itself send or post, handed to its handler.

#include "app/KWM471View.h"

#include "app/CDisplayDlg.h"
#include "controls/CBitButton.h"
#include "controls/ControlMessages.h"
#include "controls/CXPButton.h"
#include "link/ReplyMessages.h"
#include "model/Globals.h"
#include "pages/input/CGainDlg.h"
#include "pages/output/COutRoute_Dlg.h"

namespace {

using S = COutRoute_Dlg;

// Two overloads, so the cases below can narrow either message argument to the int their handlers
// take.
int asInt(plat::WParam w) { return static_cast<int>(w); }
int asInt(plat::LParam l) { return static_cast<int>(l); }

} // namespace

plat::LParam CKWM471View::OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam)
{
    // The view may be gone from the screen already (closing): replies that arrive
    // after the link stopped change nothing.
    switch (msg) {
    // ---- device replies ----
    case dsplink::kMsgPresetReceived:
        OnPresetReceived(asInt(wParam));
        return 0;
    case dsplink::kMsgAllPresetsReceived:
        OnAllPresetsReceived();
        return 0;
    case dsplink::kMsgSystemDataReceived:
        OnSystemDataReceived(asInt(wParam));
        return 0;
    case dsplink::kMsgDeviceStatus:
        OnDeviceStatus();
        return 0;
    case kMsgEffectDataReceived:
        OnEffectDataReceived();
        return 0;
    case kMsgReadStarted:
        // Taken here on purpose with no action; otherwise it would run on to m_connection at the
        // end.
        return 0;
    case dsplink::kMsgVersionReceived:
        OnVersionReceived();
        return 0;
    case kMsgBytesReceived:
        OnBytesReceived(lParam);
        return 0;
    case dsplink::kMsgTransferDone:
        // The transfer flag drops; the transfer window hides itself on its timer.
        m_connection.HandleMessage(msg, wParam, lParam);
        return 0;
    case dsplink::kMsgLongCommandDone:
        // The result of the command travels in lParam; wParam is not used.
        OnLongCommandDone(asInt(lParam));
        return 0;
    case kMsgPresetNameReset:
        OnPresetNameReset();
        return 0;
    case PresetLock::kMsgApplyLockState:
        // The file reads post this message after releasing g_sendLock, so the lock state is
        // applied outside their locked section.
        m_lock.ApplyLockState();
        return 0;
    case dsplink::WM_FIRST_CONNECT:
        OnFirstConnect();
        return 0;

    // ---- strips ----
    case S::WM_USER_STRIP_MUTE:
        pageSetChannelEnable(asInt(wParam), asInt(lParam));
        return 0;
    case S::WM_USER_STRIP_SELECT:
    case kMsgSelectOutput:
        // Both messages carry the output in wParam. SelectChannel itself drops an output that is
        // out of range or already current.
        SelectChannel(asInt(wParam));
        return 0;
    case S::WM_USER_STRIP_LEVEL:
        OnStripGainChanged(asInt(wParam), asInt(lParam));
        return 0;
    case kMsgPolarity:
        pageSetChannelPolarity(asInt(wParam), asInt(lParam));
        return 0;
    case S::WM_USER_STRIP_DELAY:
        pageSetChannelDelay(asInt(wParam), asInt(lParam));
        return 0;
    case S::WM_USER_STRIP_SPEAKER:
        OnSpeakerTypeChanged(asInt(wParam), asInt(lParam));
        return 0;
    case kMsgMixerColumnType:
        OnMixerColumnType(asInt(wParam), asInt(lParam));
        return 0;
    case kMsgShowPage2:
        ShowPage(2, 1);
        return 0;
    case kMsgNoEffect303:
        // The one case that answers with something other than 0: it hands wParam straight back.
        return static_cast<plat::LParam>(wParam);

    // ---- master strip, mixer page, source lists ----
    case kMsgMasterVolume:
        OnMasterVolumeChanged();
        return 0;
    case kMsgMixerPage:
        ShowMixerPage(asInt(lParam));
        return 0;
    case kMsgRouteLamps:
        // The lParam is passed on at full width because it holds an address, which a cast to int
        // could cut short.
        OnRouteLampsChanged(lParam, asInt(wParam));
        return 0;
    case ctl::WM_USER_ITEM_PICKED:
        OnComboSelected(asInt(wParam), asInt(lParam));
        return 0;
    case ctl::WM_USER_HOVER:
        return 0;

    case plat::WM_COMMAND: {
        // Only the low word is the command id; the high word is dropped before the id is compared.
        const int id = static_cast<int>(ctl::loWord(wParam));
        OnMenuCommand(id);
        return 0;
    }
    default:
        break;
    }
    // The strips' input messages form one run of kInputs numbers, so they are matched as a range
    // with an exclusive upper end. Inputs count from 1: WM_USER_STRIP_INPUT1 + 2 becomes input 3.
    // The wParam is the output and lParam the on state.
    if (msg >= S::WM_USER_STRIP_INPUT1 && msg < S::WM_USER_STRIP_INPUT1 + S::kInputs) {
        OnMixInputToggled(static_cast<int>(msg - S::WM_USER_STRIP_INPUT1) + 1, asInt(wParam), asInt(lParam));
        return 0;
    }
    // Connection management: links lost and found, arrivals, firmware ends.
    m_connection.HandleMessage(msg, wParam, lParam);
    // Whatever m_connection made of the message, the sender gets 0.
    return 0;
}

// Ids are offered in a fixed order: the view's own buttons, the mode slots, the menu items, and
// last the connection. The first to claim an id ends the search, so a new id must not overlap an
// earlier group.
void CKWM471View::OnMenuCommand(int id)
{
    switch (id) {
    case kIdPresetMenu:
        OnPresetMenuButton();
        return;
    case kIdSettingsMenu:
        OnSettingsButton();
        return;
    case kIdMixerButton:
        OnMixerButton();
        return;
    case kIdMixerButton2:
        OnMixerButton2();
        return;
    case kIdLinkLRButton:
        OnLinkLRButton();
        return;
    case kIdLockButton:
        // The button's present check state is passed on as it is; unlike the mixer buttons, no
        // toggled value is worked out here.
        m_lock.OnLockButton(m_lockButton->GetCheck());
        return;
    case kIdLimiterButton:
        OnLimiterButton();
        return;
    case kIdPage1:
        OnPageButton(1);
        return;
    case kIdPage0:
        OnPageButton(0);
        return;
    case kIdPage2:
        OnPageButton(2);
        return;
    case kIdMinimise:
        OnMinimise();
        return;
    case kIdClose:
        OnCloseButton();
        return;
    default:
        break;
    }
    // Mode slots are passed on counting from 0, unlike the strip inputs: kIdModeSlot1 + 2 is slot
    // 2. The upper end is exclusive.
    if (id >= kIdModeSlot1 && id < kIdModeSlot1 + ModeTable::kSlots) {
        m_modeTable.OnModeButton(id - kIdModeSlot1);
        return;
    }
    // The menu items run their action once per pick.
    if (m_commands->OnCommand(id))
        return;
    // Connect button, transport menu, device popup.
    m_connection.OnCommand(id);
}
