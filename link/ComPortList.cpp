/*
 * A device folder is scanned for names of known serial families, the matches are sorted, busy ones
 * are dropped on request and descriptions are filled in. A second step turns such a list into
 * combo box entries and a selection. The friendly name links the two: the scan sets it to the port
 * name, and the choice compares it with the remembered name and hands back the one to remember
 * next. Nothing is kept between calls.
 */
#include "link/ComPortList.h"

#include "model/Globals.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>

namespace dsplink {

namespace {

struct Family {
    const char* prefix;
    int usb;
};

// The limit also keeps std::stoul in naturalLess from overflowing, since names reach it only after
// passing familyOf.
constexpr std::size_t kMaxDigits = 6;
// No prefix begins another, so the order of the rows does not matter: ttyS0 matches the last row,
// while ttySAC0 and a bare ttyS match none.
constexpr Family kFamilies[] = { { "ttyUSB", 1 }, { "ttyACM", 1 }, { "ttyS", 0 } };

// A name of one of the families followed by digits only.
const Family* familyOf(const std::string& name)
{
    for (const Family& f : kFamilies) {
        const std::string prefix = f.prefix;
        if (name.size() > prefix.size() && name.size() <= prefix.size() + kMaxDigits
            && name.compare(0, prefix.size(), prefix) == 0
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                [](unsigned char c) { return std::isdigit(c) != 0; }))
            return &f;
    }
    return nullptr;
}

// Compares the text before the trailing digits first, then their value: ("ttyS", 2) comes before
// ("ttyS", 10), where plain text order would put ttyS10 first. A name without trailing digits
// counts as number 0.
bool naturalLess(const std::string& a, const std::string& b)
{
    const auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            --i;
        return std::pair<std::string, unsigned long>(s.substr(0, i), i < s.size() ? std::stoul(s.substr(i)) : 0);
    };
    return split(a) < split(b);
}

// The product text sysfs gives a USB serial adapter, if any.
std::string usbProduct(const std::string& name)
{
    // The product file belongs to the USB device. A ttyACM device link ends at the interface, one
    // level below it; a ttyUSB link ends at a port inside the interface, two levels below.
    for (const char* rel : { "/device/../product", "/device/../../product" }) {
        std::ifstream in("/sys/class/tty/" + name + rel);
        std::string line;
        if (in && std::getline(in, line) && !line.empty())
            return line;
    }
    return {};
}

bool canOpen(const std::string& path)
{
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the port
    // from becoming the controlling terminal. Any failure counts as not openable, missing
    // permission included.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

std::string DefaultPortDescription(const std::string& friendlyName)
{
    const std::size_t open = friendlyName.find(" (");
    const std::size_t close = friendlyName.find(')');
    // The first ")" must be the last character, so "A (B) (C)" stays whole; open > 0 keeps the
    // result from being empty.
    if (open != std::string::npos && open > 0 && close != std::string::npos && close == friendlyName.size() - 1)
        return friendlyName.substr(0, open);
    return friendlyName;
}

int ListComPorts(std::vector<ComPortInfo>& list, bool ignoreBusy, const std::string& devDir)
{
    list.clear();
    // Closes the folder on every way out; a null pointer is never passed to closedir.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(devDir.c_str()), ::closedir);
    if (!dir)
        return 0;
    std::vector<ComPortInfo> found;
    while (const dirent* e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        const Family* family = familyOf(name);
        if (!family)
            continue;
        ComPortInfo info;
        info.devicePath = devDir + "/" + name;
        info.portName = name;
        info.usb = family->usb;
        // The combo shows and remembers the friendly name, and the remembered name is
        // the port that gets opened: so it is the port name itself; the adapter's
        // product text goes into the description.
        info.friendlyName = name;
        if (family->usb)
            info.description = usbProduct(name);
        found.push_back(std::move(info));
    }
    std::sort(found.begin(), found.end(),
        [](const ComPortInfo& a, const ComPortInfo& b) { return naturalLess(a.portName, b.portName); });
    for (ComPortInfo& info : found) {
        if (ignoreBusy && !canOpen(info.devicePath))
            continue;
        if (info.friendlyName.empty())
            info.friendlyName = info.portName;
        // Reached by ttyS ports and by adapters without product text; their friendly name has no
        // bracket, so ttyS0 is described as "ttyS0".
        if (info.description.empty())
            info.description = DefaultPortDescription(info.friendlyName);
        list.push_back(std::move(info));
    }
    return static_cast<int>(list.size());
}

PortChoice ChoosePortEntries(const std::vector<ComPortInfo>& ports, const std::string& rememberedName)
{
    PortChoice choice;
    for (const ComPortInfo& p : ports)
        if (!p.friendlyName.empty())
            choice.entries.push_back(p.friendlyName);
    if (choice.entries.empty()) {
        choice.entries = { kNoComPortName };
        choice.selected = 0;
        choice.rememberedName = kNoComPortName;
        return choice;
    }
    // The match is exact: an adapter remembered as ttyUSB0 that now appears as ttyUSB1 falls
    // through to the USB rule.
    const auto it = std::find(choice.entries.begin(), choice.entries.end(), rememberedName);
    if (it != choice.entries.end()) {
        choice.selected = static_cast<int>(it - choice.entries.begin());
        choice.rememberedName = rememberedName;
        return choice;
    }
    for (const ComPortInfo& p : ports) {
        if (p.usb && !p.friendlyName.empty()) {
            // Looked up again because ports without a friendly name were skipped, so positions in
            // the two lists can differ. For ttyS0, ttyS1, ttyUSB0 the selection is 2.
            const auto at = std::find(choice.entries.begin(), choice.entries.end(), p.friendlyName);
            choice.selected = static_cast<int>(at - choice.entries.begin());
            choice.rememberedName = p.friendlyName;
            return choice;
        }
    }
    choice.selected = 0;
    choice.rememberedName = choice.entries.front();
    return choice;
}

} // namespace dsplink
