// The JSON preset record as a hostile file would be.
//   A refused record changes neither the program's state nor the record.
//   What a read record writes reads back and writes again to the same text.

#include "fuzz/FuzzSupport.h"

#include "app/Json_Data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    resetModel();
    CJson_Data record;
    const std::string untouched = record.ToJson();
    const Snapshot before = Snapshot::take();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (record.FromJson(text) != 1) {
        check(Snapshot::take() == before, "a refused record changed the program's state");
        check(record.ToJson() == untouched, "a refused record changed the record");
        return 0;
    }
    checkSpeakerCodes();
    const std::string first = record.ToJson();
    CJson_Data again;
    check(again.FromJson(first) == 1, "a written record does not read");
    check(again.ToJson() == first, "a written record does not write back to the same text");
    return 0;
}
