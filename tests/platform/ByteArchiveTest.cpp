#include "platform/ByteArchive.h"

#include <gtest/gtest.h>

TEST(ByteArchive, LittleEndianLayoutOfEveryKind)
{
    plat::ArchiveWriter w;
    w.writeI32(-2);
    w.writeU16(0x1234);
    w.writeDouble(1.0);
    w.writeString("abc");
    const std::vector<std::uint8_t> expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                                                3,    'a',  'b',  'c'};
    EXPECT_EQ(w.data(), expected);

    plat::ArchiveReader r(w.data());
    EXPECT_EQ(r.readI32(), -2);
    EXPECT_EQ(r.readU16(), 0x1234);
    EXPECT_EQ(r.readDouble(), 1.0);
    EXPECT_EQ(r.readString(), "abc");
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteArchive, CountedStringLengthForms)
{
    for (std::size_t n : {0u, 254u, 255u, 0xFFFDu, 0x10000u}) {
        plat::ArchiveWriter w;
        w.writeString(std::string(n, 'x'));
        const std::size_t header = n < 255 ? 1 : (n < 0xFFFE ? 3 : 7);
        EXPECT_EQ(w.data().size(), header + n) << n;
        plat::ArchiveReader r(w.data());
        EXPECT_EQ(r.readString().size(), n);
    }
}

TEST(ByteArchive, TruncationThrowsInsteadOfReadingPastTheEnd)
{
    const std::vector<std::uint8_t> shortInt = {1, 2, 3};
    plat::ArchiveReader r(shortInt);
    EXPECT_THROW(r.readI32(), plat::ArchiveError);

    // A length that asks for far more than the file holds.
    const std::vector<std::uint8_t> hugeString = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'};
    plat::ArchiveReader r2(hugeString);
    EXPECT_THROW(r2.readString(), plat::ArchiveError);
}

TEST(ByteArchive, WideStringsAreReadAsUtf8)
{
    // 0xFF 0xFFFE marks 16-bit characters, then the count.
    const std::vector<std::uint8_t> wide = {0xFF, 0xFE, 0xFF, 2, 0x29, 0x59, 'A', 0};
    plat::ArchiveReader r(wide);
    EXPECT_EQ(r.readString(), "天A");
}
