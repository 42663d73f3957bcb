/*
 * Converts text between GBK and UTF-8 with iconv, opening a converter for each call and closing it
 * on return. Both directions share one loop that stops at the first bad sequence: towards GBK that
 * rejects the whole text, towards UTF-8 the bad byte is replaced and the loop resumes.
 */
#include "platform/Gbk.h"

#include <cerrno>
#include <iconv.h>

namespace plat {

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts as much as it can; returns false at the first bad sequence, leaving
    // `in` pointing at it.
    bool run(const char*& in, std::size_t& inLeft, std::string& out)
    {
        char buffer[256];
        while (inLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t r = iconv(m_cd, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            // E2BIG means only that the 256-byte buffer is full; what was converted is already
            // appended, so the loop goes on with the rest.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

} // namespace

std::optional<std::string> utf8ToGbk(std::string_view utf8)
{
    Converter c("GBK", "UTF-8");
    if (!c.valid())
        return std::nullopt;
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    std::string out;
    if (!c.run(in, left, out))
        return std::nullopt;
    return out;
}

std::string gbkToUtf8(std::string_view gbk)
{
    Converter c("UTF-8", "GBK");
    std::string out;
    if (!c.valid())
        return out;
    const char* in = gbk.data();
    std::size_t left = gbk.size();
    // The bytes 41 FF 42 give A, U+FFFD, B. A failed run leaves at least one byte, so left cannot
    // drop below zero.
    while (!c.run(in, left, out)) {
        out += "\xEF\xBF\xBD";
        // Skip one byte of the bad or truncated sequence and go on.
        ++in;
        --left;
    }
    return out;
}

} // namespace plat
