#include "platform/ByteArchive.h"

#include <bit>
#include <cstring>

namespace plat {

void ArchiveWriter::writeU8(std::uint8_t v) { m_data.push_back(v); }

void ArchiveWriter::writeU16(std::uint16_t v)
{
    m_data.push_back(static_cast<std::uint8_t>(v));
    m_data.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ArchiveWriter::writeU32(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ArchiveWriter::writeI32(std::int32_t v) { writeU32(static_cast<std::uint32_t>(v)); }

void ArchiveWriter::writeDouble(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        m_data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ArchiveWriter::writeBytes(std::span<const std::uint8_t> bytes) { m_data.insert(m_data.end(), bytes.begin(), bytes.end()); }

void ArchiveWriter::writeString(const std::string& bytes)
{
    const std::size_t n = bytes.size();
    if (n < 0xFF) {
        writeU8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        writeU8(0xFF);
        writeU16(static_cast<std::uint16_t>(n));
    } else {
        writeU8(0xFF);
        writeU16(0xFFFF);
        writeU32(static_cast<std::uint32_t>(n));
    }
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
}

void ArchiveReader::need(std::size_t n) const
{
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
    std::memcpy(out.data(), m_data.data() + m_pos, out.size());
    m_pos += out.size();
}

std::size_t ArchiveReader::readLength()
{
    std::size_t n = readU8();
    if (n < 0xFF)
        return n;
    n = readU16();
    if (n < 0xFFFE)
        return n;
    if (n == 0xFFFF)
        return readU32();
    return 0xFFFE; // the wide-string marker; the caller reads on
}

std::string ArchiveReader::readString()
{
    std::size_t n = readLength();
    if (n == 0xFFFE) {
        // 16-bit characters: the length follows in the same counted form.
        n = readLength();
        if (n > remaining() / 2)
            throw ArchiveError("string longer than the file");
        std::u16string wide(n, u'\0');
        for (std::size_t i = 0; i < n; ++i)
            wide[i] = readU16();
        std::string out;
        for (std::size_t i = 0; i < wide.size(); ++i) {
            std::uint32_t c = wide[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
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
        return out;
    }
    if (n > remaining())
        throw ArchiveError("string longer than the file");
    std::string out(reinterpret_cast<const char*>(m_data.data() + m_pos), n);
    m_pos += n;
    return out;
}

} // namespace plat
