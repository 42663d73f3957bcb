#pragma once
// The roads to the program's message box (CMessageBox):
//  - DoMessageBox: what the application's framework message box does; every error
//    and question of the program comes here with its caption code or time-out.
//  - ShowMessageBox: the program's global message function, forwarding to it.
//  - InstallMessageBoxSink: lets code below the user interface (the model, the I/O
//    worker, code under g_sendLock) ask for a box through plat::requestNotice
//    without ever waiting for it.

#include <QString>

#include <string>

class QWidget;

// Runs a modal CMessageBox with the text, the type, the application title as
// caption and `helpId` as its code; the other windows take no input while it
// runs. Returns the box's result (IDOK, IDCANCEL,
// IDYES, IDNO), not the dialog's end code. UI thread only.
int DoMessageBox(const QString& text, unsigned type, int helpId, QWidget* owner = nullptr);

// The owner, caption and language are accepted and not used: the caption comes
// from the application title (or the code) and the language from g_chineseUi.
int ShowMessageBox(
    QWidget* owner, const std::string& text, const std::string& caption, unsigned type, int language, int timeout);

// Installs the notice sink of the application: each request is queued to the UI
// thread and shown there in a CMessageBox, one box at a time in the order asked;
// the caller returns at once. Call once at start-up, after the QApplication exists.
void InstallMessageBoxSink();
// Back to the platform's default sink (a trace line).
void RemoveMessageBoxSink();
// Requests that reached the UI thread and wait behind the box that is showing.
int PendingMessageBoxes();
