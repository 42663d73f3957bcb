// Firmware packets on the wire: the frame bytes of each kind, the cut of the first,
// middle and last data packets, and the order in which a whole update queues them.

#include "link/FirmwarePacketizer.h"
#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "model/Globals.h"
#include "tests/link/FirmwarePeer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

using namespace dsplink;
namespace fr = dsplink::frame;

// One queued packet, copied out so that it outlives its place in the queue: payload is what the
// frame parser found, frame the raw bytes.
struct Sent {
    std::uint8_t code;
    std::vector<std::uint8_t> payload;
    int progressIndex;
    std::vector<std::uint8_t> frame;
};

// One NextFirmwarePacket call on an empty queue: what it queued, the queue emptied again.
std::vector<Sent> nextCall(FirmwarePacketizer& p, CKTVCommand& q, std::size_t* maxQueue = nullptr)
{
    // The lock is held from the packetizer's call until the queue is drained, so no other holder
    // of it can touch the packets in between.
    std::lock_guard lock(g_sendLock);
    p.NextFirmwarePacket(q);
    // Read before the queue is drained and kept as the largest value over all calls, so the caller
    // starts it at 0.
    if (maxQueue)
        *maxQueue = std::max<std::size_t>(*maxQueue, static_cast<std::size_t>(q.GetCommandCount()));
    std::vector<Sent> out;
    // Code, payload and frame are copied before RemoveCurCommand() takes the packet off the queue;
    // head must not be used after that.
    while (CSendData* head = q.GetCurCommand()) {
        const auto f = head->GetFrame();
        fr::FrameHeader h;
        std::vector<std::uint8_t> payload;
        EXPECT_TRUE(fr::parseFrame(f, h, payload));
        out.push_back({ static_cast<std::uint8_t>(head->GetCommand()), payload, head->GetProgressIndex(),
            std::vector<std::uint8_t>(f.begin(), f.end()) });
        q.RemoveCurCommand();
    }
    return out;
}

std::vector<std::vector<Sent>> wholeUpdate(FirmwarePacketizer& p, CKTVCommand& q, std::size_t* maxQueue = nullptr)
{
    std::vector<std::vector<Sent>> calls;
    // The first call that queues nothing marks the end. The cap stops a packetizer that never
    // finishes; the 5958 data packets of a DSP image stay well below it.
    for (int guard = 0; guard < 20000; ++guard) {
        auto c = nextCall(p, q, maxQueue);
        if (c.empty())
            break;
        calls.push_back(std::move(c));
    }
    return calls;
}

std::vector<std::uint8_t> codesOf(const std::vector<Sent>& call)
{
    std::vector<std::uint8_t> v;
    for (const Sent& s : call)
        v.push_back(s.code);
    return v;
}

FirmwareImage imageOf(const std::vector<std::uint8_t>& file)
{
    FirmwareImage img;
    // EXPECT is used because a gtest ASSERT returns without a value, which does not compile in a
    // function that returns an image.
    EXPECT_EQ(ParseFirmwareImage(file, img), FirmwareFileError::None);
    return img;
}

TEST(FirmwarePackets, FrameBytesOfEveryKind)
{
    struct Kind {
        std::uint8_t code;
        std::size_t payload;
        std::size_t frame;
    };
    // Every frame is its payload plus 16 bytes: 14 in front, then the checksum and the closing
    // 0xAA. The 1-byte end packet gives 17.
    const Kind kinds[] = { { kFwProbe, 48, 64 }, { kFwApply, 16, 32 }, { kFwDspRequestInfo, 16, 32 },
        { kFwDspData, 48, 64 }, { kFwMcuStart, 4, 20 }, { kFwMcuData, 48, 64 }, { kFwEnd, 1, 17 } };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(static_cast<int>(k.code));
        std::vector<std::uint8_t> payload(k.payload);
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<std::uint8_t>(i * 3 + 1);
        const auto packet = BuildFirmwarePacket(k.code, payload, 2);
        const auto f = packet->GetFrame();
        ASSERT_EQ(f.size(), k.frame);
        // Byte 8 carries the code and byte 12 the payload length; the other header bytes are the
        // same for all kinds.
        const std::uint8_t head[] = { 0x84, 0x84, 0x84, 0xEE, 0xA1, 1, 0, 9, k.code, 0, kFwLinkFlag, 0,
            static_cast<std::uint8_t>(k.payload), 0 };
        EXPECT_TRUE(std::equal(std::begin(head), std::end(head), f.begin()));
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), f.begin() + 14));
        EXPECT_EQ(f[f.size() - 2], fr::frameChecksum(f, 4, f.size() - 3));
        EXPECT_EQ(f[f.size() - 1], 0xAA);
        EXPECT_EQ(packet->GetCommand(), k.code);
        EXPECT_EQ(packet->GetProgressIndex(), 2);
    }
}

TEST(FirmwarePackets, McuImageIsCutInto48ByteDataPackets)
{
    CKTVCommand q;
    // The start packet takes four bytes. Of 100 that leaves 96, two full packets; of 101 it leaves
    // 97, three packets with 47 filler bytes; of 4 it leaves nothing.
    for (std::size_t size : { 100u, 101u, 4u }) {
        SCOPED_TRACE(size);
        const auto file = fwtest::mcuOnlyFile(size);
        const auto img = imageOf(file);
        const std::vector<std::uint8_t> mcu(file.begin() + 4, file.end());
        FirmwarePacketizer p;
        p.Reset(img);
        std::size_t maxQueue = 0;
        const auto calls = wholeUpdate(p, q, &maxQueue);
        // A tiny image queues apply, start, its one data packet and the end at once.
        EXPECT_LE(maxQueue, size <= 52 ? 4u : 3u);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(codesOf(calls[0]), std::vector<std::uint8_t> { kFwProbe });
        EXPECT_EQ(calls[0][0].progressIndex, 0); // the probe moves no progress
        EXPECT_EQ((std::vector<std::uint8_t>(calls[1][0].payload)), std::vector<std::uint8_t>(16, 0));
        // The start packet carries the image's first four bytes.
        ASSERT_EQ(calls[1][1].code, kFwMcuStart);
        EXPECT_EQ(calls[1][1].payload, std::vector<std::uint8_t>(mcu.begin(), mcu.begin() + 4));
        EXPECT_EQ(calls[1][2].progressIndex, 3);

        std::vector<Sent> all;
        for (const auto& c : calls)
            all.insert(all.end(), c.begin(), c.end());
        std::vector<std::uint8_t> data;
        int dataPackets = 0;
        for (const Sent& s : all)
            if (s.code == kFwMcuData) {
                ++dataPackets;
                ASSERT_EQ(s.payload.size(), 48u);
                data.insert(data.end(), s.payload.begin(), s.payload.end());
            }
        const std::size_t body = size - 4;
        // Rounded up: (96 + 47) / 48 = 2 and (97 + 47) / 48 = 3. An empty body still gets one
        // packet, made of filler alone.
        EXPECT_EQ(dataPackets, body == 0 ? 1 : static_cast<int>((body + 47) / 48));
        EXPECT_TRUE(std::equal(mcu.begin() + 4, mcu.end(), data.begin()));
        for (std::size_t i = body; i < data.size(); ++i)
            EXPECT_EQ(data[i], 0xFF) << i;
        EXPECT_EQ(all.back().code, kFwEnd);
        EXPECT_EQ(all.back().payload, std::vector<std::uint8_t> { McuChecksum(mcu) });
        // The last call queues the last data packet and the end together.
        EXPECT_EQ(calls.back().back().code, kFwEnd);
        // With 4 bytes the second call is also the last, so it holds apply, start, data and end.
        EXPECT_EQ(calls.back().size(), size == 4 ? 4u : 2u);
    }
}

TEST(FirmwarePackets, DspImageGoesOutWithAddresses)
{
    CKTVCommand q;
    const auto file = fwtest::dspFile(false);
    FirmwarePacketizer p;
    p.Reset(imageOf(file));
    std::size_t maxQueue = 0;
    const auto calls = wholeUpdate(p, q, &maxQueue);
    EXPECT_LE(maxQueue, 3u);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(codesOf(calls[1]), (std::vector<std::uint8_t> { kFwApply, kFwDspRequestInfo, kFwDspData }));
    EXPECT_EQ(calls[1][1].payload, std::vector<std::uint8_t>(16, 0));

    std::vector<Sent> data;
    for (const auto& c : calls)
        for (const Sent& s : c)
            if (s.code == kFwDspData)
                data.push_back(s);
    // Each packet holds 4 address bytes and 44 image bytes. Packet 5957, counted from zero, starts
    // at 5957 * 44 = 262108 and carries the last 35 bytes.
    ASSERT_EQ(data.size(), 5958u);
    // The address is little-endian. The top byte is cast before the shift because a promoted int
    // shifted by 24 would reach the sign bit from 0x80 up.
    auto address = [](const Sent& s) {
        return static_cast<std::uint32_t>(s.payload[0]) | (s.payload[1] << 8) | (s.payload[2] << 16)
            | (static_cast<std::uint32_t>(s.payload[3]) << 24);
    };
    const auto image = file.begin() + 4;
    // First, a middle and the last packet.
    EXPECT_EQ(address(data[0]), 0u);
    EXPECT_TRUE(std::equal(data[0].payload.begin() + 4, data[0].payload.end(), image));
    EXPECT_EQ(address(data[1000]), 44000u);
    EXPECT_TRUE(std::equal(data[1000].payload.begin() + 4, data[1000].payload.end(), image + 44000));
    const Sent& last = data.back();
    EXPECT_EQ(address(last), 262108u);
    EXPECT_TRUE(std::equal(last.payload.begin() + 4, last.payload.begin() + 4 + 35, image + 262108));
    // The rest of the last packet, bytes 39 to 47, is zero; a short MCU packet is filled with 0xFF
    // instead.
    for (std::size_t i = 4 + 35; i < 48; ++i)
        EXPECT_EQ(last.payload[i], 0) << i;
    // A DSP-only update ends with the end packet right after the last data packet,
    // its payload the checksum of no MCU bytes.
    EXPECT_EQ(codesOf(calls.back()), (std::vector<std::uint8_t> { kFwDspData, kFwEnd }));
    EXPECT_EQ(calls.back().back().payload, std::vector<std::uint8_t> { 0x12 });
}

TEST(FirmwarePackets, DspThenMcuSendsNoSecondApply)
{
    CKTVCommand q;
    const auto file = fwtest::dspFile(true, 100);
    FirmwarePacketizer p;
    p.Reset(imageOf(file));
    const auto calls = wholeUpdate(p, q);
    std::vector<std::uint8_t> codes;
    // The thousands of DSP data packets are left out so that the order of the others fits in a
    // short list.
    for (const auto& c : calls)
        for (const Sent& s : c)
            if (s.code != kFwDspData)
                codes.push_back(s.code);
    // The one apply in front of the DSP part serves for both parts. The 100 MCU bytes again make
    // two data packets.
    EXPECT_EQ(codes,
        (std::vector<std::uint8_t> {
            kFwProbe, kFwApply, kFwDspRequestInfo, kFwMcuStart, kFwMcuData, kFwMcuData, kFwEnd }));
    // The MCU part starts in a call of its own: 0x37 and the first 0x38.
    const auto it = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c[0].code == kFwMcuStart; });
    // The search may look at c[0] without a check because wholeUpdate() never keeps an empty call.
    ASSERT_NE(it, calls.end());
    EXPECT_EQ(codesOf(*it), (std::vector<std::uint8_t> { kFwMcuStart, kFwMcuData }));
    // The checksum covers the MCU bytes alone, from 0x40008 to the end of the file, not the DSP
    // image.
    EXPECT_EQ(calls.back().back().payload,
        std::vector<std::uint8_t> { McuChecksum(std::vector<std::uint8_t>(file.begin() + 0x40008, file.end())) });
    // Spent: nothing more.
    EXPECT_TRUE(nextCall(p, q).empty());
}

} // namespace
