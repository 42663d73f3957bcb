#pragma once
// The batches the user starts: sending and reading a preset or all presets, the
// device state after connecting, system commands, muting around whole-block
// writes. Each is pushed into the command queue in one go under g_sendLock, so a
// batch is contiguous in the queue; the worker sends it. Bulk transfers number
// their packets (the transfer window's progress) and flag the last one, whose
// answer ends the transfer.
//
// User-interface thread only. The main view owns one, next to its DeviceLink.

#include "link/DeviceLink.h"

#include <functional>
#include <memory>
#include <string>

namespace dsplink {

// What the bulk operations need of the main view's windows.
class TransferUi {
public:
    virtual ~TransferUi() = default;
    // Shows (1) or hides (0) the data-transmission window.
    virtual void ShowTransferProgress(int show) = 0;
    // The window's bar: range 0 .. upper, position 0.
    virtual void SetTransferProgressRange(int upper) = 0;
    // The window's factory-defaults mode (load factory defaults runs long).
    virtual void SetFactoryResetMode() = 0;
    // The program's timed message box (code 2000: "Prompting", 2 s).
    virtual void ShowMessageBox(const std::string& text, int code) = 0;
    // Asks for the all-presets file to write the read presets into; false when cancelled.
    virtual bool ChooseAllPresetsFile() = 0;
};

constexpr int kMessageBoxPrompt2s = 2000;

// System item whose write is a long command.
constexpr int kSysItemFactoryDefaults = 65;

class BulkTransfer {
public:
    BulkTransfer(DeviceLink& link, TransferUi& ui);

    // Writes the data set into the live image (CKTV_Data::FillImage) before a named
    // preset send; the view installs it.
    void SetFillImage(std::function<void()> fill) { m_fillImage = std::move(fill); }

    void SendAllPresets();
    void SendPreset(int preset, int named);
    int ReadAllPresetsFromDevice();
    void ReadPresetFromDevice(int preset, int ignored = 0);
    void RequestDeviceState(int all);
    void SetTransferProgressRange();
    void SendSystemCommand(int item, int preset);
    void SelectDevicePreset(int preset);
    void MuteAroundBulk(int restore);
    void MarkMasterDirty(int on);
    void MarkSystemDirty(int on);
    void ShowNotConnected();
    void ShowUsbConnectFailed();
    bool IsConnected() const { return connected(); }
    DeviceLink& link() { return m_link; }

    // Queues a packet as the next counted one of a bulk transfer.
    void AddCounted(std::unique_ptr<CSendData> packet, bool advance = true);

private:
    bool connected() const { return m_link.state().m_connected.load() != 0; }
    void add(std::unique_ptr<CSendData> packet);
    // The four music-input and twelve output blocks of one preset, counted; the
    // last is flagged (and not counted on) when `lastFlag` says so.
    enum class Last { None, Write, Read };
    void queueLiveBlocks(int preset, Last last, bool advanceAfterLast);

    DeviceLink& m_link;
    TransferUi& m_ui;
    std::function<void()> m_fillImage;
};

} // namespace dsplink
