/*
 * Turns the user's transfers into runs of packets on the link's command queue. A typical batch
 * checks the connection, takes g_sendLock, resets the packet counter, queues its blocks through
 * AddCounted, and then sets the bar's range from the counter. The progress window is shown only
 * after that lock scope has ended. Helpers take g_sendLock again while the batch holds it, so the
 * lock has to be recursive.
 */
#include "link/BulkTransfer.h"

#include "link/FrameBuilders.h"
#include "model/Globals.h"

#include <mutex>

namespace dsplink {
namespace {

using namespace dsplink::frame;

// System items read after the preset names on a full read.
constexpr int kFullReadItems[] = {kSysPresetName, kSysCurrentPreset, kSysSourceSet, kSysSystemData,
                                  kSysSpeakerTypesLow, kSysSpeakerTypesHigh};


} // namespace

BulkTransfer::BulkTransfer(DeviceLink& link, TransferUi& ui) : m_link(link), m_ui(ui) {}

// Queues a packet outside the count: m_packetCounter does not move, so the packet adds nothing to
// the bar's range.
void BulkTransfer::add(std::unique_ptr<CSendData> packet) { m_link.command().AddCommand(std::move(packet)); }

// Stamps the packet with the counter's present value and then steps the counter, so the first
// packet after a reset gets 0. With advance false the counter stays at this packet's index. A null
// packet uses up no number.
void BulkTransfer::AddCounted(std::unique_ptr<CSendData> packet, bool advance)
{
    if (!packet)
        return;
    LinkState& s = m_link.state();
    packet->SetProgressIndex(s.m_packetCounter);
    if (advance)
        ++s.m_packetCounter;
    add(std::move(packet));
}

// In an unnamed SendPreset the name packet takes index 0, the four music blocks 1 to 4 and the
// twelve outputs 5 to 16. The last output does not advance the counter, so the bar's range becomes
// 16, the index of the final block.
void BulkTransfer::queueLiveBlocks(int preset, Last last, bool advanceAfterLast)
{
    std::lock_guard lock(g_sendLock);
    for (int ch = 0; ch < kMusicChannels; ++ch)
        AddCounted(BuildBlockWritePacket(preset, kBlockMusic, ch, true));
    for (int ch = 0; ch < kOutputChannels; ++ch) {
        auto p = BuildBlockWritePacket(preset, kBlockOutput, ch, true);
        const bool isLast = ch == kOutputChannels - 1;
        if (p && isLast && last == Last::Write)
            p->SetLastOfWriteBatch(1);
        AddCounted(std::move(p), !isLast || advanceAfterLast);
    }
}

// Calls come in pairs: 0 saves the master byte and clears it, any other value puts the saved byte
// back. A second call with 0 before the restore would save the cleared byte and lose the real one.
// The system packet is built after the byte has changed.
void BulkTransfer::MuteAroundBulk(int restore)
{
    std::lock_guard lock(g_sendLock);
    LinkState& s = m_link.state();
    if (restore == 0) {
        s.m_savedMasterOn = g_systemData[kSystemMasterOnByte];
        g_systemData[kSystemMasterOnByte] = 0;
    } else {
        g_systemData[kSystemMasterOnByte] = static_cast<std::uint8_t>(s.m_savedMasterOn);
    }
    add(BuildSystemWritePacket(kSysSystemData, 0));
}

void BulkTransfer::SendAllPresets()
{
    if (!connected())
        return;
    {
        std::lock_guard lock(g_sendLock);
        LinkState& s = m_link.state();
        s.m_packetCounter = 0;
        // Kept here because MuteAroundBulk(0) clears the byte; it is put back below, before the
        // closing system data packet is built.
        const std::uint8_t masterOn = g_systemData[kSystemMasterOnByte];
        MuteAroundBulk(0);
        add(BuildSystemWritePacket(kSysSpeakerTypesLow, 0));
        add(BuildSystemWritePacket(kSysSpeakerTypesHigh, 0));
        // The live blocks take indexes 0 to 15, and each stored preset then adds 17 more: one
        // name, four music and twelve output blocks.
        queueLiveBlocks(0, Last::None, true);
        for (int p = 1; p <= kStoredPresets; ++p) {
            AddCounted(BuildSystemWritePacket(kSysPresetName, p));
            for (int ch = 0; ch < kMusicChannels; ++ch)
                AddCounted(BuildBlockWritePacket(p, kBlockMusic, ch, false));
            for (int ch = 0; ch < kOutputChannels; ++ch) {
                auto pk = BuildBlockWritePacket(p, kBlockOutput, ch, false);
                // The flag sits on the last block of the last preset. The source set and system
                // data writes queued after it are not counted.
                if (pk && p == kStoredPresets && ch == kOutputChannels - 1)
                    pk->SetLastOfWriteBatch(1);
                AddCounted(std::move(pk));
            }
        }
        g_systemData[kSystemMasterOnByte] = masterOn;
        add(BuildSystemWritePacket(kSysSourceSet, 0));
        add(BuildSystemWritePacket(kSysSystemData, 0));
        g_dataModified = 0;
        SetTransferProgressRange();
        g_transferActive = 1;
    }
    m_ui.ShowTransferProgress(1);
}

// With named equal to 1 the data set is first written into the live image and the preset's names
// and number are sent too. Any other value sends the blocks between a mute and its restore.
void BulkTransfer::SendPreset(int preset, int named)
{
    if (preset < 0 || preset > kStoredPresets)
        return;
    if (!connected()) {
        // Preset 0 fails silently without a link; only a stored preset brings up the message.
        if (preset != 0)
            ShowNotConnected();
        return;
    }
    {
        std::lock_guard lock(g_sendLock);
        m_link.state().m_packetCounter = 0;
        // The image has to be filled before any packet below is built, so that the blocks carry
        // the present data.
        if (named == 1) {
            if (m_fillImage)
                m_fillImage();
        } else {
            MuteAroundBulk(0);
        }
        g_currentPreset = static_cast<std::uint8_t>(preset);
        AddCounted(BuildSystemWritePacket(kSysPresetName, preset));
        if (named == 1) {
            AddCounted(BuildSystemWritePacket(kSysPresetName, 0));
            AddCounted(BuildSystemWritePacket(kSysCurrentPreset, 0));
        }
        // The bar's range ends at the last block's index.
        queueLiveBlocks(preset, Last::Write, false);
        // Restores only what was muted above. After a named send m_savedMasterOn would be left
        // over from some earlier batch.
        if (named != 1)
            MuteAroundBulk(1);
        g_dataModified = 0;
        SetTransferProgressRange();
        g_transferActive = 1;
    }
    m_ui.ShowTransferProgress(1);
}

// Returns 1 once the requests are queued, not when the data has arrived, and 0 without a link or
// when the file choice is cancelled. The file is asked for before the lock is taken, so the queue
// is not held up while the user decides.
int BulkTransfer::ReadAllPresetsFromDevice()
{
    if (!connected()) {
        ShowNotConnected();
        return 0;
    }
    if (!m_ui.ChooseAllPresetsFile())
        return 0;
    {
        std::lock_guard lock(g_sendLock);
        m_link.state().m_packetCounter = 0;
        for (int p = 1; p <= kStoredPresets; ++p) {
            for (int ch = 0; ch < kMusicChannels; ++ch)
                AddCounted(BuildReadRequest(p, kBlockMusic, ch, false));
            for (int ch = 0; ch < kOutputChannels; ++ch) {
                auto pk = BuildReadRequest(p, kBlockOutput, ch, false);
                if (pk && p == kStoredPresets && ch == kOutputChannels - 1)
                    pk->SetLastOfReadBatch(1);
                AddCounted(std::move(pk));
            }
        }
        SetTransferProgressRange();
        g_transferActive = 1;
    }
    m_ui.ShowTransferProgress(1);
    return 1;
}

void BulkTransfer::ReadPresetFromDevice(int preset, int /*ignored*/)
{
    // Cleared ahead of the checks, so a refused read also leaves it at 0.
    g_deviceSynced = 0;
    if (preset < 0 || preset > kStoredPresets)
        return;
    if (!connected()) {
        ShowNotConnected();
        return;
    }
    const bool stored = preset >= 1;
    {
        std::lock_guard lock(g_sendLock);
        g_dataModified = 0;
        g_currentPreset = static_cast<std::uint8_t>(preset);
        // Preset 0 does not reset the counter, so its requests are numbered on from whatever was
        // counted before, and it is read without muting.
        if (stored) {
            m_link.state().m_packetCounter = 0;
            MuteAroundBulk(0);
        }
        for (int ch = 0; ch < kMusicChannels; ++ch)
            AddCounted(BuildReadRequest(preset, kBlockMusic, ch, true));
        for (int ch = 0; ch < kOutputChannels; ++ch) {
            auto pk = BuildReadRequest(preset, kBlockOutput, ch, true);
            const bool isLast = ch == kOutputChannels - 1;
            if (pk && isLast)
                pk->SetLastOfReadBatch(1);
            AddCounted(std::move(pk), !isLast);
        }
        // Has to come before the name packet below, which advances the counter. For a stored
        // preset the range is 15, and that name packet shares index 15 with the last output.
        SetTransferProgressRange();
        g_transferActive = 1;
        if (stored) {
            AddCounted(BuildSystemWritePacket(kSysPresetName, 0));
            MuteAroundBulk(1);
        }
    }
    m_ui.ShowTransferProgress(stored ? 1 : 0);
    g_dataModified = 0;
}

void BulkTransfer::RequestDeviceState(int all)
{
    std::lock_guard lock(g_sendLock);
    if (all == 0) {
        // Data replies are dropped in this mode until the handshake is answered, so the handshake
        // request has to be queued ahead of the version request.
        g_handshakeMode = 1;
        add(BuildSystemReadRequest(kSysHandshake, 0));
        add(BuildSystemReadRequest(kSysVersion, 0));
        return;
    }
    // The names are asked for first because the reply to kSysCurrentPreset copies the current
    // preset's name out of the stored image, which these replies fill.
    for (int p = 1; p <= kStoredPresets; ++p)
        AddCounted(BuildSystemReadRequest(kSysPresetName, p));
    for (int item : kFullReadItems)
        AddCounted(BuildSystemReadRequest(item, 0));
}

void BulkTransfer::SetTransferProgressRange() { m_ui.SetTransferProgressRange(m_link.state().m_packetCounter); }

void BulkTransfer::SendSystemCommand(int item, int preset)
{
    if (!connected())
        return;
    // Carries the case out of the lock scope, so that the window calls below run after it.
    bool longCommand = false;
    {
        std::lock_guard lock(g_sendLock);
        auto pk = BuildSystemWritePacket(item, preset);
        if (!pk)
            return;
        if (item == kSysItemFactoryDefaults) {
            pk->SetLongCommand(1);
            g_transferActive = 1;
            longCommand = true;
        }
        add(std::move(pk));
    }
    if (longCommand) {
        m_ui.SetFactoryResetMode();
        m_ui.ShowTransferProgress(1);
    }
}

void BulkTransfer::SelectDevicePreset(int preset)
{
    if (!connected())
        return;
    std::lock_guard lock(g_sendLock);
    add(BuildSystemWritePacket(kSysPresetName, preset));
    g_currentPreset = 0;
    add(BuildSystemWritePacket(kSysCurrentPreset, 0));
}

// Without a link the flag becomes 0 even when `on` is set, which also drops an earlier mark;
// MarkSystemDirty works the same way.
void BulkTransfer::MarkMasterDirty(int on) { g_masterDirty = (on && connected()) ? 1 : 0; }

void BulkTransfer::MarkSystemDirty(int on) { g_systemDirty = (on && connected()) ? 1 : 0; }

// Any connection kind other than USB or TCP shows nothing.
void BulkTransfer::ShowNotConnected()
{
    const int kind = g_connectionKind;
    if (kind == kConnectionUsb)
        m_ui.ShowMessageBox(UiText(g_usbConnectFailText, g_connectFailTextEn), kMessageBoxPrompt2s);
    else if (kind == kConnectionTcp)
        m_ui.ShowMessageBox(UiText(g_wifiConnectFailText, g_wifiConnectFailTextEn), kMessageBoxPrompt2s);
}

void BulkTransfer::ShowUsbConnectFailed()
{
    if (!g_firmwareMode)
        m_ui.ShowMessageBox(UiText(g_usbConnectFailText, g_connectFailTextEn), kMessageBoxPrompt2s);
}

} // namespace dsplink
