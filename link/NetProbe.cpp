/*
 * Answers two questions about a device address: does a local adapter share its subnet, and does
 * one ping get a reply. The subnet side lists the IPv4 adapters and compares octets. The ping side
 * spawns the system tool, collects its output through a pipe and judges exit code and text
 * together. runPing blocks its caller until the child ends or the limit passes.
 */
#include "link/NetProbe.h"

#include "link/TcpTransport.h"
#include "platform/Trace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <set>

extern char** environ;

namespace dsplink {
namespace {

// The ping tool's output the watch looks at (one block, like the old 1023 bytes).
constexpr std::size_t kPingOutputMax = 1023;
constexpr std::chrono::milliseconds kPingLimit{3000};

// Fills out only on success; after false the bytes are not set and must not be read.
bool octets(const std::string& text, unsigned char out[4])
{
    if (!isDottedIPv4(text))
        return false;
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    // s_addr is in network byte order, so out[0] is the leftmost octet on any host.
    std::memcpy(out, &a.s_addr, 4);
    return true;
}

std::string dotted(const sockaddr* sa)
{
    char buf[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    if (::inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf) == nullptr)
        return {};
    return buf;
}

} // namespace

bool IsSameSubnet(const std::string& adapter, const std::string& mask, const std::string& device)
{
    unsigned char a[4];
    unsigned char m[4];
    unsigned char d[4];
    if (!octets(adapter, a) || !octets(mask, m) || !octets(device, d))
        return false;
    int counted = 0;
    int matched = 0;
    // Mask octets 255, 255, 255, 0 count three positions, and the last octet may differ. An octet
    // with any other mask value is left out of the comparison.
    for (int i = 0; i < 4; ++i) {
        if (m[i] != 255)
            continue;
        ++counted;
        if (a[i] == d[i])
            ++matched;
    }
    // A mask without a 255 octet counts nothing; without the first test, 0 == 0 would pass as a
    // match.
    return counted > 0 && matched == counted;
}

std::vector<AdapterAddress> listAdapterAddresses()
{
    std::vector<AdapterAddress> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    std::set<std::string> seen;
    for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
        // ifa_addr can be null, so it is tested before its family is read. Entries skipped here
        // are not yet remembered by name, so an adapter's IPv6 entry does not use up its one place
        // in the list.
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET || it->ifa_netmask == nullptr)
            continue;
        // Only the first address of each adapter counts.
        if (!seen.insert(it->ifa_name ? it->ifa_name : "").second)
            continue;
        out.push_back({dotted(it->ifa_addr), dotted(it->ifa_netmask)});
    }
    ::freeifaddrs(list);
    return out;
}

bool SystemNetProbe::subnetReachable(const std::string& deviceIp)
{
    // The adapters are listed afresh on each call, so a changed address counts at once.
    const std::vector<AdapterAddress> adapters = listAdapterAddresses();
    return std::any_of(adapters.begin(), adapters.end(),
                       [&](const AdapterAddress& a) { return IsSameSubnet(a.address, a.mask, deviceIp); });
}

bool SystemNetProbe::ping(const std::string& deviceIp) { return runPing(deviceIp, kPingLimit); }

bool pingOutputShowsReply(const std::string& output)
{
    // Lower case lets the test accept "TTL=" as well as "ttl=".
    std::string lower(output);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A reply line names its source and carries the ttl; error answers ("Destination
    // Host Unreachable") come "From" a router and carry no ttl.
    return lower.find("bytes from") != std::string::npos && lower.find("ttl=") != std::string::npos;
}

bool runPing(const std::string& address, std::chrono::milliseconds limit, std::string* output)
{
    if (address.empty()) {
        plat::trace("Target Is NULL\n");
        return false;
    }
    // Only a dotted IPv4 address reaches the argument vector: nothing of a setting
    // can turn into an option of the tool.
    if (!isDottedIPv4(address)) {
        plat::trace("Target Is Not An IPv4 Address\n");
        return false;
    }
    // O_CLOEXEC keeps the pipe ends themselves from staying open in the child. The dup2 copies
    // made below lack that flag, so the child's output and error streams do reach the pipe.
    int pipeFd[2];
    if (::pipe2(pipeFd, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    std::string a0 = "ping", a1 = "-c", a2 = "1", a3 = "-W", a4 = "1", a5 = address;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
    // The C locale keeps the output in the words pingOutputShowsReply knows.
    std::string lc = "LC_ALL=C";
    std::string path = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char* envp[] = {lc.data(), path.data(), nullptr};

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, "ping", &actions, nullptr, argv, envp);
    // The parent's write end is closed next as well; while it stayed open, read would not see end
    // of file after the child exits.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFd[1]);
    if (rc != 0) {
        ::close(pipeFd[0]);
        return false;
    }

    std::string text;
    // One deadline covers both reading the output and waiting for the exit, so the two phases
    // share the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool eof = false;
    while (!eof) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{pipeFd[0], POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        // Output past kPingOutputMax is still read but dropped, so the child does not block on a
        // full pipe. With 1000 bytes stored, a read of 256 appends only 23.
        char buf[256];
        const ssize_t n = ::read(pipeFd[0], buf, sizeof buf);
        if (n <= 0)
            eof = true;
        else if (text.size() < kPingOutputMax)
            text.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), kPingOutputMax - text.size()));
    }
    ::close(pipeFd[0]);

    int status = 0;
    // WNOHANG gives 0 while the child runs, which the loop below uses to look again every 5 ms.
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    // The output may end a moment before the child does.
    while (done == 0 && std::chrono::steady_clock::now() < deadline) {
        ::usleep(5000);
        done = ::waitpid(pid, &status, WNOHANG);
    }
    if (done == 0) {
        // Still running past the limit: a hanging child counts as no answer.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return false;
    }
    if (output != nullptr)
        *output = text;
    // When waitpid fails, done is -1 and status may still be 0, which looks like a clean exit;
    // comparing done with pid rules that out.
    return done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && pingOutputShowsReply(text);
}

} // namespace dsplink
