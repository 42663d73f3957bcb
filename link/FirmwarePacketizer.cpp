/*
 * Turns a loaded firmware image into framed packets in the command queue, one step per call of
 * NextFirmwarePacket. Reset takes the images and arms the probe; later calls send the probe, then
 * DSP pieces, then MCU pieces. Each part keeps its place in a packet state and a taken count, and
 * one call can pass through several states. Both parts can close through queueEnd, but when MCU
 * bytes wait behind a DSP image the end packet is left to the MCU part.
 */
#include "link/FirmwarePacketizer.h"

#include "link/DeviceFrame.h"
#include "link/FrameBuilders.h"

#include <algorithm>

namespace dsplink {
namespace fr = dsplink::frame;

std::unique_ptr<CSendData> BuildFirmwarePacket(
    std::uint8_t code, std::span<const std::uint8_t> payload, int progressIndex)
{
    std::array<std::uint8_t, fr::kHeaderSize> header {};
    header[0] = header[1] = header[2] = fr::kSyncByte;
    header[fr::kOffStart] = fr::kStartByte;
    header[fr::kOffCommand] = fr::kCommandWrite;
    header[fr::kOffAddress] = fr::kDeviceAddress;
    header[fr::kOffPreset] = 0;
    header[fr::kOffBlockType] = fr::kBlockSystem;
    header[fr::kOffChannel] = code;
    header[fr::kOffItem] = 0;
    header[fr::kOffLinkFlag] = kFwLinkFlag;
    header[fr::kOffReserved] = 0;
    header[fr::kOffLengthLow] = static_cast<std::uint8_t>(payload.size() & 0xFF);
    header[fr::kOffLengthHigh] = static_cast<std::uint8_t>((payload.size() >> 8) & 0xFF);

    std::vector<std::uint8_t> frame(payload.size() + fr::kFrameOverhead);
    FinishFrame(frame, header, payload);
    auto packet = std::make_unique<CSendData>();
    // The length is read before the move, since the vector's size can't be relied on afterwards.
    const int length = static_cast<int>(frame.size());
    packet->SetData(std::move(frame));
    packet->SetLength(length);
    packet->SetCommand(code);
    packet->SetProgressIndex(progressIndex);
    return packet;
}

void FillFirmwareEntryReport(std::span<std::uint8_t> report)
{
    if (report.empty())
        return;
    report[0] = fr::kHidReportId;
    // Byte 0 holds the report id, so the pattern is counted from i - 1: byte 1 gets 0xA5, byte 2
    // gets 0x5A, and byte 64 of a 65-byte report gets 0x5A.
    for (std::size_t i = 1; i < report.size(); ++i)
        report[i] = kFirmwareEntryPattern[(i - 1) % kFirmwareEntryPattern.size()];
}

void FirmwarePacketizer::Reset(FirmwareImage image)
{
    m_dspImage = std::move(image.dsp);
    m_mcuImage = std::move(image.mcu);
    m_dspTaken = 0;
    m_mcuTaken = 0;
    m_dspPresent = image.dspPresent;
    m_mcuPresent = image.mcuPresent;
    m_mcuChecksum = image.mcuChecksum;
    m_dspPacketState = kDspStateStart;
    m_dspAddress = 0;
    // After a DSP image the MCU part sends no HEXApply of its own.
    m_mcuPacketState = m_dspPresent ? kMcuStateStart : kMcuStateApply;
    m_probePending = true;
}

void FirmwarePacketizer::Clear()
{
    Reset(FirmwareImage {});
    // Reset arms the probe even for an empty image, so the flag is dropped after it, not before.
    m_probePending = false;
}

void FirmwarePacketizer::queuePacket(CKTVCommand& queue, std::uint8_t code, std::span<const std::uint8_t> payload)
{
    // Counts up before use, so the packets of one call are numbered from 1 and stay distinct from
    // the probe's 0.
    queue.AddCommand(BuildFirmwarePacket(code, payload, ++m_callCounter));
}

void FirmwarePacketizer::queueEnd(CKTVCommand& queue)
{
    const std::array<std::uint8_t, kFwEndPayload> payload { m_mcuChecksum };
    queuePacket(queue, kFwEnd, payload);
}

void FirmwarePacketizer::NextFirmwarePacket(CKTVCommand& queue)
{
    m_callCounter = 0;
    if (m_probePending) {
        BuildFirmwareProbePacket(queue);
        m_probePending = false;
    } else if (DspBytesLeft() > 0) {
        BuildDspImagePackets(queue);
    } else if (McuBytesLeft() > 0 || m_mcuPacketState == kMcuStateData) {
        // An MCU image of only its header still owes its one padded data packet.
        BuildMcuImagePackets(queue);
    }
}

void FirmwarePacketizer::BuildFirmwareProbePacket(CKTVCommand& queue)
{
    std::array<std::uint8_t, kFwProbePayload> payload {};
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = kFirmwareEntryPattern[i % kFirmwareEntryPattern.size()];
    // No progress index: the probe is never answered.
    queue.AddCommand(BuildFirmwarePacket(kFwProbe, payload, 0));
}

void FirmwarePacketizer::BuildDspImagePackets(CKTVCommand& queue)
{
    // The states are tested one after another rather than in a switch, so the first call queues
    // both control packets and the first data packet together.
    if (m_dspPacketState == kDspStateStart) {
        const std::array<std::uint8_t, kFwControlPayload> zeros {};
        queuePacket(queue, kFwApply, zeros);
        queuePacket(queue, kFwDspRequestInfo, zeros);
        m_dspPacketState = kDspStateData;
    }
    if (m_dspPacketState == kDspStateData) {
        // Read before m_dspTaken moves, because the test below asks whether this chunk was the
        // last. 100 image bytes go out as 44 at address 0, 44 at address 44 and 12 at address 88,
        // the last followed by 32 zero bytes.
        const std::size_t left = DspBytesLeft();
        std::array<std::uint8_t, kFwDataPayload> payload {};
        // The address goes low byte first: 308 (0x134) becomes 34 01 00 00.
        for (std::size_t i = 0; i < kFwDspAddressBytes; ++i)
            payload[i] = static_cast<std::uint8_t>((m_dspAddress >> (8 * i)) & 0xFF);
        const std::size_t take = std::min(left, kFwDspChunk);
        std::copy_n(
            m_dspImage.begin() + static_cast<std::ptrdiff_t>(m_dspTaken), take, payload.begin() + kFwDspAddressBytes);
        m_dspTaken += take;
        queuePacket(queue, kFwDspData, payload);
        if (left > kFwDspChunk) {
            m_dspAddress += static_cast<std::uint32_t>(kFwDspChunk);
        } else {
            // With MCU bytes still to send, the new state matches no branch here, so no end packet
            // goes out between the two images.
            m_dspPacketState = McuBytesLeft() > 0 ? kDspStateMcuFollows : kDspStateEnd;
        }
    }
    if (m_dspPacketState == kDspStateEnd) {
        queueEnd(queue);
        m_dspPacketState = kDspStateDone;
    }
}

void FirmwarePacketizer::BuildMcuImagePackets(CKTVCommand& queue)
{
    if (m_mcuPacketState == kMcuStateApply) {
        const std::array<std::uint8_t, kFwControlPayload> zeros {};
        queuePacket(queue, kFwApply, zeros);
        m_mcuPacketState = kMcuStateStart;
    }
    if (m_mcuPacketState == kMcuStateStart) {
        std::array<std::uint8_t, kMcuHeaderBytes> header {};
        const std::size_t take = std::min(McuBytesLeft(), kMcuHeaderBytes);
        std::copy_n(m_mcuImage.begin() + static_cast<std::ptrdiff_t>(m_mcuTaken), take, header.begin());
        m_mcuTaken += take;
        queuePacket(queue, kFwMcuStart, header);
        m_mcuPacketState = kMcuStateData;
    }
    if (m_mcuPacketState == kMcuStateData) {
        const std::size_t left = McuBytesLeft();
        std::array<std::uint8_t, kFwDataPayload> payload {};
        // Filled first and then overwritten from the front, so a short last chunk is padded: 4
        // remaining bytes leave 44 pad bytes.
        payload.fill(kFwMcuPad);
        const std::size_t take = std::min(left, kFwMcuChunk);
        std::copy_n(m_mcuImage.begin() + static_cast<std::ptrdiff_t>(m_mcuTaken), take, payload.begin());
        m_mcuTaken += take;
        queuePacket(queue, kFwMcuData, payload);
        // Tests the count from before the copy: exactly 48 bytes left end the image here, with no
        // extra packet of padding.
        if (left <= kFwMcuChunk)
            m_mcuPacketState = kMcuStateEnd;
    }
    if (m_mcuPacketState == kMcuStateEnd) {
        queueEnd(queue);
        m_mcuPacketState = kMcuStateDone;
    }
}

} // namespace dsplink
