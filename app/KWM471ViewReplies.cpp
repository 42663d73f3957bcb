// What the view does with the device's replies: the firmware-version check that
// accepts or drops a device, a received preset, the speaker types, the device's
// status (source, source type, master volume) and the bytes a TCP link received.

#include "app/KWM471View.h"

#include "app/KWM471Doc.h"
#include "app/MessageBoxes.h"
#include "controls/CBitButton.h"
#include "link/CNet_Socket.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "model/ValueLimits.h"
#include "pages/input/CAdv_Seting.h"
#include "pages/input/CGainDlg.h"
#include "pages/output/COutRoute_Dlg.h"
#include "platform/Trace.h"
#include "platform/UserNotice.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <span>

namespace {

// The version text keeps its 0 terminator; only the characters are blanked.
void blankDeviceVersion()
{
    std::lock_guard lock(g_sendLock);
    std::memset(g_deviceVersion, ' ', kDeviceVersionSize - 1);
    g_deviceVersion[kDeviceVersionSize - 1] = 0;
}

std::uint8_t checkedSpeakerType(std::uint8_t t)
{
    return t <= kSpeakerTypeMax ? t : 0;
}

constexpr int kSourceTypeOff = 255;

} // namespace

QString CKWM471View::VersionMismatchText(int deviceMajor, bool chinese)
{
    const QString pc = QString::number(kPcMajorVersion);
    const QString dev = QString::number(deviceMajor);
    if (deviceMajor < kPcMajorVersion) {
        if (chinese)
            return QStringLiteral("设备版本比PC软件版本号低，只有版本号为“MWQZ-MV") + pc
                + QStringLiteral(".01到MWQZ-MV") + pc + QStringLiteral(".99”之间的设备才能和该版本的PC软件连接。");
        return QStringLiteral(
                   " If device version is lower than the software version, only the device at version, MWQZ-MV")
            + pc + QStringLiteral(".01 to MWQZ-MV") + pc + QStringLiteral(".99, can be connected with this software.");
    }
    if (chinese)
        return QStringLiteral("PC软件版本比设备版本号低，只有版本号为“PWQZ-MV") + dev + QStringLiteral(".01到PWQZ-MV")
            + dev + QStringLiteral(".99”之间的PC软件才能和该版本的设备连接。");
    return QStringLiteral(
               " If software version is lower than the device version, only the software at version, PWQZ-MV")
        + dev + QStringLiteral(".01 to PWQZ-MV") + dev + QStringLiteral(".99, can be connected with this device.");
}

void CKWM471View::ShowVersionMismatch()
{
    const char c = static_cast<char>(g_deviceVersion[kVersionMajorIndex]);
    const int deviceMajor = (c >= '0' && c <= '9') ? c - '0' : 0;
    const bool chinese = g_chineseUi != 0;
    plat::requestNotice(VersionMismatchText(deviceMajor, chinese).toStdString(), plat::MB_OK, chinese ? -4 : -5);
}

void CKWM471View::OnVersionReceived()
{
    char version[kDeviceVersionSize];
    {
        std::lock_guard lock(g_sendLock);
        std::memcpy(version, g_deviceVersion, sizeof version);
    }
    const bool familyMatches = std::memcmp(version, kVersionReference, kVersionFamilyLength) == 0;
    const bool majorMatches = version[kVersionMajorIndex] == kVersionReference[kVersionMajorIndex];
    if (!familyMatches || !majorMatches) {
        // Dropped before anything is written to it: the queue holds only reads.
        if (Connected() != 0)
            m_connection.OnConnectButton();
        {
            std::lock_guard lock(g_sendLock);
            m_command.RemoveAllCommands();
        }
        if (familyMatches)
            ShowVersionMismatch();
        else
            plat::trace("device of another family dropped");
        blankDeviceVersion();
        return;
    }
    // The device answered: a link lost earlier is whole again.
    m_net.SetRetryAfterLoss(false);
    {
        std::lock_guard lock(g_sendLock);
        m_bulk.RequestDeviceState(1);
        m_bulk.ReadPresetFromDevice(0, 1);
    }
    g_deviceSynced = 1;
}

void CKWM471View::OnPresetReceived(int preset)
{
    {
        std::lock_guard lock(g_sendLock);
        PresetLock::UnscrambleLockedPreset();
        // What the device sent is held to the ranges it can accept before anything
        // keeps it (the image is saved to files and sent back whole).
        limits::Image(g_deviceImage);
        const bool locked = g_presetLocked != 0;
        SetLockButtonCheck(locked ? 1 : 0);
        SetLockButtonVisible(locked);
        showLockedOrPanels(locked);
        FixHighUnitFilters();
        // Edits the user made while the device was being read (again) are kept over
        // its values and sent once the read is over.
        if (g_keepEdits != 0)
            m_data->LoadKeepingEdits(g_deviceImage, preset);
        else
            m_data->LoadFromImage(g_deviceImage, preset);
        g_dataModified = 0;
        RefreshPanels();
        RefreshAllPanels();
        ShowCurrentPresetName();
        g_deviceSynced = 1;
        g_transferActive = 0;
        g_spareGroupRecord.Reset();
        ++m_presetsLoaded;
        if (g_advSettingsDlg != nullptr)
            static_cast<CAdv_Seting*>(g_advSettingsDlg)->LoadSettings();
        // A preset that arrives after the link closed ends no read.
        if (Connected() != 0)
            m_connection.OnDeviceRead();
    }
    // The link-button faces follow the groups the refresh dropped.
    for (COutRoute_Dlg* s : m_strips)
        s->ResetLinkBitmaps(g_chineseUi != 0 ? 1 : 0);
    update();
}

void CKWM471View::OnAllPresetsReceived()
{
    SaveAllPresetsFile();
    g_transferActive = 0;
}

void CKWM471View::OnSystemDataReceived(int half)
{
    g_systemData[4] = 0;
    const int type = g_pcSourceSet[1];
    g_inputSourceState.current = (type == kSourceTypeOff || type >= kInputSourceNone) ? kInputSourceNone : type;
    const int count = half == 0 ? 8 : kOutputs;
    // The first half says nothing of outputs 9..12 yet: they sit out the duplicate
    // check and keep the types they had until the second half arrives (taken from
    // before the menu reset, which writes one code into every output's type).
    std::uint8_t types[kOutputs];
    for (int i = 0; i < kOutputs; ++i)
        types[i] = i < count ? checkedSpeakerType(g_systemSpkType[i]) : kSpeakerNone;
    std::uint8_t kept[kOutputs];
    std::memcpy(kept, g_outputSpeakerType, sizeof kept);
    ResetSpeakerMenuStates();
    const bool duplicates = RemoveDuplicateSpeakerTypes(types) != 0;
    std::memcpy(g_outputSpeakerType, types, static_cast<std::size_t>(count));
    std::memcpy(g_outputSpeakerType + count, kept + count, static_cast<std::size_t>(kOutputs - count));
    if (duplicates) {
        std::memcpy(g_systemSpkType, g_outputSpeakerType, static_cast<std::size_t>(count));
        SendSystemCommand(half == 0 ? 6 : 7, 0);
    }
    for (int i = half == 0 ? 0 : 8; i < count; ++i)
        if (COutRoute_Dlg* s = Strip(i))
            s->UpdateCaption();
    ApplySpeakerTypesToOutputs();
    RecomputeSpeakerMenuStates();
    if (g_outputMapLocked != 0) {
        g_outputMapLocked = 0;
        pageUpdateMapLockState();
    }
    g_curInputSource = g_pcSourceSet[0];
    SetInputSource(g_pcSourceSet[0], 0);
    // The device's own name is not written back to it: after the connect read
    // nothing goes out until the user changes something.
}

void CKWM471View::ApplySystemData(int flag)
{
    ResetSpeakerMenuStates();
    for (int i = 0; i < kOutputs; ++i)
        g_outputSpeakerType[i] = checkedSpeakerType(g_systemSpkType[i]);
    if (RemoveDuplicateSpeakerTypes() != 0) {
        std::memcpy(g_systemSpkType, g_outputSpeakerType, kOutputs);
        SendSystemCommand(6, 0);
        SendSystemCommand(7, 0);
    }
    RecomputeSpeakerMenuStates();
    if (flag == 0 && g_outputMapLocked != 0) {
        g_outputMapLocked = 0;
        pageUpdateMapLockState();
    }
}

void CKWM471View::ApplySpeakerTypesToOutputs()
{
    for (int i = 0; i < kOutputs; ++i)
        if (CKTV_OutData* out = m_data->GetOutData(i))
            out->SetSpeakerTypeOnly(g_outputSpeakerType[i]);
}

void CKWM471View::OnDeviceStatus()
{
    if (Connected() == 0 || m_masterGuard.IsRunning()) {
        // Not taken: the parser tells the next status even when it is the same.
        m_command.RetellStatus();
        return;
    }
    // The device's codes are held to the lists' tables like a file's.
    std::uint8_t status[kPcSourceSetSize] = {};
    status[0] = static_cast<std::uint8_t>(g_deviceStatus[0].load());
    status[1] = static_cast<std::uint8_t>(g_deviceStatus[1].load());
    CheckPcSourceSet(status);
    if (status[0] != g_pcSourceSet[0]) {
        g_pcSourceSet[0] = status[0];
        SetInputSource(status[0], 0);
    }
    if (status[1] != g_pcSourceSet[1]) {
        g_pcSourceSet[1] = status[1];
        SyncSourceTypeCombo();
    }
    const auto volume
        = static_cast<std::int16_t>((g_deviceStatus[9].load() & 0xFF) << 8 | (g_deviceStatus[8].load() & 0xFF));
    if (volume < CGainDlg::kVolumeMin || volume > CGainDlg::kVolumeMax) {
        // A volume the device cannot hold is never taken (and so never sent back).
        plat::trace("status with master volume %d ignored", int(volume));
        return;
    }
    if (volume != MasterVolumeGuard::StoredVolume()) {
        MasterVolumeGuard::StoreVolume(volume);
        if (m_master != nullptr)
            m_masterGuard.OnDeviceVolume(*m_master, volume);
    }
}

void CKWM471View::OnEffectDataReceived()
{
    std::lock_guard lock(g_sendLock);
    m_data->GetEffect()->LoadFromImage(g_imageEffect);
}

void CKWM471View::OnBytesReceived(plat::LParam count)
{
    if (count <= 0)
        return;
    // Never more than the shared buffer holds, whatever the count says.
    const auto n = static_cast<int>(std::min<plat::LParam>(count, kNetReceiveBufferSize));
    // The parser takes g_sendLock itself while it copies the buffer, and tells its
    // targets after it let go of it: held here, the lock would still be held while
    // the speaker-type message is sent to a thread that may be waiting for it.
    m_command.OnNetData(std::span<std::uint8_t>(g_netReceiveBuffer, kNetReceiveBufferSize), n);
}

void CKWM471View::StartVolumeGuardTimer()
{
    m_masterGuard.Start();
}

void CKWM471View::EnableMeterDemoTimer(bool on)
{
    if (on)
        m_meterTimer.start();
    else
        m_meterTimer.stop();
}

void CKWM471View::onMeterTimer()
{
    auto* rng = QRandomGenerator::global();
    if (g_systemData[4] != 0)
        g_deviceStatus[14] = static_cast<int>(rng->bounded(6));
    const int v = static_cast<int>(rng->bounded(20));
    for (int i = 6; i <= 13; ++i)
        g_deviceStatus[static_cast<std::size_t>(i)] = v;
}
