// fake-dsp: the fake amplifier on 127.0.0.1, for trying the program without
// hardware. Usage: fake-dsp [port] [--version TEXT] [--verbose]
// Port 0 (or none) picks a free port; the port in use is printed.

#include "tests/support/FakeDevice.h"
#include "tests/support/FakeTcpServer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Written by the signal handler and polled by the loop in main.
std::atomic<bool> g_quit { false };

// Only sets the flag: printing or stopping the server is not safe inside a signal handler, so main
// does that after its loop ends.
void onSignal(int)
{
    g_quit = true;
}

void usage()
{
    std::fprintf(stderr,
        "usage: fake-dsp [port] [--version TEXT] [--verbose]\n"
        "  serves the device protocol on 127.0.0.1:port (port 0 or none: any free port)\n");
}

} // namespace

int main(int argc, char** argv)
{
    long port = 0;
    std::string version = dsptest::FakeDevice::kDefaultVersion;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing --version with no value falls through to the port branch, where it fails to
        // parse and ends in usage and exit code 2.
        if (arg == "--version" && i + 1 < argc) {
            version = argv[++i];
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            char* end = nullptr;
            port = std::strtol(arg.c_str(), &end, 10);
            // Checking *end rejects trailing text such as "80x"; the range check makes the later
            // cast to 16 bits lossless.
            if (!end || *end != '\0' || port < 0 || port > 65535) {
                usage();
                return 2;
            }
        }
    }

    dsptest::FakeDevice device;
    device.setVersion(version);
    // Declared after the device it is given, so it is destroyed first.
    dsptest::FakeTcpServer server(device);
    if (!server.start(static_cast<std::uint16_t>(port))) {
        std::fprintf(stderr, "fake-dsp: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
        return 1;
    }
    // Asks the server for the port, since the requested one may be 0.
    std::printf("fake-dsp: listening on 127.0.0.1:%u (version %s)\n", server.port(), version.c_str());
    std::printf("fake-dsp: to point the program at it, put these lines into "
                "$XDG_CONFIG_HOME/dsp-tuner/settings.ini (~/.config/dsp-tuner/settings.ini):\n"
                "[Net]\nDeviceIp=127.0.0.1\nDevicePort=%u\n",
        server.port());
    // Output to a pipe or file is fully buffered, so without this a script waiting for the port
    // would see nothing.
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_quit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Comes before the verbose test so that a quiet run drains the records too.
        const auto records = device.takeRecords(); // kept bounded on a long run
        if (!verbose)
            continue;
        for (const auto& r : records) {
            std::printf("%s", r.fromHost ? "<- " : "-> ");
            for (const std::uint8_t b : r.bytes)
                std::printf("%02X ", b);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    server.stop();
    return 0;
}
