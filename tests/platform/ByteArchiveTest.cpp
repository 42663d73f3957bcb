#include "platform/ByteArchive.h"

#include <gtest/gtest.h>

TEST(ByteArchive, LittleEndianLayoutOfEveryKind)
{
    plat::ArchiveWriter w;
    w.writeI32(-2);
    w.writeU16(0x1234);
    w.writeDouble(1.0);
    w.writeString("abc");
    const std::vector<std::uint8_t> expected
        = { 0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 3, 'a', 'b', 'c' };
    EXPECT_EQ(w.data(), expected);

    plat::ArchiveReader r(w.data());
    EXPECT_EQ(r.readI32(), -2);
    EXPECT_EQ(r.readU16(), 0x1234);
    EXPECT_EQ(r.readDouble(), 1.0);
    EXPECT_EQ(r.readString(), "abc");
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteArchive, CountedStringLengthFormsRoundTrip)
{
    // Around every boundary of the three forms; 0xFFFE is the length that collides
    // with the 16-bit-character marker and must take the 32-bit form.
    for (std::size_t n : { 0u, 254u, 255u, 256u, 0xFFFDu, 0xFFFEu, 0xFFFFu, 0x10000u }) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        for (std::size_t i = 0; i < n; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        plat::ArchiveWriter w;
        w.writeString(text);
        w.writeU8(0x5A);
        const std::size_t header = n < 255 ? 1 : (n < 0xFFFE ? 3 : 7);
        ASSERT_EQ(w.data().size(), header + n + 1);
        plat::ArchiveReader r(w.data());
        EXPECT_EQ(r.readString(), text);
        EXPECT_EQ(r.readU8(), 0x5A);
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(ByteArchive, EmptyRunsReadAndWriteNothing)
{
    plat::ArchiveWriter w;
    w.writeBytes({});
    EXPECT_TRUE(w.data().empty());
    plat::ArchiveReader r(std::span<const std::uint8_t> {});
    r.readBytes({});
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.readU8(), plat::ArchiveError);
}

TEST(ByteArchive, TruncationThrowsInsteadOfReadingPastTheEnd)
{
    const std::vector<std::uint8_t> shortInt = { 1, 2, 3 };
    plat::ArchiveReader r(shortInt);
    EXPECT_THROW(r.readI32(), plat::ArchiveError);

    // A length that asks for far more than the file holds.
    const std::vector<std::uint8_t> hugeString = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a' };
    plat::ArchiveReader r2(hugeString);
    EXPECT_THROW(r2.readString(), plat::ArchiveError);
}

TEST(ByteArchive, WideStringsArriveInTheByteStringsCodePage)
{
    // 0xFF 0xFFFE marks 16-bit characters, then the count in any of the forms.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        { "short count", { 0xFF, 0xFE, 0xFF, 2, 0x29, 0x59, 'A', 0 }, std::string("\xCC\xEC") + 'A' }, // 天 in GBK
        { "16-bit count", { 0xFF, 0xFE, 0xFF, 0xFF, 1, 0, 'Z', 0 }, "Z" },
        { "32-bit count", { 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'Q', 0 }, "Q" },
        { "outside GBK", { 0xFF, 0xFE, 0xFF, 3, 0x3D, 0xD8, 0x00, 0xDE, 'b', 0 }, "?b" }, // U+1F600
        { "half a pair", { 0xFF, 0xFE, 0xFF, 2, 0x3D, 0xD8, 'c', 0 }, "?c" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ArchiveReader r(c.bytes);
        EXPECT_EQ(r.readString(), c.text);
        EXPECT_TRUE(r.atEnd());
    }
    // The preset files' magic texts are plain ASCII, so a wide one reads the same.
    const std::vector<std::uint8_t> magic = { 0xFF, 0xFE, 0xFF, 3, 'M', 0, 'a', 0, 'p', 0 };
    plat::ArchiveReader r(magic);
    EXPECT_EQ(r.readString(), "Map");

    // A marker that repeats, and a count past the end, are refused.
    for (const std::vector<std::uint8_t>& bad : { std::vector<std::uint8_t> { 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0 },
             std::vector<std::uint8_t> { 0xFF, 0xFE, 0xFF, 3, 'a', 0, 'b', 0 } }) {
        plat::ArchiveReader rb(bad);
        EXPECT_THROW(rb.readString(), plat::ArchiveError);
    }
}
