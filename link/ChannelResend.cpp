/*
 * Channel resends and speaker-type changes become packets on the link's command queue, built from
 * the model objects as they stand at the call. A whole resend lowers the model's enable flag just
 * long enough to build the "off" packet and the block, then puts the saved value back and writes
 * the basic item again. Without a connection nothing is queued, though a single speaker-type
 * assignment still reaches the model.
 */
#include "link/ChannelResend.h"

#include "link/FrameBuilders.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"

#include <mutex>

namespace dsplink {

using namespace dsplink::frame;

ChannelResend::ChannelResend(BulkTransfer& bulk, CKTV_Data& data) : m_bulk(bulk), m_data(data) {}

void ChannelResend::add(std::unique_ptr<CSendData> packet) { m_bulk.link().command().AddCommand(std::move(packet)); }

void ChannelResend::ResendInputChannel(int input)
{
    if (!m_bulk.IsConnected() || input < 0 || input >= kMusicChannels)
        return;
    std::lock_guard lock(g_sendLock);
    CMusic_InData* in = m_data.GetMusicIn(input);
    m_bulk.MuteAroundBulk(0);
    const int on = in->GetEnable();
    in->SetEnable(0);
    // Cleared after each SetEnable, so the temporary value leaves no change mark behind.
    in->SetBasicChanged(0);
    add(BuildPacketFor(in->WriteBasicItem()));
    // The image is filled while enable is still 0, and before the block packet is built, because
    // that call gets only the block and channel number, not the object.
    in->FillImage();
    add(BuildBlockWritePacket(0, kBlockMusic, input, true));
    // The saved value returns rather than a plain 1: an input that was off before is sent as off
    // again.
    in->SetEnable(on);
    in->SetBasicChanged(0);
    add(BuildPacketFor(in->WriteBasicItem()));
    m_bulk.MuteAroundBulk(1);
}

void ChannelResend::ResendOutputChannel(int output)
{
    std::lock_guard lock(g_sendLock);
    ResendOutputChannelNoLock(output);
}

void ChannelResend::ResendOutputChannelNoLock(int output)
{
    if (!m_bulk.IsConnected() || output < 0 || output >= kOutputChannels)
        return;
    CKTV_OutData* out = m_data.GetOutData(output);
    const int on = out->GetEnable();
    out->SetEnable(0);
    out->SetBasicChanged(0);
    add(BuildPacketFor(out->WriteBasicItem()));
    out->FillImage();
    add(BuildBlockWritePacket(0, kBlockOutput, output, true));
    out->SetEnable(on);
    out->SetBasicChanged(0);
    add(BuildPacketFor(out->WriteBasicItem()));
}

void ChannelResend::SendOutputOff(int output)
{
    if (!m_bulk.IsConnected() || output < 0 || output >= kOutputChannels)
        return;
    std::lock_guard lock(g_sendLock);
    CKTV_OutData* out = m_data.GetOutData(output);
    const int on = out->GetEnable();
    out->SetEnable(0);
    out->SetBasicChanged(0);
    add(BuildPacketFor(out->WriteBasicItem()));
    // No packet follows this restore, which is what lets model and device differ.
    out->SetEnable(on);
    out->SetBasicChanged(0);
}

void ChannelResend::SendSpeakerTypeChange(int output, int all, int assignedType)
{
    std::lock_guard lock(g_sendLock);
    if (all == 0) {
        if (output < 0 || output >= kOutputChannels)
            return;
        CKTV_OutData* out = m_data.GetOutData(output);
        // Set before the connection test, so the choice is kept offline too; the crossover item
        // further down is built from the output after this change.
        out->SetSpeakerType(assignedType);
        if (!m_bulk.IsConnected())
            return;
        m_bulk.MuteAroundBulk(0);
        add(BuildSystemWritePacket(kSysSpeakerTypesLow, 0));
        add(BuildSystemWritePacket(kSysSpeakerTypesHigh, 0));
        add(BuildPacketFor(out->WriteCrossoverItem()));
        m_bulk.MuteAroundBulk(1);
        return;
    }
    // From here `output` and `assignedType` are not used: what goes out is what the outputs
    // already hold. With outputs 0..11 that makes 2 + 12 = 14 packets between the two mute calls.
    if (!m_bulk.IsConnected())
        return;
    m_bulk.MuteAroundBulk(0);
    add(BuildSystemWritePacket(kSysSpeakerTypesLow, 0));
    add(BuildSystemWritePacket(kSysSpeakerTypesHigh, 0));
    for (int ch = 0; ch < kOutputChannels; ++ch)
        add(BuildPacketFor(m_data.GetOutData(ch)->WriteCrossoverItem()));
    m_bulk.MuteAroundBulk(1);
}

} // namespace dsplink
