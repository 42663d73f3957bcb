// A frame cut into 65-byte HID reports and put together again.

#include "link/CSendData.h"
#include "link/DeviceFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <vector>

namespace {

namespace fr = dsplink::frame;
using Report = std::array<std::uint8_t, fr::kHidReportBytes>;

// Packets with known bytes are cut into HID reports and joined again to prove that no byte is
// lost, moved or added. packetOf fills a CSendData and drain calls NextChunk until it returns
// zero; the tests compare the collected reports with GetFrame or with a second pass. The read
// position lives in the packet, so a drained packet gives nothing more until ResetCursor is
// called.
std::unique_ptr<CSendData> packetOf(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    // The values wrap from 255 to 0, so in the 312-byte frame byte 255 is itself 0; padding can
    // therefore be told from data only by position.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t { 1 });
    auto p = std::make_unique<CSendData>();
    p->SetLength(static_cast<int>(length));
    p->SetData(std::move(bytes));
    return p;
}

std::vector<Report> drain(CSendData& p)
{
    std::vector<Report> reports;
    // One report is reused for every piece, so bytes left from the previous piece would show up as
    // non-zero padding if NextChunk did not clear the tail.
    Report r;
    while (p.NextChunk(r))
        reports.push_back(r);
    return reports;
}

struct CutCase {
    std::size_t frameLength;
    std::size_t reports;
    std::size_t bytesInLast;
};

class SendDataCut : public ::testing::TestWithParam<CutCase> { };

TEST_P(SendDataCut, PiecesCarryTheFrameBehindReportIdZeroAndPadTheLastOne)
{
    const CutCase c = GetParam();
    auto packet = packetOf(c.frameLength);
    CSendData& p = *packet;
    const std::vector<Report> reports = drain(p);
    ASSERT_EQ(reports.size(), c.reports);

    std::vector<std::uint8_t> joined;
    for (const Report& r : reports) {
        EXPECT_EQ(r[0], fr::kHidReportId);
        joined.insert(joined.end(), r.begin() + 1, r.end());
    }
    // Everything after the frame is zero padding of the last report.
    const std::span<const std::uint8_t> frame = p.GetFrame();
    // The size is settled first because std::equal below reads frame.size() bytes from joined
    // without checking its end.
    ASSERT_EQ(joined.size(), reports.size() * fr::kHidPieceBytes);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), joined.begin()));
    EXPECT_TRUE(std::all_of(joined.begin() + static_cast<std::ptrdiff_t>(frame.size()), joined.end(),
        [](std::uint8_t b) { return b == 0; }));
    // For 312 bytes in 5 reports this is 312 - 4 * 64 = 56.
    const std::size_t inLast = c.frameLength - (c.reports - 1) * fr::kHidPieceBytes;
    EXPECT_EQ(inLast, c.bytesInLast);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SendDataCut,
    ::testing::Values(CutCase { 24, 1, 24 }, CutCase { 64, 1, 64 }, CutCase { 65, 2, 1 }, CutCase { 312, 5, 56 },
        CutCase { 17, 1, 17 }));

TEST(SendData, AfterTheLastPieceNothingComesUntilTheCursorIsReset)
{
    // 130 bytes are cut as 64 + 64 + 2, hence three reports.
    auto packet = packetOf(130);
    CSendData& p = *packet;
    const std::vector<Report> first = drain(p);
    ASSERT_EQ(first.size(), 3u);

    Report r;
    // The fill value makes any write by the finished packet visible.
    r.fill(0x5A);
    EXPECT_EQ(p.NextChunk(r), 0);
    EXPECT_EQ(r[1], 0x5A) << "a finished packet leaves the report alone";
    EXPECT_TRUE(p.WasSent());

    p.ResetCursor();
    EXPECT_FALSE(p.WasSent());
    EXPECT_EQ(drain(p), first);
}

TEST(SendData, DefaultsAndALengthBeyondTheBufferHandsOutOnlyTheBuffer)
{
    CSendData empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetLength(), 0);
    EXPECT_EQ(empty.GetRetryCount(), 0);
    EXPECT_EQ(empty.GetProgressIndex(), 0);
    EXPECT_EQ(empty.GetCommand(), 0u);
    EXPECT_FALSE(empty.WasSent());
    Report r {};
    EXPECT_EQ(empty.NextChunk(r), 0);

    auto p = packetOf(10);
    // The declared length of 100 exceeds the 10 bytes held, so GetFrame stops at 10 and one report
    // is enough.
    p->SetLength(100);
    EXPECT_EQ(p->GetFrame().size(), 10u);
    EXPECT_EQ(drain(*p).size(), 1u);
}

} // namespace
