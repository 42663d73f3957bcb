#pragma once
// What the output page asks of the main view. The page changes data objects only;
// everything that queues packets, touches the view's strips and panels, runs a
// modal window or reads and writes files goes through here. The view implements
// it; tests use a recorder. Methods are only ever added to this interface.

#include "platform/Messages.h"

#include <string>

class COutRoute_Dlg;
class QDialog;

class OutputPageHost {
public:
    virtual ~OutputPageHost() = default;

    // ---- link state and queue ----
    // True while a device link is up (m_connected).
    virtual bool IsConnected() const = 0;
    // Output `to` takes the equaliser, gain, EQ mode and limiter of `from`; its block is queued under g_sendLock.
    virtual void CopyChannel(int from, int to) = 0;
    // The paste of a channel: CopyChannel with the master muted around the queued block.
    virtual void CopyChannelChecked(int from, int to) = 0;
    // Copies and links every enabled left/right pair in `direction` (0 left->right, 1 right->left); true when one was
    // copied.
    virtual bool ApplyLRLinkPairs(int direction) = 0;
    // Queues the whole output again (off, block, on) under g_sendLock.
    virtual void ResendOutputChannel(int output) = 0;
    // As ResendOutputChannel for a caller that already holds g_sendLock.
    virtual void ResendOutputChannelNoLock(int output) = 0;
    // Queues the output switched off on the device only (the model keeps it on).
    virtual void SendOutputOff(int output) = 0;
    // all = 0: output takes its position's default crossover and both go out; all = 1: every output's position and
    // crossover go out.
    virtual void SendSpeakerTypeChange(int output, int all) = 0;
    // Writes the output's basic item (item 31) into the live image and queues its write at once, under g_sendLock.
    virtual void QueueOutputBasicItem(int output) = 0;
    // restore = 0 mutes the master and queues it, 1 gives the saved master-on byte back (caller holds g_sendLock).
    virtual void MuteAroundBulk(int restore) = 0;
    // Marks the master block (g_systemData) for the worker's next turn.
    virtual void MarkMasterDirty(int on) = 0;

    // ---- equaliser reset ----
    // Resets the equaliser of the current output and its link group, queues them, then calls the page's RefreshEqBands.
    virtual void ResetCurrentOutputEq() = 0;

    // ---- panels and strips ----
    // Reloads every panel from the data set and rebuilds the speaker-family groups.
    virtual void RefreshAllPanels() = 0;
    // Refreshes the output page, page buttons, curve and strips; dissolves the link groups (g_linkAll = 0).
    virtual void RefreshPanels() = 0;
    // Makes the output current as a strip's select button does (the view may post it to itself, WM_USER+203).
    virtual void SelectChannel(int channel) = 0;
    // Every strip's delay field shows delays in `unit` (1 ms, 2 cm, 3 inch).
    virtual void SetStripsDelayUnit(int unit) = 0;
    // The channel's mixer column takes the default mix of speaker `type`.
    virtual void ApplyDefaultMix(int channel, int type) = 0;
    // The view's strip of output i (0..11), null when the view has none.
    virtual COutRoute_Dlg* Strip(int i) const = 0;
    // The volume (0..66) the view's master-volume strip shows, -1 when the view has none.
    virtual int MasterStripVolume() const { return -1; }
    // Reloads the shared speaker-position menu (g_speakerTypeMenu) for g_chineseUi.
    virtual void ReloadSpeakerMenu() = 0;
    // Posts a message to the view's own queue (WM_USER+301 of the page button).
    virtual void PostToView(unsigned msg, plat::WParam wParam, plat::LParam lParam) = 0;

    // ---- files ----
    // Asks for a file and writes the output map; 1 on success, 0 when cancelled or failed (the view reports).
    virtual int SaveOutputMapFile() = 0;
    // Asks for a file and reads the output map into g_systemSpkType and g_savedCrossovers; 1 on success.
    virtual int ReadOutputMapFile() = 0;

    // ---- modal windows ----
    // The program's message box (text UTF-8, type 0 OK / 4 Yes-No, code -2/-3 prompt captions); IDOK, IDYES or IDNO.
    virtual int RunMessageBox(const std::string& text, unsigned type, int code) = 0;
    // Runs a question dialog (CAll_Link_Dlg, CReMap_Dlg) modally and returns its exec() result.
    virtual int RunModalDialog(QDialog& dialog) = 0;
};
