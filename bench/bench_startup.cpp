// bench-deps: dsp_app
// Start-up cost of the program against a minimal Qt Widgets program: each is started
// as a process of its own, on the offscreen platform, and ends at the first paint of
// its main window. The time runs from the start of the process to that first paint
// (the child reports the moment on the shared monotonic clock); the memory is the
// process's peak resident size. Prints the medians of both and their ratios (targets:
// at most 3x the time and 2x the memory).
//
// It also times the first switch to the mixer page, whose picture is made on first
// use (about 2 ms of it; the page's widgets' first showing is the rest), from the
// button's handler to the page painted; one frame is 16 ms.
//
//   bench_startup [rounds]      default 5 rounds of each
//
// The program's settings go to a temporary folder with the device address 127.0.0.1.

#include "app/CMainFrame.h"
#include "app/KWM471App.h"
#include "app/KWM471View.h"
#include "pages/input/CMixInPutCom.h"
#include "bench/LoopbackOnly.h"
#include "platform/Settings.h"
#include "res/SkinFonts.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Quits the application at the first paint of any widget of the watched window.
class FirstPaint : public QObject {
public:
    QWidget* window = nullptr;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::Paint && !m_seen && w != nullptr && w->window() == window) {
            m_seen = true;
            // The moment of the first paint, for the parent that started this process.
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            std::printf("first-paint %lld\n", static_cast<long long>(ns.count()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    bool m_seen = false;
};

int runMinimal(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    FirstPaint watch;
    watch.window = &w;
    app.installEventFilter(&watch);
    w.resize(1282, 732);
    w.show();
    return QApplication::exec();
}

int runProgram(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    res::startFontConfigWarmUp(); // as the program's main does
    QApplication app(argc, argv);
    CKWM471App program;
    FirstPaint watch;
    if (program.InitInstance({ QStringLiteral("dsp-tuner") }) != CKWM471App::Start::Run)
        return 1;
    watch.window = program.MainFrame();
    app.installEventFilter(&watch);
    const int code = QApplication::exec();
    program.ExitInstance();
    return code;
}

// The first switch to the mixer page after start-up: from the click's handler to
// the page's own paint done, in ms.
int runMixerSwitch(int argc, char** argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    CKWM471App program;
    if (program.InitInstance({ QStringLiteral("dsp-tuner") }) != CKWM471App::Start::Run)
        return 1;
    CKWM471View* view = program.View();
    QTimer::singleShot(300, qApp, [view] {
        CMixInPutCom* page = view->MixerPage();
        const auto t0 = std::chrono::steady_clock::now();
        view->OnMixerButton();
        page->repaint();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("mixer-switch %.3f %d\n", ms, page->isVisible() ? 1 : 0);
        std::fflush(stdout);
        QApplication::exit(0);
    });
    const int code = QApplication::exec();
    program.ExitInstance();
    return code;
}

struct Sample {
    double ms = 0;
    double mib = 0;
    bool ok = false;
};

Sample spawn(const char* self, const char* mode)
{
    Sample s;
    int out[2];
    if (::pipe(out) != 0)
        return s;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(self, self, mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    rusage usage {};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return s;
    const auto at = text.find("first-paint ");
    if (at == std::string::npos)
        return s;
    const long long paintNs = std::atoll(text.c_str() + at + 12);
    const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    s.ms = static_cast<double>(paintNs - startNs) / 1e6;
    s.mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
    s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal") == 0)
        return runMinimal(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return bench::settingsAreLoopback() ? runProgram(argc, argv) : 1;
    if (argc > 1 && std::strcmp(argv[1], "--mixer-switch") == 0)
        return bench::settingsAreLoopback() ? runMixerSwitch(argc, argv) : 1;

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char tmpl[] = "/tmp/bench-startup-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (dir == nullptr)
        return 1;
    ::setenv("XDG_CONFIG_HOME", dir, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    {
        plat::Settings settings;
        settings.writeString("Net", "DeviceIp", "127.0.0.1");
        settings.writeString("Net", "DevicePort", "9");
    }
    std::vector<double> programMs, programMib, minimalMs, minimalMib;
    for (int i = 0; i < rounds; ++i) {
        for (const char* mode : { "--minimal", "--program" }) {
            const Sample s = spawn(argv[0], mode);
            if (!s.ok) {
                std::fprintf(stderr, "%s run failed\n", mode);
                return 1;
            }
            auto& ms = std::strcmp(mode, "--program") == 0 ? programMs : minimalMs;
            auto& mib = std::strcmp(mode, "--program") == 0 ? programMib : minimalMib;
            ms.push_back(s.ms);
            mib.push_back(s.mib);
        }
    }
    std::vector<double> switchMs;
    for (int i = 0; i < rounds; ++i) {
        int out[2];
        if (::pipe(out) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(argv[0], argv[0], "--mixer-switch", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string text;
        char buf[256];
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        ::waitpid(child, nullptr, 0);
        const auto at = text.find("mixer-switch ");
        if (at == std::string::npos || text.find(" 1", at + 13) == std::string::npos) {
            std::fprintf(stderr, "mixer switch run failed\n");
            return 1;
        }
        switchMs.push_back(std::atof(text.c_str() + at + 13));
    }
    const double worstSwitch = *std::max_element(switchMs.begin(), switchMs.end());
    std::printf("first switch to the mixer page (worst of %d): %.1f ms (target <= 16 ms): %s\n", rounds,
        worstSwitch, worstSwitch <= 16.0 ? "within target" : "OUTSIDE TARGET");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const double pt = median(programMs), pm = median(programMib), mt = median(minimalMs), mm = median(minimalMib);
    std::printf("startup to first paint (median of %d): program %.1f ms, %.1f MiB peak; minimal Qt Widgets %.1f ms, "
                "%.1f MiB peak\n",
        rounds, pt, pm, mt, mm);
    const double timeRatio = mt > 0 ? pt / mt : 0, memRatio = mm > 0 ? pm / mm : 0;
    std::printf("ratios: time %.2fx (target <= 3x), memory %.2fx (target <= 2x): %s\n", timeRatio, memRatio,
        timeRatio <= 3.0 && memRatio <= 2.0 ? "within targets" : "OUTSIDE TARGETS");
    return 0;
}
