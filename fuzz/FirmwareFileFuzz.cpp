// The firmware file parser: any bytes, taken whole or not at all.
//   A refused file leaves the caller's image as it was.
//   An accepted file's parts are exactly the file's bytes, and its checksum and
//   counts follow from them.

#include "fuzz/FuzzSupport.h"

#include "link/FirmwareImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace dsplink;
using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> file(data, size);
    FirmwareImage image;
    image.dsp = { 1, 2, 3 };
    image.mcu = { 4 };
    image.packetCount = -7;
    const FirmwareFileError e = ParseFirmwareImage(file, image);
    if (e != FirmwareFileError::None) {
        check(image.dsp == std::vector<std::uint8_t> { 1, 2, 3 } && image.mcu == std::vector<std::uint8_t> { 4 }
                && image.packetCount == -7,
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
        check(image.mcuChecksum == McuChecksum(image.mcu), "MCU checksum does not follow from the image");
    }
    check(image.packetCount > 0 && image.progressUpper >= 0, "counts of an accepted file");
    return 0;
}
