/*
 * Runs connection management in tests without a window: messages posted to the view wait in a
 * queue, and the test thread hands them to the connection object by pumping. The constructor joins
 * the fakes, the link and the model's globals; the destructor closes the connection and the
 * network side before it frees the data set that the link draws changes from. Model globals and
 * the command queue are touched under g_sendLock. Other methods set a scene, such as a reachable
 * server or another process's mark, or count what was recorded.
 */
#include "tests/link/ConnectionRig.h"

#include "link/DeviceFrame.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "tests/link/LinkTestGlobals.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dsplink {
namespace {

using namespace std::chrono_literals;

// Upper limit on a marker child's life: its alarm ends it after this time even if nobody kills it.
constexpr unsigned kChildLifetimeSeconds = 120;

std::string makeTempDir()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array, not a
    // pointer to a literal.
    char tmpl[] = "/tmp/conn-rig-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    return made != nullptr ? std::string(made) : std::string("/tmp/conn-rig-fallback");
}

void resetConnectionGlobals()
{
    resetConnectionGlobalsForTest();
    std::lock_guard lock(g_sendLock);
    g_deviceSynced = 0;
    g_keepEdits = 0;
    g_modeTableChanged = 0;
    g_masterDirty = 0;
    g_systemDirty = 0;
}

} // namespace

void QueueTarget::post(unsigned msg, plat::WParam w, plat::LParam l)
{
    {
        // One lock covers both lists. take() empties m_queue, while m_all keeps its entries, so
        // seen() also counts messages already handled.
        std::lock_guard lock(m_mutex);
        m_queue.push_back({ msg, w, l });
        m_all.push_back({ msg, w, l });
    }
    m_cv.notify_all();
}

// Records the message for seen() only: it never enters m_queue, so pumping won't deliver it, and
// the sender gets 0 without waiting for the test thread.
plat::LParam QueueTarget::send(unsigned msg, plat::WParam w, plat::LParam l)
{
    std::lock_guard lock(m_mutex);
    m_all.push_back({ msg, w, l });
    return 0;
}

std::optional<plat::Message> QueueTarget::take(std::chrono::milliseconds wait)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers spurious wake-ups and messages queued before the wait; with a wait of 0
    // this is a plain poll.
    if (!m_cv.wait_for(lock, wait, [&] { return !m_queue.empty(); }))
        return std::nullopt;
    const plat::Message m = m_queue.front();
    m_queue.pop_front();
    return m;
}

std::size_t QueueTarget::seen(unsigned msg) const
{
    std::lock_guard lock(m_mutex);
    std::size_t n = 0;
    for (const plat::Message& m : m_all)
        n += m.msg == msg ? 1 : 0;
    return n;
}

ConnectionRig::ConnectionRig()
    : dir(makeTempDir())
    , settings(dir + "/dsp-tuner/settings.ini")
    , marks(settings)
    , net(probe, &view)
    , link(command, &view)
    , connection(link, bulk, discovery, net, ui, &view)
{
    resetConnectionGlobals();
    hid.removeAllInterfaces();
    probe.subnet = false;
    probe.answer = false;
    // The sink captures this, so the destructor has to replace it before the rig is gone.
    plat::setNoticeSink([this](const plat::NoticeRequest& r) {
        std::lock_guard lock(m_noticeMutex);
        m_notices.push_back(r);
    });
    command.SetOwner(&view);
    link.SetNetSocket(&net);
    connection.SetPause([](std::chrono::milliseconds) {});
    connection.SetFirmwareHooks(&firmware);
    {
        std::lock_guard lock(g_sendLock);
        InitAllData();
        g_linkView = &view;
        data = std::make_unique<CKTV_Data>();
        data->ClearChangedFlags(0);
        // The preset already carries the name "Custom": no renaming interleaves.
        CopyStringToFixedBuffer(g_deviceImage.data(), kPresetNameSize, "Custom");
        g_presetTitle = "Custom";
        g_currentPreset = 0;
    }
    CKTV_Data* d = data.get();
    // The lambda holds a raw pointer into data, which is why the destructor clears the change
    // source before data.reset().
    link.SetChangeSource([d](PendingWrite& next) { d->GetNextCommand(next); });
    connection.SetDataSet(d);
}

ConnectionRig::~ConnectionRig()
{
    connection.OnCloseButton();
    net.Close();
    server.stop();
    link.SetChangeSource({});
    {
        std::lock_guard lock(g_sendLock);
        data.reset();
        for (auto& p : g_outputData)
            p = nullptr;
        g_linkView = nullptr;
    }
    plat::setNoticeSink({});
    for (pid_t child : m_children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    resetConnectionGlobals();
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::filesystem::remove_all(dir, ec);
}

// The condition is tested before the deadline, so a zero limit still succeeds if it already holds.
// The short take() gets it tested again even when no message arrives.
bool ConnectionRig::pumpUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (const auto m = view.take(5ms))
            connection.HandleMessage(m->msg, m->wParam, m->lParam);
    }
    return true;
}

void ConnectionRig::pumpPending()
{
    // The bound ends the loop even if handling each message posts another.
    for (int i = 0; i < 1000; ++i) {
        const auto m = view.take(0ms);
        if (!m)
            return;
        connection.HandleMessage(m->msg, m->wParam, m->lParam);
    }
}

void ConnectionRig::addAmplifier(const std::string& path)
{
    hid.addInterface({ path, dsptest::kFakeVendorId, dsptest::kFakeProductId, dsptest::kFakeRelease }, &device);
}

bool ConnectionRig::makeReachable()
{
    if (!server.start(0))
        return false;
    // Port 0 lets the system pick a free port, so the real one is known only after start().
    net.SetDevice("127.0.0.1", server.port());
    probe.subnet = true;
    probe.answer = true;
    net.StartWatch();
    return waitUntil([&] { return net.IsReachable() != 0; }, 3s);
}

void ConnectionRig::markByOtherInstance(const std::string& path)
{
    // Taken before the fork: if the parent dies before prctl takes effect, no death signal comes,
    // and the changed parent id makes the child exit.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Never outlive the test program, even when it dies: a child left behind
        // would keep the runner's output pipe open.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(0);
        ::alarm(kChildLifetimeSeconds);
        ::pause();
        ::_exit(0);
    }
    m_children.push_back(child);
    std::ifstream in("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(in, line);
    // The command name in parentheses may itself hold spaces or brackets, so parsing starts after
    // the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string field;
    // The first word read is field 3, so the twentieth is field 22, the process start time. Child
    // 4321 started at tick 98765 gives the mark "4321 98765".
    for (int i = 3; i <= 22; ++i)
        rest >> field;
    settings.writeString(kUsbMarkKey, UsbInUseMarks::markName(path), std::to_string(child) + " " + field);
}

std::vector<plat::NoticeRequest> ConnectionRig::notices() const
{
    std::lock_guard lock(m_noticeMutex);
    return m_notices;
}

bool ConnectionRig::noticed(const std::string& text) const
{
    std::lock_guard lock(m_noticeMutex);
    for (const auto& n : m_notices)
        if (n.text == text)
            return true;
    return false;
}

void ConnectionRig::clearNotices()
{
    std::lock_guard lock(m_noticeMutex);
    m_notices.clear();
}

bool ConnectionRig::markedByUs(const std::string& path) const
{
    const auto mark = settings.readString(kUsbMarkKey, UsbInUseMarks::markName(path));
    // A missing mark and one written by another process both give false.
    return mark && *mark == UsbInUseMarks::ownMark();
}

std::size_t ConnectionRig::markCount() const
{
    return settings.valueNames(kUsbMarkKey).size();
}

int ConnectionRig::systemReads(std::uint8_t item) const
{
    int n = 0;
    for (const auto& r : device.requests())
        if (r.header.command == frame::kCommandRead && r.header.blockType == frame::kBlockSystem
            && r.header.channel == item)
            ++n;
    return n;
}

int ConnectionRig::outputWrites() const
{
    int n = 0;
    // Any command other than a read counts here, and a repeated request counts again.
    for (const auto& r : device.requests())
        if (r.header.command != frame::kCommandRead && r.header.blockType == kBlockOutput)
            ++n;
    return n;
}

int ConnectionRig::queued()
{
    std::lock_guard lock(g_sendLock);
    return command.GetCommandCount();
}

} // namespace dsplink
