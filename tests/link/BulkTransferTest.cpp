// What the bulk operations put into the queue, seen without a worker: order,
// progress numbering, batch ends, muting, and what they do while disconnected.

#include "link/BulkTransfer.h"
#include "link/CKTVCommand.h"
#include "link/DeviceLink.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "tests/link/LinkRig.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace dsplink;
namespace fr = dsplink::frame;

namespace {

// Runs the bulk operations against a queue that nothing else empties, then checks the packets they
// left there. The fixture joins a recording view, the queue, the link and a fake user interface
// into one BulkTransfer, and marks the link connected by setting its flag, without a device. A
// test calls an operation, then drain copies each packet's header, payload and marks into a Queued
// and removes it. The system data and transfer flags are globals shared between tests, so SetUp
// gives them known values.
struct Queued {
    fr::FrameHeader header;
    std::vector<std::uint8_t> payload;
    int progress = 0;
    bool lastWrite = false;
    bool lastRead = false;
    bool longCommand = false;
};

class BulkQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(g_sendLock);
        std::memset(g_systemData, 0, sizeof g_systemData);
        // The master starts switched on, so the muting packet differs from the restoring one and
        // the restored value can be checked.
        g_systemData[kSystemMasterOnByte] = 1;
        g_connectionKind = kConnectionTcp;
        g_transferActive = 0;
        g_masterDirty = 0;
        g_systemDirty = 0;
        command.SetOwner(&view);
        link.state().m_connected.store(1);
    }
    void TearDown() override
    {
        command.RemoveAllCommands();
        g_connectionKind = 0;
        g_transferActive = 0;
        g_handshakeMode = 0;
        g_currentPreset = 0;
    }
    // Empties the queue into a list, head first.
    std::vector<Queued> drain()
    {
        std::vector<Queued> out;
        std::lock_guard lock(g_sendLock);
        while (CSendData* p = command.GetCurCommand()) {
            Queued q;
            // EXPECT is used because ASSERT can only stand in a function that returns void.
            EXPECT_TRUE(fr::parseFrame(p->GetFrame(), q.header, q.payload));
            q.progress = p->GetProgressIndex();
            q.lastWrite = p->IsLastOfWriteBatch() != 0;
            q.lastRead = p->IsLastOfReadBatch() != 0;
            q.longCommand = p->IsLongCommand() != 0;
            // Everything needed is copied by now; the queue owns the packet, so p must not be used
            // once it is removed.
            out.push_back(q);
            command.RemoveCurCommand();
        }
        return out;
    }
    // Finds either end of a muted stretch: masterOn 0 matches the packet that mutes, 1 the one
    // that switches the master on again. The size is tested before the payload is indexed.
    static bool isMute(const Queued& q, std::uint8_t masterOn)
    {
        return q.header.blockType == fr::kBlockSystem && q.header.channel == fr::kSysSystemData &&
               q.payload.size() == 8 && q.payload[kSystemMasterOnByte] == masterOn;
    }

    plat::RecordingTarget view;
    CKTVCommand command;
    // Members are built from top to bottom and destroyed in reverse, so link and bulk must stay
    // below the view, queue and user interface they are built from.
    DeviceLink link{command, &view};
    RecordingUi ui;
    BulkTransfer bulk{link, ui};
};

} // namespace

TEST_F(BulkQueue, SendLivePresetIsMutedNumberedAndEndsAtItsLastBlock)
{
    bulk.SendPreset(0, 0);
    const auto q = drain();
    // Mute, preset name, 4 music blocks, 12 output blocks and unmute make 19 packets.
    ASSERT_EQ(q.size(), 1u + 1 + 4 + 12 + 1);
    EXPECT_TRUE(isMute(q.front(), 0));
    EXPECT_TRUE(isMute(q.back(), 1));
    EXPECT_EQ(q[1].header.channel, fr::kSysPresetName);
    // The two muting packets are left out. The name at position 1 has index 0, and the last output
    // block at position 17 has index 16.
    for (std::size_t i = 1; i + 1 < q.size(); ++i)
        EXPECT_EQ(q[i].progress, static_cast<int>(i - 1)) << i;
    // The batch ends one packet before the end of the queue, because the unmute follows the last
    // block.
    EXPECT_TRUE(q[q.size() - 2].lastWrite);
    EXPECT_EQ(q[q.size() - 2].header.blockType, fr::kBlockOutput);
    EXPECT_EQ(ui.rangeUpper(), 16); // the bar ends at the last block's index
    EXPECT_EQ(static_cast<int>(g_transferActive), 1);
    EXPECT_EQ(ui.shown(), 1);
    EXPECT_EQ(g_systemData[kSystemMasterOnByte], 1); // restored
}

TEST_F(BulkQueue, NamedStoredPresetCarriesItsNameThenLiveNameAndCurrentPreset)
{
    bulk.SendPreset(3, 1);
    const auto q = drain();
    // Three system packets come before the 16 blocks; no muting packet surrounds this transfer.
    ASSERT_EQ(q.size(), 3u + 16);
    EXPECT_EQ(q[0].header.channel, fr::kSysPresetName);
    EXPECT_EQ(q[0].header.preset, 3);
    EXPECT_EQ(q[1].header.channel, fr::kSysPresetName);
    EXPECT_EQ(q[1].header.preset, 0);
    EXPECT_EQ(q[2].header.channel, fr::kSysCurrentPreset);
    EXPECT_EQ(q[2].payload, std::vector<std::uint8_t>{3});
    for (std::size_t i = 3; i < q.size(); ++i)
        EXPECT_EQ(q[i].header.preset, 3) << i;
    EXPECT_TRUE(q.back().lastWrite);
}

TEST_F(BulkQueue, AllPresetsAreOneHundredEighteenCountedPackets)
{
    bulk.SendAllPresets();
    const auto q = drain();
    int counted = 0;
    int lastWrites = 0;
    for (const Queued& x : q) {
        // Counts the blocks and preset names. Other system packets, such as the muting ones and
        // the source set, are left out.
        counted += (x.header.blockType != fr::kBlockSystem || x.header.channel == fr::kSysPresetName) ? 1 : 0;
        lastWrites += x.lastWrite ? 1 : 0;
    }
    EXPECT_EQ(counted, 118);
    EXPECT_EQ(lastWrites, 1);
    // Here the bar's upper end equals the number of counted packets, unlike the single preset,
    // where it is the last index.
    EXPECT_EQ(ui.rangeUpper(), 118);
    EXPECT_TRUE(isMute(q.front(), 0));
    // Ends with the source set and the system block with master on again.
    EXPECT_EQ(q[q.size() - 2].header.channel, fr::kSysSourceSet);
    EXPECT_TRUE(isMute(q.back(), 1));
}

TEST_F(BulkQueue, ReadsGoToTheRightImages)
{
    bulk.ReadPresetFromDevice(2);
    auto q = drain();
    ASSERT_EQ(q.size(), 1u + 16 + 1 + 1);
    for (std::size_t i = 1; i <= 16; ++i) {
        EXPECT_EQ(q[i].header.command, fr::kCommandRead);
        EXPECT_EQ(q[i].header.item, 0) << "answers must land in the live image";
    }
    // The read batch ends at the last of the 16 blocks, although two more packets follow it.
    EXPECT_TRUE(q[16].lastRead);
    EXPECT_EQ(static_cast<int>(g_currentPreset), 2);

    ASSERT_EQ(bulk.ReadAllPresetsFromDevice(), 1);
    q = drain();
    // Six stored presets of 16 blocks each give 96 reads, so the last one carries index 95.
    ASSERT_EQ(q.size(), 96u);
    for (const Queued& x : q)
        EXPECT_EQ(x.header.item, fr::kStoredBlockSelector);
    EXPECT_TRUE(q.back().lastRead);
    EXPECT_EQ(q.back().header.preset, 6);
    EXPECT_EQ(q.back().progress, 95);

    ui.m_choose = false; // the file prompt cancelled
    EXPECT_EQ(bulk.ReadAllPresetsFromDevice(), 0);
    EXPECT_TRUE(drain().empty());
}

TEST_F(BulkQueue, DeviceStateSystemCommandsAndDisconnectedCalls)
{
    {
        std::lock_guard lock(g_sendLock);
        // The caller holds g_sendLock for this call, unlike the other operations here. The inner
        // block releases it before drain takes it.
        bulk.RequestDeviceState(0);
    }
    auto q = drain();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].header.channel, fr::kSysHandshake);
    EXPECT_EQ(q[1].header.channel, fr::kSysVersion);
    EXPECT_EQ(static_cast<int>(g_handshakeMode), 1);

    bulk.SendSystemCommand(kSysItemFactoryDefaults, 0);
    q = drain();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(q[0].longCommand);
    EXPECT_EQ(static_cast<int>(g_transferActive), 1);

    link.state().m_connected.store(0);
    bulk.SendSystemCommand(fr::kSysFactoryReset, 0);
    bulk.SendAllPresets();
    bulk.MarkMasterDirty(1);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(static_cast<int>(g_masterDirty), 0);
    // The calls above may have raised boxes of their own, so only the change from here on is
    // compared.
    const int boxes = ui.boxes();
    bulk.SendPreset(0, 0); // preset 0: silently nothing
    EXPECT_EQ(ui.boxes(), boxes);
    bulk.SendPreset(4, 1); // a stored preset: the not-connected message
    EXPECT_EQ(ui.boxes(), boxes + 1);
    EXPECT_TRUE(drain().empty());
}
