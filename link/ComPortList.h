#pragma once
// The COM-port lister: the serial ports of this machine (ttyS*, ttyUSB*, ttyACM*
// under /dev) and the choice a port combo box shows from them.

#include <string>
#include <vector>

namespace dsplink {

// One serial port found by the lister.
struct ComPortInfo {
    std::string devicePath; // "/dev/ttyUSB0"
    std::string portName; // "ttyUSB0", what g_comPortName holds
    std::string friendlyName; // shown in the combo box and remembered: the port name
    int usb = 0; // 1 for a port on USB
    std::string description;
};

// Fills `list` with the ports under `devDir` (normally "/dev"), in natural order
// (ttyS2 before ttyS10). With ignoreBusy, ports that cannot be opened now are left
// out. Returns the number of ports; a folder that cannot be read gives 0.
int ListComPorts(std::vector<ComPortInfo>& list, bool ignoreBusy, const std::string& devDir = "/dev");

// The description a record without one gets: its friendly name, cut before " ("
// when the name ends in the bracket that follows ("USB Serial (ttyUSB0)" ->
// "USB Serial").
std::string DefaultPortDescription(const std::string& friendlyName);

// What a port combo box shows and selects.
struct PortChoice {
    std::vector<std::string> entries;
    int selected = 0;
    std::string rememberedName; // the port name to use from now on
};

// With no port: the single entry "NULL", remembered. Otherwise the friendly names;
// the remembered name when it is among them, else the first USB port, else the
// first entry.
PortChoice ChoosePortEntries(const std::vector<ComPortInfo>& ports, const std::string& rememberedName);

} // namespace dsplink
