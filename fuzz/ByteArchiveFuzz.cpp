// The byte archive reader as a hostile file drives it: the input is read as a run
// of fields whose kinds come from the input itself.
//   Nothing is read past the end (ArchiveError instead).
//   A counted string read back is written and read again to the same bytes.
//   Any byte run written as a counted string reads back unchanged.

#include "fuzz/FuzzSupport.h"

#include "platform/ByteArchive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace fuzzsupport;

namespace {

void checkStringRoundTrip(const std::string& s)
{
    plat::ArchiveWriter w;
    w.writeString(s);
    w.writeU8(0xA5);
    plat::ArchiveReader r(w.data());
    check(r.readString() == s, "a counted string does not read back as written");
    check(r.readU8() == 0xA5 && r.atEnd(), "a counted string's length form is off");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    checkStringRoundTrip(std::string(reinterpret_cast<const char*>(data), size));

    if (size == 0)
        return 0;
    // First byte: how the fields alternate; the rest is the archive.
    const std::uint8_t plan = data[0];
    plat::ArchiveReader r(input.subspan(1));
    for (int step = 0; step < 64 && !r.atEnd(); ++step) {
        const std::size_t before = r.position();
        try {
            switch ((plan >> (step % 8)) & 7) {
            case 0:
                r.readU8();
                break;
            case 1:
                r.readU16();
                break;
            case 2:
                r.readI32();
                break;
            case 3:
                r.readDouble();
                break;
            case 4: {
                std::vector<std::uint8_t> run(static_cast<std::size_t>(step % 5));
                r.readBytes(run);
                break;
            }
            default: {
                const std::string s = r.readString();
                check(r.position() > before, "a string took no bytes");
                checkStringRoundTrip(s);
                break;
            }
            }
        } catch (const plat::ArchiveError&) {
            break;
        }
        check(r.position() <= size - 1, "the reader went past the end");
    }
    return 0;
}
