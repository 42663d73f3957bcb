#pragma once
// The one frame layout the device speaks on every transport (USB HID reports, TCP,
// serial). Requests and replies share it; only the meaning of a few bytes differs.
//
// Request on the wire (n = payload length, frame = n + 16 bytes):
//   0..2   sync 84 84 84        3  start EE
//   4      command (A1 write, A2 read)
//   5      device address       6  preset (0 live, 1..6 stored)
//   7      block type           8  channel, or the system item for block type 9
//   9      item number (0x77 / 0 selector in block reads)
//   10     link flag            11 reserved 0
//   12..13 payload length, little-endian
//   14..   payload, then the XOR of bytes 4 .. 13+n, then AA
//
// Replies have the same shape; the parser counts their bytes from the start byte
// (R[k] is wire byte k + 3) and byte 4 (R[1]) carries the reply type.

#include "link/Transport.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dsplink::frame {

constexpr std::uint8_t kSyncByte = 0x84;
constexpr int kSyncBytesNeeded = 3;
constexpr std::uint8_t kStartByte = 0xEE;
constexpr std::uint8_t kEndByte = 0xAA;

constexpr std::uint8_t kCommandWrite = 0xA1;
constexpr std::uint8_t kCommandRead = 0xA2;
// The device address of every frame (one device per link).
constexpr std::uint8_t kDeviceAddress = 1;

// Request offsets (from the first sync byte).
constexpr std::size_t kOffStart = 3;
constexpr std::size_t kOffCommand = 4;
constexpr std::size_t kOffAddress = 5;
constexpr std::size_t kOffPreset = 6;
constexpr std::size_t kOffBlockType = 7;
constexpr std::size_t kOffChannel = 8;
constexpr std::size_t kOffItem = 9;
constexpr std::size_t kOffLinkFlag = 10;
constexpr std::size_t kOffReserved = 11;
constexpr std::size_t kOffLengthLow = 12;
constexpr std::size_t kOffLengthHigh = 13;
constexpr std::size_t kHeaderSize = 14;
// Header, checksum and end byte around the payload.
constexpr std::size_t kFrameOverhead = 16;

// Block types.
constexpr std::uint8_t kBlockMic = 1;
constexpr std::uint8_t kBlockEffect = 2;
constexpr std::uint8_t kBlockMusic = 3;
constexpr std::uint8_t kBlockOutput = 4;
constexpr std::uint8_t kBlockSystem = 9;

// Payload sizes of whole-block writes and replies.
constexpr std::size_t kMicBlockBytes = 112;
constexpr std::size_t kEffectBlockSentBytes = 96; // the effect block travels without its tail
constexpr std::size_t kMusicBlockBytes = 288;
constexpr std::size_t kOutputBlockBytes = 296;
constexpr std::size_t kItemBytes = 8;
constexpr int kMusicChannels = 4;
constexpr int kOutputChannels = 12;
constexpr int kStoredPresets = 6;

// Item byte of a block read whose answer belongs to a stored preset image ('w').
constexpr std::uint8_t kStoredBlockSelector = 0x77;
// The selector of BuildItemWritePacket that builds the status request.
constexpr int kStatusRequestSelector = 7;

// System items (block type 9; the item travels in the channel byte).
constexpr std::uint8_t kSysPresetName = 0;
constexpr std::uint8_t kSysSourceSet = 2;
constexpr std::uint8_t kSysStatus = 3;
constexpr std::uint8_t kSysVersion = 4;
constexpr std::uint8_t kSysSystemData = 5;
constexpr std::uint8_t kSysSpeakerTypesLow = 6; // outputs 1..8
constexpr std::uint8_t kSysSpeakerTypesHigh = 7; // outputs 9..12
constexpr std::uint8_t kSysCurrentPreset = 52;
constexpr std::uint8_t kSysModeTable = 64;
constexpr std::uint8_t kSysFactoryDefaults = 65; // a long command
constexpr std::uint8_t kSysFactoryReset = 96;
constexpr std::uint8_t kSysHandshake = 0xCC;

constexpr std::size_t kNameWriteBytes = 16; // 15 characters and a 0
constexpr std::size_t kNameReplyBytes = 15;
constexpr std::size_t kNameKeptChars = 13; // what a name reply keeps
constexpr std::size_t kSystemBlockBytes = 8; // items 2, 5, 6, 7, 65, 96 and read payloads
constexpr std::size_t kVersionBytes = 11;
constexpr std::size_t kStatusValues = 35;
constexpr std::size_t kModeTableBytes = 98;

// Reply types (R[1]).
constexpr std::uint8_t kReplyAck = 'Q';
constexpr std::uint8_t kReplyReject = 'R';
constexpr std::uint8_t kReplyData = 'S';

// Reply byte positions, counted from the start byte.
constexpr std::size_t kRType = 1;
constexpr std::size_t kRAddress = 2;
constexpr std::size_t kRPreset = 3;
constexpr std::size_t kRBlockType = 4;
constexpr std::size_t kRChannel = 5;
constexpr std::size_t kRSubId = 6;
constexpr std::size_t kRLengthLow = 9;
constexpr std::size_t kRLengthHigh = 10;
constexpr std::size_t kRData = 11;
// Reply bytes around the data, counted from the start byte (start, 10 header bytes,
// checksum, end).
constexpr std::size_t kReplyOverhead = 13;
// The parser's frame buffer; a reply longer than this is never assembled.
constexpr std::size_t kReplyBufferSize = 400;

// HID: report id 0, then 64 frame bytes.
constexpr std::size_t kHidReportBytes = dsplink::kHidReportSize;
constexpr std::size_t kHidPieceBytes = kHidReportBytes - 1;
constexpr std::uint8_t kHidReportId = 0;

// XOR of bytes[first .. last] (both included).
std::uint8_t frameChecksum(std::span<const std::uint8_t> bytes, std::size_t first, std::size_t last);

// The header fields of one frame, as the builders fill them and the fake device
// reads them back.
struct FrameHeader {
    std::uint8_t command = 0;
    std::uint8_t address = kDeviceAddress;
    std::uint8_t preset = 0;
    std::uint8_t blockType = 0;
    std::uint8_t channel = 0;
    std::uint8_t item = 0;
    std::uint8_t linkFlag = 0;
    bool operator==(const FrameHeader&) const = default;
};

// A complete frame: sync, start, header, payload, checksum, end. Used for requests
// (command byte) and replies (reply type in the same place).
std::vector<std::uint8_t> makeFrame(const FrameHeader& header, std::span<const std::uint8_t> payload);

// A reply as the device sends it.
std::vector<std::uint8_t> makeReply(std::uint8_t type, std::uint8_t preset, std::uint8_t blockType,
    std::uint8_t channel, std::uint8_t subId, std::span<const std::uint8_t> data = {});

// Checks a complete frame on the wire (sync, start, length, checksum, end) and
// returns its header and payload; false when it is not a well-formed frame.
bool parseFrame(std::span<const std::uint8_t> bytes, FrameHeader& header, std::vector<std::uint8_t>& payload);

// Declared payload length of a frame whose first 14 bytes are present.
inline std::size_t declaredLength(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::size_t>(bytes[kOffLengthLow]) | (static_cast<std::size_t>(bytes[kOffLengthHigh]) << 8);
}

} // namespace dsplink::frame
