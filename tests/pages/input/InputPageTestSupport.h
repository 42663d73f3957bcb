#pragma once
// The main view's place for the input page: records every request, answers the
// yes/no box as told and counts the drains of the view's messages.

#include "pages/input/InputPageHost.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RecordingInputHost : InputPageHost {
    std::vector<int> masterMarks;
    std::vector<int> systemMarks;
    std::vector<std::pair<int, int>> systemCommands;
    std::vector<int> resends;
    std::vector<int> resets;
    std::vector<std::string> questions;
    int drains = 0;
    bool answer = true;
    // Runs inside a drain (a message that comes back to the page).
    std::function<void()> onDrain;

    void MarkMasterDirty(int on) override { masterMarks.push_back(on); }
    void MarkSystemDirty(int on) override { systemMarks.push_back(on); }
    void SendSystemCommand(int item, int arg) override { systemCommands.emplace_back(item, arg); }
    void SaveLineSetting() override { }
    bool ConfirmYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
    void ResendInputChannel(int input) override { resends.push_back(input); }
    void ResetInputEq(int input) override { resets.push_back(input); }
    void DrainViewMessages() override
    {
        ++drains;
        if (onDrain)
            onDrain();
    }
    int countItem(int item) const
    {
        int n = 0;
        for (const auto& c : systemCommands)
            n += c.first == item ? 1 : 0;
        return n;
    }
};
