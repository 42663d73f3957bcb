/*
 * Builds device frames and takes them apart again. makeReply only fills a header and hands it to
 * makeFrame, while parseFrame checks the same offsets and checksum range before it copies anything
 * out. No state is shared between calls.
 */
#include "link/DeviceFrame.h"

namespace dsplink::frame {

std::uint8_t frameChecksum(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last)
{
    std::uint8_t x = 0;
    // The size test cuts off a range that runs past the data; a first beyond last gives 0.
    for (std::size_t i = first; i <= last && i < bytes.size(); ++i)
        x ^= bytes[i];
    return x;
}

std::vector<std::uint8_t> makeFrame(const FrameHeader& header, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> f(payload.size() + kFrameOverhead, 0);
    f[0] = f[1] = f[2] = kSyncByte;
    f[kOffStart] = kStartByte;
    f[kOffCommand] = header.command;
    f[kOffAddress] = header.address;
    f[kOffPreset] = header.preset;
    f[kOffBlockType] = header.blockType;
    f[kOffChannel] = header.channel;
    f[kOffItem] = header.item;
    f[kOffLinkFlag] = header.linkFlag;
    f[kOffReserved] = 0;
    // Low byte first: 288 payload bytes (0x120) store 0x20 here and 0x01 next.
    f[kOffLengthLow] = static_cast<std::uint8_t>(payload.size() & 0xFF);
    f[kOffLengthHigh] = static_cast<std::uint8_t>((payload.size() >> 8) & 0xFF);
    for (std::size_t i = 0; i < payload.size(); ++i)
        f[kHeaderSize + i] = payload[i];
    // With 8 payload bytes the frame has 24: the XOR covers 4..21 and lands at 22, before the end
    // byte at 23.
    f[f.size() - 2] = frameChecksum(f, kOffCommand, f.size() - 3);
    f[f.size() - 1] = kEndByte;
    return f;
}

std::vector<std::uint8_t> makeReply(std::uint8_t type, std::uint8_t preset, std::uint8_t blockType,
    std::uint8_t channel, std::uint8_t subId, std::span<const std::uint8_t> data)
{
    FrameHeader h;
    h.command = type;
    h.preset = preset;
    h.blockType = blockType;
    h.channel = channel;
    h.item = subId;
    return makeFrame(h, data);
}

bool parseFrame(std::span<const std::uint8_t> bytes, FrameHeader& header, std::vector<std::uint8_t>& payload)
{
    // Has to come first: the fixed offsets and the size subtractions below rely on it.
    if (bytes.size() < kFrameOverhead)
        return false;
    if (bytes[0] != kSyncByte || bytes[1] != kSyncByte || bytes[2] != kSyncByte || bytes[kOffStart] != kStartByte)
        return false;
    const std::size_t n = declaredLength(bytes);
    // An exact match, so bytes trailing a good frame fail too.
    if (bytes.size() != n + kFrameOverhead)
        return false;
    if (bytes[bytes.size() - 1] != kEndByte)
        return false;
    if (frameChecksum(bytes, kOffCommand, bytes.size() - 3) != bytes[bytes.size() - 2])
        return false;
    // The outputs are written only from here on, so a rejected frame leaves them untouched.
    header.command = bytes[kOffCommand];
    header.address = bytes[kOffAddress];
    header.preset = bytes[kOffPreset];
    header.blockType = bytes[kOffBlockType];
    header.channel = bytes[kOffChannel];
    header.item = bytes[kOffItem];
    header.linkFlag = bytes[kOffLinkFlag];
    payload.assign(bytes.begin() + kHeaderSize, bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + n));
    return true;
}

} // namespace dsplink::frame
