/*
 * Builds request frames from the live image, the stored preset images and the system byte blocks.
 * A builder locks g_sendLock, checks its arguments, copies the bytes to send into a payload of its
 * own, alters that copy where the preset lock asks for it, and passes it with a header from
 * makeHeader to finish. There FinishFrame lays out the bytes and the checksum. Arguments without a
 * frame end in refuse, and BuildPacketFor maps a pending write to its builder.
 */
#include "link/FrameBuilders.h"

#include "link/ImageBytes.h"
#include "link/OutputScramble.h"
#include "model/DataDefine.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

namespace fr = dsplink::frame;
using namespace dsplink;

CSendData* g_lastBuiltPacket = nullptr;

namespace {

// Output items that never carry the link flag: the basic item, the second mix
// item, the limiter and the name.
constexpr int kOutputBasicItem = kOutItemBasic;
constexpr int kOutputFirstUnlinkedTailItem = kOutItemMix9To16;
// The lock record inside output 0's item 36.
constexpr std::size_t kLockMarkerByte = kLockMarkerInBlock;
constexpr std::size_t kLockPasswordByte = kLockPasswordInBlock;
constexpr std::size_t kLockPasswordChars = kLockPasswordSize;
constexpr std::uint8_t kLockedMarker = kLockMarkerLocked;
constexpr std::uint8_t kUnlockedMarker = kLockMarkerUnlocked;

// Exclusive upper bounds for an item index. The effect count follows the block's size in the
// image, while a whole-block write takes its length from kEffectBlockSentBytes.
constexpr std::size_t kMicItems = fr::kMicBlockBytes / fr::kItemBytes;
constexpr std::size_t kEffectItems = kEffectBlockBytes / fr::kItemBytes;
constexpr std::size_t kMusicItems = fr::kMusicBlockBytes / fr::kItemBytes;
constexpr std::size_t kOutputItems = fr::kOutputBlockBytes / fr::kItemBytes;

using Header = std::array<std::uint8_t, fr::kHeaderSize>;

// Each number is cut to one byte without a check, so range tests belong in the builders. The
// payload length goes low byte first: 304 (0x130) becomes 30 01.
Header makeHeader(
    std::uint8_t command, int preset, int blockType, int channel, int item, int linkFlag, std::size_t payloadLength)
{
    Header h {};
    h[0] = h[1] = h[2] = fr::kSyncByte;
    h[fr::kOffStart] = fr::kStartByte;
    h[fr::kOffCommand] = command;
    h[fr::kOffAddress] = g_deviceAddress;
    h[fr::kOffPreset] = static_cast<std::uint8_t>(preset);
    h[fr::kOffBlockType] = static_cast<std::uint8_t>(blockType);
    h[fr::kOffChannel] = static_cast<std::uint8_t>(channel);
    h[fr::kOffItem] = static_cast<std::uint8_t>(item);
    h[fr::kOffLinkFlag] = static_cast<std::uint8_t>(linkFlag);
    h[fr::kOffReserved] = 0;
    h[fr::kOffLengthLow] = static_cast<std::uint8_t>(payloadLength & 0xFF);
    h[fr::kOffLengthHigh] = static_cast<std::uint8_t>((payloadLength >> 8) & 0xFF);
    return h;
}

std::unique_ptr<CSendData> finish(const Header& header, std::span<const std::uint8_t> payload)
{
    std::vector<std::uint8_t> frame(payload.size() + fr::kFrameOverhead);
    FinishFrame(frame, header, payload);
    auto packet = std::make_unique<CSendData>();
    packet->SetLength(static_cast<int>(frame.size()));
    packet->SetData(std::move(frame));
    g_lastBuiltPacket = packet.get();
    return packet;
}

std::unique_ptr<CSendData> refuse(const char* what, int a, int b, int c)
{
    plat::reportAssert(what, __FILE__, __LINE__);
    plat::trace("no frame for %s (%d, %d, %d)", what, a, b, c);
    return nullptr;
}

// 0 stands for the live image and 1 up to kStoredPresets for the stored ones, so the upper bound
// is inclusive.
bool validPreset(int preset)
{
    return preset >= 0 && preset <= fr::kStoredPresets;
}

// Where a channel block lies inside an image, and how long it is.
struct BlockPlace {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t items = 0;
};

// Returns false with `place` untouched for an unknown block type or for a music or output channel
// out of range. The mic and effect blocks exist once, so their channel isn't tested and still goes
// into the header as given.
bool placeOf(int blockType, int channel, BlockPlace& place)
{
    switch (blockType) {
    case fr::kBlockMic:
        place = { kMicOffset, fr::kMicBlockBytes, kMicItems };
        return true;
    case fr::kBlockEffect:
        place = { kEffectOffset, kEffectBlockBytes, kEffectItems };
        return true;
    case fr::kBlockMusic:
        if (channel < 0 || channel >= fr::kMusicChannels)
            return false;
        place = { musicBlockOffset(channel), fr::kMusicBlockBytes, kMusicItems };
        return true;
    case fr::kBlockOutput:
        if (channel < 0 || channel >= fr::kOutputChannels)
            return false;
        place = { outputBlockOffset(channel), fr::kOutputBlockBytes, kOutputItems };
        return true;
    default:
        return false;
    }
}

// Takes no lock itself, because BuildItemWritePacket already holds it when it calls this.
std::unique_ptr<CSendData> statusRequest()
{
    const std::array<std::uint8_t, fr::kSystemBlockBytes> zeros {};
    return finish(makeHeader(fr::kCommandRead, 0, fr::kBlockSystem, fr::kSysStatus, 0, 0, zeros.size()), zeros);
}

} // namespace

void FinishFrame(std::span<std::uint8_t> frame, std::span<const std::uint8_t, fr::kHeaderSize> header,
    std::span<const std::uint8_t> payload)
{
    DSP_ASSERT(frame.size() == payload.size() + fr::kFrameOverhead);
    // If DSP_ASSERT returns, a wrong size leaves the frame untouched, so the copies below can't
    // run past its end.
    if (frame.size() != payload.size() + fr::kFrameOverhead)
        return;
    std::copy(header.begin(), header.end(), frame.begin());
    std::copy(payload.begin(), payload.end(), frame.begin() + fr::kHeaderSize);
    const std::size_t length = frame.size();
    // Computed after the copies because it is taken over the frame itself, from the command byte
    // on. A 48-byte payload makes a 64-byte frame: length - 3 is 61, the last payload byte, the
    // checksum sits at 62 and the end byte at 63.
    frame[length - 2] = fr::frameChecksum(frame, fr::kOffCommand, length - 3);
    frame[length - 1] = fr::kEndByte;
}

std::unique_ptr<CSendData> BuildItemWritePacket(int blockType, int channel, int item)
{
    std::lock_guard lock(g_sendLock);
    // Tested before placeOf, which knows no such block type and would have it refused.
    if (blockType == fr::kStatusRequestSelector)
        return statusRequest();
    BlockPlace place;
    if (!placeOf(blockType, channel, place) || item < 0 || static_cast<std::size_t>(item) >= place.items)
        return refuse("BuildItemWritePacket", blockType, channel, item);

    std::array<std::uint8_t, fr::kItemBytes> payload {};
    // Item 5 starts 40 bytes into its block. Working on a copy lets the scrambling below change
    // the payload and not the live image.
    std::memcpy(payload.data(), liveImageBytes() + place.offset + static_cast<std::size_t>(item) * fr::kItemBytes,
        payload.size());
    int linkFlag = 0;
    if (blockType == fr::kBlockOutput) {
        if (g_presetLocked)
            dsplink::scrambleBytes(payload, dsplink::outputScrambleMask());
        // The items in between take the flag from the channel's link group; the basic item and the
        // tail items keep 0.
        if (item != kOutputBasicItem && item < kOutputFirstUnlinkedTailItem)
            linkFlag = IsLinkGroupShared(channel);
    }
    // The effect block has one channel; the device ignores the byte.
    return finish(makeHeader(fr::kCommandWrite, 0, blockType, channel, item, linkFlag, payload.size()), payload);
}

std::unique_ptr<CSendData> BuildBlockWritePacket(
    int preset, int blockType, int channel, bool useLive, bool useStoredEffect)
{
    std::lock_guard lock(g_sendLock);
    BlockPlace place;
    if (!validPreset(preset) || !placeOf(blockType, channel, place))
        return refuse("BuildBlockWritePacket", preset, blockType, channel);
    bool fromLive = useLive;
    // Overrides useLive for the effect block alone; other block types ignore useStoredEffect.
    if (blockType == fr::kBlockEffect && useStoredEffect)
        fromLive = false;
    if (!fromLive && preset == 0)
        return refuse("BuildBlockWritePacket from a stored image", preset, blockType, channel);

    std::size_t size = place.size;
    if (blockType == fr::kBlockEffect)
        size = fr::kEffectBlockSentBytes;
    const std::uint8_t* source = (fromLive ? liveImageBytes() : storedImageBytes(preset)) + place.offset;
    // A copy, since the password, the scrambling and the marker are written into it and the images
    // must not change.
    std::vector<std::uint8_t> payload(source, source + size);

    int linkFlag = 0;
    if (blockType == fr::kBlockOutput) {
        linkFlag = IsLinkGroupShared(channel);
        if (fromLive) {
            if (g_presetLocked) {
                if (channel == 0) {
                    // The whole field is zeroed first, so a password shorter than it ends in zeros
                    // instead of old image bytes; a longer one is cut at kLockPasswordChars.
                    std::fill_n(payload.begin() + kLockPasswordByte, kLockPasswordChars, std::uint8_t { 0 });
                    const std::string& password = g_presetPassword;
                    for (std::size_t i = 0; i < kLockPasswordChars && i < password.size(); ++i)
                        payload[kLockPasswordByte + i] = static_cast<std::uint8_t>(password[i]);
                }
                // The order matters: the password is put in before this so that it travels
                // scrambled, and the marker after it so that scrambling can't alter it.
                dsplink::scrambleBytes(payload, dsplink::outputScrambleMask());
                if (channel == 0)
                    payload[kLockMarkerByte] = kLockedMarker; // the marker travels in clear
            } else if (g_unlockPending && channel == 0) {
                // Reached when the preset isn't locked, so the block goes out unscrambled and the
                // marker alone is changed.
                payload[kLockMarkerByte] = kUnlockedMarker;
            }
        }
    }
    // Set when the packet is built, not when it is sent. Mic and effect blocks and stored images
    // leave the flag alone.
    if (fromLive && (blockType == fr::kBlockMusic || blockType == fr::kBlockOutput))
        g_dataModified = 1;
    return finish(makeHeader(fr::kCommandWrite, preset, blockType, channel, 0, linkFlag, payload.size()), payload);
}

std::unique_ptr<CSendData> BuildReadRequest(int preset, int blockType, int channel, bool intoLive)
{
    std::lock_guard lock(g_sendLock);
    BlockPlace place;
    if (!validPreset(preset) || (blockType != fr::kBlockMusic && blockType != fr::kBlockOutput)
        || !placeOf(blockType, channel, place))
        return refuse("BuildReadRequest", preset, blockType, channel);
    // Preset 3 with intoLive gives 0, without it kStoredBlockSelector. Preset 0 gives
    // kStoredBlockSelector either way.
    const int selector = (intoLive && preset != 0) ? 0 : fr::kStoredBlockSelector;
    const std::array<std::uint8_t, fr::kSystemBlockBytes> zeros {};
    return finish(makeHeader(fr::kCommandRead, preset, blockType, channel, selector, 0, zeros.size()), zeros);
}

std::unique_ptr<CSendData> BuildSystemReadRequest(int item, int preset)
{
    std::lock_guard lock(g_sendLock);
    // The item lands in one header byte, so a value above 0xFF would be cut to a different item.
    if (!validPreset(preset) || item < 0 || item > 0xFF)
        return refuse("BuildSystemReadRequest", item, preset, 0);
    const std::array<std::uint8_t, fr::kSystemBlockBytes> zeros {};
    return finish(makeHeader(fr::kCommandRead, preset, fr::kBlockSystem, item, 0, 0, zeros.size()), zeros);
}

std::unique_ptr<CSendData> BuildSystemWritePacket(int item, int preset)
{
    std::lock_guard lock(g_sendLock);
    if (!validPreset(preset))
        return refuse("BuildSystemWritePacket", item, preset, 0);
    std::vector<std::uint8_t> payload;
    switch (item) {
    case fr::kSysPresetName: {
        // The name comes from the image of the preset asked for, and a zero byte is added, so the
        // payload is kNameReplyBytes + 1 long.
        const std::uint8_t* image = preset == 0 ? liveImageBytes() : storedImageBytes(preset);
        payload.assign(image + kNameOffset, image + kNameOffset + fr::kNameReplyBytes);
        payload.push_back(0);
        break;
    }
    case fr::kSysSourceSet:
        payload.assign(std::begin(g_pcSourceSet), std::begin(g_pcSourceSet) + fr::kSystemBlockBytes);
        break;
    case fr::kSysSystemData:
        payload.assign(std::begin(g_systemData), std::begin(g_systemData) + fr::kSystemBlockBytes);
        break;
    case fr::kSysSpeakerTypesLow:
        payload.assign(std::begin(g_systemSpkType), std::begin(g_systemSpkType) + fr::kSystemBlockBytes);
        break;
    case fr::kSysSpeakerTypesHigh:
        // The second half of the table, so g_systemSpkType must hold at least two system blocks.
        payload.assign(std::begin(g_systemSpkType) + fr::kSystemBlockBytes,
            std::begin(g_systemSpkType) + 2 * fr::kSystemBlockBytes);
        break;
    case fr::kSysCurrentPreset:
        payload.push_back(static_cast<std::uint8_t>(g_currentPreset));
        break;
    case fr::kSysModeTable:
        payload.assign(std::begin(g_soundDelayField), std::begin(g_soundDelayField) + fr::kModeTableBytes);
        break;
    case fr::kSysFactoryDefaults:
    case fr::kSysFactoryReset:
        payload.assign(fr::kSystemBlockBytes, 0);
        break;
    default:
        return refuse("BuildSystemWritePacket", item, preset, 0);
    }
    return finish(makeHeader(fr::kCommandWrite, preset, fr::kBlockSystem, item, 0, 0, payload.size()), payload);
}

// The builders called here take the lock themselves. PendingKind::None falls out of the switch to
// nullptr without the report that refuse makes.
std::unique_ptr<CSendData> BuildPacketFor(const PendingWrite& pending)
{
    switch (pending.kind) {
    case PendingKind::StatusRequest:
        return BuildItemWritePacket(fr::kStatusRequestSelector, 0, 0);
    case PendingKind::ItemWrite:
        return BuildItemWritePacket(pending.blockType, pending.channel, pending.item);
    case PendingKind::SystemWrite:
        return BuildSystemWritePacket(pending.item, pending.preset);
    case PendingKind::BlockWrite:
        // With both flags true the live image supplies the block, except for the effect block,
        // which is read from the stored image of pending.preset; that preset must not be 0 then.
        return BuildBlockWritePacket(pending.preset, pending.blockType, pending.channel, true, true);
    case PendingKind::None:
        break;
    }
    return nullptr;
}
