#pragma once
// What the input page asks of the main view beyond the input dialogs' services:
// sending a music input again whole, resetting one, and dispatching the view's
// pending messages from inside a handler. The view implements it; tests record.

#include "pages/input/InDialogHost.h"

class InputPageHost : public InDialogHost {
public:
    // Music input 0..3 sent again whole (muted around it); nothing while unconnected.
    virtual void ResendInputChannel(int input) = 0;
    // Music input 0..3 back to its start-up bands, sent when connected.
    virtual void ResetInputEq(int input) = 0;
    // Dispatches every message that is waiting for the view now, in order, none
    // dropped (device notices that arrived while the page was busy). The page never
    // calls it while an earlier call is still running.
    virtual void DrainViewMessages() = 0;
};
