// A firmware file through the file reader and the packetizer, as an upgrade takes
// it. Byte 0 picks the file: 0 the rest of the input as it is; 1 a large file
// ("WDSP", the rest repeated as the DSP image, one unused byte, then, by byte 1,
// nothing, an MCU part of byte 2's length or a few stray bytes); 2 a small file
// ("WMCU" and the rest), so both layouts are reached from short inputs.
//   A refused file leaves the caller's image as it was.
//   An accepted file's parts are exactly the file's bytes.
//   The packets come out in order (probe, apply, the DSP request and data packets,
//   the MCU start and data packets, the end packet), each a well-formed frame;
//   their payloads give back the images, DSP addresses counting up, the MCU data
//   padded with 0xFF; the end packet carries 0x12 XORed with the MCU image bytes
//   after its header.

#include "fuzz/FuzzSupport.h"

#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "link/FirmwareImage.h"
#include "link/FirmwarePacketizer.h"
#include "model/Globals.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

using namespace dsplink;
using namespace fuzzsupport;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes buildFile(std::span<const std::uint8_t> input)
{
    if (input.empty())
        return {};
    const std::uint8_t layout = input[0] % 3;
    const std::span<const std::uint8_t> rest = input.subspan(1);
    if (layout == 0)
        return Bytes(rest.begin(), rest.end());
    auto repeated = [&](std::size_t n, std::size_t from) {
        Bytes b(n, 0x5A);
        if (rest.size() > from)
            for (std::size_t i = 0; i < n; ++i)
                b[i] = rest[from + i % (rest.size() - from)];
        return b;
    };
    if (layout == 2) {
        Bytes f = { 'W', 'M', 'C', 'U' };
        f.insert(f.end(), rest.begin(), rest.end());
        return f;
    }
    const std::uint8_t tail = rest.size() > 0 ? rest[0] % 3 : 0;
    const std::size_t mcuLength = rest.size() > 1 ? rest[1] : 0;
    Bytes f = { 'W', 'D', 'S', 'P' };
    const Bytes dsp = repeated(kDspImageBytes, std::min<std::size_t>(2, rest.size()));
    f.insert(f.end(), dsp.begin(), dsp.end());
    f.push_back(0); // the unused byte
    if (tail == 1) {
        f.insert(f.end(), { 'W', 'M', 'C', 'U' });
        const Bytes mcu = repeated(mcuLength, 2);
        f.insert(f.end(), mcu.begin(), mcu.end());
    } else if (tail == 2) {
        f.insert(
            f.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(rest.size(), 7)));
    }
    return f;
}

// A file of this process's own, removed when the process ends.
struct ScratchFile {
    std::string path;
    ScratchFile()
    {
        char name[] = "/tmp/fuzz-firmware-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            fail("no scratch file for the firmware file");
        ::close(fd);
        path = name;
    }
    ~ScratchFile() { ::unlink(path.c_str()); }
};

const std::string& scratchPath()
{
    static const ScratchFile file;
    return file.path;
}

struct Packet {
    std::uint8_t code = 0;
    Bytes payload;
};

// Every packet the packetizer gives, the queue drained after each call as the
// upgrade's worker drains it.
std::vector<Packet> packetsOf(const FirmwareImage& image, std::size_t expected)
{
    static CKTVCommand* queue = new CKTVCommand; // lives as long as the process
    FirmwarePacketizer packetizer;
    std::vector<Packet> out;
    std::lock_guard lock(g_sendLock);
    queue->RemoveAllCommands();
    packetizer.Reset(image);
    for (std::size_t calls = 0; calls <= expected + 4; ++calls) {
        packetizer.NextFirmwarePacket(*queue);
        if (queue->GetCommandCount() == 0)
            break;
        while (CSendData* head = queue->GetCurCommand()) {
            frame::FrameHeader h;
            Packet p;
            check(frame::parseFrame(head->GetFrame(), h, p.payload), "a firmware packet is no well-formed frame");
            check(h.command == frame::kCommandWrite && h.blockType == frame::kBlockSystem && h.preset == 0,
                "a firmware packet is no system write");
            check(h.channel == head->GetCommand(), "a firmware packet's code differs from its frame");
            p.code = h.channel;
            out.push_back(std::move(p));
            queue->RemoveCurCommand();
        }
    }
    check(queue->GetCommandCount() == 0, "the packetizer went on queueing");
    return out;
}

void checkPackets(const FirmwareImage& image)
{
    const std::size_t dspPackets = image.dspPresent ? (image.dsp.size() + kFwDspChunk - 1) / kFwDspChunk : 0;
    const std::size_t mcuData = image.mcuPresent ? image.mcu.size() - kMcuHeaderBytes : 0;
    const std::size_t mcuPackets
        = image.mcuPresent ? std::max<std::size_t>(1, (mcuData + kFwMcuChunk - 1) / kFwMcuChunk) : 0;
    const std::size_t expected
        = 2 + (image.dspPresent ? 1 + dspPackets : 0) + (image.mcuPresent ? 1 + mcuPackets : 0) + 1;
    const std::vector<Packet> packets = packetsOf(image, expected);
    check(packets.size() == expected, "firmware packets missing or extra");

    std::size_t at = 0;
    auto next = [&](std::uint8_t code, std::size_t payload) -> const Packet& {
        const Packet& p = packets[at++];
        check(p.code == code, "firmware packets out of order");
        check(p.payload.size() == payload, "a firmware packet of the wrong size");
        return p;
    };
    const Packet& probe = next(kFwProbe, kFwProbePayload);
    for (std::size_t i = 0; i < probe.payload.size(); ++i)
        check(probe.payload[i] == kFirmwareEntryPattern[i % 2], "the probe does not carry the entry pattern");
    auto zeros = [](const Packet& p) {
        return std::all_of(p.payload.begin(), p.payload.end(), [](auto b) { return b == 0; });
    };
    check(zeros(next(kFwApply, kFwControlPayload)), "the apply packet is not zeros");
    if (image.dspPresent) {
        check(zeros(next(kFwDspRequestInfo, kFwControlPayload)), "the DSP request is not zeros");
        for (std::size_t k = 0; k < dspPackets; ++k) {
            const Packet& p = next(kFwDspData, kFwDataPayload);
            const std::uint32_t address
                = p.payload[0] | (p.payload[1] << 8) | (p.payload[2] << 16) | (std::uint32_t { p.payload[3] } << 24);
            check(address == k * kFwDspChunk, "DSP data addresses do not count up");
            for (std::size_t i = 0; i < kFwDspChunk; ++i) {
                const std::size_t from = k * kFwDspChunk + i;
                const std::uint8_t want = from < image.dsp.size() ? image.dsp[from] : 0;
                check(p.payload[kFwDspAddressBytes + i] == want, "DSP data differ from the image");
            }
        }
    }
    std::uint8_t checksum = kMcuChecksumSeed;
    if (image.mcuPresent) {
        const Packet& start = next(kFwMcuStart, kMcuHeaderBytes);
        check(std::equal(start.payload.begin(), start.payload.end(), image.mcu.begin()),
            "the MCU start packet is not the header");
        for (std::size_t k = 0; k < mcuPackets; ++k) {
            const Packet& p = next(kFwMcuData, kFwDataPayload);
            for (std::size_t i = 0; i < kFwMcuChunk; ++i) {
                const std::size_t from = kMcuHeaderBytes + k * kFwMcuChunk + i;
                const std::uint8_t want = from < image.mcu.size() ? image.mcu[from] : kFwMcuPad;
                check(p.payload[i] == want, "MCU data differ from the image");
            }
        }
        for (std::size_t i = kMcuHeaderBytes; i < image.mcu.size(); ++i)
            checksum ^= image.mcu[i];
    }
    const Packet& end = next(kFwEnd, kFwEndPayload);
    check(end.payload[0] == checksum, "the end packet's checksum does not follow from the MCU image");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes file = buildFile(std::span<const std::uint8_t>(data, size));
    {
        std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out)
            fail("the scratch firmware file could not be written");
    }
    FirmwareImage image;
    image.dsp = { 1, 2, 3 };
    image.mcu = { 4 };
    image.packetCount = -7;
    const FirmwareFileError e = ReadFirmwareFile(scratchPath(), image);
    if (e != FirmwareFileError::None) {
        check(image.dsp == Bytes { 1, 2, 3 } && image.mcu == Bytes { 4 } && image.packetCount == -7,
            "a refused firmware file changed the image");
        return 0;
    }
    check(image.dspPresent || image.mcuPresent, "an accepted file carries no image");
    check(image.dspPresent == !image.dsp.empty() && image.mcuPresent == !image.mcu.empty(),
        "presence flags disagree with the parts");
    if (image.dspPresent) {
        check(image.dsp.size() == kDspImageBytes, "DSP image of the wrong size");
        check(std::equal(image.dsp.begin(), image.dsp.end(), file.begin() + kDspImageOffset),
            "DSP image is not the file's bytes");
    }
    if (image.mcuPresent) {
        check(image.mcu.size() >= kMcuHeaderBytes, "MCU image shorter than its header");
        check(std::equal(image.mcu.rbegin(), image.mcu.rend(), file.rbegin()), "MCU image is not the file's tail");
    }
    check(image.packetCount > 0 && image.progressUpper >= 0, "counts of an accepted file");
    checkPackets(image);
    return 0;
}
