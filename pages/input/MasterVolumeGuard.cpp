/*
 * Keeps the master strip and the volume in g_systemData in step. A changed strip value is stored,
 * starts the hold time and marks the system block; until the hold expires, volumes from the device
 * are refused.
 */
#include "pages/input/MasterVolumeGuard.h"

#include "pages/input/CGainDlg.h"
#include "pages/input/InDialogHost.h"

#include "model/Globals.h"

MasterVolumeGuard::MasterVolumeGuard(const plat::Clock* clock)
    : m_clock(clock ? clock : &plat::Clock::steady())
{
}

void MasterVolumeGuard::Start()
{
    // Each new report restarts the full 1500 ms.
    m_until = m_clock->now() + kHold;
    m_running = true;
}

bool MasterVolumeGuard::IsRunning() const
{
    return m_running && m_clock->now() < m_until;
}

int MasterVolumeGuard::StoredVolume()
{
    // Low byte first: 60 is held as 60, 0, and bytes 2, 1 would read as 258.
    return g_systemData[0] | (g_systemData[1] << 8);
}

void MasterVolumeGuard::StoreVolume(int volume)
{
    g_systemData[0] = static_cast<std::uint8_t>(volume & 0xFF);
    g_systemData[1] = static_cast<std::uint8_t>((volume >> 8) & 0xFF);
}

bool MasterVolumeGuard::OnStripReport(CGainDlg& strip, InDialogHost* view)
{
    const int v = strip.GetVolume();
    // An unchanged volume neither starts the guard nor unmutes.
    if (v == StoredVolume())
        return false;
    Start();
    StoreVolume(v);
    // Moving the volume unmutes.
    if (g_systemData[CGainDlg::kMasterOnByte] == 0)
        g_systemData[CGainDlg::kMasterOnByte] = 1;
    if (strip.MuteButton().GetCheck())
        strip.MuteButton().SetCheck(0);
    if (view)
        view->MarkMasterDirty(1);
    return true;
}

bool MasterVolumeGuard::OnDeviceVolume(CGainDlg& strip, int volume)
{
    if (IsRunning())
        return false;
    strip.SetVolume(volume);
    return true;
}

void MasterVolumeGuard::Refresh(CGainDlg& strip)
{
    int v = StoredVolume();
    if (v < CGainDlg::kVolumeMin || v > CGainDlg::kVolumeMax)
        v = kVolumeDefault;
    strip.SetVolume(v);
    // The button shows mute, the byte shows on, hence the inversion.
    strip.MuteButton().SetCheck(g_systemData[CGainDlg::kMasterOnByte] ? 0 : 1);
}
