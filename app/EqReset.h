#pragma once
// The equaliser resets the output and input pages ask the main view for: every
// band back to its standard frequency, 1.17 octaves, 0 dB and switched off. When a
// device is connected the reset blocks are queued whole, between one mute of the
// master and its restore, so the listener hears no half-reset channel.

#include <functional>

class CKTV_Data;

namespace dsplink {
class BulkTransfer;
}

// What a reset needs of the device link; the view's BulkTransfer gives it.
class EqResetLink {
public:
    virtual ~EqResetLink() = default;
    virtual bool Connected() const = 0;
    // MuteAroundBulk(0) mutes the master, (1) restores it.
    virtual void MuteAroundBulk(int restore) = 0;
    // Queues the whole block (type 3 music input, 4 output) of the live image.
    virtual void QueueBlock(int blockType, int channel) = 0;
};

// EqResetLink over the view's BulkTransfer.
class BulkEqResetLink : public EqResetLink {
public:
    explicit BulkEqResetLink(dsplink::BulkTransfer& bulk)
        : m_bulk(bulk)
    {
    }
    bool Connected() const override;
    void MuteAroundBulk(int restore) override;
    void QueueBlock(int blockType, int channel) override;

private:
    dsplink::BulkTransfer& m_bulk;
};

class EqReset {
public:
    static constexpr int kBlockMusicInput = 3;
    static constexpr int kBlockOutput = 4;

    EqReset(CKTV_Data& data, EqResetLink& link);

    // The current output and every other output of its link group; afterwards
    // (outside the lock) `refreshPage` reloads the output page's equaliser controls.
    void ResetCurrentOutputEq(const std::function<void()>& refreshPage = {});
    // One output; queued (no mute of its own) when connected.
    void ResetOutputChannelEq(int output);
    // Music input 0..3.
    void ResetInputEq(int input);

private:
    CKTV_Data& m_data;
    EqResetLink& m_link;
};
