// The firmware image file: which files are taken, how they are split, and that a
// refused file leaves nothing half-loaded.

#include "link/FirmwareImage.h"
#include "tests/link/FirmwarePeer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace dsplink;

// Writes text over the start of a buffer of total fill bytes. The copy is capped at total, so a
// longer text is cut instead of running past the buffer.
std::vector<std::uint8_t> bytesOf(const std::string& text, std::size_t total, std::uint8_t fill = 0x5C)
{
    std::vector<std::uint8_t> v(total, fill);
    std::memcpy(v.data(), text.data(), std::min(text.size(), total));
    return v;
}

// dsp, mcu and mcuBytes are compared only for accepted files; rows with an error leave them at
// false and 0.
struct FileCase {
    const char* name;
    std::vector<std::uint8_t> file;
    FirmwareFileError error;
    bool dsp;
    bool mcu;
    std::size_t mcuBytes;
};

TEST(FirmwareImage, AcceptsAndRefusesByLayout)
{
    // Two stray bytes after a complete DSP image are too few for the four-byte MCU magic, so the
    // whole file must be refused.
    std::vector<std::uint8_t> dspJunk = fwtest::dspFile(false);
    dspJunk.push_back(0x00);
    dspJunk.push_back(0x01);
    std::vector<std::uint8_t> largeMcuMagic = fwtest::dspFile(false);
    std::memcpy(largeMcuMagic.data(), kMcuMagic, 4);

    // The file size decides which magic is expected. The large size is 262148 bytes: an MCU image
    // of 262143 plus its 4-byte magic makes 262147, one short of it, and still counts as small. An
    // MCU image needs at least 4 bytes, so 4 passes and 3 does not.
    const FileCase cases[] = {
        { "mcu only", fwtest::mcuOnlyFile(100), FirmwareFileError::None, false, true, 100 },
        { "mcu of only its header", fwtest::mcuOnlyFile(4), FirmwareFileError::None, false, true, 4 },
        { "largest small file is mcu only", fwtest::mcuOnlyFile(kFirmwareLargeFileMin - 5), FirmwareFileError::None,
            false, true, 262143 },
        { "dsp only, exactly the large size", fwtest::dspFile(false), FirmwareFileError::None, true, false, 0 },
        { "dsp and mcu", fwtest::dspFile(true, 100), FirmwareFileError::None, true, true, 100 },
        { "empty file", {}, FirmwareFileError::WrongMagic, false, false, 0 },
        { "truncated magic", bytesOf("WMC", 3), FirmwareFileError::WrongMagic, false, false, 0 },
        { "wrong magic", bytesOf("WXYZ", 200), FirmwareFileError::WrongMagic, false, false, 0 },
        { "dsp magic on a small file", bytesOf("WDSP", 200), FirmwareFileError::WrongMagic, false, false, 0 },
        { "mcu magic on a large file", largeMcuMagic, FirmwareFileError::WrongMagic, false, false, 0 },
        { "mcu image shorter than its header", fwtest::mcuOnlyFile(3), FirmwareFileError::McuImageTooShort, false,
            false, 0 },
        { "mcu part after dsp shorter than its header", fwtest::dspFile(true, 2), FirmwareFileError::McuImageTooShort,
            false, false, 0 },
        { "unknown bytes after the dsp image", dspJunk, FirmwareFileError::TrailingBytes, false, false, 0 },
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        FirmwareImage img;
        img.packetCount = -7; // must survive a refusal
        EXPECT_EQ(ParseFirmwareImage(c.file, img), c.error);
        if (c.error != FirmwareFileError::None) {
            EXPECT_EQ(img.packetCount, -7);
            EXPECT_TRUE(img.dsp.empty() && img.mcu.empty());
            continue;
        }
        EXPECT_EQ(img.dspPresent, c.dsp);
        EXPECT_EQ(img.mcuPresent, c.mcu);
        EXPECT_EQ(img.mcu.size(), c.mcuBytes);
        EXPECT_EQ(img.dsp.size(), c.dsp ? kDspImageBytes : 0u);
    }
}

TEST(FirmwareImage, SplitsBytesAndCountsPackets)
{
    const auto small = fwtest::mcuOnlyFile(100);
    FirmwareImage a;
    ASSERT_EQ(ParseFirmwareImage(small, a), FirmwareFileError::None);
    EXPECT_TRUE(std::equal(a.mcu.begin(), a.mcu.end(), small.begin() + 4));
    // The 104-byte file gives 104 / 48 = 2, plus 6 is 8; the division runs over the whole file,
    // magic included.
    EXPECT_EQ(a.packetCount, static_cast<int>(small.size() / 48) + 6);

    const auto both = fwtest::dspFile(true, 100);
    FirmwareImage b;
    ASSERT_EQ(ParseFirmwareImage(both, b), FirmwareFileError::None);
    EXPECT_TRUE(std::equal(b.dsp.begin(), b.dsp.end(), both.begin() + 4));
    // The MCU bytes start at 0x40008, four past the 0x40004 bytes of a DSP-only file. This file is
    // 262252 bytes long, so 104 / 48 = 2 is added to 5957 for 5959, and the packet count is 5965.
    EXPECT_TRUE(std::equal(b.mcu.begin(), b.mcu.end(), both.begin() + 0x40008));
    EXPECT_EQ(b.progressUpper, static_cast<int>((both.size() - 5 - 0x3FFFF) / 48) + 5957);
    EXPECT_EQ(b.packetCount, b.progressUpper + 6);

    FirmwareImage d;
    ASSERT_EQ(ParseFirmwareImage(fwtest::dspFile(false), d), FirmwareFileError::None);
    EXPECT_EQ(d.progressUpper, 5957);
}

TEST(FirmwareImage, McuChecksumSkipsTheHeader)
{
    std::vector<std::uint8_t> zeros(40, 0);
    zeros[0] = 0xFF; // header bytes do not count
    EXPECT_EQ(McuChecksum(zeros), 0x12);
    const std::vector<std::uint8_t> some { 9, 9, 9, 9, 0x01, 0x02, 0x40 };
    // The first four bytes are skipped and the rest XORed onto the seed 0x12, giving 0x13, 0x11
    // and then 0x51.
    EXPECT_EQ(McuChecksum(some), 0x12 ^ 0x01 ^ 0x02 ^ 0x40);

    // A DSP-only file has no MCU bytes: its end packet carries the seed, never a
    // value left over from an earlier file.
    FirmwareImage d;
    d.mcuChecksum = 0x77;
    ASSERT_EQ(ParseFirmwareImage(fwtest::dspFile(false), d), FirmwareFileError::None);
    EXPECT_EQ(d.mcuChecksum, 0x12);
}

TEST(FirmwareImage, ReadsFilesAndRefusesWhatCannotBeRead)
{
    // The process id in the name keeps test runs in parallel out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("fwimg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "a.bin").string();
    const auto file = fwtest::mcuOnlyFile(101);
    {
        // The scope closes the stream and so flushes it; without that the read below could find a
        // shorter file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    FirmwareImage img;
    EXPECT_EQ(ReadFirmwareFile(path, img), FirmwareFileError::None);
    EXPECT_EQ(img.mcu.size(), 101u);
    EXPECT_EQ(ReadFirmwareFile((dir / "missing.bin").string(), img), FirmwareFileError::CannotOpen);
    // On Linux a folder can be opened for reading, so a successful open alone would not be enough
    // to refuse it.
    EXPECT_EQ(ReadFirmwareFile(dir.string(), img), FirmwareFileError::CannotOpen); // a folder
    // The image from the first read is still there after two failed ones.
    EXPECT_EQ(img.mcu.size(), 101u);

    std::vector<std::uint8_t> huge(kFirmwareFileMax + 1, 0);
    // With a good magic in place, the one byte over the maximum is left as the reason for the
    // refusal.
    std::memcpy(huge.data(), kDspMagic, 4);
    EXPECT_EQ(ParseFirmwareImage(huge, img), FirmwareFileError::TooLarge);
    std::filesystem::remove_all(dir);
}

} // namespace
