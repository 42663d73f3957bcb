// The reply parser and the command queue: sync hunting, assembly across pieces,
// the frame check, answers matched to the head packet, data replies stored into
// the right image, and the messages to the main view.

#include "link/CKTVCommand.h"
#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"
#include "link/ImageBytes.h"
#include "link/ReplyMessages.h"
#include "platform/RecordingTarget.h"
#include "tests/link/LinkTestGlobals.h"

#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace fr = dsplink::frame;
using dsplink::kImageBytes;
using dsplink::kNameOffset;
using dsplink::liveImageBytes;
using dsplink::musicBlockOffset;
using dsplink::outputBlockOffset;
using dsplink::storedImageBytes;
using Bytes = std::vector<std::uint8_t>;

// Feeds device replies to the parser and checks their effect on the command queue, the preset
// images, the system globals and the messages to the view. The helpers build a reply from a
// packet's own frame, so it echoes the preset, block, channel and item that the parser compares
// with the head. A typical test queues a packet, takes its pieces so that it counts as sent, feeds
// the answer and looks at what changed. The link globals are shared by all tests, so the fixture
// resets them before and after under g_sendLock.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Reads the frame of p, so the packet must still exist: build the answer before feeding anything
// that retires it.
Bytes ack(const CSendData& p)
{
    const auto f = p.GetFrame();
    return fr::makeReply(fr::kReplyAck, f[fr::kOffPreset], f[fr::kOffBlockType], f[fr::kOffChannel], f[fr::kOffItem]);
}

// Echoes the same four bytes as ack; only the reply type differs.
Bytes reject(const CSendData& p)
{
    const auto f = p.GetFrame();
    return fr::makeReply(
        fr::kReplyReject, f[fr::kOffPreset], f[fr::kOffBlockType], f[fr::kOffChannel], f[fr::kOffItem]);
}

// Empty data gives a data reply of length 0, which the parser treats as a case of its own.
Bytes dataFor(const CSendData& p, const Bytes& data)
{
    const auto f = p.GetFrame();
    return fr::makeReply(
        fr::kReplyData, f[fr::kOffPreset], f[fr::kOffBlockType], f[fr::kOffChannel], f[fr::kOffItem], data);
}

// Byte i is seed + 7 x i modulo 256, so pattern(8, 1) runs 1, 8, 15 up to 50. Neighbouring bytes
// differ, so data stored one place off fails the comparison.
Bytes pattern(std::size_t n, std::uint8_t seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

class CommandParser : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(g_sendLock);
        resetLinkGlobalsForTest();
        cmd.SetOwner(&view);
        cmd.SetProgressTarget(&bar);
    }
    void TearDown() override
    {
        std::lock_guard lock(g_sendLock);
        resetLinkGlobalsForTest();
    }

    // Queues a packet and takes its first piece, as the USB write does.
    CSendData* queueSent(std::unique_ptr<CSendData> p)
    {
        // The plain pointer is taken before the move empties p. It may be used only while the
        // packet is in the queue, which owns it from then on.
        CSendData* raw = p.get();
        cmd.AddCommand(std::move(p));
        std::lock_guard lock(g_sendLock);
        // Only the head can go out. A packet queued behind another one stays unsent, even through
        // this helper.
        if (cmd.GetCurCommand() == raw) {
            std::array<std::uint8_t, fr::kHidReportBytes> report {};
            // Taking pieces moves the packet's cursor; an answer is accepted only for a packet
            // that went out.
            while (raw->NextChunk(report)) { }
        }
        return raw;
    }
    // Takes no piece, so no acknowledgement can retire this packet, even if it becomes the head.
    CSendData* queueUnsent(std::unique_ptr<CSendData> p)
    {
        CSendData* raw = p.get();
        cmd.AddCommand(std::move(p));
        return raw;
    }
    CSendData* head()
    {
        std::lock_guard lock(g_sendLock);
        // The pointer is used after the lock is released, which works because no second thread
        // removes packets in the tests that call this.
        return cmd.GetCurCommand();
    }
    // The result is 1 if a frame was handled, even when an ignored one follows it. It does not
    // promise that a packet left the queue: an empty data reply also gives 1.
    int feed(const Bytes& b) { return cmd.FeedBytes(b); }

    plat::RecordingTarget view;
    plat::RecordingTarget bar;
    // Declared after the two targets it points to, so it is destroyed before them.
    CKTVCommand cmd;
};

// ---------------------------------------------------------------- sync hunting

TEST_F(CommandParser, SyncHuntingFindsAFrameBehindNoiseButNotBehindFourSyncBytes)
{
    struct Case {
        const char* what;
        Bytes before;
        bool handled;
    };
    // A frame begins with exactly three 0x84 bytes and then 0xEE. Two or four of them are no
    // start, and the hunt goes on to the real frame. A stray 0x84 right before the frame makes
    // four, so that frame is lost and its request stays queued.
    const std::vector<Case> cases = {
        { "clean", {}, true },
        { "noise", { 0x00, 0x13, 0xEE, 0xAA, 0x84, 0x84, 0xEE, 0x55 }, true },
        { "a false start with four sync bytes", { 0x84, 0x84, 0x84, 0x84, 0xEE, 0x01 }, true },
        { "one more sync byte glued to the frame", { 0x84 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that is not handled leaves its request behind, which would otherwise be the head
        // of the next case.
        cmd.RemoveAllCommands();
        CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysSystemData, 0));
        const Bytes reply = dataFor(*p, pattern(8, 1));
        EXPECT_EQ(feed(join({ c.before, reply })), c.handled ? 1 : 0);
        EXPECT_EQ(cmd.GetCommandCount(), c.handled ? 0 : 1);
    }
}

TEST_F(CommandParser, AFrameSplitAnywhereIsCheckedOnlyWhenItsLastByteArrives)
{
    CSendData* p = queueSent(BuildReadRequest(0, fr::kBlockOutput, 4, false));
    const Bytes reply = dataFor(*p, pattern(fr::kOutputBlockBytes, 3));
    // 14 header bytes, 296 data bytes, the checksum and the end byte.
    ASSERT_EQ(reply.size(), 312u);

    // Sync split as 84 84 | 84 EE ..., then one byte at a time.
    EXPECT_EQ(feed({ 0x84, 0x84 }), 0);
    // Starts at 2 because two sync bytes have been fed, and stops before the last byte, which
    // alone may complete the frame.
    for (std::size_t i = 2; i + 1 < reply.size(); ++i)
        ASSERT_EQ(cmd.OnSerialByte(reply[i]), 0) << "byte " << i;
    EXPECT_EQ(cmd.GetCommandCount(), 1);
    EXPECT_EQ(cmd.OnSerialByte(reply.back()), 1);
    EXPECT_EQ(cmd.GetCommandCount(), 0);
    std::lock_guard lock(g_sendLock);
    EXPECT_EQ(0, std::memcmp(liveImageBytes() + outputBlockOffset(4), reply.data() + 14, fr::kOutputBlockBytes));
}

TEST_F(CommandParser, HidReportsSkipTheReportIdAndAreClearedAfterUse)
{
    CSendData* p = queueSent(BuildReadRequest(0, fr::kBlockOutput, 0, false));
    const Bytes reply = dataFor(*p, pattern(fr::kOutputBlockBytes, 9));
    int result = 0;
    for (std::size_t at = 0; at < reply.size(); at += fr::kHidPieceBytes) {
        // A fresh zeroed report in each round pads the shorter last piece with zeros.
        std::array<std::uint8_t, fr::kHidReportBytes> report {};
        report[0] = 0x77; // whatever the id byte holds, it is no frame byte
        std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(at), std::min(fr::kHidPieceBytes, reply.size() - at),
            report.begin() + 1);
        result = cmd.OnHidData(report, static_cast<int>(report.size()));
        EXPECT_TRUE(std::all_of(report.begin(), report.end(), [](std::uint8_t b) { return b == 0; }));
    }
    // Only the value from the last report is left here, and that report completes the frame.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cmd.GetCommandCount(), 0);
}

// ---------------------------------------------------------------- more than one frame

TEST_F(CommandParser, TwoFramesInOneChunkAreBothParsed)
{
    // A late answer to an earlier request and the answer to the head, merged by TCP.
    auto earlier = BuildItemWritePacket(fr::kBlockOutput, 1, 5);
    CSendData* p = queueSent(BuildItemWritePacket(fr::kBlockOutput, 1, 6));
    // The first acknowledgement names item 5 while the head is item 6, so it is passed over and
    // the second one retires the head.
    EXPECT_EQ(feed(join({ ack(*earlier), ack(*p) })), 1);
    EXPECT_EQ(cmd.GetCommandCount(), 0);

    // Two status replies, the second a duplicate: stored once, nothing else retired.
    CSendData* status = queueSent(BuildItemWritePacket(fr::kStatusRequestSelector, 0, 0));
    CSendData* next = queueUnsent(BuildItemWritePacket(fr::kBlockOutput, 1, 7));
    // Built while the status packet is still queued, because the first copy of the reply retires
    // it.
    const Bytes reply = dataFor(*status, { 1, 2, 3 });
    EXPECT_EQ(feed(join({ reply, reply })), 1);
    EXPECT_EQ(head(), next);
    EXPECT_EQ(view.count(dsplink::kMsgDeviceStatus), 1u);
}

TEST_F(CommandParser, AGoodFrameBehindADamagedOrCutOneIsStillFound)
{
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysSystemData, 0));
    // The request is queued again in each round below; its echoed bytes are the same, so this one
    // reply fits each time.
    const Bytes good = dataFor(*p, pattern(8, 40));

    Bytes damaged = good;
    // Flips one bit of the checksum, which sits just before the end byte.
    damaged[damaged.size() - 2] ^= 0x01;
    // Keeps the 14 header bytes and 3 of the 8 data bytes. The whole frame would have 24, so the
    // parser first takes 7 bytes of the good frame as the missing rest. Once the check fails,
    // those bytes have to be searched again, or the good frame is lost.
    Bytes cut(good.begin(), good.begin() + 17); // the rest of it never came

    for (const Bytes& before : { damaged, cut }) {
        cmd.RemoveAllCommands();
        p = queueSent(BuildSystemReadRequest(fr::kSysSystemData, 0));
        EXPECT_EQ(feed(join({ before, good })), 1);
        EXPECT_EQ(cmd.GetCommandCount(), 0);
    }
}

// ---------------------------------------------------------------- frame check

TEST_F(CommandParser, ABadChecksumOrEndByteChangesNothingAndTheAnswerIsStillAwaited)
{
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysSystemData, 0));
    std::array<std::uint8_t, 8> before {};
    std::memcpy(before.data(), g_systemData, 8);

    Bytes badSum = dataFor(*p, pattern(8, 1));
    badSum[badSum.size() - 2] ^= 0x80;
    // Only the end byte is wrong here, while the checksum fits, so the two checks are tested one
    // at a time.
    Bytes badEnd = dataFor(*p, pattern(8, 1));
    badEnd.back() = 0xAB;
    for (const Bytes& b : { badSum, badEnd }) {
        EXPECT_EQ(feed(b), 0);
        EXPECT_EQ(cmd.GetCommandCount(), 1);
        EXPECT_EQ(0, std::memcmp(before.data(), g_systemData, 8));
    }
    // The same request still accepts a correct reply, so the two bad frames neither used it up nor
    // left the parser stuck.
    EXPECT_EQ(feed(dataFor(*p, pattern(8, 1))), 1);
    EXPECT_EQ(cmd.GetCommandCount(), 0);
}

TEST_F(CommandParser, ChecksumCoversTheReplyTypeUpToTheLastDataByteOnly)
{
    fr::FrameHeader zero;
    // With the address cleared, all the bytes the checksum covers are 0. The sync bytes are not
    // among them: 0x84 three times and 0xEE would give 0x6A.
    zero.address = 0;
    const Bytes r = fr::makeFrame(zero, {});
    EXPECT_EQ(r[r.size() - 2], 0) << "an all-zero header gives checksum 0";
    const Bytes q = fr::makeReply(fr::kReplyAck, 1, 4, 2, 9);
    // The checksum is the exclusive or of the reply type, the echoed bytes and the address. The
    // length is 0 here and adds nothing.
    EXPECT_EQ(q[q.size() - 2], fr::kReplyAck ^ 1 ^ 4 ^ 2 ^ 9 ^ fr::kDeviceAddress);
}

// ---------------------------------------------------------------- hostile replies

TEST_F(CommandParser, RepliesThatDoNotFitTheirFieldsAreDroppedAndNothingIsWrittenPastThem)
{
    struct Case {
        const char* what;
        std::uint8_t preset, block, channel, subId;
        std::size_t length;
    };
    // The rows go just past what fits: outputs run from 0 to 11, music channels from 0 to 3 and
    // presets up to 6. A system block holds 8 bytes, the version 11 and the mode table 98.
    const std::vector<Case> cases = {
        { "output channel 12", 0, fr::kBlockOutput, 12, 0x77, fr::kOutputBlockBytes },
        { "music channel 4", 0, fr::kBlockMusic, 4, 0x77, fr::kMusicBlockBytes },
        { "preset 7", 7, fr::kBlockOutput, 0, 0x77, fr::kOutputBlockBytes },
        { "output block one byte long", 0, fr::kBlockOutput, 3, 0, fr::kOutputBlockBytes + 1 },
        { "music block one byte long", 1, fr::kBlockMusic, 3, 0x77, fr::kMusicBlockBytes + 1 },
        { "name of 17 bytes", 0, fr::kBlockSystem, fr::kSysPresetName, 0, 17 },
        { "system data of 9 bytes", 0, fr::kBlockSystem, fr::kSysSystemData, 0, 9 },
        { "source set of 9 bytes", 0, fr::kBlockSystem, fr::kSysSourceSet, 0, 9 },
        { "version of 12 bytes", 0, fr::kBlockSystem, fr::kSysVersion, 0, 12 },
        { "speaker types of 9 bytes", 0, fr::kBlockSystem, fr::kSysSpeakerTypesHigh, 0, 9 },
        { "mode table of 99 bytes", 0, fr::kBlockSystem, fr::kSysModeTable, 0, 99 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cmd.RemoveAllCommands();
        {
            std::lock_guard lock(g_sendLock);
            resetLinkGlobalsForTest();
        }
        // A head that the reply echoes, so only the content decides.
        auto p = std::make_unique<CSendData>();
        fr::FrameHeader h;
        h.command = fr::kCommandRead;
        h.preset = c.preset;
        h.blockType = c.block;
        h.channel = c.channel;
        h.item = c.subId;
        Bytes frame = fr::makeFrame(h, Bytes(8, 0));
        p->SetLength(static_cast<int>(frame.size()));
        p->SetData(frame);
        queueSent(std::move(p));

        // Both images are copied whole and not just the addressed block, so bytes spilling into a
        // neighbouring block would be noticed too.
        const Bytes live(liveImageBytes(), liveImageBytes() + kImageBytes);
        const Bytes stored(storedImageBytes(1), storedImageBytes(1) + kImageBytes);
        const Bytes reply
            = fr::makeReply(fr::kReplyData, c.preset, c.block, c.channel, c.subId, pattern(c.length, 0x30));
        EXPECT_EQ(feed(reply), 0);
        EXPECT_EQ(cmd.GetCommandCount(), 1) << "an unusable reply answers nothing";
        EXPECT_TRUE(std::equal(live.begin(), live.end(), liveImageBytes()));
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), storedImageBytes(1)));
        EXPECT_TRUE(view.messages().empty());
        // Clears the view so that a message from one case cannot fail the following ones as well.
        view.clear();
    }
}

TEST_F(CommandParser, DeclaredLengthsBeyondTheFrameBufferAreDroppedWithoutReadingOn)
{
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysSystemData, 0));
    for (const unsigned declared : { 388u, 1000u, 65535u }) {
        // Written by hand, because makeReply derives the length from the data it is given. The
        // length goes low byte first, so 388 becomes 0x84, 0x01.
        Bytes huge = { 0x84, 0x84, 0x84, 0xEE, fr::kReplyData, 1, 0, 9, 5, 0, 0, 0,
            static_cast<std::uint8_t>(declared & 0xFF), static_cast<std::uint8_t>(declared >> 8) };
        // The 400 filler bytes are more than the smallest declared length of 388, and none of them
        // is a sync byte, so no new frame can begin among them.
        huge.resize(huge.size() + 400, 0x11);
        EXPECT_EQ(feed(huge), 0) << declared;
    }
    // The parser is hunting again: the real answer is taken.
    EXPECT_EQ(feed(dataFor(*p, pattern(8, 2))), 1);
}

// The status poll answers ~170 times a second; the view hears of it when it has
// something to compare: a new value, a retell it asked for, a new link, or the
// refresh interval gone by. Every answer is stored either way.
TEST_F(CommandParser, StatusIsToldWhenItIsNews)
{
    // before, if set, runs ahead of the status reply; told says whether that reply should bring
    // the view one more message.
    struct Step {
        const char* what;
        Bytes values;
        std::function<void()> before;
        bool told;
    };
    // The steps build on each other, because each status is compared with the one before it, so
    // their order matters. Dropping from three values to two is news although the two that remain
    // are unchanged.
    const std::vector<Step> steps = {
        { "the first status", { 1, 2, 3 }, nullptr, true },
        { "the same again", { 1, 2, 3 }, nullptr, false },
        { "one value changed", { 1, 9, 3 }, nullptr, true },
        { "fewer values", { 1, 9 }, nullptr, true },
        { "the same, but the view asked", { 1, 9 }, [&] { cmd.RetellStatus(); }, true },
        { "the same after that", { 1, 9 }, nullptr, false },
        { "the same on a new link", { 1, 9 }, [&] { cmd.RemoveAllCommands(); }, true },
        { "the same after a source-set reply",
            { 1, 9 },
            [&] {
                // This read is answered and gone before the status packet is queued, so the status
                // packet is the head again.
                CSendData* read = queueSent(BuildSystemReadRequest(fr::kSysSourceSet, 0));
                EXPECT_EQ(feed(dataFor(*read, pattern(fr::kSystemBlockBytes, 4))), 1);
            },
            true },
        { "the same after the refresh interval",
            { 1, 9 },
            [] { std::this_thread::sleep_for(CKTVCommand::kStatusRetell + std::chrono::milliseconds(20)); },
            true },
    };
    std::size_t told = 0;
    for (const Step& step : steps) {
        if (step.before)
            step.before();
        CSendData* status = queueSent(BuildItemWritePacket(fr::kStatusRequestSelector, 0, 0));
        EXPECT_EQ(feed(dataFor(*status, step.values)), 1) << step.what;
        // The view is not cleared between steps, so the expected count adds up and reaches 7 after
        // the nine steps.
        told += step.told ? 1 : 0;
        EXPECT_EQ(view.count(dsplink::kMsgDeviceStatus), told) << step.what;
        // Checked on the silent steps as well, because storing does not depend on telling.
        EXPECT_EQ(g_deviceStatus[1], step.values[1]) << step.what;
    }
}

TEST_F(CommandParser, StatusRepliesKeepAtMost35Values)
{
    CSendData* p = queueSent(BuildItemWritePacket(fr::kStatusRequestSelector, 0, 0));
    EXPECT_EQ(feed(dataFor(*p, pattern(40, 1))), 1);
    const auto m = view.last(dsplink::kMsgDeviceStatus);
    ASSERT_TRUE(m);
    // The message carries the number of values kept, not the 40 that arrived.
    EXPECT_EQ(m->lParam, 35);
    // Index 34 is the last value kept: 1 + 34 x 7 = 239.
    EXPECT_EQ(g_deviceStatus[34], pattern(40, 1)[34]);
}

// ---------------------------------------------------------------- answers and the head packet

TEST_F(CommandParser, AnAcknowledgementRetiresOnlyAHeadThatWentOutAndThatItAnswers)
{
    // Never sent: an acknowledgement cannot be its answer.
    CSendData* unsent = queueUnsent(BuildItemWritePacket(fr::kBlockOutput, 2, 3));
    // The echoed bytes match in full, so only the missing send keeps the packet in the queue.
    EXPECT_EQ(feed(ack(*unsent)), 0);
    EXPECT_EQ(cmd.GetCommandCount(), 1);

    // Sent, but the acknowledgement is for another item (late, after a resend).
    cmd.RemoveAllCommands();
    // Never queued, so the test still owns it and can build answers from it when the queue is
    // empty.
    auto other = BuildItemWritePacket(fr::kBlockOutput, 2, 4);
    queueSent(BuildItemWritePacket(fr::kBlockOutput, 2, 3));
    EXPECT_EQ(feed(ack(*other)), 0);
    EXPECT_EQ(cmd.GetCommandCount(), 1);

    // The answer it waits for.
    EXPECT_EQ(feed(ack(*head())), 1);
    EXPECT_EQ(cmd.GetCommandCount(), 0);

    // Nothing queued: nothing happens.
    EXPECT_EQ(feed(ack(*other)), 0);
    EXPECT_EQ(feed(reject(*other)), 0);
    // Neither a late acknowledgement nor a late rejection may take the count below zero.
    EXPECT_EQ(cmd.GetCommandCount(), 0);
    EXPECT_TRUE(view.messages().empty());
}

TEST_F(CommandParser, ALateAcknowledgementAfterAResendDoesNotRetireTheNextPacket)
{
    // A band stepping towards its frequency: the same item twice in a row.
    CSendData* first = queueSent(BuildItemWritePacket(fr::kBlockOutput, 5, 0));
    // Both frames are identical, so the echoed bytes cannot tell them apart; only whether a packet
    // has gone out can.
    CSendData* second = queueUnsent(BuildItemWritePacket(fr::kBlockOutput, 5, 0));
    // Kept for the second feed, because first is gone once it has been answered.
    const Bytes answer = ack(*first);
    EXPECT_EQ(feed(answer), 1); // first send answered
    EXPECT_EQ(head(), second);
    EXPECT_EQ(feed(answer), 0); // the answer to the resend, late
    EXPECT_EQ(head(), second) << "the second write never went out and must not be retired";
}

TEST_F(CommandParser, ARejectionRewindsTheHeadAndMarksItForResending)
{
    CSendData* p = queueSent(BuildBlockWritePacket(0, fr::kBlockOutput, 3, true));
    // Without this check, a cursor that had never moved would look like a rewound one below.
    ASSERT_GT(p->GetCursor(), 0);
    // A rejection gives 0 because nothing was completed: the packet stays at the head to be sent
    // again.
    EXPECT_EQ(feed(reject(*p)), 0);
    EXPECT_EQ(head(), p);
    EXPECT_EQ(p->GetCursor(), 0);
    EXPECT_EQ(p->GetResend(), 1);
}

TEST_F(CommandParser, LongCommandsReportTheirAnswerAndARejectedOneIsNotResent)
{
    auto longPacket = [&] {
        auto p = BuildSystemWritePacket(fr::kSysFactoryDefaults, 0);
        p->SetLongCommand(1);
        return p;
    };
    CSendData* p = queueSent(longPacket());
    CSendData* next = queueUnsent(BuildSystemWritePacket(fr::kSysSystemData, 0));
    // The result is 0 as for any rejection, yet a long command leaves the queue, while an ordinary
    // packet would stay.
    EXPECT_EQ(feed(reject(*p)), 0);
    EXPECT_EQ(head(), next);
    EXPECT_EQ(next->GetResend(), 0) << "the rejection was not about the next packet";
    // The last field tells the outcome: 0 for a rejected long command, 1 for an acknowledged one.
    EXPECT_EQ(view.last(dsplink::kMsgLongCommandDone), (plat::Message { dsplink::kMsgLongCommandDone, 0, 0 }));

    cmd.RemoveAllCommands();
    view.clear();
    p = queueSent(longPacket());
    EXPECT_EQ(feed(ack(*p)), 1);
    EXPECT_EQ(view.messages(), (std::vector<plat::Message> { { dsplink::kMsgLongCommandDone, 0, 1 } }));
    EXPECT_EQ(cmd.GetCommandCount(), 0);
}

TEST_F(CommandParser, RemovingTheHeadOfAnEmptyQueueChangesNothing)
{
    // The queue is empty here, so each of these calls has to cope without a head packet.
    cmd.RemoveCurCommand();
    cmd.RewindCurCommand();
    cmd.MarkCurCommandResend();
    EXPECT_EQ(cmd.OnCommandAnswered(1), 0);
    EXPECT_EQ(cmd.GetCommandCount(), 0);
}

// ---------------------------------------------------------------- progress

TEST_F(CommandParser, ProgressMovesOnAnswersAndOnlyAnAnsweredLastPacketEndsTheTransfer)
{
    // Builds an output block write with a chosen progress index, and marks it as the end of a
    // write batch on request.
    auto counted = [&](int index, bool lastWrite) {
        auto p = BuildBlockWritePacket(0, fr::kBlockOutput, 11, true);
        p->SetProgressIndex(index);
        p->SetLastOfWriteBatch(lastWrite ? 1 : 0);
        return p;
    };
    CSendData* p = queueSent(counted(0, false));
    EXPECT_EQ(feed(ack(*p)), 1);
    EXPECT_TRUE(bar.messages().empty()) << "progress index 0 moves nothing";

    p = queueSent(counted(17, true));
    EXPECT_EQ(feed(reject(*p)), 0);
    EXPECT_TRUE(bar.messages().empty());
    EXPECT_EQ(view.count(dsplink::kMsgTransferDone), 0u) << "a rejected last packet goes out again";

    {
        // The rejection rewound the packet, so its pieces must be taken again before an
        // acknowledgement counts.
        std::lock_guard lock(g_sendLock);
        std::array<std::uint8_t, fr::kHidReportBytes> report {};
        while (p->NextChunk(report)) { }
    }
    EXPECT_EQ(feed(ack(*p)), 1);
    // The bar gets the packet's own index, 17, and only this once: the rejected try moved nothing.
    EXPECT_EQ(bar.messages(), (std::vector<plat::Message> { { dsplink::kMsgProgressSetPos, 17, 0 } }));
    // The last field is 1 for a finished write batch; the read batch below reports 0.
    EXPECT_EQ(view.last(dsplink::kMsgTransferDone), (plat::Message { dsplink::kMsgTransferDone, 0, 1 }));

    auto read = BuildReadRequest(6, fr::kBlockOutput, 11, false);
    read->SetProgressIndex(96);
    read->SetLastOfReadBatch(1);
    p = queueSent(std::move(read));
    view.clear();
    EXPECT_EQ(feed(dataFor(*p, pattern(fr::kOutputBlockBytes, 5))), 1);
    // Order matters: the end of the transfer is told first, then that the presets have arrived.
    // The second message comes from the block itself, output 11 of stored preset 6.
    EXPECT_EQ(view.messages(),
        (std::vector<plat::Message> {
            { dsplink::kMsgTransferDone, 0, 0 }, { dsplink::kMsgAllPresetsReceived, 6, 0 } }));
}

// ---------------------------------------------------------------- data replies

TEST_F(CommandParser, BlockRepliesLandInTheImageTheirSelectorNames)
{
    const Bytes block = pattern(fr::kMusicBlockBytes, 0x21);
    const Bytes live(liveImageBytes(), liveImageBytes() + kImageBytes);

    CSendData* p = queueSent(BuildReadRequest(3, fr::kBlockMusic, 2, false)); // 0x77: stored preset 3
    EXPECT_EQ(feed(dataFor(*p, block)), 1);
    EXPECT_EQ(0, std::memcmp(storedImageBytes(3) + musicBlockOffset(2), block.data(), block.size()));
    EXPECT_TRUE(std::equal(live.begin(), live.end(), liveImageBytes()));
    // Preset 3 is missing from this list because it is the target; a selector mix-up would show in
    // one of the others.
    for (int other : { 1, 2, 4, 5, 6 })
        EXPECT_NE(0, std::memcmp(storedImageBytes(other) + musicBlockOffset(2), block.data(), block.size()));

    p = queueSent(BuildReadRequest(3, fr::kBlockMusic, 2, true)); // item byte 0: into the live image
    // A different seed, so the live image cannot match merely because it holds the first block.
    const Bytes block2 = pattern(fr::kMusicBlockBytes, 0x61);
    EXPECT_EQ(feed(dataFor(*p, block2)), 1);
    EXPECT_EQ(0, std::memcmp(liveImageBytes() + musicBlockOffset(2), block2.data(), block2.size()));
    // The stored preset still holds the first block, so the live read did not write to both
    // images.
    EXPECT_EQ(0, std::memcmp(storedImageBytes(3) + musicBlockOffset(2), block.data(), block.size()));
}

TEST_F(CommandParser, TheLastOutputBlockTellsTheViewByPresetAndSelector)
{
    struct Case {
        int preset;
        bool intoLive;
        std::vector<plat::Message> expected;
    };
    // Output 11 is the last block of a preset. Stored preset 6 ends the whole set, while other
    // stored presets end silently. A read into the live image reports its preset number, and
    // preset 0 counts as live with either setting.
    const std::vector<Case> cases = {
        { 6, false, { { dsplink::kMsgAllPresetsReceived, 6, 0 } } },
        { 2, false, {} },
        { 0, false, { { dsplink::kMsgPresetReceived, 0, 0 } } },
        { 0, true, { { dsplink::kMsgPresetReceived, 0, 0 } } }, // preset 0 keeps the 0x77 selector
        { 2, true, { { dsplink::kMsgPresetReceived, 2, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        view.clear();
        CSendData* p = queueSent(BuildReadRequest(c.preset, fr::kBlockOutput, 11, c.intoLive));
        EXPECT_EQ(feed(dataFor(*p, pattern(fr::kOutputBlockBytes, 1))), 1);
        EXPECT_EQ(view.messages(), c.expected);
    }
    view.clear();
    CSendData* p = queueSent(BuildReadRequest(0, fr::kBlockOutput, 10, false));
    EXPECT_EQ(feed(dataFor(*p, pattern(fr::kOutputBlockBytes, 1))), 1);
    EXPECT_TRUE(view.messages().empty()) << "only output 11 ends a preset";
}

TEST_F(CommandParser, NameRepliesKeepThirteenPrintableCharacters)
{
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysPresetName, 4));
    // 0x1F lies below the printable characters and 0xC8 above them. Each becomes 0 in its own
    // place without ending the name, so the e and the g after them are kept.
    Bytes name = { 'A', 'b', 'c', 0x1F, 'e', 0xC8, 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o' };
    EXPECT_EQ(feed(dataFor(*p, name)), 1);
    const Bytes expected = { 'A', 'b', 'c', 0, 'e', 0, 'g', 'h', 'i', 'j', 'k', 'l', 'm', 0, 0, 0 };
    // All 16 bytes are compared: m is the thirteenth character, n and o are dropped, and the rest
    // is zero.
    EXPECT_EQ(Bytes(storedImageBytes(4) + kNameOffset, storedImageBytes(4) + kNameOffset + 16), expected);
}

TEST_F(CommandParser, SystemRepliesFillTheirBlocksAndTellTheView)
{
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysVersion, 0));
    const std::string version = "MQDX-FV1.00";
    EXPECT_EQ(feed(dataFor(*p, Bytes(version.begin(), version.end()))), 1);
    // Reading it back as a C string also shows that a zero follows the 11 characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_deviceVersion)), version);
    EXPECT_EQ(view.last(dsplink::kMsgVersionReceived), (plat::Message { dsplink::kMsgVersionReceived, 0, 0 }));

    p = queueSent(BuildSystemReadRequest(fr::kSysSourceSet, 0));
    EXPECT_EQ(feed(dataFor(*p, pattern(8, 3))), 1);
    EXPECT_EQ(Bytes(g_pcSourceSet, g_pcSourceSet + 8), pattern(8, 3));

    // The current preset brings the stored preset's name into the live image.
    std::memcpy(storedImageBytes(5) + kNameOffset, "Stored five\0\0\0\0", 16);
    p = queueSent(BuildSystemReadRequest(fr::kSysCurrentPreset, 0));
    EXPECT_EQ(feed(dataFor(*p, { 5 })), 1);
    EXPECT_EQ(g_currentPreset, 5);
    // The reply carried just the number 5, so this text can only have come from stored preset 5.
    EXPECT_STREQ(reinterpret_cast<const char*>(liveImageBytes() + kNameOffset), "Stored five");

    p = queueSent(BuildSystemReadRequest(fr::kSysCurrentPreset, 0));
    EXPECT_EQ(feed(dataFor(*p, { 9 })), 0) << "no stored preset 9";
    EXPECT_EQ(g_currentPreset, 5);

    // The refused reply left its request at the head. Unless it is removed, the next request would
    // wait behind it unsent and its answer would be ignored.
    cmd.RemoveAllCommands();
    view.clear();
    p = queueSent(BuildSystemReadRequest(fr::kSysModeTable, 0));
    EXPECT_EQ(feed(dataFor(*p, pattern(98, 7))), 1);
    EXPECT_EQ(Bytes(g_soundDelayField, g_soundDelayField + 98), pattern(98, 7));
    EXPECT_EQ(view.messages(), (std::vector<plat::Message> { { dsplink::kMsgSystemDataReceived, 0, 0 } }));
}

TEST_F(CommandParser, SpeakerTypesAreStoredAndSentToTheViewWithTheLockReleased)
{
    // -1 means the handler never ran, 0 that the lock was held during the message and 1 that it
    // was free.
    std::atomic<int> lockFree { -1 };
    view.setHandler([&](const plat::Message& m) -> plat::LParam {
        if (m.msg == dsplink::kMsgSystemDataReceived) {
            // The view's thread takes the lock to queue its write.
            std::thread other([&] {
                // Tried from a second thread, because a thread that already holds the lock cannot
                // learn this by trying it itself. try_lock returns at once, so a held lock fails
                // the test and does not hang it.
                const bool got = g_sendLock.try_lock();
                if (got)
                    g_sendLock.unlock();
                lockFree = got ? 1 : 0;
            });
            // Joining inside the handler makes sure the lock is tested while the message is still
            // being delivered.
            other.join();
        }
        return 0;
    });
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysSpeakerTypesHigh, 0));
    EXPECT_EQ(feed(dataFor(*p, { 9, 10, 11, 12, 0, 0, 0, 0 })), 1);
    EXPECT_EQ(lockFree.load(), 1);
    // The first value names the half: 1 for the high one, stored from index 8 on, and 0 for the
    // low one.
    EXPECT_EQ(view.messages(), (std::vector<plat::Message> { { dsplink::kMsgSystemDataReceived, 1, 0 } }));
    EXPECT_EQ(g_systemSpkType[8], 9);
    EXPECT_EQ(g_systemSpkType[11], 12);

    p = queueSent(BuildSystemReadRequest(fr::kSysSpeakerTypesLow, 0));
    EXPECT_EQ(feed(dataFor(*p, { 1, 2, 3, 4, 5, 6, 7, 8 })), 1);
    EXPECT_EQ(view.last(dsplink::kMsgSystemDataReceived), (plat::Message { dsplink::kMsgSystemDataReceived, 0, 0 }));
    EXPECT_EQ(g_systemSpkType[0], 1);
    // The low half fills indices 0 to 7 and leaves the high half as it was.
    EXPECT_EQ(g_systemSpkType[8], 9);
}

TEST_F(CommandParser, SpeakerPositionsPastTheTableArriveAsNone)
{
    // The view's handler indexes its menus with these bytes as soon as it is told.
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysSpeakerTypesLow, 0));
    EXPECT_EQ(feed(dataFor(*p, { 24, 25, 0xA5, 255, 0, 7, 30, 1 })), 1);
    // 24 is the highest position kept; 25 and everything above it become 0, while valid neighbours
    // stay in place.
    EXPECT_EQ(Bytes(g_systemSpkType, g_systemSpkType + 8), (Bytes { 24, 0, 0, 0, 0, 7, 0, 1 }));

    // Bytes 12..15 of the high half are no speaker positions and stay as they came.
    p = queueSent(BuildSystemReadRequest(fr::kSysSpeakerTypesHigh, 0));
    EXPECT_EQ(feed(dataFor(*p, { 3, 99, 4, 200, 0xA5, 0xA6, 0xA7, 0xA8 })), 1);
    EXPECT_EQ(Bytes(g_systemSpkType + 8, g_systemSpkType + 16), (Bytes { 3, 0, 4, 0, 0xA5, 0xA6, 0xA7, 0xA8 }));
}

TEST_F(CommandParser, HandshakeModeWaitsForTheHandshakeAnswerOnly)
{
    g_handshakeMode = 1;
    CSendData* hs = queueSent(BuildSystemReadRequest(fr::kSysHandshake, 0));
    // Waits behind the handshake and must still be queued at the end.
    queueUnsent(BuildSystemReadRequest(fr::kSysVersion, 0));

    const Bytes status = fr::makeReply(fr::kReplyData, 0, fr::kBlockSystem, fr::kSysStatus, 0, Bytes { 1, 2 });
    // While the handshake is awaited, a well-formed status reply is passed over and the head does
    // not move.
    EXPECT_EQ(feed(status), 0);
    EXPECT_EQ(head(), hs);
    EXPECT_EQ(feed(dataFor(*hs, { 1 })), 0) << "the handshake answer is a single 0";
    EXPECT_EQ(head(), hs);
    EXPECT_EQ(feed(dataFor(*hs, { 0 })), 1);
    EXPECT_EQ(g_handshakeMode, 0);
    // Only the handshake packet was retired; the version request is the one left.
    EXPECT_EQ(cmd.GetCommandCount(), 1);
}

TEST_F(CommandParser, ADataReplyWithoutDataAsksForFirmwareAndRemovesNothing)
{
    CSendData* p = queueSent(BuildSystemReadRequest(fr::kSysVersion, 0));
    // Handled, so the result is 1, yet the version request stays at the head.
    EXPECT_EQ(feed(dataFor(*p, {})), 1);
    EXPECT_EQ(g_emptyReplySeen, 1);
    EXPECT_EQ(cmd.GetCommandCount(), 1);
    EXPECT_EQ(view.messages(), (std::vector<plat::Message> { { dsplink::kMsgFirmwareRequired, 0, 0 } }));
}

// ---------------------------------------------------------------- threads

TEST_F(CommandParser, QueueAndParserShareTheLockBetweenTwoThreads)
{
    constexpr int kPackets = 200;
    std::thread ui([&] {
        for (int i = 0; i < kPackets; ++i) {
            std::lock_guard lock(g_sendLock);
            // The output and item numbers change from packet to packet, so an answer fits the
            // packet it was built from and not the one behind it.
            cmd.AddCommand(BuildItemWritePacket(fr::kBlockOutput, i % 12, i % 31));
        }
    });
    int answered = 0;
    // A lost packet would keep the loop waiting for ever. The limit of ten seconds turns that into
    // a failed count.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answered < kPackets && std::chrono::steady_clock::now() < until) {
        Bytes answer;
        {
            // The head is sent and its answer built under one lock, and p is not used after that.
            // The other thread only appends, so the same packet is still the head when the answer
            // is fed without the lock.
            std::lock_guard lock(g_sendLock);
            CSendData* p = cmd.GetCurCommand();
            if (p) {
                std::array<std::uint8_t, fr::kHidReportBytes> report {};
                while (p->NextChunk(report)) { }
                answer = ack(*p);
            }
        }
        // No answer means that the queue was empty at that moment, so the other thread gets a
        // chance to add more.
        if (answer.empty()) {
            std::this_thread::yield();
            continue;
        }
        answered += feed(answer);
    }
    // Joined before the final checks, because the thread uses cmd and a thread object destroyed
    // without a join ends the program.
    ui.join();
    EXPECT_EQ(answered, kPackets);
    EXPECT_EQ(cmd.GetCommandCount(), 0);
}

} // namespace
