#pragma once
// The whole program in the test process: the application object started as a user
// starts it, on the offscreen platform, with a private settings folder, the fake
// amplifier behind the fake HID backend and on 127.0.0.1, a scripted network, and
// message boxes recorded instead of shown.

#include "app/KWM471App.h"
#include "link/NetProbe.h"
#include "platform/UserNotice.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeHidBackend.h"
#include "tests/support/FakeTcpServer.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace apptest {

// The machine's network as the tests script it: loopback only.
class LoopbackProbe : public dsplink::NetProbe {
public:
    std::atomic<bool> reachable { false };
    bool subnetReachable(const std::string& ip) override { return reachable.load() && ip == "127.0.0.1"; }
    bool ping(const std::string& ip) override { return reachable.load() && ip == "127.0.0.1"; }
};

struct RigOptions {
    bool usbDevice = true; // the fake amplifier is plugged in at start
    bool network = false; // the fake amplifier answers on 127.0.0.1
    int localeId = 1033;
    std::string storedLanguage; // empty: none stored yet
};

class ProgramRig {
public:
    explicit ProgramRig(RigOptions options = {});
    ~ProgramRig();

    // Starts the program; false when the start-up failed.
    bool start();
    // Runs the event loop until `cond` holds or `limit` passed.
    bool runUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit);
    // Runs the event loop for a while.
    void run(std::chrono::milliseconds d);
    // Connected and a new read of the live preset loaded (since the last waitSynced).
    bool synced() const;
    bool waitSynced(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Ends the program as the application does.
    void stop();

    std::vector<plat::NoticeRequest> notices() const;
    bool noticed(const std::string& text) const;
    // Requests the fake device got that write something.
    int writesReceived() const;
    // Write requests for (block type, channel, item).
    int writesOf(int blockType, int channel, int item) const;
    // Saves a picture of the main window under test-output.
    QString screenshot(const QString& name) const;

    CKWM471View& view() const { return *app.View(); }
    std::string settingsFile() const;

    std::string dir;
    RigOptions options;
    dsptest::FakeDevice device;
    dsptest::FakeHidBackend hid { device };
    dsptest::FakeTcpServer server { device };
    LoopbackProbe probe;
    CKWM471App app;

private:
    mutable std::mutex m_mutex;
    std::vector<plat::NoticeRequest> m_notices;
    QByteArray m_oldConfig;
    bool m_started = false;
    int m_loadsSeen = 0;
};

// A device image with values a test can recognise: output 3's gain, delays, a name.
dsptest::FakeImage recognisableImage();

// Installs one component of the build into the folder `prefix`, as a user's
// `cmake --install` does; empty when it went well, else what the installer said.
std::string installComponent(const QString& prefix, const QString& component);

} // namespace apptest
