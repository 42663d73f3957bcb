#pragma once
// What the fuzz targets share: a fresh start-up state per input, a snapshot of
// everything a load may change (a refused input must change nothing) and the
// model's limits written out field by field (a loaded file must satisfy them, the
// tweeter rule included). A broken rule ends the run through abort(), which
// libFuzzer reports with the input that broke it.

#include "app/KWM471Doc.h"
#include "link/CSendData.h"
#include "model/ParamImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace fuzzsupport {

[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what)
{
    if (!ok)
        fail(what);
}

// The document of the process, created on first use after the defaults.
CKWM471Doc& document();
// Start-up defaults in the globals, no lock, no owner; notices go nowhere. The
// data set keeps what the last load gave it.
void resetModel();
// resetModel, then a new document whose data set is loaded from the start-up
// image, so nothing of one input's load reaches the next.
CKWM471Doc& freshDocument();

struct Snapshot {
    ParamImage live;
    std::array<ParamImage, kMachinePresets> presets;
    std::vector<std::uint8_t> system;
    std::array<CrossoverRecord, kOutputs> crossovers;
    int locked = 0;
    std::uint8_t currentPreset = 0;

    static Snapshot take();
    bool operator==(const Snapshot& o) const;
};

// Every output and music input of the data set within its range; each output whose
// position (positions[j], g_outputSpeakerType by default) is a high-frequency unit
// has its high-pass on and at 20 Hz or above.
void checkDataSetLimits(CKTV_Data& data, const std::uint8_t* positions = nullptr);
// The same ranges field by field on the music input and output blocks of an image.
// A stored preset travels as the device sent it: when it is marked locked
// (`scrambledWhenLocked`), its output blocks are judged unscrambled.
void checkImageLimits(const ParamImage& image, const std::uint8_t* positions, bool scrambledWhenLocked);
// The twelve positions g_systemSpkType will give the outputs once applied (a
// position an earlier output holds already becomes none).
std::array<std::uint8_t, kOutputs> positionsInForce();
// Families, slopes and frequencies of one crossover record.
void checkCrossover(const CrossoverRecord& r);
// g_systemSpkType bytes 0..11 are speaker positions.
void checkSpeakerCodes();
// g_systemData and g_advSettings hold only what the program's own controls set:
// master volume 0..66, byte 2 up to 100, noise threshold up to 80, the mixing flag
// and master on 0 or 1, attenuation up to 100, byte 7 up to 100; g_advByteB up to
// 120, g_advByteD 2..30.
void checkSystemBytes();

std::vector<std::uint8_t> bytesOf(std::span<const std::uint8_t> s);

// The reply parser's input: transport, request kind, three arguments, piece size,
// then the bytes that arrive.
constexpr std::size_t kReplyFuzzHeaderBytes = 6;
// The request that waits for an answer: 0 a system read (item a), 1 a block read
// (a odd: output, even: music input; channel b), 2 an item write (block a, channel
// b, item c), 3 a system write (the a-th item that takes one); c also picks the
// preset.
std::unique_ptr<CSendData> requestForFuzz(std::uint8_t kind, std::uint8_t a, std::uint8_t b, std::uint8_t c);

} // namespace fuzzsupport
