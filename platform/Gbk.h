#pragma once
// GBK (code page 936) <-> UTF-8 at the byte boundary: device names and file bytes
// are GBK, everything inside the program is UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// nullopt when the text holds a character GBK cannot encode (or is not UTF-8).
std::optional<std::string> utf8ToGbk(std::string_view utf8);
// Invalid or truncated sequences become U+FFFD; never fails.
std::string gbkToUtf8(std::string_view gbk);

} // namespace plat
