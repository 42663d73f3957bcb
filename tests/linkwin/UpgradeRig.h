#pragma once
// The main view's side of a firmware upgrade, assembled from the program's own
// link objects: command queue, worker, TCP client, HID discovery with in-use marks
// in a temporary settings file, connection management and its upgrade host. The
// device in firmware mode answers through the HID backend and on 127.0.0.1. The
// view's message target runs on the Qt event loop, as in the program; tests pump
// it while they drive the dialog.

#include "link/BulkTransfer.h"
#include "link/CKTVCommand.h"
#include "link/CNet_Socket.h"
#include "link/ConnectionManager.h"
#include "link/ConnectionUi.h"
#include "link/ConnectionUpgradeHost.h"
#include "link/DeviceLink.h"
#include "link/FirmwareFileChoice.h"
#include "link/HidDiscovery.h"
#include "link/NetProbe.h"
#include "link/UpgradeSequence.h"
#include "link/UsbInUseMarks.h"
#include "linkwin/CUpgradeDlg.h"
#include "platform/QtMessageTarget.h"
#include "platform/Settings.h"
#include "platform/UserNotice.h"
#include "tests/link/FirmwarePeer.h"
#include "tests/linkwin/FirmwareHidBackend.h"

#include <QPointer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace linkwintest {

class AnsweringProbe : public dsplink::NetProbe {
public:
    std::atomic<bool> answer { false };
    bool subnetReachable(const std::string&) override { return answer.load(); }
    bool ping(const std::string& ip) override { return answer.load() && ip == "127.0.0.1"; }
};

class QuietTransferUi : public dsplink::TransferUi {
public:
    void ShowTransferProgress(int) override { }
    void SetTransferProgressRange(int) override { }
    void SetFactoryResetMode() override { }
    void ShowMessageBox(const std::string&, int) override { }
    bool ChooseAllPresetsFile() override { return false; }
};

class QuietConnectionUi : public dsplink::ConnectionUi {
public:
    void SetConnectButtonBitmaps(int, int, int) override { }
    void SetConnectionLabel(const std::string& text, bool) override { label = text; }
    void ResetHiddenControls() override { }
    void HideTransferProgress() override { }
    void TrackConnectPopup(const std::vector<dsplink::PopupItem>&) override { }
    std::string label;
};

dsplink::UpgradeTimings fastTimings();

class UpgradeRig : public dsplink::FirmwareUpgradeHooks {
public:
    UpgradeRig();
    ~UpgradeRig() override;

    // The dialog as the view's hook makes it, shown without a modal loop.
    CUpgradeDlg& openDialog();
    void closeDialog();
    CUpgradeDlg* dialog() const { return m_dialog.get(); }

    // Serves the firmware device on 127.0.0.1 and lets the network watch find it.
    bool makeReachable();
    // Runs the event loop until `cond` holds or `limit` passed.
    bool pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit);
    void pumpFor(std::chrono::milliseconds d);

    std::string writeFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "fw.bin");
    std::vector<std::string> notices() const;
    bool noticed(const std::string& text) const;
    void clearNotices();
    std::vector<std::uint8_t> codes() const;
    // Every question the dialog asked, with the answer the test gave.
    std::vector<std::string> questions;
    int answer = 7; // IDNO

    // FirmwareUpgradeHooks
    void RunUpgradeDialog() override { openDialog(); }
    void SetUpgradeStatusText(const std::string& text) override;

    std::string dir;
    plat::Settings settings;
    fwtest::FirmwareScript script;
    fwtest::FirmwareHidBackend hid { script };
    fwtest::FirmwareTcpPeer tcp { script };
    dsplink::UsbInUseMarks marks;
    dsplink::HidDiscovery discovery { hid, marks };
    std::unique_ptr<dsplink::ConnectionManager> connectionPtr; // made after the target
    plat::QtMessageTarget view;
    AnsweringProbe probe;
    CKTVCommand command;
    dsplink::CNet_Socket net;
    dsplink::DeviceLink link;
    QuietTransferUi transferUi;
    dsplink::BulkTransfer bulk { link, transferUi };
    QuietConnectionUi ui;
    dsplink::ConnectionManager& connection();
    std::unique_ptr<dsplink::ConnectionUpgradeHost> host;
    std::optional<std::string> browseAnswer;
    dsplink::FirmwareFileChoice fileChoice;

private:
    mutable std::mutex m_noticeMutex;
    std::vector<std::string> m_notices;
    std::unique_ptr<CUpgradeDlg> m_dialog;
};

} // namespace linkwintest
