// The grid's text load (comma-separated records) and the paste tokeniser.
//   Every record has a first field (the load takes it as the row's title).
//   Records written back with the grid's own quoting parse to the same records.

#include "fuzz/FuzzSupport.h"

#include "grid/GridText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace fuzzsupport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    gridtext::TokenisePaste(text);

    const auto records = gridtext::ParseRecords(text);
    std::string written;
    for (const auto& fields : records) {
        check(!fields.empty(), "a record without a first field");
        written += gridtext::JoinRecord(fields) + "\r\n";
    }
    check(gridtext::ParseRecords(written) == records, "records written back parse differently");
    return 0;
}
