#pragma once
// What the network watch asks of the machine: is one of our adapters in the
// device's subnet, and does the device answer a ping. Behind an interface so the
// watch and the TCP connect can be tested without adapters or a ping tool.

#include <chrono>
#include <string>
#include <vector>

namespace dsplink {

struct AdapterAddress {
    std::string address; // dotted IPv4
    std::string mask;    // dotted IPv4
};

class NetProbe {
public:
    virtual ~NetProbe() = default;
    // True when a local adapter lies in the subnet of `deviceIp`.
    virtual bool subnetReachable(const std::string& deviceIp) = 0;
    // True when one ping of `deviceIp` was answered.
    virtual bool ping(const std::string& deviceIp) = 0;
};

// The real machine: adapters from getifaddrs, the system's ping tool.
class SystemNetProbe : public NetProbe {
public:
    bool subnetReachable(const std::string& deviceIp) override;
    bool ping(const std::string& deviceIp) override;
};

// The subnet test for one adapter: every octet whose mask is exactly 255 must
// match, and at least one must be counted.
bool IsSameSubnet(const std::string& adapter, const std::string& mask, const std::string& device);

// The first IPv4 address (with its mask) of each adapter, in the system's order.
std::vector<AdapterAddress> listAdapterAddresses();

// Whether the text a ping run printed shows an answer (Linux iputils / busybox:
// "64 bytes from a.b.c.d: icmp_seq=1 ttl=64 time=0.1 ms").
bool pingOutputShowsReply(const std::string& output);

// Runs `ping -c 1 -W 1 <address>` (argument vector, no shell) for a dotted IPv4
// address; anything else is refused without starting a process. A child that has
// not ended after `limit` is killed and counts as no answer.
bool runPing(const std::string& address, std::chrono::milliseconds limit, std::string* output = nullptr);

} // namespace dsplink
