/*
 * Locks and unlocks the live preset with a password and keeps the view in step. A command asks
 * through the prompt, changes the global lock state under g_sendLock, releases the lock, sends the
 * preset and then updates the view. A preset read from the device takes another path: its output
 * blocks are unscrambled in place and the lock state is derived from its marker byte, without
 * touching the view. ApplyLockState later brings the view in line with that state.
 */
#include "app/PresetLock.h"

#include "app/CUnEncryption.h"
#include "app/PresetOps.h"
#include "link/OutputScramble.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/ValueLimits.h"
#include "platform/Gbk.h"
#include "platform/UserNotice.h"

#include <cstring>
#include <mutex>

PresetLock::PresetLock(LockView& view, PresetOps& ops)
    : m_view(view)
    , m_ops(ops)
{
    m_prompt = [](int mode) {
        CUnEncryption prompt;
        prompt.SetMode(mode);
        PromptResult r;
        r.code = prompt.DoModal();
        r.text = prompt.Text();
        r.reset = prompt.ResetRequested();
        return r;
    };
}

void PresetLock::OnLockButton(int checked)
{
    LockOrUnlockPreset(checked != 0 ? 0 : 1);
}

void PresetLock::LockOrUnlockPreset(int lock)
{
    if (lock != 0)
        Lock();
    else
        Unlock();
}

void PresetLock::Lock()
{
    const PromptResult r = m_prompt(CUnEncryption::ModeLock);
    if (r.code != plat::IDOK)
        return;
    {
        // The scope ends before the send, so g_sendLock is not held by this method while
        // SendPreset and the view run.
        std::lock_guard<std::recursive_mutex> lock(g_sendLock);
        g_presetPassword = r.text.toStdString();
        g_presetLocked = 1;
        g_unlockPending = 0;
    }
    m_ops.SendPreset(0, 1);
    m_view.HideLockedPanels();
    m_view.SetLockButtonVisible(true);
    m_view.SetLockButtonCheck(1);
    m_view.Redraw();
}

void PresetLock::Unlock()
{
    const PromptResult r = m_prompt(CUnEncryption::ModeUnlock);
    if (r.code == plat::IDOK) {
        g_enteredPassword = r.text.toStdString();
        // The texts must match exactly. A mismatch returns with the preset still locked and
        // nothing sent.
        if (g_enteredPassword != g_presetPassword) {
            RunDialogBox(QString::fromUtf8(UiText("输入密码与加密文件密码不匹配!",
                             "Password and enter the password to encrypt the file does not match!")),
                plat::MB_OK, kMismatchTimeoutMs);
            return;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(g_sendLock);
            g_presetLocked = 0;
            g_unlockPending = 1;
        }
        m_ops.SendPreset(0, 1);
        m_view.RefreshAllPanels();
        ShowPagesUnlocked();
        return;
    }
    // Considered only when the prompt ended without OK; no password is compared on this path.
    if (r.reset)
        ResetToDefaults();
}

void PresetLock::ResetToDefaults()
{
    {
        std::lock_guard<std::recursive_mutex> lock(g_sendLock);
        g_presetLocked = 0;
        g_unlockPending = 0;
        // Only the output blocks are replaced by their defaults. The model is loaded from the
        // image afterwards, so the image must be complete before the lock is released.
        for (int j = 0; j < kOutputs; ++j)
            std::memcpy(g_imageOutputs[j], g_defaultOutputRecords[std::size_t(j)].data(), kOutputBlockSize);
        // Limited first, as on every other way a preset reaches the live image: the
        // high-unit fix-up must see the codes the data set will load.
        limits::Image(g_deviceImage);
        FixHighUnitFilters();
    }
    m_view.LoadModelFromImage();
    m_view.RefreshPanels();
    m_ops.SendPreset(0, 1);
    m_view.RefreshAllPanels();
    ShowPagesUnlocked();
}

void PresetLock::ShowPagesUnlocked()
{
    m_view.ShowPanels();
    m_view.SetLockButtonCheck(0);
    m_view.SetLockButtonVisible(false);
    m_view.Redraw();
}

void PresetLock::ApplyLockState()
{
    // Expects g_presetLocked to be set already. Any value other than 1 shows the unlocked view.
    if (g_presetLocked == 1) {
        {
            std::lock_guard<std::recursive_mutex> lock(g_sendLock);
            g_presetPassword = PasswordFromBytes(g_deviceImage.data() + kPasswordOffset);
        }
        m_view.HideLockedPanels();
    } else {
        m_view.ShowPanels();
    }
    m_view.RefreshAllPanels();
    m_view.Redraw();
    m_view.SetLockButtonVisible(g_presetLocked == 1);
    m_view.SetLockButtonCheck(g_presetLocked == 1 ? 1 : 0);
}

std::string PresetLock::PasswordFromBytes(const std::uint8_t* bytes)
{
    // A password of the full six bytes needs no terminating 0; a first byte of 0 gives an empty
    // text.
    int n = 0;
    while (n < kPasswordBytes && bytes[n] != 0)
        ++n;
    return plat::gbkToUtf8(std::string_view(reinterpret_cast<const char*>(bytes), std::size_t(n)));
}

void PresetLock::UnscrambleLockedPreset()
{
    UnscrambleLockedPreset(dsplink::outputScrambleMask());
}

void PresetLock::UnscrambleLockedPreset(std::uint8_t mask)
{
    std::uint8_t* image = g_deviceImage.data();
    // Only this value means unlocked, and then the image and g_presetPassword stay as they are.
    // Every other marker is treated as locked and scrambled.
    if (image[kMarkerOffset] == kMarkerUnlocked) {
        g_presetLocked = 0;
        return;
    }
    // The frames scramble whole output blocks, the names in their last item and the
    // password of output 1 included; only the marker travels in clear.
    for (int j = 0; j < kOutputs; ++j)
        dsplink::scrambleBytes(std::span<std::uint8_t>(g_imageOutputs[j], kScrambledBytes), mask);
    // The loop ran over the marker too, since it lies inside output block 0. XOR with the same
    // mask takes that back. The password sits two bytes further on and can be read only after the
    // loop.
    image[kMarkerOffset] ^= mask;
    g_presetPassword = PasswordFromBytes(image + kPasswordOffset);
    g_presetLocked = 1;
}
