#pragma once
// What the preset dialogs, the transfer window and the preset mini panel need of
// the main view: its link operations (BulkTransfer behind the view), its preset
// name and its connect and language commands. The view implements it; tests
// replace it with a recorder.
//
// The dialogs ask their questions and show their errors through RunDialogBox, so
// a test can answer a Yes/No question without a modal box on screen.

#include <QString>

#include <functional>

class PresetOps {
public:
    virtual ~PresetOps() = default;

    virtual bool IsConnected() const = 0;
    // CKWM471View::ReadPresetFromDevice (preset 1..6, machine 1 = a stored preset).
    virtual void ReadPresetFromDevice(int preset, int machine) = 0;
    // CKWM471View::SendPreset (preset 0 = the live one, named 1 = with its name items).
    virtual void SendPreset(int preset, int named) = 0;
    virtual void SendSystemCommand(int item, int preset) = 0;
    virtual void SelectDevicePreset(int preset) = 0;
    // CKWM471View::ShowPresetName (changed 1: the name is marked changed).
    virtual void ShowPresetName(int changed) = 0;
    // The link's not-connected message.
    virtual void ShowNotConnected() = 0;
    // CKWM471View::ToggleConnection; the panel asks IsConnected afterwards.
    virtual void ToggleConnection() = 0;
    // CKWM471View::ApplyLanguage: every window takes the language of g_chineseUi.
    virtual void ApplyLanguage() = 0;
};

// (text, type, code) -> IDOK, IDCANCEL, IDYES or IDNO. The code is the message
// box's caption / time-out code (-2, -3, 2000, ...).
using DialogBoxFn = std::function<int(const QString& text, unsigned type, int code)>;

// Installs the function the dialogs show their boxes with; an empty one restores
// the program's own modal box (DoMessageBox).
void SetDialogBoxFn(DialogBoxFn fn);
int RunDialogBox(const QString& text, unsigned type, int code);

// The caption code of a prompt in the current language: -2 Chinese, -3 English.
int PromptCaptionCode();
