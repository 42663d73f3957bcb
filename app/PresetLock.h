#pragma once
// The preset lock of the main view: the lock and unlock command with its prompt,
// the undoing of the scramble when a locked preset arrives from the device, and the
// lock state applied after a file load. The view implements LockView; tests record.
//
// Locked data hide every page; so that a user who receives locked data can still
// reach the unlock prompt (or its reset), the view shows its lock button whenever
// the data are locked.

#include "model/ParamImage.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class PresetOps;

class LockView {
public:
    virtual ~LockView() = default;
    // Hides the output, mixer and lock picture pages, the tab control and the strips.
    virtual void HideLockedPanels() = 0;
    // Shows the tab control and the strips, the mixer page when its button (2855)
    // is checked and the output page otherwise; hides the lock picture page.
    virtual void ShowPanels() = 0;
    virtual void SetLockButtonCheck(int check) = 0;
    virtual void SetLockButtonVisible(bool visible) = 0;
    // CKWM471View::RefreshAllPanels and RefreshPanels.
    virtual void RefreshAllPanels() = 0;
    virtual void RefreshPanels() = 0;
    // CKTV_Data::LoadFromImage (g_deviceImage, -1).
    virtual void LoadModelFromImage() = 0;
    virtual void Redraw() = 0;
};

class PresetLock {
public:
    static constexpr int kMarkerOffset = 1736; // byte 288 of output block 0
    static constexpr int kPasswordOffset = 1738;
    static constexpr int kPasswordBytes = 6;
    static constexpr std::uint8_t kMarkerUnlocked = 0x20;
    static constexpr std::uint8_t kMarkerLocked = 0x21;
    static constexpr int kScrambledBytes = kOutputBlockSize; // every byte of every output block, but the marker
    static constexpr int kMismatchTimeoutMs = 2000;
    // Posted by the file loads.
    static constexpr unsigned kMsgApplyLockState = 0x0400 + 501;

    struct PromptResult {
        int code = 2; // IDOK or IDCANCEL
        QString text;
        bool reset = false;
    };
    // Runs CUnEncryption in the mode (0 lock, 1 unlock); tests replace it.
    using Prompt = std::function<PromptResult(int mode)>;

    PresetLock(LockView& view, PresetOps& ops);

    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

    // Handler of the lock button: lock when it is unchecked, unlock when checked.
    void OnLockButton(int checked);
    void LockOrUnlockPreset(int lock);
    // WM_USER+501 after a file load.
    void ApplyLockState();

    // A preset read from the device: unscrambles a locked one in g_deviceImage and
    // takes its password. The caller holds g_sendLock.
    static void UnscrambleLockedPreset(std::uint8_t mask);
    static void UnscrambleLockedPreset();
    // The six password bytes as text: up to the first 0 byte, blanks kept, so a
    // password with outer blanks still matches what the prompt is given.
    static std::string PasswordFromBytes(const std::uint8_t* bytes);

private:
    void Lock();
    void Unlock();
    void ResetToDefaults();
    void ShowPagesUnlocked();

    LockView& m_view;
    PresetOps& m_ops;
    Prompt m_prompt;
};
