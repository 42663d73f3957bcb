/*
 * Records what a dialog asks of its host as plain lists a test can compare, and saves pictures of
 * widgets. The lists are read after the dialog has been driven; nothing here clears them, so
 * entries add up over a test.
 */
#pragma once
// Shared pieces of the input dialog tests: a recorder in the main view's place and
// the folder the render tests write to.

#include "pages/input/InDialogHost.h"

#include <QDir>
#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

struct RecordingHost : InDialogHost {
    std::vector<int> masterMarks;
    std::vector<int> systemMarks;
    std::vector<std::pair<int, int>> systemCommands;
    int lineSaves = 0;
    std::vector<std::string> questions;
    // Given back for every question; set it to false beforehand to play a refusal.
    bool answer = true;

    void MarkMasterDirty(int on) override { masterMarks.push_back(on); }
    void MarkSystemDirty(int on) override { systemMarks.push_back(on); }
    void SendSystemCommand(int item, int arg) override { systemCommands.emplace_back(item, arg); }
    void SaveLineSetting() override { ++lineSaves; }
    bool ConfirmYesNo(const std::string& text) override
    {
        questions.push_back(text);
        return answer;
    }
};

inline QString testOutputDir()
{
    QString dir = qEnvironmentVariable("DSP_TEST_OUTPUT");
    if (dir.isEmpty())
        dir = QStringLiteral("test-output");
    dir += QStringLiteral("/pages-input");
    QDir().mkpath(dir);
    return dir;
}

inline bool renderTo(QWidget& w, const QString& name)
{
    // The picture format follows from the suffix of the name, and false means that the file was
    // not written.
    return w.grab().save(testOutputDir() + QLatin1Char('/') + name);
}
