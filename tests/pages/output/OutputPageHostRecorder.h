/*
 * Turns each call the output page makes on its host into a text line in `calls`, while some calls
 * also act on the global model or run a hook the test installed. Message boxes go to their own
 * list, `boxes`; modal dialogs leave a line in `calls` and are handed to a queued callback.
 * Answers are used front to back and must be queued before the page asks, as an empty queue gives
 * a fallback result.
 */
#pragma once
// A main view for the output page's tests: every call is recorded as one line
// ("CopyChannel 3 7"), message boxes and modal dialogs answer from queues the test
// fills, and the operations that change the model act on it the way the view does
// (a copy copies, an equaliser reset resets), so a test can look at the outcome.

#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputPageHost.h"
#include "platform/UserNotice.h"

#include <QDialog>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace outtest {

class OutputPageHostRecorder : public OutputPageHost {
public:
    struct Box {
        std::string text;
        unsigned type = 0;
        int code = 0;
    };

    bool IsConnected() const override { return connected; }
    void CopyChannel(int from, int to) override
    {
        record("CopyChannel", from, to);
        // The line is recorded even when an index is out of range or has no data; only the copy is
        // skipped then.
        if (copyModel && valid(from) && valid(to) && g_outputData[from] && g_outputData[to])
            g_outputData[to]->CopyEqFrom(*g_outputData[from]);
    }
    void CopyChannelChecked(int from, int to) override { record("CopyChannelChecked", from, to); }
    bool ApplyLRLinkPairs(int direction) override
    {
        record("ApplyLRLinkPairs", direction);
        return lrCopyResult;
    }
    void ResendOutputChannel(int output) override { record("ResendOutputChannel", output); }
    void ResendOutputChannelNoLock(int output) override { record("ResendOutputChannelNoLock", output); }
    void SendOutputOff(int output) override { record("SendOutputOff", output); }
    void SendSpeakerTypeChange(int output, int all) override { record("SendSpeakerTypeChange", output, all); }
    void QueueOutputBasicItem(int output) override
    {
        record("QueueOutputBasicItem", output);
        // Keeps the enable value of this moment, so a mute and a later restore of one output leave
        // two entries, 0 then 1, which the model's final value could not show.
        if (valid(output) && g_outputData[output])
            queuedEnable.push_back({ output, g_outputData[output]->GetEnable() });
    }
    void MuteAroundBulk(int restore) override { record("MuteAroundBulk", restore); }
    void MarkMasterDirty(int on) override { record("MarkMasterDirty", on); }
    void ResetCurrentOutputEq() override
    {
        record("ResetCurrentOutputEq");
        if (onResetEq)
            onResetEq();
    }
    void RefreshAllPanels() override { record("RefreshAllPanels"); }
    void RefreshPanels() override
    {
        record("RefreshPanels");
        // A g_linkAll of 0 after this call can therefore come from here and not from the page.
        g_linkAll = 0;
    }
    void SelectChannel(int channel) override { record("SelectChannel", channel); }
    void SetStripsDelayUnit(int unit) override { record("SetStripsDelayUnit", unit); }
    void ApplyDefaultMix(int channel, int type) override { record("ApplyDefaultMix", channel, type); }
    COutRoute_Dlg* Strip(int i) const override { return valid(i) ? strips[static_cast<std::size_t>(i)] : nullptr; }
    int MasterStripVolume() const override { return masterVolume; }
    void ReloadSpeakerMenu() override { record("ReloadSpeakerMenu"); }
    void PostToView(unsigned msg, plat::WParam w, plat::LParam l) override
    {
        // The message is recorded as its offset from WM_USER, so WM_USER + 302 reads 302; nothing
        // is delivered.
        record("PostToView", static_cast<int>(msg - plat::WM_USER), static_cast<int>(w), static_cast<int>(l));
    }
    int SaveOutputMapFile() override
    {
        record("SaveOutputMapFile");
        return 1;
    }
    int ReadOutputMapFile() override
    {
        record("ReadOutputMapFile");
        if (onReadMap)
            return onReadMap();
        return 0;
    }
    int RunMessageBox(const std::string& text, unsigned type, int code) override
    {
        boxes.push_back({ text, type, code });
        // With no answer queued, a box of type 4 is answered no, so a test must queue IDYES to get
        // past it.
        if (answers.empty())
            return type == 4 ? plat::IDNO : plat::IDOK;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    int RunModalDialog(QDialog& dialog) override
    {
        record("RunModalDialog");
        if (!dialogAnswers.empty()) {
            // Taken off the queue before it runs, so the callback may itself queue an answer for a
            // following dialog.
            auto answer = std::move(dialogAnswers.front());
            dialogAnswers.pop_front();
            return answer(dialog);
        }
        return QDialog::Rejected;
    }

    // Count of recorded lines that start with `prefix`.
    int count(const std::string& prefix) const
    {
        // Matching the start of a line means that "CopyChannel" also counts the CopyChannelChecked
        // lines.
        int n = 0;
        for (const auto& c : calls)
            n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    bool has(const std::string& line) const
    {
        // Whole lines are compared, arguments included: "SelectChannel 2" does not match
        // "SelectChannel 21".
        for (const auto& c : calls)
            if (c == line)
                return true;
        return false;
    }

    bool connected = false;
    bool lrCopyResult = true;
    bool copyModel = true;
    // Not owned: a test that fills these keeps the strips alive and clears the pointers before
    // destroying them.
    std::array<COutRoute_Dlg*, kOutputs> strips {};
    int masterVolume = -1; // what the view's master strip shows; -1: no strip
    std::vector<std::string> calls;
    std::vector<Box> boxes;
    std::deque<int> answers; // message box answers, in order
    std::deque<std::function<int(QDialog&)>> dialogAnswers;
    std::function<void()> onResetEq;
    std::function<int()> onReadMap;
    struct Queued {
        int output;
        int enable;
    };
    std::vector<Queued> queuedEnable;

private:
    static bool valid(int i) { return i >= 0 && i < kOutputs; }
    void record(const char* name, int a = -9999, int b = -9999, int c = -9999)
    {
        std::string line = name;
        // -9999 marks an argument that was not given and is left out of the line; other negative
        // values such as -1 are written.
        for (int v : { a, b, c })
            if (v != -9999)
                line += " " + std::to_string(v);
        calls.push_back(line);
    }
};

} // namespace outtest
