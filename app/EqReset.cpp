/*
 * Puts equaliser bands back to their standard settings in the model and passes the result to the
 * device when one is connected. EqReset works on CKTV_Data and reaches the device only through
 * EqResetLink, which BulkEqResetLink forwards to the bulk transfer. Offline, the bands are reset
 * but no image is filled and nothing is queued.
 */
#include "app/EqReset.h"

#include "link/BulkTransfer.h"
#include "link/FrameBuilders.h"
#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"

#include <mutex>

bool BulkEqResetLink::Connected() const
{
    return m_bulk.IsConnected();
}

void BulkEqResetLink::MuteAroundBulk(int restore)
{
    m_bulk.MuteAroundBulk(restore);
}

void BulkEqResetLink::QueueBlock(int blockType, int channel)
{
    m_bulk.link().command().AddCommand(BuildBlockWritePacket(0, blockType, channel, true));
}

EqReset::EqReset(CKTV_Data& data, EqResetLink& link)
    : m_data(data)
    , m_link(link)
{
}

// Takes no lock itself; ResetCurrentOutputEq calls it with g_sendLock held.
void EqReset::ResetOutputChannelEq(int output)
{
    if (output < 0 || output >= kOutputs)
        return;
    CKTV_OutData* out = m_data.GetOutData(output);
    if (out == nullptr)
        return;
    for (int i = 0; i < kIso31Bands; ++i)
        if (CFilter* band = out->GetBand(i))
            band->Reset(g_iso31Freqs[static_cast<std::size_t>(i)]);
    if (m_link.Connected()) {
        // The queued block is built from the live image, so the image must be filled first or the
        // old bands would be sent.
        out->FillImage();
        m_link.QueueBlock(kBlockOutput, output);
    }
}

void EqReset::ResetCurrentOutputEq(const std::function<void()>& refreshPage)
{
    {
        std::lock_guard lock(g_sendLock);
        // Read once under the lock, so the mute, the group lookup and the resets all concern the
        // same output.
        const int current = g_curOutput;
        if (current >= 0 && current < kOutputs) {
            m_link.MuteAroundBulk(0);
            ResetOutputChannelEq(current);
            // With link groups 1, 2, 1 and output 0 current, outputs 0 and 2 are reset and output
            // 1 is left alone.
            const int group = g_linkGroup[static_cast<std::size_t>(current)];
            for (int k = 0; k < kOutputs; ++k)
                if (k != current && g_linkGroup[static_cast<std::size_t>(k)] == group)
                    ResetOutputChannelEq(k);
            m_link.MuteAroundBulk(1);
        }
    }
    if (refreshPage)
        refreshPage();
}

void EqReset::ResetInputEq(int input)
{
    if (input < 0 || input >= kMusicInputs)
        return;
    std::lock_guard lock(g_sendLock);
    CMusic_InData* in = m_data.GetMusicIn(input);
    if (in == nullptr)
        return;
    for (int i = 0; i < kIso31Bands; ++i) {
        // From index kEqBands15 on, the ISO table is read at the same index, not from its start.
        const int hz
            = i < kEqBands15 ? g_eqBandFreqs15[static_cast<std::size_t>(i)] : g_iso31Freqs[static_cast<std::size_t>(i)];
        if (CFilter* band = in->GetBand(i))
            band->Reset(hz);
    }
    if (m_link.Connected()) {
        m_link.MuteAroundBulk(0);
        in->FillImage();
        m_link.QueueBlock(kBlockMusicInput, input);
        m_link.MuteAroundBulk(1);
    }
}
