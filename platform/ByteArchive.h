#pragma once
// The byte layout of the preset files: little-endian 4-byte integers, 8-byte IEEE
// doubles, single bytes, raw byte runs and counted strings (one length byte, or
// 0xFF and a 16-bit length, or 0xFF 0xFFFF and a 32-bit length). Reading past the
// end throws ArchiveError, so a caller can refuse a truncated file before it
// changes anything.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArchiveWriter {
public:
    void writeU8(std::uint8_t v);
    void writeU16(std::uint16_t v);
    void writeI32(std::int32_t v);
    void writeU32(std::uint32_t v);
    void writeDouble(double v);
    void writeBytes(std::span<const std::uint8_t> bytes);
    // Writes the bytes as they are (GBK in the files).
    void writeString(const std::string& bytes);

    const std::vector<std::uint8_t>& data() const { return m_data; }
    std::vector<std::uint8_t> take() { return std::move(m_data); }

private:
    std::vector<std::uint8_t> m_data;
};

class ArchiveReader {
public:
    explicit ArchiveReader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::uint8_t readU8();
    std::uint16_t readU16();
    std::int32_t readI32();
    std::uint32_t readU32();
    double readDouble();
    void readBytes(std::span<std::uint8_t> out);
    // Byte strings as written by writeString. A 16-bit-character string (marker
    // 0xFF 0xFFFE, then the count in the same counted form) is read too and handed
    // over in the code page of the byte strings (GBK), as the files' writer read
    // such strings itself; a character GBK cannot hold becomes '?'.
    std::string readString();

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    void need(std::size_t n) const;
    struct Length {
        std::size_t count = 0;
        bool wide = false;
    };
    Length readLength();

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

} // namespace plat
