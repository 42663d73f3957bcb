// Golden frames of every builder, the link flag, and the output scrambling of a
// locked preset.

#include "link/FrameBuilders.h"
#include "link/DeviceFrame.h"
#include "link/ImageBytes.h"
#include "link/OutputScramble.h"
#include "model/Effect_Data.h"
#include "model/MIC_InData.h"
#include "model/Music_InData.h"
#include "platform/Settings.h"
#include "tests/link/LinkTestGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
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

// Copies the frame out, so the result outlives a packet passed as a temporary. A null packet fails
// the test and gives an empty frame; the check is an EXPECT because a fatal ASSERT only works in
// functions returning void.
Bytes frameOf(const std::unique_ptr<CSendData>& p)
{
    EXPECT_TRUE(p);
    if (!p)
        return {};
    const auto f = p->GetFrame();
    EXPECT_EQ(static_cast<std::size_t>(p->GetLength()), f.size());
    return { f.begin(), f.end() };
}

// Drops the 14 bytes before the payload and the checksum and end byte after it, so the frame must
// have at least 16 bytes.
Bytes payloadOf(const Bytes& f)
{
    return { f.begin() + 14, f.end() - 2 };
}

// Checks what holds whatever a frame carries. The total is the declared length plus 16, and the
// checksum is the XOR of everything from byte 4 up to the checksum itself. A failing ASSERT leaves
// only this helper, not the calling test.
void expectWellFormed(const Bytes& f)
{
    ASSERT_GE(f.size(), fr::kFrameOverhead);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 4), (Bytes { 0x84, 0x84, 0x84, 0xEE }));
    EXPECT_EQ(f[fr::kOffAddress], 1);
    EXPECT_EQ(f[fr::kOffReserved], 0);
    EXPECT_EQ(fr::declaredLength(f) + 16, f.size());
    std::uint8_t x = 0;
    for (std::size_t i = 4; i + 2 < f.size(); ++i)
        x ^= f[i];
    EXPECT_EQ(f[f.size() - 2], x);
    EXPECT_EQ(f.back(), 0xAA);
}

// The builders read global state and the tests change it freely, so it is reset under g_sendLock
// both before and after each test.
class FrameBuilders : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(g_sendLock);
        resetLinkGlobalsForTest();
    }
    void TearDown() override
    {
        std::lock_guard lock(g_sendLock);
        resetLinkGlobalsForTest();
    }
};

TEST_F(FrameBuilders, RoadOfOneChangeBandZeroOfOutputTwo)
{
    // Values are stored low byte first: E8 03 is 1000, 58 02 is 600 and 34 00 is 52.
    const Bytes band = { 0xE8, 0x03, 0x58, 0x02, 0x34, 0x00, 0x00, 0x00 }; // 1000 Hz, flat, index 52
    std::memcpy(liveImageBytes() + outputBlockOffset(2), band.data(), band.size());

    const Bytes f = frameOf(BuildItemWritePacket(fr::kBlockOutput, 2, 0));
    // The checksum starts at the command byte, after the four start bytes. The header part comes
    // to 0xAE and the band to 0x85, so c is 0x2B.
    std::uint8_t c = 0xA1 ^ 0x01 ^ 0x00 ^ 0x04 ^ 0x02 ^ 0x00 ^ 0x00 ^ 0x00 ^ 0x08 ^ 0x00;
    for (std::uint8_t b : band)
        c ^= b;
    const Bytes golden = { 0x84, 0x84, 0x84, 0xEE, 0xA1, 0x01, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00, 0x08, 0x00, 0xE8,
        0x03, 0x58, 0x02, 0x34, 0x00, 0x00, 0x00, c, 0xAA };
    EXPECT_EQ(f, golden);
}

// All packets are built first and checked in a second pass, which keeps them alive together for
// the g_lastBuiltPacket check. Each expected length is 16 bytes plus the payload: 24 for an 8-byte
// item, 17 for the single byte of the current preset.
TEST_F(FrameBuilders, EveryBuilderMakesItsFrame)
{
    for (std::size_t i = 0; i < 16; ++i)
        g_systemSpkType[i] = static_cast<std::uint8_t>(i + 1);
    g_currentPreset = 4;
    std::memcpy(liveImageBytes() + kNameOffset, "Live name 15chr\0", 16);
    std::memcpy(storedImageBytes(2) + kNameOffset, "Stored two\0\0\0\0\0\0", 16);

    struct Case {
        const char* what;
        std::unique_ptr<CSendData> packet;
        std::size_t length;
        Bytes header; // bytes 4..10: command, address, preset, block, channel, item, link
    };
    std::vector<Case> cases;
    cases.push_back({ "item write mic", BuildItemWritePacket(1, 0, 9), 24, { 0xA1, 1, 0, 1, 0, 9, 0 } });
    cases.push_back({ "item write effect", BuildItemWritePacket(2, 5, 16), 24, { 0xA1, 1, 0, 2, 5, 16, 0 } });
    cases.push_back({ "item write music", BuildItemWritePacket(3, 3, 31), 24, { 0xA1, 1, 0, 3, 3, 31, 0 } });
    // Block type 7 yields no block 7 frame but a read command, 0xA2, for channel 3 of the system
    // block.
    cases.push_back({ "status request", BuildItemWritePacket(7, 0, 0), 24, { 0xA2, 1, 0, 9, 3, 0, 0 } });
    cases.push_back(
        { "block write music live", BuildBlockWritePacket(0, 3, 1, true), 304, { 0xA1, 1, 0, 3, 1, 0, 0 } });
    cases.push_back(
        { "block write output stored", BuildBlockWritePacket(5, 4, 11, false), 312, { 0xA1, 1, 5, 4, 11, 0, 0 } });
    cases.push_back({ "block write mic", BuildBlockWritePacket(0, 1, 0, true), 128, { 0xA1, 1, 0, 1, 0, 0, 0 } });
    cases.push_back({ "block write effect", BuildBlockWritePacket(0, 2, 0, true), 112, { 0xA1, 1, 0, 2, 0, 0, 0 } });
    cases.push_back({ "read stored", BuildReadRequest(2, 4, 7, false), 24, { 0xA2, 1, 2, 4, 7, 0x77, 0 } });
    // The item byte is 0 when a stored preset is read into the live image, against 0x77 for a
    // plain read. With preset 0, as in the next case, intoLive makes no difference and 0x77 stays.
    cases.push_back({ "read into live", BuildReadRequest(2, 3, 0, true), 24, { 0xA2, 1, 2, 3, 0, 0, 0 } });
    cases.push_back({ "read live, intoLive", BuildReadRequest(0, 4, 11, true), 24, { 0xA2, 1, 0, 4, 11, 0x77, 0 } });
    cases.push_back({ "system read", BuildSystemReadRequest(0xCC, 0), 24, { 0xA2, 1, 0, 9, 0xCC, 0, 0 } });
    cases.push_back({ "name live", BuildSystemWritePacket(0, 0), 32, { 0xA1, 1, 0, 9, 0, 0, 0 } });
    cases.push_back({ "name stored", BuildSystemWritePacket(0, 2), 32, { 0xA1, 1, 2, 9, 0, 0, 0 } });
    cases.push_back({ "source set", BuildSystemWritePacket(2, 0), 24, { 0xA1, 1, 0, 9, 2, 0, 0 } });
    cases.push_back({ "system data", BuildSystemWritePacket(5, 0), 24, { 0xA1, 1, 0, 9, 5, 0, 0 } });
    cases.push_back({ "speakers 1-8", BuildSystemWritePacket(6, 0), 24, { 0xA1, 1, 0, 9, 6, 0, 0 } });
    cases.push_back({ "speakers 9-12", BuildSystemWritePacket(7, 0), 24, { 0xA1, 1, 0, 9, 7, 0, 0 } });
    cases.push_back({ "current preset", BuildSystemWritePacket(52, 0), 17, { 0xA1, 1, 0, 9, 52, 0, 0 } });
    cases.push_back({ "mode table", BuildSystemWritePacket(64, 0), 114, { 0xA1, 1, 0, 9, 64, 0, 0 } });
    cases.push_back({ "factory defaults", BuildSystemWritePacket(65, 0), 24, { 0xA1, 1, 0, 9, 65, 0, 0 } });
    cases.push_back({ "factory reset", BuildSystemWritePacket(96, 0), 24, { 0xA1, 1, 0, 9, 96, 0, 0 } });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes f = frameOf(c.packet);
        ASSERT_EQ(f.size(), c.length);
        expectWellFormed(f);
        EXPECT_EQ(Bytes(f.begin() + 4, f.begin() + 11), c.header);
        // Both sides are booleans: the global must point at the packet built last and at none of
        // the earlier ones.
        EXPECT_EQ(g_lastBuiltPacket == c.packet.get(), &c == &cases.back());
    }

    const Bytes liveName = payloadOf(frameOf(BuildSystemWritePacket(0, 0)));
    EXPECT_EQ(std::string(liveName.begin(), liveName.begin() + 15), "Live name 15chr");
    EXPECT_EQ(liveName[15], 0);
    EXPECT_EQ(payloadOf(frameOf(BuildSystemWritePacket(0, 2))),
        (Bytes { 'S', 't', 'o', 'r', 'e', 'd', ' ', 't', 'w', 'o', 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(payloadOf(frameOf(BuildSystemWritePacket(7, 0))), (Bytes { 9, 10, 11, 12, 13, 14, 15, 16 }));
    EXPECT_EQ(payloadOf(frameOf(BuildSystemWritePacket(52, 0))), Bytes { 4 });
    // An initializer list has const elements and a unique_ptr cannot be copied, hence the
    // reference. Frames with no data of their own still carry eight zero bytes.
    for (const auto& zero :
        { BuildItemWritePacket(7, 0, 0), BuildSystemWritePacket(96, 0), BuildReadRequest(1, 4, 0, 0) })
        EXPECT_EQ(payloadOf(frameOf(zero)), Bytes(8, 0));
}

// Several arguments sit just past an accepted range: output 11, output item 36 and music channel 3
// still give frames, while 12, 37 and 4 must give null. Block type 9 is refused as an ordinary
// read, since system reads have their own builder.
TEST_F(FrameBuilders, ArgumentsWithoutAFrameGiveNoPacket)
{
    EXPECT_EQ(BuildItemWritePacket(4, 12, 0), nullptr);
    EXPECT_EQ(BuildItemWritePacket(4, 0, 37), nullptr);
    EXPECT_EQ(BuildItemWritePacket(3, 4, 0), nullptr);
    EXPECT_EQ(BuildItemWritePacket(5, 0, 0), nullptr);
    EXPECT_EQ(BuildBlockWritePacket(7, 4, 0, false), nullptr);
    EXPECT_EQ(BuildBlockWritePacket(0, 4, 0, false), nullptr) << "preset 0 has no stored image";
    EXPECT_EQ(BuildReadRequest(0, 9, 0, false), nullptr);
    EXPECT_EQ(BuildSystemWritePacket(3, 0), nullptr);
    EXPECT_EQ(BuildPacketFor(PendingWrite {}), nullptr);
}

TEST_F(FrameBuilders, PendingWritesBecomeTheirFrames)
{
    // frameOf also fails on null, so two missing packets cannot pass as equal frames.
    EXPECT_EQ(frameOf(BuildPacketFor(PendingWrite::status())), frameOf(BuildItemWritePacket(7, 0, 0)));
    EXPECT_EQ(frameOf(BuildPacketFor(PendingWrite::itemWrite(4, 6, 32))), frameOf(BuildItemWritePacket(4, 6, 32)));
    EXPECT_EQ(frameOf(BuildPacketFor(PendingWrite::systemWrite(5))), frameOf(BuildSystemWritePacket(5, 0)));
    EXPECT_EQ(frameOf(BuildPacketFor(PendingWrite::systemWrite(0, 3))), frameOf(BuildSystemWritePacket(0, 3)));
}

TEST_F(FrameBuilders, TheLinkFlagGoesWithBandsCrossoverAndFirstMixOnly)
{
    // Outputs 3 and 4 share a group number and so are linked; output 5 has no partner.
    g_linkGroup[3] = 9;
    g_linkGroup[4] = 9;
    for (int item = 0; item <= 36; ++item) {
        SCOPED_TRACE(item);
        const bool flagged = item <= 30 || item == 32 || item == 33;
        EXPECT_EQ(frameOf(BuildItemWritePacket(4, 3, item))[fr::kOffLinkFlag], flagged ? 1 : 0);
        EXPECT_EQ(frameOf(BuildItemWritePacket(4, 5, item))[fr::kOffLinkFlag], 0) << "output 5 is alone";
    }
    EXPECT_EQ(frameOf(BuildBlockWritePacket(0, 4, 4, true))[fr::kOffLinkFlag], 1);
    EXPECT_EQ(frameOf(BuildItemWritePacket(3, 3, 0))[fr::kOffLinkFlag], 0) << "music inputs never link";
}

TEST_F(FrameBuilders, ALockedItemWriteIsScrambledWhileTheImageStaysPlain)
{
    const Bytes plain = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::memcpy(liveImageBytes() + outputBlockOffset(7) + 8 * 12, plain.data(), plain.size());
    g_presetLocked = 1;
    const std::uint8_t mask = dsplink::outputScrambleMask();
    // Built twice because XOR undoes itself: if the image were scrambled in place, the second
    // frame would come out plain and differ from the first.
    const Bytes f1 = frameOf(BuildItemWritePacket(4, 7, 12));
    const Bytes f2 = frameOf(BuildItemWritePacket(4, 7, 12));
    EXPECT_EQ(f1, f2);
    Bytes expected = plain;
    for (auto& b : expected)
        b ^= mask;
    EXPECT_EQ(payloadOf(f1), expected);
    EXPECT_EQ(
        Bytes(liveImageBytes() + outputBlockOffset(7) + 96, liveImageBytes() + outputBlockOffset(7) + 104), plain);
    // The checksum has to cover the scrambled bytes, the ones really sent.
    expectWellFormed(f1);
    EXPECT_EQ(payloadOf(frameOf(BuildItemWritePacket(3, 0, 12))), Bytes(8, 0)) << "only outputs are scrambled";
}

TEST_F(FrameBuilders, ALockedBlockWriteCarriesTheMarkerInClearAndThePasswordScrambled)
{
    std::uint8_t* out0 = liveImageBytes() + outputBlockOffset(0);
    for (std::size_t i = 0; i < fr::kOutputBlockBytes; ++i)
        out0[i] = static_cast<std::uint8_t>(i);
    const Bytes before(out0, out0 + fr::kOutputBlockBytes);
    g_presetLocked = 1;
    g_presetPassword = "1234";
    const std::uint8_t mask = dsplink::outputScrambleMask();

    const Bytes p = payloadOf(frameOf(BuildBlockWritePacket(0, 4, 0, true)));
    ASSERT_EQ(p.size(), 296u);
    // The last eight bytes of the 296-byte block are laid out apart from the rest: 288 is the
    // marker in clear, 289 the image's own byte scrambled, and 290 to 295 the password,
    // zero-padded to six bytes and scrambled.
    EXPECT_EQ(p[288], '!');
    EXPECT_EQ(p[289], static_cast<std::uint8_t>(289 & 0xFF) ^ mask);
    const Bytes password = { '1', '2', '3', '4', 0, 0 };
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(p[290 + i], password[i] ^ mask) << i;
    for (std::size_t i = 0; i < 288; ++i)
        ASSERT_EQ(p[i], before[i] ^ mask) << i;
    EXPECT_EQ(Bytes(out0, out0 + fr::kOutputBlockBytes), before) << "the image is not changed";
    EXPECT_EQ(g_dataModified, 1);

    // Other outputs: every byte scrambled, the marker position too.
    const Bytes p1 = payloadOf(frameOf(BuildBlockWritePacket(0, 4, 1, true)));
    EXPECT_EQ(p1[288], liveImageBytes()[outputBlockOffset(1) + 288] ^ mask);

    // A stored preset goes out exactly as stored, locked or not.
    std::memcpy(storedImageBytes(3) + outputBlockOffset(0), before.data(), before.size());
    // g_presetLocked is still 1 here, so equality means that marker, password and mask all stay
    // out of a stored image.
    EXPECT_EQ(payloadOf(frameOf(BuildBlockWritePacket(3, 4, 0, false))), before);

    // With the lock off and an unlock pending, the block goes out unscrambled with a space in the
    // marker's place.
    g_presetLocked = 0;
    g_unlockPending = 1;
    Bytes unlocked = before;
    unlocked[288] = ' ';
    EXPECT_EQ(payloadOf(frameOf(BuildBlockWritePacket(0, 4, 0, true))), unlocked);
}

TEST_F(FrameBuilders, TheScrambleMaskIsASettingWithTheConstantAsDefault)
{
    const auto dir = std::filesystem::temp_directory_path() / ("linkframes-mask-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // A later setenv may invalidate the pointer from getenv, so the text is copied now. Afterwards
    // old is only tested for null, which tells an unset variable from an empty one.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);

    // The mask is held between calls, so a changed setting needs a reload before it shows.
    dsplink::reloadOutputScrambleMask();
    EXPECT_EQ(dsplink::outputScrambleMask(), dsplink::kOutputScrambleMask);

    plat::Settings settings;
    settings.writeInt(dsplink::kScrambleMaskKey, dsplink::kScrambleMaskValue, 0x3C);
    dsplink::reloadOutputScrambleMask();
    EXPECT_EQ(dsplink::outputScrambleMask(), 0x3C);
    g_presetLocked = 1;
    // The item is all zeros in the reset image, and zero XOR the mask gives the mask itself in
    // every byte.
    EXPECT_EQ(payloadOf(frameOf(BuildItemWritePacket(4, 0, 0))), Bytes(8, 0x3C));

    // A value outside one byte, or no number at all, falls back to the constant. Merely narrowed
    // to a byte, 300 would become 44 and -1 would become 255.
    for (const char* bad : { "300", "-1", "mask" }) {
        settings.writeString(dsplink::kScrambleMaskKey, dsplink::kScrambleMaskValue, bad);
        dsplink::reloadOutputScrambleMask();
        EXPECT_EQ(dsplink::outputScrambleMask(), dsplink::kOutputScrambleMask) << bad;
    }

    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir);
    // Must follow the restored environment, or later tests would run with the mask from the
    // temporary directory. The checks above are EXPECTs, so a failed one does not skip this
    // cleanup.
    dsplink::reloadOutputScrambleMask();
}

} // namespace

// The input channels' whole-block writers: the block lands in the live image and the
// answered write becomes the block frame of that channel. The effect block of such a
// write is the stored preset's, so the effect frame carries the stored bytes.
TEST_F(FrameBuilders, InputChannelBlockWritersFillTheImageAndNameTheirFrame)
{
    CMusic_InData music;
    music.InitEq(30, 32);
    music.SetChannel(2);
    music.SetName("Guitar");
    music.SetGain(321);
    CMIC_InData mic;
    mic.InitEq(8, 10);
    mic.SetName("Vocal");
    CEffect_Data effect;
    effect.SetNameItem(18);
    effect.SetName("Hall");
    // The stored effect block gets a fill unlike the live one, so the payload tells which image
    // the frame was built from.
    std::memset(storedImageBytes(4) + kEffectBlockOffset, 0x5A, kEffectBlockSize);

    struct Case {
        const char* what;
        PendingWrite answer;
        PendingWrite expected;
        std::size_t nameOffset; // of the name item in the live image
        const char* name;
        Bytes payload; // empty: the live block's first bytes
    };
    // The WriteBlock calls run while this array is being built, so all three blocks are in the
    // live image before the first check.
    const Case cases[] = {
        { "music 3", music.WriteBlock(0), PendingWrite::blockWrite(fr::kBlockMusic, 2, 0),
            musicBlockOffset(2) + 35 * 8, "Guitar", {} },
        { "microphone", mic.WriteBlock(0), PendingWrite::blockWrite(fr::kBlockMic, 0, 0), kMicBlockOffset + 13 * 8,
            "Vocal", {} },
        { "effect as preset 4", effect.WriteBlock(4), PendingWrite::blockWrite(fr::kBlockEffect, 0, 4),
            kEffectBlockOffset + 18 * 8, "Hall", Bytes(fr::kEffectBlockSentBytes, 0x5A) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer, c.expected);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(liveImageBytes() + c.nameOffset)), c.name);
        const Bytes f = frameOf(BuildPacketFor(c.answer));
        // A null packet comes back as an empty frame, and the fixed offsets read below need a real
        // one.
        ASSERT_FALSE(f.empty());
        expectWellFormed(f);
        EXPECT_EQ(f[fr::kOffCommand], 0xA1);
        EXPECT_EQ(f[fr::kOffPreset], c.expected.preset);
        EXPECT_EQ(f[fr::kOffBlockType], c.expected.blockType);
        EXPECT_EQ(f[fr::kOffChannel], c.expected.channel);
        if (!c.payload.empty()) {
            EXPECT_EQ(payloadOf(f), c.payload);
        }
    }
    // The music block went out as the live image holds it, its gain included.
    const Bytes musicPayload = payloadOf(frameOf(BuildPacketFor(cases[0].answer)));
    ASSERT_EQ(musicPayload.size(), static_cast<std::size_t>(kMusicBlockSize));
    // The gain is stored low byte first: 321 is 0x0141, so byte 254 holds 0x41 and byte 255 holds
    // 0x01.
    EXPECT_EQ(musicPayload[31 * 8 + 6] | (musicPayload[31 * 8 + 7] << 8), 321);
    EXPECT_EQ(Bytes(liveImageBytes() + musicBlockOffset(2), liveImageBytes() + musicBlockOffset(2) + kMusicBlockSize),
        musicPayload);
}
