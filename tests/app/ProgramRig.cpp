/*
 * Runs the whole application inside a test against a fake device reached over a fake HID layer or
 * loopback TCP. Construction prepares everything the program reads at start-up (settings folder,
 * port, notice sinks, device image), start() launches it, and runUntil() pumps the event loop that
 * the waiting methods depend on. Notices pass through sinks into one list guarded by a mutex, and
 * write counts come from the requests the device recorded. stop() has to precede the rest of the
 * teardown, which the destructor takes care of.
 */
#include "tests/app/ProgramRig.h"

#include "app/CMainFrame.h"
#include "app/PresetOps.h"
#include "link/CNet_Socket.h"
#include "link/DeviceFrame.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/ParamImage.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace apptest {

using namespace std::chrono_literals;

namespace {

// mkdtemp overwrites the X's in place, so the template must be a writable array. If it fails, a
// fixed path is returned and no folder has been created yet.
std::string makeTempDir()
{
    char tmpl[] = "/tmp/program-rig-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    return made != nullptr ? std::string(made) : std::string("/tmp/program-rig-fallback");
}

// Item 31 of an output block at 8 bytes an item: byte 248.
constexpr int kBasicItemOffset = 31 * 8;

} // namespace

namespace {

dsptest::FakeImage buildRecognisableImage()
{
    // The program's own start-up settings, so every code in it is one the device takes.
    InitAllData();
    dsptest::FakeImage image {};
    {
        // Held over both the fill and the copy, so the bytes taken are the ones FillImage just
        // wrote to the shared image.
        std::lock_guard lock(g_sendLock);
        CKTV_Data defaults;
        defaults.FillImage();
        std::copy(g_deviceImage.data(), g_deviceImage.data() + kParamImageSize, image.begin());
    }
    // Output 3: gain 450 (-15 dB) and a delay of 96 steps (2 ms).
    std::uint8_t* basic = image.data() + ImageOutputOffset(2) + kBasicItemOffset;
    // Low byte first: 450 is stored as 194 and 1, since 194 + 1 * 256 = 450.
    basic[2] = 450 & 0xFF;
    basic[3] = 450 >> 8;
    basic[4] = 96;
    basic[5] = 0;
    // Unlinked outputs carry their own index as their link-group number.
    for (int j = 0; j < kOutputs; ++j)
        image[static_cast<std::size_t>(ImageOutputOffset(j) + 287)] = static_cast<std::uint8_t>(j);
    const char name[] = "Studio";
    // sizeof counts the terminating zero, so seven bytes go to the start of the image and the name
    // ends there.
    std::copy(name, name + sizeof name, image.begin());
    return image;
}

} // namespace

dsptest::FakeImage recognisableImage()
{
    // Built once, the first time (before any program runs): building it resets the
    // program's shared state, which must never happen under a running program.
    static const dsptest::FakeImage image = buildRecognisableImage();
    return image;
}

ProgramRig::ProgramRig(RigOptions opts)
    : dir(makeTempDir())
    , options(opts)
{
    // Set before any Settings object is made below, so the test's settings land in the private
    // folder and not in the user's own.
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir));
    plat::setNoticeSink([this](const plat::NoticeRequest& r) {
        std::lock_guard lock(m_mutex);
        m_notices.push_back(r);
    });
    // Yes/no questions are answered yes and all other boxes OK, so no test blocks waiting for a
    // user.
    SetDialogBoxFn([this](const QString& text, unsigned type, int code) {
        std::lock_guard lock(m_mutex);
        m_notices.push_back({ text.toStdString(), type, code });
        return type == plat::MB_YESNO ? plat::IDYES : plat::IDOK;
    });
    if (!options.usbDevice)
        hid.removeAllInterfaces();
    device.setLiveImage(recognisableImage());
    // The program talks to the fake amplifier on loopback only.
    std::uint16_t port = 9; // nothing listens there
    // Port 0 lets the system pick a free port, which is read back and stored for the program to
    // connect to.
    if (options.network && server.start(0))
        port = server.port();
    plat::Settings settings;
    settings.writeString(dsplink::kNetSettingsKey, dsplink::kNetSettingIp, "127.0.0.1");
    settings.writeString(dsplink::kNetSettingsKey, dsplink::kNetSettingPort, std::to_string(port));
    if (!options.storedLanguage.empty())
        settings.writeString("DspMcu", "Language", options.storedLanguage);
    probe.reachable = options.network;
    ViewEnvironment env;
    env.hid = &hid;
    env.probe = &probe;
    env.hidWatchPeriod = 100ms;
    app.SetViewEnvironment(env);
    app.SetSystemLocaleId(options.localeId);
}

ProgramRig::~ProgramRig()
{
    // The program ends while the server, the sinks and the settings folder still exist. The sinks
    // capture this object, so they are cleared before it goes away.
    stop();
    server.stop();
    SetDialogBoxFn({});
    plat::setNoticeSink({});
    if (m_oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

bool ProgramRig::start()
{
    if (app.InitInstance(QStringList { QStringLiteral("dsp-tuner") }) != CKWM471App::Start::Run)
        return false;
    // The program's own box sink was installed by the start-up; tests record instead.
    plat::setNoticeSink([this](const plat::NoticeRequest& r) {
        std::lock_guard lock(m_mutex);
        m_notices.push_back(r);
    });
    // Link pauses return at once, and dialogs given to the modal runner yield 0 without being run.
    view().SetLinkPause([](std::chrono::milliseconds) {});
    view().SetModalRunner([](QDialog&) { return 0; });
    m_started = true;
    return true;
}

void ProgramRig::stop()
{
    if (!m_started)
        return;
    // Cleared first, so the destructor's call after a test's own stop() returns early and
    // ExitInstance runs once per start.
    m_started = false;
    app.ExitInstance();
}

bool ProgramRig::runUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        // Checked only after the condition has failed, so a condition met late still counts. A
        // slow pass can overrun the limit.
        if (t.elapsed() > limit.count())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

void ProgramRig::run(std::chrono::milliseconds d)
{
    runUntil([] { return false; }, d);
}

bool ProgramRig::synced() const
{
    // The transfer window gives the view back when it hides, on its own timer; the
    // read is over when nothing is left in the queue.
    if (app.View() == nullptr || app.View()->Connected() == 0 || g_deviceSynced == 0 || g_transferActive != 0
        || !app.View()->isEnabled() || app.View()->PresetsLoaded() <= m_loadsSeen)
        return false;
    std::lock_guard lock(g_sendLock);
    return app.View()->Command().GetCommandCount() == 0;
}

bool ProgramRig::waitSynced(std::chrono::milliseconds limit)
{
    // A new read of the device's live preset must have been loaded.
    const bool ok = runUntil([this] { return synced(); }, limit);
    // Moves the mark only on success. After the first load is seen (count 1), the next wait needs
    // a count of 2; a timed-out wait leaves the mark where it was.
    if (ok)
        m_loadsSeen = app.View()->PresetsLoaded();
    return ok;
}

std::vector<plat::NoticeRequest> ProgramRig::notices() const
{
    std::lock_guard lock(m_mutex);
    return m_notices;
}

// Matches any part of a recorded text, case-sensitively.
bool ProgramRig::noticed(const std::string& text) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& n : m_notices)
        if (n.text.find(text) != std::string::npos)
            return true;
    return false;
}

int ProgramRig::writesReceived() const
{
    int n = 0;
    for (const auto& r : device.requests())
        if (r.header.command == dsplink::frame::kCommandWrite)
            ++n;
    return n;
}

// Channels count from 0: writesOf(kBlockTypeOutput, 2, 31) counts writes of output 3's gain and
// delay item.
int ProgramRig::writesOf(int blockType, int channel, int item) const
{
    int n = 0;
    for (const auto& r : device.requests())
        if (r.header.command == dsplink::frame::kCommandWrite && r.header.blockType == blockType
            && r.header.channel == channel && r.header.item == item)
            ++n;
    return n;
}

QString ProgramRig::screenshot(const QString& name) const
{
    const QString folder = QDir::current().filePath(QStringLiteral("test-output/program"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // After stop() there is no main window; nothing is saved then, but the path is still returned.
    if (app.MainFrame() != nullptr)
        app.MainFrame()->grab().save(path);
    return path;
}

std::string ProgramRig::settingsFile() const
{
    return dir + "/dsp-tuner/settings.ini";
}

std::string installComponent(const QString& prefix, const QString& component)
{
    QProcess install;
    install.start(QStringLiteral(DSP_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(DSP_BUILD_DIR), QStringLiteral("--prefix"), prefix,
            QStringLiteral("--component"), component });
    // Blocks for up to a minute. A false result also covers an installer that could not be
    // started.
    if (!install.waitForFinished(60000)) {
        install.kill();
        install.waitForFinished(5000);
        return "the installer did not finish";
    }
    if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return install.readAllStandardError().toStdString();
    return {};
}

} // namespace apptest
