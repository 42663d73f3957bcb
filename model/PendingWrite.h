#pragma once
// What the change polling found to send next. The model cannot build frames (the
// frame builders live in the link layer above it), so CKTV_Data::GetNextCommand
// and the item writers of the data objects answer with this plain record; the link
// turns it into a frame with its builders:
//
//   StatusRequest -> BuildItemWritePacket(7, 0, 0)            (read of system item 3)
//   ItemWrite     -> BuildItemWritePacket(blockType, channel, item)
//   SystemWrite   -> BuildSystemWritePacket(item, preset)      (item 0 is the preset name)
//   BlockWrite    -> BuildBlockWritePacket(preset, blockType, channel, live, stored effect)
//
// For an ItemWrite the item writer has already copied the item's 8 bytes into the
// live image g_deviceImage (at item * 8 of the channel's block) and cleared the
// item's change mark, all under g_sendLock; the builder reads the bytes from there.
// For a SystemWrite the bytes are in the system arrays (g_systemData, g_pcSourceSet)
// or, for item 0, in the name field of the live image.
//
// The polling never answers None; None is what a writer returns when it wrote
// nothing (a name refused because it does not fit its field, or an item that has no
// frame of its own).

#include "model/ParamImage.h"

#include <cstdint>

enum class PendingKind : std::uint8_t {
    None, // nothing to send (only from a writer, never from the polling)
    StatusRequest, // nothing pending: ask the device for its status
    ItemWrite, // one 8-byte item of a channel block
    SystemWrite, // one system item (block type 9)
    BlockWrite, // a whole channel block of the live image, sent as a write of `preset`
};

// Block types of item writes (the image layout's numbers as frame bytes).
constexpr std::uint8_t kBlockMic = kBlockTypeMic;
constexpr std::uint8_t kBlockEffect = kBlockTypeEffect;
constexpr std::uint8_t kBlockMusic = kBlockTypeMusic;
constexpr std::uint8_t kBlockOutput = kBlockTypeOutput;
constexpr std::uint8_t kBlockSystem = kBlockTypeSystem;
// The selector of BuildItemWritePacket that builds the status request instead.
constexpr std::uint8_t kStatusRequestSelector = 7;

// System items the polling writes.
constexpr std::uint8_t kSysItemPresetName = kSysItemName;
constexpr std::uint8_t kSysItemSourceSet = kSysItemInputSource;
constexpr std::uint8_t kSysItemSystemData = kSysItemMaster;

struct PendingWrite {
    PendingKind kind = PendingKind::None;
    std::uint8_t blockType = 0; // ItemWrite: kBlockMusic, kBlockOutput, ...
    std::uint8_t channel = 0; // ItemWrite: music input 0..3, output 0..11, 0 for mic/effect
    std::uint8_t item = 0; // ItemWrite: item number; SystemWrite: system item number
    std::uint8_t preset = 0; // SystemWrite, BlockWrite: 0 the live settings, 1..6 a stored preset

    static PendingWrite status() { return { PendingKind::StatusRequest, 0, 0, 0, 0 }; }
    static PendingWrite itemWrite(std::uint8_t block, std::uint8_t ch, std::uint8_t it)
    {
        return { PendingKind::ItemWrite, block, ch, it, 0 };
    }
    static PendingWrite systemWrite(std::uint8_t sysItem, std::uint8_t presetNo = 0)
    {
        return { PendingKind::SystemWrite, kBlockSystem, 0, sysItem, presetNo };
    }
    // The effect block of such a write comes from the stored image of `presetNo`
    // (only the live music, microphone and output blocks travel from the live image).
    static PendingWrite blockWrite(std::uint8_t block, std::uint8_t ch, std::uint8_t presetNo)
    {
        return { PendingKind::BlockWrite, block, ch, 0, presetNo };
    }

    bool operator==(const PendingWrite&) const = default;
};

// CKTV_Data::GetNextCommand(PendingWrite& next) fills `next` with the first pending
// change in the polling order (never None). It is declared in model/KTV_Data.h.
