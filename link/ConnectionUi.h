#pragma once
// What connection management needs of the main view's windows and of the
// firmware-upgrade dialog. The view implements both (it owns the widgets); tests
// put recorders in. Every call comes on the user-interface thread.

#include <string>
#include <vector>

namespace dsplink {

// One item of the connect button's popup.
struct PopupItem {
    int command = 0;
    std::string text;
    bool operator==(const PopupItem&) const = default;
};

class ConnectionUi {
public:
    virtual ~ConnectionUi() = default;
    // Button 1413's normal, hover and pressed bitmaps (the checked ones stay 0).
    virtual void SetConnectButtonBitmaps(int normal, int hover, int pressed) = 0;
    // Label 2776: its text, blinking or steady.
    virtual void SetConnectionLabel(const std::string& text, bool blinking) = 0;
    // Progress bar 1414 to 0, edit 1002 emptied, button 2770 without text and unchecked.
    virtual void ResetHiddenControls() = 0;
    // The data-transmission window (harmless when it is hidden already).
    virtual void HideTransferProgress() = 0;
    // Shows the popup at the left edge of button 1413, 2 pixels below it, tracking
    // the right button too. The chosen item comes back later as its command
    // (ConnectionManager::OnCommand); nothing comes back when it is dismissed.
    virtual void TrackConnectPopup(const std::vector<PopupItem>& items) = 0;
};

// The firmware-upgrade dialog as connection management drives it.
class FirmwareUpgradeHooks {
public:
    virtual ~FirmwareUpgradeHooks() = default;
    // Constructs the upgrade dialog and runs it modally; returns when it closed.
    virtual void RunUpgradeDialog() = 0;
    // The dialog's status line; does nothing while no dialog exists.
    virtual void SetUpgradeStatusText(const std::string& text) = 0;
};

} // namespace dsplink
