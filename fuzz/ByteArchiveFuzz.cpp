// The byte archive reader as a hostile file drives it. Byte 0 picks how the rest
// is used:
//   even: a run of fields whose kinds come from byte 1 (the plan), read from the
//         rest; nothing is read past the end (ArchiveError instead), and every
//         counted string read is written and read again to the same bytes.
//   odd:  a counted string whose length comes from a 16-bit field (bytes 1-2), so
//         lengths near 0xFF00-0xFFFF, where the length forms change, are reached
//         from a few bytes: the rest of the input, repeated, is its content. It
//         reads back unchanged, in every length form the header can take, and a
//         copy cut short by byte 3 is refused, never read past its end.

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

void fieldRun(std::span<const std::uint8_t> input)
{
    if (input.empty())
        return;
    const std::uint8_t plan = input[0];
    const std::span<const std::uint8_t> archive = input.subspan(1);
    plat::ArchiveReader r(archive);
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
        check(r.position() <= archive.size(), "the reader went past the end");
    }
}

// The length header in one of the forms a reader must take: the short form where
// the length allows it, 0xFF and 16 bits below the marker, 0xFF 0xFFFF and 32 bits
// for any length.
std::vector<std::uint8_t> lengthHeader(std::size_t n, int form)
{
    plat::ArchiveWriter w;
    if (form == 0 && n < 0xFF) {
        w.writeU8(static_cast<std::uint8_t>(n));
    } else if (form <= 1 && n < 0xFFFE) {
        w.writeU8(0xFF);
        w.writeU16(static_cast<std::uint16_t>(n));
    } else {
        w.writeU8(0xFF);
        w.writeU16(0xFFFF);
        w.writeU32(static_cast<std::uint32_t>(n));
    }
    return w.take();
}

void chosenLength(std::span<const std::uint8_t> input)
{
    if (input.size() < 3)
        return;
    const std::size_t n = static_cast<std::size_t>(input[0]) | (static_cast<std::size_t>(input[1]) << 8);
    const std::uint8_t cut = input[2];
    const std::span<const std::uint8_t> fill = input.subspan(3);
    std::string s(n, 'k');
    if (!fill.empty())
        for (std::size_t i = 0; i < n; ++i)
            s[i] = static_cast<char>(fill[i % fill.size()]);
    checkStringRoundTrip(s);

    for (int form = 0; form < 3; ++form) {
        std::vector<std::uint8_t> bytes = lengthHeader(n, form);
        bytes.insert(bytes.end(), s.begin(), s.end());
        {
            plat::ArchiveReader r(bytes);
            check(r.readString() == s && r.atEnd(), "a string in another length form reads differently");
        }
        // Cut short: refused, nothing read beyond the end.
        const std::size_t keep = cut < bytes.size() ? bytes.size() - 1 - cut % bytes.size() : 0;
        const std::span<const std::uint8_t> shorter(bytes.data(), keep);
        plat::ArchiveReader r(shorter);
        bool refused = false;
        try {
            r.readString();
        } catch (const plat::ArchiveError&) {
            refused = true;
        }
        check(refused, "a string cut short was read");
        check(r.position() <= shorter.size(), "the reader went past the end");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> input(data, size);
    if ((data[0] & 1) == 0) {
        checkStringRoundTrip(std::string(reinterpret_cast<const char*>(data), size));
        fieldRun(input.subspan(1));
    } else {
        chosenLength(input.subspan(1));
    }
    return 0;
}
