/*
 * Forwards the dialogs' marks and commands unchanged to a BulkTransfer held by reference, which
 * must outlive this host, and hands saving and questions to optional callbacks.
 */
#include "pages/input/BulkInDialogHost.h"

#include "link/BulkTransfer.h"

BulkInDialogHost::BulkInDialogHost(dsplink::BulkTransfer& bulk, std::function<void()> saveLineSetting,
    std::function<bool(const std::string&)> confirm)
    : m_bulk(bulk)
    , m_saveLineSetting(std::move(saveLineSetting))
    , m_confirm(std::move(confirm))
{
}

void BulkInDialogHost::MarkMasterDirty(int on)
{
    m_bulk.MarkMasterDirty(on);
}

void BulkInDialogHost::MarkSystemDirty(int on)
{
    m_bulk.MarkSystemDirty(on);
}

void BulkInDialogHost::SendSystemCommand(int item, int arg)
{
    m_bulk.SendSystemCommand(item, arg);
}

void BulkInDialogHost::SaveLineSetting()
{
    // Calling an empty std::function throws, so without a callback the request is dropped.
    if (m_saveLineSetting)
        m_saveLineSetting();
}

bool BulkInDialogHost::ConfirmYesNo(const std::string& text)
{
    return m_confirm ? m_confirm(text) : false;
}
