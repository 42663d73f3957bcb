// One of the four PC file kinds (DSP_FUZZ_FILE_KIND: 0 preset, 1 all presets,
// 2 output map, 3 mode file) through the document's loader.
//   A refused file (another kind, or too short) changes nothing.
//   A loaded preset satisfies the model's limits, the tweeter rule included.
//   What a load leaves stores, loads and stores again to the same bytes.

#include "fuzz/FuzzSupport.h"

#include "model/Globals.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    resetModel();
    CKWM471Doc& doc = document();
    const Snapshot before = Snapshot::take();
    const int result = load(doc, std::span<const std::uint8_t>(data, size));
    if (result != 1) {
        check(Snapshot::take() == before, "a refused file changed the program's state");
        return 0;
    }

    if (DSP_FUZZ_FILE_KIND <= 1)
        checkDataSetLimits(doc.GetData());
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
