// One of the four PC file kinds (DSP_FUZZ_FILE_KIND: 0 preset, 1 all presets,
// 2 output map, 3 mode file) through the document's loader, each input on a
// freshly loaded data set (nothing of one input's load reaches the next).
//   A refused file (another kind, or too short) changes nothing.
//   A loaded preset satisfies the model's limits, the tweeter rule included: in
//   the data set and in every image the file brought (the live one and, for all
//   presets, the six stored ones, judged with the positions the file brings), and
//   an all-presets file's system bytes are ones the program's own controls set
//   (its master volume one the strip shows).
//   What a load leaves stores, loads and stores again to the same bytes.

#include "fuzz/FuzzSupport.h"

#include "model/Globals.h"
#include "model/SpeakerRules.h"
#include "platform/ByteArchive.h"

#include <cstddef>
#include <cstdint>

#ifndef DSP_FUZZ_FILE_KIND
#error "DSP_FUZZ_FILE_KIND names the file kind"
#endif

using namespace fuzzsupport;

namespace {

int load(CKWM471Doc& doc, std::span<const std::uint8_t> bytes)
{
    plat::ArchiveReader in(bytes);
    try {
        switch (DSP_FUZZ_FILE_KIND) {
        case 0:
            return doc.SerializePreset(in);
        case 1:
            return doc.SerializeAllPresets(in);
        case 2:
            return doc.SerializeOutputMap(in);
        default:
            return doc.SerializeModeTable(in);
        }
    } catch (const plat::ArchiveError&) {
        return -1;
    }
}

std::vector<std::uint8_t> store(CKWM471Doc& doc)
{
    plat::ArchiveWriter out;
    int ok = 0;
    switch (DSP_FUZZ_FILE_KIND) {
    case 0:
        ok = doc.SerializePreset(out);
        break;
    case 1:
        ok = doc.SerializeAllPresets(out);
        break;
    case 2:
        ok = doc.SerializeOutputMap(out);
        break;
    default:
        ok = doc.SerializeModeTable(out);
        break;
    }
    check(ok == 1, "storing failed");
    return out.take();
}

void checkLoadedPresets(CKWM471Doc& doc)
{
    if (DSP_FUZZ_FILE_KIND == 0) {
        checkDataSetLimits(doc.GetData());
        checkImageLimits(g_deviceImage, g_outputSpeakerType, false);
        return;
    }
    // The all-presets file brings the positions its presets are judged by.
    const std::array<std::uint8_t, kOutputs> positions = positionsInForce();
    checkDataSetLimits(doc.GetData(), positions.data());
    checkImageLimits(g_deviceImage, positions.data(), false);
    for (const ParamImage& p : g_machinePresets)
        checkImageLimits(p, positions.data(), true);
    // Both system-block writes of the all-presets send carry these bytes.
    checkSystemBytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CKWM471Doc& doc = freshDocument();
    const Snapshot before = Snapshot::take();
    const int result = load(doc, std::span<const std::uint8_t>(data, size));
    if (result != 1) {
        check(Snapshot::take() == before, "a refused file changed the program's state");
        return 0;
    }

    if (DSP_FUZZ_FILE_KIND <= 1)
        checkLoadedPresets(doc);
    if (DSP_FUZZ_FILE_KIND == 1 || DSP_FUZZ_FILE_KIND == 2)
        checkSpeakerCodes();
    if (DSP_FUZZ_FILE_KIND == 2)
        for (const CrossoverRecord& r : g_savedCrossovers)
            checkCrossover(r);

    const std::vector<std::uint8_t> first = store(doc);
    check(load(doc, first) == 1, "a stored file does not load");
    check(store(doc) == first, "a stored file does not store back to the same bytes");
    return 0;
}
