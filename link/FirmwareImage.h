#pragma once
// The firmware image file: a DSP image, an MCU image or both behind four-byte
// magic texts. Small files (below 0x40004 bytes) carry only an MCU image; larger
// ones start with the DSP image and may carry an MCU image after it.
//
//   small:  "WMCU", MCU image (L - 4 bytes)
//   large:  "WDSP", DSP image (0x3FFFF bytes), 1 unused byte,
//           then optionally "WMCU" and the MCU image (from 0x40008 on)
//
// The bytes are only ever handed to the device; nothing here interprets or runs
// them. A file is taken whole or not at all: a file that fails a check leaves the
// caller's image untouched.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dsplink {

constexpr std::size_t kFirmwareMagicBytes = 4;
constexpr std::size_t kFirmwareLargeFileMin = 0x40004; // 262,148: smaller files are MCU only
constexpr std::size_t kDspImageBytes = 0x3FFFF; // 262,143
constexpr std::size_t kDspImageOffset = 4;
constexpr std::size_t kMcuMagicOffsetLarge = 0x40004;
constexpr std::size_t kMcuImageOffsetLarge = 0x40008;
constexpr std::size_t kMcuImageOffsetSmall = 4;
// The first bytes of the MCU image travel in the start packet, so an image needs them.
constexpr std::size_t kMcuHeaderBytes = 4;
constexpr std::uint8_t kMcuChecksumSeed = 0x12;
// No firmware comes near this; it keeps a wrong pick (a disk image, say) out of memory.
constexpr std::size_t kFirmwareFileMax = 16u * 1024u * 1024u;

// Progress range: full DSP data packets, the bytes per packet, the packets around them.
constexpr int kDspFullDataPackets = 5957;
constexpr std::size_t kProgressBytesPerPacket = 48;
constexpr std::size_t kLargeFileLengthReduction = 5;
constexpr int kFirmwarePacketCountExtra = 6;

constexpr char kDspMagic[] = "WDSP";
constexpr char kMcuMagic[] = "WMCU";

enum class FirmwareFileError {
    None,
    CannotOpen, // missing or unreadable
    TooLarge, // above kFirmwareFileMax
    WrongMagic, // no "WMCU" at the start of a small file, no "WDSP" at the start of a large one
    McuImageTooShort, // an MCU image shorter than its 4-byte header
    TrailingBytes, // a large file whose bytes after the DSP image are not an MCU part
};

// What the trace and the tests say about a refused file.
const char* FirmwareFileErrorText(FirmwareFileError e);

struct FirmwareImage {
    std::vector<std::uint8_t> dsp; // kDspImageBytes or empty
    std::vector<std::uint8_t> mcu; // whole MCU image (its header included) or empty
    bool dspPresent = false;
    bool mcuPresent = false;
    // Payload of the end packet: 0x12 XORed with the MCU image bytes after its header;
    // 0x12 itself for a DSP-only file.
    std::uint8_t mcuChecksum = kMcuChecksumSeed;
    // Range of the upgrade dialog's progress bar (g_firmwarePacketCount).
    int packetCount = 0;
    // Range of the view's hidden progress bar (N).
    int progressUpper = 0;
};

// The four bytes at `pos` are "WDSP" / "WMCU" (false when the file ends before).
bool IsDspImageFile(std::span<const std::uint8_t> file, std::size_t pos);
bool IsMcuImageFile(std::span<const std::uint8_t> file, std::size_t pos);

std::uint8_t McuChecksum(std::span<const std::uint8_t> mcuImage);

// Checks and splits the bytes of a whole file into `out` (untouched on an error).
FirmwareFileError ParseFirmwareImage(std::span<const std::uint8_t> file, FirmwareImage& out);
// Reads `path` (at most kFirmwareFileMax bytes) and parses it.
FirmwareFileError ReadFirmwareFile(const std::string& path, FirmwareImage& out);

} // namespace dsplink
