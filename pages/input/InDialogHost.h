#pragma once
// What the input-side dialogs ask of the main view: marking the system blocks for
// the I/O worker, sending one system item, saving the auxiliary display switch and
// a yes/no question in the program's own box. The view implements it; tests record.

#include <string>

class InDialogHost {
public:
    virtual ~InDialogHost() = default;
    // System item 5 (g_systemData) on the worker's next turn, only while connected.
    virtual void MarkMasterDirty(int on) = 0;
    // System item 2 (g_pcSourceSet) on the worker's next turn, only while connected.
    virtual void MarkSystemDirty(int on) = 0;
    // Queues the write of system item `item` (nothing while unconnected).
    virtual void SendSystemCommand(int item, int arg) = 0;
    // Stores g_lineSetting in the settings and redraws the output page's curve.
    virtual void SaveLineSetting() = 0;
    // A modal yes/no box with the text (UTF-8) under the prompt caption; true for yes.
    virtual bool ConfirmYesNo(const std::string& text) = 0;
};
