#pragma once
// The bare protocol the link benchmarks measure against: one status request and its
// whole answer on a plain TCP socket, with no worker around it.

#include "link/DeviceFrame.h"
#include "link/TcpTransport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace bench {

// Sends the status request and reads until its answer is whole (or the link fails).
inline void exchangeStatus(dsplink::TcpTransport& t)
{
    namespace fr = dsplink::frame;
    static const std::vector<std::uint8_t> request = fr::makeFrame(
        { fr::kCommandRead, fr::kDeviceAddress, 0, fr::kBlockSystem, fr::kSysStatus, 0, 0 }, std::vector<std::uint8_t>(8, 0));
    t.write(request);
    std::vector<std::uint8_t> got;
    std::array<std::uint8_t, 400> buf {};
    while (true) {
        const dsplink::ReadResult r = t.read(buf, std::chrono::milliseconds(1000));
        if (r.status != dsplink::ReadStatus::Data)
            return;
        got.insert(got.end(), buf.begin(), buf.begin() + static_cast<long>(r.count));
        if (got.size() >= fr::kHeaderSize && got.size() >= fr::declaredLength(got) + fr::kFrameOverhead)
            return;
    }
}

// The median of 200 status exchanges with the device at 127.0.0.1:`port`, in ms.
inline double medianRoundTripMs(std::uint16_t port)
{
    dsplink::TcpTransport t("127.0.0.1", port);
    if (!t.open())
        return 0;
    std::vector<double> samples;
    for (int i = 0; i < 200; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        exchangeStatus(t);
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace bench
