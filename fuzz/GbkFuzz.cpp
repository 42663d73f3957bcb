// GBK <-> UTF-8 at the byte boundary.
//   Decoding never fails and always gives valid UTF-8.
//   Text that encodes decodes back to itself.

#include "fuzz/FuzzSupport.h"

#include "platform/Gbk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace fuzzsupport;

namespace {

// Written apart from the converter so that it does not judge itself.
bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size())
            return false; // cut short
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        const std::uint32_t least[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
            return false;
        i += n + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string utf8 = plat::gbkToUtf8(bytes);
    check(isValidUtf8(utf8), "decoded GBK is not valid UTF-8");

    if (isValidUtf8(bytes)) {
        if (const auto gbk = plat::utf8ToGbk(bytes))
            check(plat::gbkToUtf8(*gbk) == bytes, "text does not survive GBK and back");
    }
    return 0;
}
