#pragma once
// The dialogs' host over the link's bulk operations: marks and system commands go
// to the BulkTransfer of the main view; saving the auxiliary display switch and
// the yes/no box are the view's and come as callbacks (a missing question answers
// no, so nothing irreversible runs unasked).

#include "pages/input/InDialogHost.h"

#include <functional>
#include <string>

namespace dsplink {
class BulkTransfer;
}

class BulkInDialogHost : public InDialogHost {
public:
    BulkInDialogHost(dsplink::BulkTransfer& bulk, std::function<void()> saveLineSetting,
        std::function<bool(const std::string&)> confirm);

    void MarkMasterDirty(int on) override;
    void MarkSystemDirty(int on) override;
    void SendSystemCommand(int item, int arg) override;
    void SaveLineSetting() override;
    bool ConfirmYesNo(const std::string& text) override;

private:
    dsplink::BulkTransfer& m_bulk;
    std::function<void()> m_saveLineSetting;
    std::function<bool(const std::string&)> m_confirm;
};
