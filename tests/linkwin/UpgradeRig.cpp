/*
 * Drives a firmware upgrade in-process: the constructor wires command queue, link, network client
 * and connection manager to one Qt message target, and the destructor takes them apart in
 * dependency order. Messages reach the connection manager only while the Qt event loop runs, so
 * tests alternate between acting and the pump functions. Notices are collected under a mutex and
 * dialog questions in a plain list, both for later assertions. Globals are reset at both ends, so
 * one rig's state does not leak into the next.
 */
#include "tests/linkwin/UpgradeRig.h"

#include "model/Globals.h"
#include "tests/link/LinkTestGlobals.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace linkwintest {
namespace {

using namespace std::chrono_literals;

std::string makeTempDir()
{
    // mkdtemp overwrites the X's in place, so this must be a writable array; the result is copied
    // out before the array goes.
    char tmpl[] = "/tmp/linkwin-rig-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    return made != nullptr ? std::string(made) : std::string("/tmp/linkwin-rig-fallback");
}

void resetGlobals()
{
    resetConnectionGlobalsForTest();
    std::lock_guard lock(g_sendLock);
    g_upgradeProgress = nullptr;
    g_upgradeStatusText = nullptr;
    g_firmwareName.clear();
}

} // namespace

dsplink::UpgradeTimings fastTimings()
{
    dsplink::UpgradeTimings t;
    t.replyUnit = 100ms;
    t.usbProbe = 30ms;
    t.netProbe = 60ms;
    t.afterApply = 20ms;
    t.netRetryPause = 20ms;
    t.netChunkRetryPause = 20ms;
    t.pollPeriod = 10ms;
    return t;
}

UpgradeRig::UpgradeRig()
    : dir(makeTempDir())
    , settings(dir + "/dsp-tuner/settings.ini")
    , marks(settings)
    , view([this](const plat::Message& m) -> plat::LParam {
        // The network watch would open a normal session with the firmware device;
        // these tests only look at the upgrade.
        if (m.msg == dsplink::WM_DEVICE_REACHABLE || !connectionPtr)
            return 0;
        // Messages that arrive before the manager exists, or after it is reset, are answered with
        // 0 by the check above.
        connectionPtr->HandleMessage(m.msg, m.wParam, m.lParam);
        return 0;
    })
    , net(probe, &view, &g_firmwareUpdateDone)
    , link(command, &view)
    , fileChoice([this](const dsplink::FileOpenRequest&) { return browseAnswer; }, [] {})
{
    resetGlobals();
    plat::setNoticeSink([this](const plat::NoticeRequest& r) {
        std::lock_guard lock(m_noticeMutex);
        m_notices.push_back(r.text);
    });
    command.SetOwner(&view);
    link.SetNetSocket(&net);
    // Built in the body because bulk and ui are declared after this pointer and do not exist yet
    // when it is initialised.
    connectionPtr = std::make_unique<dsplink::ConnectionManager>(link, bulk, discovery, net, ui, &view);
    connectionPtr->SetPause([](std::chrono::milliseconds) {});
    connectionPtr->SetFirmwareHooks(this);
    host = std::make_unique<dsplink::ConnectionUpgradeHost>(*connectionPtr);
}

UpgradeRig::~UpgradeRig()
{
    // The dialog holds references to the links and the host, so it goes first. The host refers to
    // the manager and must go before it.
    m_dialog.reset();
    connectionPtr->OnCloseButton();
    net.Close();
    tcp.stop();
    host.reset();
    connectionPtr.reset();
    link.StopIoThread(1);
    command.RemoveAllCommands();
    // The sink captures this rig, so it is replaced before the members are destroyed.
    plat::setNoticeSink({});
    resetGlobals();
    // The error_code overload keeps a failed clean-up from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

dsplink::ConnectionManager& UpgradeRig::connection()
{
    return *connectionPtr;
}

CUpgradeDlg& UpgradeRig::openDialog()
{
    m_dialog = std::make_unique<CUpgradeDlg>(
        nullptr, UpgradeDlgLinks { command, link, &net, *host, &view, &fileChoice, fastTimings() });
    // The answer is read when a question comes, so a test can change it between questions.
    m_dialog->SetAsk([this](const QString& text, const QString&, unsigned) {
        questions.push_back(text.toStdString());
        return answer;
    });
    m_dialog->show();
    pumpFor(20ms);
    return *m_dialog;
}

void UpgradeRig::closeDialog()
{
    m_dialog.reset();
    // What the view does after the modal run.
    g_upgradeAwaitingReply = 0;
    g_upgradeProgress = nullptr;
    g_upgradeStatusText = nullptr;
    g_firmwareMode = 0;
}

void UpgradeRig::SetUpgradeStatusText(const std::string& text)
{
    // With no dialog open the text is dropped.
    if (m_dialog)
        m_dialog->SetStatusText(QString::fromStdString(text));
}

bool UpgradeRig::makeReachable()
{
    if (!tcp.start())
        return false;
    // The port is known only once the peer has started, and the probe must answer before the watch
    // begins. The watch is stopped whether or not the device was found.
    net.SetDevice("127.0.0.1", tcp.port());
    probe.answer = true;
    net.StartWatch();
    const bool found = pumpUntil([&] { return net.IsReachable() != 0; }, 5s);
    net.StopWatch(1);
    return found;
}

bool UpgradeRig::pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        // The condition is tested before the deadline, so a zero limit still succeeds if it
        // already holds.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    // One more pass delivers events that were still queued when the condition became true; a
    // timeout skips it.
    QCoreApplication::processEvents();
    return true;
}

void UpgradeRig::pumpFor(std::chrono::milliseconds d)
{
    const auto end = std::chrono::steady_clock::now() + d;
    // Runs at least one pass, even for a zero duration.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    } while (std::chrono::steady_clock::now() < end);
}

std::string UpgradeRig::writeFile(const std::vector<std::uint8_t>& bytes, const std::string& name)
{
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<std::string> UpgradeRig::notices() const
{
    // Returns a copy, so callers can search it while the sink goes on appending.
    std::lock_guard lock(m_noticeMutex);
    return m_notices;
}

bool UpgradeRig::noticed(const std::string& text) const
{
    const auto all = notices();
    return std::find(all.begin(), all.end(), text) != all.end();
}

void UpgradeRig::clearNotices()
{
    std::lock_guard lock(m_noticeMutex);
    m_notices.clear();
}

std::vector<std::uint8_t> UpgradeRig::codes() const
{
    std::vector<std::uint8_t> v;
    for (const auto& p : script.packets())
        v.push_back(p.code);
    return v;
}

} // namespace linkwintest
