#pragma once
// Cuts a loaded firmware image into firmware packets, a few at a time: whenever
// the command queue is empty during an update the firmware write asks for the
// next ones (NextFirmwarePacket), so the queue never holds more than three of them
// and the DSP image never becomes thousands of heap packets at once.
//
// Packet order: probe, HEXApply (0x36), then for a DSP image IAP_DSP_REQUEST_INFO
// (0x3A) and the DSP data packets (0x3B), then for an MCU image HEXStart (0x37) and
// the HEXData packets (0x38), and last HEXEnd (0x39) with the MCU checksum.
//
// Not thread-safe by itself: the owner calls it under g_sendLock.

#include "link/CKTVCommand.h"
#include "link/CSendData.h"
#include "link/FirmwareImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dsplink {

// Firmware command codes (the system item byte of a block type 9 write).
constexpr std::uint8_t kFwProbe = 0xFF;
constexpr std::uint8_t kFwApply = 0x36; // HEXApply: the device restarts into its loader
constexpr std::uint8_t kFwMcuStart = 0x37; // HEXStart
constexpr std::uint8_t kFwMcuData = 0x38; // HEXData
constexpr std::uint8_t kFwEnd = 0x39; // HEXEnd
constexpr std::uint8_t kFwDspRequestInfo = 0x3A; // IAP_DSP_REQUEST_INFO: the device erases
constexpr std::uint8_t kFwDspData = 0x3B;
constexpr std::uint8_t kFwDspEndInfo = 0x3C; // IAP_DSP_END_INF: known to the progress step only

constexpr std::size_t kFwProbePayload = 48;
constexpr std::size_t kFwControlPayload = 16; // 0x36 and 0x3A: zero bytes
constexpr std::size_t kFwDataPayload = 48; // 0x3B and 0x38
constexpr std::size_t kFwDspAddressBytes = 4;
constexpr std::size_t kFwDspChunk = kFwDataPayload - kFwDspAddressBytes; // 44 image bytes
constexpr std::size_t kFwMcuChunk = kFwDataPayload; // 48 image bytes
constexpr std::uint8_t kFwMcuPad = 0xFF;
constexpr std::size_t kFwEndPayload = 1;
// The link flag of firmware frames (the device ignores it there).
constexpr std::uint8_t kFwLinkFlag = 0;

// The firmware-entry pattern: a pair of bytes the device's loader recognises,
// repeated over the probe's payload and over whole HID reports.
constexpr std::array<std::uint8_t, 2> kFirmwareEntryPattern { 0xA5, 0x5A };

// DSP packet states (g_dspPacketState).
constexpr int kDspStateStart = 0;
constexpr int kDspStateData = 1;
constexpr int kDspStateEnd = 2;
constexpr int kDspStateMcuFollows = 3;
constexpr int kDspStateDone = 4;
// MCU packet states (g_mcuPacketState).
constexpr int kMcuStateApply = 0;
constexpr int kMcuStateStart = 1;
constexpr int kMcuStateData = 2;
constexpr int kMcuStateEnd = 3;
constexpr int kMcuStateDone = 4;

// A finished firmware packet: block type 9 write with `code` in the item byte.
std::unique_ptr<CSendData> BuildFirmwarePacket(
    std::uint8_t code, std::span<const std::uint8_t> payload, int progressIndex);
// `report` (65 bytes): report id 0, then the entry pattern over bytes 1..64.
void FillFirmwareEntryReport(std::span<std::uint8_t> report);

class FirmwarePacketizer {
public:
    // Takes a loaded image; the packet state starts over (probe first).
    void Reset(FirmwareImage image);
    // Forgets everything: NextFirmwarePacket queues nothing.
    void Clear();

    // Queues the next packet or packets; call only with an empty queue.
    void NextFirmwarePacket(CKTVCommand& queue);
    void BuildFirmwareProbePacket(CKTVCommand& queue);
    void BuildDspImagePackets(CKTVCommand& queue);
    void BuildMcuImagePackets(CKTVCommand& queue);

    bool DspImagePresent() const { return m_dspPresent; }
    bool McuImagePresent() const { return m_mcuPresent; }
    std::uint8_t McuChecksum() const { return m_mcuChecksum; }
    std::size_t DspBytesLeft() const { return m_dspImage.size() - m_dspTaken; }
    std::size_t McuBytesLeft() const { return m_mcuImage.size() - m_mcuTaken; }
    int DspPacketState() const { return m_dspPacketState; }
    int McuPacketState() const { return m_mcuPacketState; }
    std::uint32_t DspAddress() const { return m_dspAddress; }
    bool ProbePending() const { return m_probePending; }

private:
    // Adds one packet, numbered within the current call.
    void queuePacket(CKTVCommand& queue, std::uint8_t code, std::span<const std::uint8_t> payload);
    void queueEnd(CKTVCommand& queue);

    // The images; packets take bytes from their fronts (the taken count moves on).
    std::vector<std::uint8_t> m_dspImage;
    std::vector<std::uint8_t> m_mcuImage;
    std::size_t m_dspTaken = 0;
    std::size_t m_mcuTaken = 0;
    std::uint8_t m_mcuChecksum = kMcuChecksumSeed;
    bool m_dspPresent = false;
    bool m_mcuPresent = false;
    int m_dspPacketState = kDspStateStart;
    int m_mcuPacketState = kMcuStateApply;
    std::uint32_t m_dspAddress = 0;
    bool m_probePending = false;
    int m_callCounter = 0; // progress index within one call
};

} // namespace dsplink
