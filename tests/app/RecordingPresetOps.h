#pragma once
// The view's preset operations as the dialogs call them, written down in order,
// and a message box that records what it was asked and answers from a script.

#include "app/PresetOps.h"
#include "platform/UserNotice.h"

#include <QString>

#include <string>
#include <vector>

class RecordingPresetOps : public PresetOps {
public:
    bool IsConnected() const override { return connected; }
    void ReadPresetFromDevice(int preset, int machine) override
    {
        calls.push_back("read " + std::to_string(preset) + " " + std::to_string(machine));
    }
    void SendPreset(int preset, int named) override
    {
        calls.push_back("send " + std::to_string(preset) + " " + std::to_string(named));
    }
    void SendSystemCommand(int item, int preset) override
    {
        calls.push_back("system " + std::to_string(item) + " " + std::to_string(preset));
    }
    void SelectDevicePreset(int preset) override { calls.push_back("select " + std::to_string(preset)); }
    void ShowPresetName(int changed) override { calls.push_back("name " + std::to_string(changed)); }
    void ShowNotConnected() override { calls.push_back("not connected"); }
    void ToggleConnection() override
    {
        connected = !connected;
        calls.push_back("toggle");
    }
    void ApplyLanguage() override { calls.push_back("language"); }

    bool connected = true;
    std::vector<std::string> calls;
};

struct BoxCall {
    QString text;
    unsigned type;
    int code;
};

// Installs itself as the dialogs' message box for its lifetime.
class RecordingBoxes {
public:
    RecordingBoxes()
    {
        SetDialogBoxFn([this](const QString& text, unsigned type, int code) {
            calls.push_back({ text, type, code });
            return answer;
        });
    }
    ~RecordingBoxes() { SetDialogBoxFn({}); }
    RecordingBoxes(const RecordingBoxes&) = delete;
    RecordingBoxes& operator=(const RecordingBoxes&) = delete;

    std::vector<BoxCall> calls;
    int answer = plat::IDYES;
};
