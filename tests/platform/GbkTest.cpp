/*
 * Checks conversion between UTF-8 and GBK both ways, including text that cannot be converted and a
 * character cut in half.
 */
#include "platform/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsChineseAndAscii)
{
    const std::string utf8 = "自定义 Custom";
    const auto gbk = plat::utf8ToGbk(utf8);
    ASSERT_TRUE(gbk);
    EXPECT_EQ(gbk->size(), 3u * 2u + 7u) << "two bytes per Chinese character";
    EXPECT_EQ(plat::gbkToUtf8(*gbk), utf8);
}

TEST(Gbk, RefusesWhatGbkCannotEncode)
{
    EXPECT_FALSE(plat::utf8ToGbk("emoji \xF0\x9F\x98\x80"));
    EXPECT_FALSE(plat::utf8ToGbk("bad \xFF utf8"));
}

TEST(Gbk, TruncatedDoubleByteBecomesReplacement)
{
    auto gbk = *plat::utf8ToGbk("提示");
    // Leaves the second character's lead byte alone at the end; it must come back as U+FFFD, whose
    // UTF-8 form is EF BF BD.
    gbk.pop_back();
    EXPECT_EQ(plat::gbkToUtf8(gbk), "提\xEF\xBF\xBD");
}
