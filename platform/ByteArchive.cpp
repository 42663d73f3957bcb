/*
 * Turns numbers, byte runs and counted strings into a flat little-endian byte sequence and back.
 * The writer appends to one growing vector; the reader moves a single position over a span it does
 * not own, so that buffer must outlive it. Nothing in the bytes tells a field's type, so fields
 * must be read in the order and widths they were written. Fixed-size reads check the remaining
 * length first and leave the position alone on failure. Strings go through readLength, and wide
 * ones are then converted to GBK.
 */
#include "platform/ByteArchive.h"

#include "platform/Gbk.h"

#include <bit>
#include <cstring>
#include <optional>

namespace plat {

void ArchiveWriter::writeU8(std::uint8_t v) { m_data.push_back(v); }

void ArchiveWriter::writeU16(std::uint16_t v)
{
    m_data.push_back(static_cast<std::uint8_t>(v));
    m_data.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ArchiveWriter::writeU32(std::uint32_t v)
{
    // Low byte first whatever the host's byte order: 0x12345678 goes out as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        m_data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The cast keeps the bit pattern: -2 is stored as FE FF FF FF, and readI32 casts it back.
void ArchiveWriter::writeI32(std::int32_t v) { writeU32(static_cast<std::uint32_t>(v)); }

void ArchiveWriter::writeDouble(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        m_data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// No length is written, so readBytes must be given a span of the same size.
void ArchiveWriter::writeBytes(std::span<const std::uint8_t> bytes) { m_data.insert(m_data.end(), bytes.begin(), bytes.end()); }

void ArchiveWriter::writeString(const std::string& bytes)
{
    const std::size_t n = bytes.size();
    // 254 is the longest one-byte length, as 255 is the escape to the next form: a length of 300
    // goes out as FF 2C 01.
    if (n < 0xFF) {
        writeU8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        writeU8(0xFF);
        writeU16(static_cast<std::uint16_t>(n));
    } else {
        // 0xFFFE itself would read as the 16-bit-character marker: from it on the
        // length takes the 32-bit form.
        if (n > 0xFFFFFFFFu)
            throw ArchiveError("string too long for a counted string");
        writeU8(0xFF);
        writeU16(0xFFFF);
        writeU32(static_cast<std::uint32_t>(n));
    }
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
}

void ArchiveReader::need(std::size_t n) const
{
    // Compared with what is left, not by adding n to the position, so a huge n cannot wrap round
    // and pass.
    if (n > remaining())
        throw ArchiveError("unexpected end of file");
}

std::uint8_t ArchiveReader::readU8()
{
    need(1);
    return m_data[m_pos++];
}

std::uint16_t ArchiveReader::readU16()
{
    need(2);
    const auto v = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

std::uint32_t ArchiveReader::readU32()
{
    need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 4;
    return v;
}

std::int32_t ArchiveReader::readI32() { return static_cast<std::int32_t>(readU32()); }

double ArchiveReader::readDouble()
{
    need(8);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(m_data[m_pos + i]) << (8 * i);
    m_pos += 8;
    return std::bit_cast<double>(bits);
}

void ArchiveReader::readBytes(std::span<std::uint8_t> out)
{
    need(out.size());
    // memcpy wants valid pointers even for no bytes; an empty span may have none.
    if (out.empty())
        return;
    std::memcpy(out.data(), m_data.data() + m_pos, out.size());
    m_pos += out.size();
}

// One length byte; 0xFF then a 16-bit length; 0xFF 0xFFFF then a 32-bit length.
// 0xFF 0xFFFE is no length but the 16-bit-character marker, and the length follows
// it in the same form. A 32-bit length can be any value, 0xFFFE included.
ArchiveReader::Length ArchiveReader::readLength()
{
    Length len;
    for (;;) {
        const std::size_t byte = readU8();
        if (byte < 0xFF) {
            len.count = byte;
            return len;
        }
        const std::size_t word = readU16();
        // FF FE FF 03 announces three 16-bit units: the marker sets wide, and the next turn reads
        // 03 as the count.
        if (word == 0xFFFE) {
            if (len.wide)
                throw ArchiveError("string marker repeated");
            len.wide = true;
            continue;
        }
        len.count = word == 0xFFFF ? readU32() : word;
        return len;
    }
}

namespace {

// Takes six bits for each trailing byte: U+4E2D becomes E4 B8 AD. The caller has already replaced
// lone surrogates.
void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 to the files' code page, one character at a time so that one the code
// page lacks costs only itself.
std::string wideToGbk(const std::u16string& wide)
{
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        std::uint32_t c = wide[i];
        // ASCII is the same in GBK, and this spares opening a converter, which utf8ToGbk does on
        // each call.
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the ++i consumes the second half, so
        // it is not met again as a lone one.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = '?'; // half a pair
        std::string utf8;
        appendUtf8(utf8, c);
        const std::optional<std::string> gbk = utf8ToGbk(utf8);
        out += gbk && !gbk->empty() ? *gbk : std::string("?");
    }
    return out;
}

} // namespace

std::string ArchiveReader::readString()
{
    const Length len = readLength();
    if (len.wide) {
        // The count is in two-byte units; halving what is left avoids an overflow in count * 2.
        // The check precedes the allocation, so a false count cannot demand gigabytes.
        if (len.count > remaining() / 2)
            throw ArchiveError("string longer than the file");
        std::u16string wide(len.count, u'\0');
        for (std::size_t i = 0; i < len.count; ++i)
            wide[i] = readU16();
        return wideToGbk(wide);
    }
    if (len.count > remaining())
        throw ArchiveError("string longer than the file");
    std::string out(reinterpret_cast<const char*>(m_data.data() + m_pos), len.count);
    m_pos += len.count;
    return out;
}

} // namespace plat
