/*
 * Records in the shared settings which process has which USB device open. The calls that check or
 * change marks take the file lock first; for a given path they then go through holderLocked(),
 * which compares the stored mark with this process's own and with the running processes, and
 * removes a stale one on the way. A mark is thus judged afresh at each look, so an instance that
 * crashed needs no cleanup of its own.
 */
#include "link/UsbInUseMarks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dsplink {
namespace {

// Serialises check-and-mark between running instances.
class FileLock {
public:
    // Blocks until another holder lets go. The lock sits on a file beside the settings file, so it
    // does not depend on how the settings themselves are rewritten.
    explicit FileLock(const std::string& settingsPath)
    {
        const std::string lockPath = settingsPath + ".usb-lock";
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(settingsPath).parent_path(), ec);
        // O_CLOEXEC keeps a program started from this process from inheriting the descriptor and,
        // with it, the lock.
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

// Field 22 of /proc/<pid>/stat: the start time in clock ticks since boot. With the
// pid it names one process; a reused pid has another start time.
std::string processStartTime(long pid)
{
    // A pid without a process has no such file; the empty result then makes its mark stale.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return {};
    // The command name (field 2) may hold spaces; fields after it follow the ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // The first word after the ')' is field 3, so the twentieth word read, at i = 22, is the start
    // time.
    for (int i = 3; i <= 22; ++i)
        if (!(rest >> field))
            return {};
    return field;
}

constexpr int kHolderNone = 0;
constexpr int kHolderSelf = 1;
constexpr int kHolderOther = 2;

} // namespace

UsbInUseMarks::UsbInUseMarks(plat::Settings& settings) : m_settings(settings) {}

std::string UsbInUseMarks::markName(const std::string& path)
{
    std::string out;
    // '%' is escaped as well, so two paths cannot share a name: "/a" gives "%2Fa", while a literal
    // "%2Fa" gives "%252Fa".
    for (char c : path) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else if (c == '\\')
            out += "%5C";
        else
            out += c;
    }
    return out;
}

std::string UsbInUseMarks::ownMark()
{
    const long pid = static_cast<long>(::getpid());
    return std::to_string(pid) + " " + processStartTime(pid);
}

bool UsbInUseMarks::markIsLive(const std::string& mark)
{
    std::istringstream in(mark);
    long pid = 0;
    std::string start;
    // A mark that does not parse counts as stale rather than as a holder.
    if (!(in >> pid) || pid <= 0 || !(in >> start))
        return false;
    const std::string now = processStartTime(pid);
    return !now.empty() && now == start;
}

int UsbInUseMarks::holderLocked(const std::string& path)
{
    const std::string name = markName(path);
    const auto mark = m_settings.readString(kUsbMarkKey, name);
    if (!mark)
        return kHolderNone;
    if (*mark == ownMark())
        return kHolderSelf;
    if (markIsLive(*mark))
        return kHolderOther;
    // Left behind by an instance that is gone.
    m_settings.removeValue(kUsbMarkKey, name);
    return kHolderNone;
}

bool UsbInUseMarks::IsDeviceFree(const std::string& path)
{
    FileLock lock(m_settings.path());
    // Without the key there can be no marks, so the path is free.
    if (!m_settings.keyExists(kUsbMarkKey)) {
        m_settings.createKey(kUsbMarkKey);
        return true;
    }
    return holderLocked(path) == kHolderNone;
}

bool UsbInUseMarks::MarkDeviceInUse(const std::string& path)
{
    if (path.empty())
        return false;
    FileLock lock(m_settings.path());
    if (holderLocked(path) == kHolderOther)
        return false;
    m_settings.writeString(kUsbMarkKey, markName(path), ownMark());
    return true;
}

void UsbInUseMarks::UnmarkDeviceInUse(const std::string& path)
{
    if (path.empty())
        return;
    FileLock lock(m_settings.path());
    // A stale mark is gone after holderLocked(), and another process's mark must stay, which
    // leaves just our own to remove.
    if (holderLocked(path) == kHolderSelf)
        m_settings.removeValue(kUsbMarkKey, markName(path));
}

void UsbInUseMarks::ResetUsbKey()
{
    FileLock lock(m_settings.path());
    // Already there and empty (every start without a device finds it so): nothing
    // to rewrite.
    if (m_settings.keyExists(kUsbMarkKey) && m_settings.valueNames(kUsbMarkKey).empty())
        return;
    m_settings.removeKey(kUsbMarkKey);
    m_settings.createKey(kUsbMarkKey);
}

} // namespace dsplink
