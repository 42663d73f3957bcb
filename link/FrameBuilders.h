#pragma once
// The frame builders: each turns a piece of the parameter image or a system value
// into a finished request frame in a new packet. They read the live image, the six
// stored preset images and the system byte blocks and never change them.
//
// Every builder takes g_sendLock itself (the lock is recursive, so callers that
// already hold it for a batch are fine). Each returns a new packet, or nullptr for
// arguments no frame exists for (a programming error, reported); the same packet is
// remembered, not owned, in g_lastBuiltPacket.

#include "link/CSendData.h"
#include "model/PendingWrite.h"

#include <cstdint>
#include <memory>
#include <span>

// The packet the builders made last. Not owning: once queued, the queue may delete
// it; compare it, never dereference it unless it is known to be queued.
extern CSendData* g_lastBuiltPacket;

// One 8-byte item of the live image (block type 1, 2, 3 or 4), or with blockType 7
// the status request (read of system item 3).
std::unique_ptr<CSendData> BuildItemWritePacket(int blockType, int channel, int item);
// A whole block: from the live image (useLive) or from stored preset `preset` (1..6),
// sent as stored; the effect block comes from the stored image with useStoredEffect.
std::unique_ptr<CSendData> BuildBlockWritePacket(
    int preset, int blockType, int channel, bool useLive, bool useStoredEffect = false);
// A read of a whole music-input or output block of `preset`; intoLive makes the
// answer for a stored preset land in the live image.
std::unique_ptr<CSendData> BuildReadRequest(int preset, int blockType, int channel, bool intoLive);
std::unique_ptr<CSendData> BuildSystemReadRequest(int item, int preset);
std::unique_ptr<CSendData> BuildSystemWritePacket(int item, int preset);
// The write (or status request) of what the change polling or an item writer found.
// nullptr for PendingKind::None.
std::unique_ptr<CSendData> BuildPacketFor(const PendingWrite& pending);

// Fills `frame` (payload.size() + 16 bytes): sync, start, header bytes 4..13 from
// `header`, payload, checksum at length - 2 and the end byte at length - 1.
void FinishFrame(std::span<std::uint8_t> frame, std::span<const std::uint8_t, dsplink::frame::kHeaderSize> header,
    std::span<const std::uint8_t> payload);
