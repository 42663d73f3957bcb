#pragma once
// Sends that go through the data objects rather than whole images: a channel sent
// again whole, an output switched off on the device only, and speaker-type changes.
// Each pushes its packets under g_sendLock in one go, so they stay together in the
// queue. User-interface thread only.

#include "link/BulkTransfer.h"

class CKTV_Data;

namespace dsplink {

class ChannelResend {
public:
    ChannelResend(BulkTransfer& bulk, CKTV_Data& data);

    // Music input 0..3: off, the whole block, back on; muted around it.
    void ResendInputChannel(int input);
    // Output 0..11 the same way, without muting.
    void ResendOutputChannel(int output);
    // As ResendOutputChannel, for callers that hold g_sendLock.
    void ResendOutputChannelNoLock(int output);
    // Switches one output off on the device only; the model keeps it on, and the
    // device stays off until the next write of the output's basic item or block.
    void SendOutputOff(int output);
    // all = 0: output `output` takes its assigned speaker type (and that type's
    // crossover) and, when connected, the speaker types and its crossover go out;
    // all = 1: the speaker types and every output's crossover go out.
    void SendSpeakerTypeChange(int output, int all, int assignedType);

private:
    void add(std::unique_ptr<CSendData> packet);

    BulkTransfer& m_bulk;
    CKTV_Data& m_data;
};

} // namespace dsplink
