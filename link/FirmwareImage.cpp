/*
 * Turns the bytes of a firmware file into separate DSP and MCU images plus the checksum and
 * progress ranges derived from them. ReadFirmwareFile loads the file in blocks and passes the
 * bytes to ParseFirmwareImage, which picks the layout by length alone and then requires the
 * matching mark. The functions share no state, so they can be called in any order.
 */
#include "link/FirmwareImage.h"

#include <algorithm>
#include <fstream>

namespace dsplink {
namespace {

bool magicAt(std::span<const std::uint8_t> file, std::size_t pos, const char* magic)
{
    // The position is tested first because the unsigned subtraction would wrap for a position past
    // the end.
    if (pos > file.size() || file.size() - pos < kFirmwareMagicBytes)
        return false;
    for (std::size_t i = 0; i < kFirmwareMagicBytes; ++i)
        if (file[pos + i] != static_cast<std::uint8_t>(magic[i]))
            return false;
    return true;
}

int packetCountFor(std::size_t length, bool dspPresent)
{
    // The progress range as the device program always computed it: with a DSP
    // image the file length less five, less the DSP image, in 48-byte packets
    // after the DSP's full data packets; else the length in 48-byte packets.
    std::size_t n = 0;
    // The subtraction cannot wrap, as a DSP image implies at least 262,148 bytes, exactly the sum
    // taken off. A DSP-only file of that length gives 0 / 48 + 5957 = 5957.
    if (dspPresent)
        n = (length - kLargeFileLengthReduction - kDspImageBytes) / kProgressBytesPerPacket + kDspFullDataPackets;
    else
        n = length / kProgressBytesPerPacket;
    return static_cast<int>(n);
}

} // namespace

const char* FirmwareFileErrorText(FirmwareFileError e)
{
    switch (e) {
    case FirmwareFileError::None:
        return "no error";
    case FirmwareFileError::CannotOpen:
        return "the file cannot be read";
    case FirmwareFileError::TooLarge:
        return "the file is too large for a firmware image";
    case FirmwareFileError::WrongMagic:
        return "the file does not start with a firmware mark";
    case FirmwareFileError::McuImageTooShort:
        return "the MCU image is shorter than its header";
    case FirmwareFileError::TrailingBytes:
        return "unknown bytes follow the DSP image";
    }
    return "unknown error";
}

bool IsDspImageFile(std::span<const std::uint8_t> file, std::size_t pos)
{
    return magicAt(file, pos, kDspMagic);
}

bool IsMcuImageFile(std::span<const std::uint8_t> file, std::size_t pos)
{
    return magicAt(file, pos, kMcuMagic);
}

std::uint8_t McuChecksum(std::span<const std::uint8_t> mcuImage)
{
    std::uint8_t c = kMcuChecksumSeed;
    // An empty image skips the loop and yields the seed. Bytes 0x01 and 0x03 after the header give
    // 0x12 ^ 0x01 ^ 0x03 = 0x10.
    for (std::size_t i = kMcuHeaderBytes; i < mcuImage.size(); ++i)
        c ^= mcuImage[i];
    return c;
}

FirmwareFileError ParseFirmwareImage(std::span<const std::uint8_t> file, FirmwareImage& out)
{
    const std::size_t length = file.size();
    if (length > kFirmwareFileMax)
        return FirmwareFileError::TooLarge;

    FirmwareImage img;
    if (length < kFirmwareLargeFileMin) {
        if (!IsMcuImageFile(file, 0))
            return FirmwareFileError::WrongMagic;
        // The mark check has already proved four bytes, so this cannot wrap; 8 bytes is the
        // shortest small file accepted.
        if (length - kMcuImageOffsetSmall < kMcuHeaderBytes)
            return FirmwareFileError::McuImageTooShort;
        img.mcu.assign(file.begin() + kMcuImageOffsetSmall, file.end());
        img.mcuPresent = true;
    } else {
        if (!IsDspImageFile(file, 0))
            return FirmwareFileError::WrongMagic;
        // The slice ends at offset 262,147, one below the smallest large file, so it needs no
        // length check of its own.
        img.dsp.assign(file.begin() + kDspImageOffset, file.begin() + kDspImageOffset + kDspImageBytes);
        img.dspPresent = true;
        if (IsMcuImageFile(file, kMcuMagicOffsetLarge)) {
            if (length - kMcuImageOffsetLarge < kMcuHeaderBytes)
                return FirmwareFileError::McuImageTooShort;
            img.mcu.assign(file.begin() + kMcuImageOffsetLarge, file.end());
            img.mcuPresent = true;
        } else if (length > kMcuMagicOffsetLarge) {
            // Neither a DSP-only file (it ends after the DSP part) nor an MCU part:
            // this is not the file it claims to be.
            return FirmwareFileError::TrailingBytes;
        }
    }
    img.mcuChecksum = McuChecksum(img.mcu);
    img.progressUpper = packetCountFor(length, img.dspPresent);
    img.packetCount = img.progressUpper + kFirmwarePacketCountExtra;
    // The caller's image is replaced only here, after the last check that can fail.
    out = std::move(img);
    return FirmwareFileError::None;
}

FirmwareFileError ReadFirmwareFile(const std::string& path, FirmwareImage& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FirmwareFileError::CannotOpen;
    std::vector<std::uint8_t> bytes;
    constexpr std::size_t kBlock = 64 * 1024;
    std::vector<char> block(kBlock);
    for (;;) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        // Checked before the append, so the buffer never grows past the limit; a file of exactly
        // 16 MiB still passes.
        if (bytes.size() + got > kFirmwareFileMax)
            return FirmwareFileError::TooLarge;
        bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
        // A short last block also sets the fail state, so its bytes are appended before this test.
        // Only a failure without end of file counts as a read error.
        if (!in) {
            if (in.eof())
                break;
            return FirmwareFileError::CannotOpen;
        }
    }
    return ParseFirmwareImage(bytes, out);
}

} // namespace dsplink
