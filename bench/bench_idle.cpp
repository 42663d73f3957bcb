// bench-deps: dsp_app dsp_testsupport
// The program connected to the fake amplifier on 127.0.0.1, as a process of its own
// on the offscreen platform:
//  - launch: from the start of the process to the first request at the device, to
//    the first paint and to the live preset in the model (median of the rounds;
//    targets: the first request within 350 ms, the live preset within the first
//    paint plus the read's own floor plus 100 ms);
//  - idle: the process's CPU over 10 s while connected and idle, with the polling
//    rate the device saw (target: at most 2 % of a core at the protocol's rate).
// For scale it also runs the bare protocol - one status request, its answer and the
// 5 ms pause, over and over on one socket - in a process of its own: that is what
// the kernel and the loopback cost on this machine whatever the program does.
//
//   bench_idle [rounds] [idle seconds]      default 5 launch rounds, 10 s idle

#include "app/CMainFrame.h"
#include "app/KWM471App.h"
#include "app/KWM471View.h"
#include "link/DeviceLink.h"
#include "link/TcpTransport.h"
#include "bench/LoopbackOnly.h"
#include "bench/StatusExchange.h"
#include "platform/Settings.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeTcpServer.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fr = dsplink::frame;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

long long nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Child: the program. With "watch" it reports the first paint and the moment the
// live preset is in the model, then ends; without, it runs until it is killed.
class FirstPaint : public QObject {
public:
    QWidget* window = nullptr;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::Paint && !m_seen && w != nullptr && w->window() == window) {
            m_seen = true;
            std::printf("first-paint %lld\n", nowNs());
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool m_seen = false;
};

int runProgram(int argc, char** argv, bool watch)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("dsp-tuner"));
    CKWM471App program;
    if (program.InitInstance({ QStringLiteral("dsp-tuner") }) != CKWM471App::Start::Run)
        return 1;
    FirstPaint paint;
    QTimer poll;
    if (watch) {
        paint.window = program.MainFrame();
        app.installEventFilter(&paint);
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (program.View() != nullptr && program.View()->PresetsLoaded() > 0) {
                std::printf("preset-loaded %lld\n", nowNs());
                std::fflush(stdout);
                poll.stop();
                QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
            }
        });
        poll.start();
    }
    const int code = QApplication::exec();
    program.ExitInstance();
    return code;
}

// Child: the bare protocol against the device at argv port for `seconds`.
int runBare(std::uint16_t port, int seconds)
{
    dsplink::TcpTransport t("127.0.0.1", port);
    if (!t.open())
        return 1;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        bench::exchangeStatus(t);
        std::this_thread::sleep_for(dsplink::kTransactionPause);
    }
    return 0;
}

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const char* self, std::vector<std::string> args)
{
    Child c;
    int fds[2];
    if (::pipe(fds) != 0)
        return c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv { const_cast<char*>(self) };
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(self, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    c.out = fds[0];
    return c;
}

std::string readAll(int fd)
{
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

long long stamp(const std::string& text, const char* key)
{
    const auto at = text.find(key);
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + std::strlen(key));
}

// CPU seconds the process has used (user + system).
double cpuSeconds(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = s.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Fields after the command name: state is field 3; utime 14, stime 15.
    std::vector<std::string> fields;
    std::size_t i = close + 2;
    while (i < s.size()) {
        const auto j = s.find(' ', i);
        fields.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos)
            break;
        i = j + 1;
    }
    if (fields.size() < 13)
        return -1;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick;
}

bool isLastLiveBlockRead(const dsptest::FrameRecord& r)
{
    return r.fromHost && r.header.command == fr::kCommandRead && r.header.blockType == fr::kBlockOutput &&
        r.header.channel == fr::kOutputChannels - 1 && r.header.preset == 0;
}

bool isStatusRequest(const dsptest::FrameRecord& r)
{
    return r.fromHost && r.header.command == fr::kCommandRead && r.header.blockType == fr::kBlockSystem &&
        r.header.channel == fr::kSysStatus;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void writeSettings(const char* dir, std::uint16_t port)
{
    ::setenv("XDG_CONFIG_HOME", dir, 1);
    plat::Settings settings;
    settings.writeString("Net", "DeviceIp", "127.0.0.1");
    settings.writeString("Net", "DevicePort", std::to_string(port));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return bench::settingsAreLoopback() ? runProgram(argc, argv, argc > 2 && std::strcmp(argv[2], "watch") == 0) : 1;
    if (argc > 3 && std::strcmp(argv[1], "--bare") == 0)
        return runBare(static_cast<std::uint16_t>(std::atoi(argv[2])), std::atoi(argv[3]));

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::signal(SIGPIPE, SIG_IGN);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char tmpl[] = "/tmp/bench-idle-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (dir == nullptr)
        return 1;

    // ---- launch ----
    std::vector<double> firstRequest, firstPaint, presetLoaded, presetBudget, readMs, readFloor;
    for (int i = 0; i < rounds; ++i) {
        dsptest::FakeDevice device;
        dsptest::FakeTcpServer server(device);
        if (!server.start(0))
            return 1;
        const double rtt = bench::medianRoundTripMs(server.port());
        device.clearRecords();
        // The settings stay from round to round (a start like any but the first);
        // only the fake device's port changes.
        writeSettings(dir, server.port());
        const long long start = nowNs();
        Child c = spawn(argv[0], { "--program", "watch" });
        const std::string text = readAll(c.out);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        const long long paint = stamp(text, "first-paint ");
        const long long loaded = stamp(text, "preset-loaded ");
        const auto requests = device.requests();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || paint < 0 || loaded < 0 || requests.empty()) {
            std::fprintf(stderr, "launch round %d failed\n", i + 1);
            return 1;
        }
        const long long first = std::chrono::duration_cast<std::chrono::nanoseconds>(
            requests.front().when.time_since_epoch()).count();
        // The read's floor: every transaction from the first request up to the last
        // block of the live preset, each its pause and one round trip.
        int transactions = 0;
        for (const auto& r : requests) {
            ++transactions;
            if (isLastLiveBlockRead(r))
                break;
        }
        const double floorMs = transactions * (static_cast<double>(dsplink::kTransactionPause.count()) + rtt);
        firstRequest.push_back(static_cast<double>(first - start) / 1e6);
        firstPaint.push_back(static_cast<double>(paint - start) / 1e6);
        presetLoaded.push_back(static_cast<double>(loaded - start) / 1e6);
        presetBudget.push_back(static_cast<double>(paint - start) / 1e6 + floorMs + 100.0);
        readMs.push_back(static_cast<double>(loaded - first) / 1e6);
        readFloor.push_back(floorMs);
    }
    const double fq = median(firstRequest), fp = median(firstPaint), pl = median(presetLoaded),
                 pb = median(presetBudget);
    std::printf("launch (median of %d): first request %.0f ms (target <= 350 ms), first paint %.0f ms, "
                "live preset in the model %.0f ms (target <= %.0f ms: first paint + read floor + 100 ms): %s\n",
        rounds, fq, fp, pl, pb, fq <= 350.0 && pl <= pb ? "within targets" : "OUTSIDE TARGETS");
    // What the link itself takes: a first request that waits on the network watch
    // shows here as time before the first request, not in the read.
    std::printf("  first request to live preset in the model %.0f ms (read floor %.0f ms); first paint to first "
                "request %.0f ms\n",
        median(readMs), median(readFloor), fq - fp);

    // ---- connected and idle ----
    double programCpu = 0, pollRate = 0, bareCpu = 0, bareRate = 0;
    {
        dsptest::FakeDevice device;
        dsptest::FakeTcpServer server(device);
        if (!server.start(0))
            return 1;
        writeSettings(dir, server.port());
        Child c = spawn(argv[0], { "--program" });
        const auto deadline = Clock::now() + 20s;
        bool live = false;
        while (!live && Clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            for (const auto& r : device.requests())
                live = live || isLastLiveBlockRead(r);
        }
        std::this_thread::sleep_for(2s); // the answers are in, the view has settled
        device.clearRecords();
        const double cpu0 = cpuSeconds(c.pid);
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const double cpu1 = cpuSeconds(c.pid);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        int polls = 0;
        for (const auto& r : device.requests())
            polls += isStatusRequest(r) ? 1 : 0;
        ::kill(c.pid, SIGTERM);
        ::waitpid(c.pid, nullptr, 0);
        ::close(c.out);
        if (!live || cpu0 < 0 || cpu1 < 0) {
            std::fprintf(stderr, "the program never connected\n");
            return 1;
        }
        programCpu = 100.0 * (cpu1 - cpu0) / wall;
        pollRate = polls / wall;

        device.clearRecords();
        Child b = spawn(argv[0], { "--bare", std::to_string(server.port()), std::to_string(idleSeconds) });
        rusage usage {};
        const auto b0 = Clock::now();
        ::wait4(b.pid, nullptr, 0, &usage);
        const double bwall = std::chrono::duration<double>(Clock::now() - b0).count();
        ::close(b.out);
        bareCpu = 100.0 * (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6) /
            bwall;
        int barePolls = 0;
        for (const auto& r : device.requests())
            barePolls += isStatusRequest(r) ? 1 : 0;
        bareRate = barePolls / bwall;
    }
    std::printf("connected and idle over %d s: %.2f %% of a core at %.0f polls/s (target <= 2 %%): %s\n",
        idleSeconds, programCpu, pollRate, programCpu <= 2.0 ? "within target" : "OUTSIDE TARGET");
    std::printf("bare protocol for scale: %.2f %% of a core at %.0f polls/s\n", bareCpu, bareRate);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
