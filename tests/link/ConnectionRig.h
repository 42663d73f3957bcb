#pragma once
// The main view's side of connection management without a window: a message
// queue the test pumps as the user-interface thread would, recorders for the
// connection display and the message boxes, the in-use marks in a temporary
// settings file, the fake device behind the fake HID backend and on 127.0.0.1.

#include "link/BulkTransfer.h"
#include "link/CKTVCommand.h"
#include "link/CNet_Socket.h"
#include "link/ConnectionManager.h"
#include "link/DeviceLink.h"
#include "link/HidDiscovery.h"
#include "link/UsbInUseMarks.h"
#include "model/KTV_Data.h"
#include "platform/Settings.h"
#include "platform/UserNotice.h"
#include "tests/link/LinkRig.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/FakeTcpServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dsplink {

// Posted messages wait here until the test's "user-interface thread" takes them.
class QueueTarget : public plat::MessageTarget {
public:
    void post(unsigned msg, plat::WParam w, plat::LParam l) override;
    // The speaker-type message: nothing on the view's side needs it here.
    plat::LParam send(unsigned msg, plat::WParam w, plat::LParam l) override;
    std::optional<plat::Message> take(std::chrono::milliseconds wait);
    std::size_t seen(unsigned msg) const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<plat::Message> m_queue;
    std::vector<plat::Message> m_all;
};

class RecordingConnectionUi : public ConnectionUi {
public:
    void SetConnectButtonBitmaps(int normal, int hover, int pressed) override { bitmaps = { normal, hover, pressed }; }
    void SetConnectionLabel(const std::string& text, bool blink) override
    {
        label = text;
        blinking = blink;
    }
    void ResetHiddenControls() override { ++hiddenResets; }
    void HideTransferProgress() override { ++transferHides; }
    void TrackConnectPopup(const std::vector<PopupItem>& items) override { popups.push_back(items); }

    ConnectButtonBitmaps bitmaps { 0, 0, 0 };
    std::string label;
    bool blinking = false;
    int hiddenResets = 0;
    int transferHides = 0;
    std::vector<std::vector<PopupItem>> popups;
};

class RecordingFirmwareHooks : public FirmwareUpgradeHooks {
public:
    void RunUpgradeDialog() override
    {
        ++runs;
        if (during)
            during();
    }
    void SetUpgradeStatusText(const std::string& text) override { status.push_back(text); }
    int runs = 0;
    std::function<void()> during;
    std::vector<std::string> status;
};

class ConnectionRig {
public:
    ConnectionRig();
    ~ConnectionRig();

    // Takes posted messages and hands them to connection management until `cond`
    // holds or `limit` passed.
    bool pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit);
    // Hands over what is waiting now (bounded).
    void pumpPending();

    // One more amplifier interface served by the fake device.
    void addAmplifier(const std::string& path);
    // The network watch has found the fake device on 127.0.0.1.
    bool makeReachable();
    // Marks `path` as held by another running instance (a child process).
    void markByOtherInstance(const std::string& path);

    std::vector<plat::NoticeRequest> notices() const;
    bool noticed(const std::string& text) const;
    void clearNotices();
    // This process's mark of `path` is in the settings.
    bool markedByUs(const std::string& path) const;
    std::size_t markCount() const;
    // Requests the fake device received for system item `item`.
    int systemReads(std::uint8_t item) const;
    int outputWrites() const;
    int queued();

    std::string dir;
    plat::Settings settings;
    dsptest::FakeDevice device;
    dsptest::FakeHidBackend hid { device };
    dsptest::FakeTcpServer server { device };
    UsbInUseMarks marks;
    HidDiscovery discovery { hid, marks };
    QueueTarget view;
    ScriptedProbe probe;
    CKTVCommand command;
    CNet_Socket net;
    DeviceLink link;
    RecordingUi transferUi;
    BulkTransfer bulk { link, transferUi };
    std::unique_ptr<CKTV_Data> data;
    RecordingConnectionUi ui;
    RecordingFirmwareHooks firmware;
    ConnectionManager connection;

private:
    mutable std::mutex m_noticeMutex;
    std::vector<plat::NoticeRequest> m_notices;
    std::vector<pid_t> m_children;
};

} // namespace dsplink
