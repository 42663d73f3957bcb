// A device's preset loaded over edits the user made while the device was being read
// (again, after a lost link): the device's values are taken except where the user
// changed something that the polling sends, and those items stay marked, so they go
// to the device once the read is over.

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

namespace {

// A filter's frequency as the user set it, reached from the device's own value in
// the steps the device needs (the setter works out the first one and marks).
void markFrequency(CFilter& f, int deviceHz, int userHz)
{
    f.SetRefFreq(deviceHz);
    f.SetFreq(userHz, 1);
}

} // namespace

void CKTV_Data::LoadKeepingEdits(const ParamImage& device, int kind)
{
    std::lock_guard lock(g_sendLock);
    const ParamImage received = device; // the caller may hand in the live image itself
    ParamImage merged = received;
    std::vector<std::function<void()>> marks;
    // The item writers copy the user's record into the live image; the merged image
    // takes it from there, slot by slot.
    auto keep = [&](const PendingWrite& w, int blockOffset, int slotIndex, std::function<void()> mark) {
        if (w.kind == PendingKind::None)
            return;
        const int at = blockOffset + slotIndex * kParamItemSize;
        std::copy_n(g_deviceImage.data() + at, kParamItemSize, merged.data() + at);
        marks.push_back(std::move(mark));
    };
    auto keepBands = [&](auto& channel, int blockOffset) {
        CKTVEQ& eq = channel.GetEq();
        for (int b = 0; b < eq.GetBandCount(); ++b) {
            CFilter* f = eq.GetAt(b);
            if (f->IsChanged() == 0)
                continue;
            const int deviceHz
                = BandRecord::FromBytes(received.data() + blockOffset + b * kParamItemSize).Checked().freq;
            const int userHz = f->GetFreq();
            keep(channel.WriteBandItem(b, f->GetBandIndex()), blockOffset, b,
                [f, deviceHz, userHz] { markFrequency(*f, deviceHz, userHz); });
        }
    };

    const ParamImage live = g_deviceImage;
    for (int k = 0; k < m_music.GetCount(); ++k) {
        CMusic_InData& in = *m_music.GetAt(k);
        const int at = ImageMusicOffset(k);
        if (in.IsBasicChanged() != 0) {
            const PendingWrite w = in.WriteBasicItem();
            keep(w, at, w.item, [&in] { in.SetBasicChanged(1); });
        }
        if (in.IsThresholdChanged() != 0) {
            const PendingWrite w = in.WriteThresholdItem();
            keep(w, at, w.item, [&in] { in.SetThresholdChanged(1); });
        }
        keepBands(in, at);
    }
    for (int j = 0; j < m_out.GetCount(); ++j) {
        CKTV_OutData& out = *m_out.GetAt(j);
        const int at = ImageOutputOffset(j);
        if (out.IsNameChanged() != 0)
            keep(out.WriteNameItem(), at, CKTV_OutData::kItemName, [&out] { out.SetNameChanged(1); });
        if (out.IsBasicChanged() != 0)
            keep(out.WriteBasicItem(), at, CKTV_OutData::kItemBasic, [&out] { out.SetBasicChanged(1); });
        CFilter* hp = out.GetHighPass();
        CFilter* lp = out.GetLowPass();
        if (hp->IsChanged() != 0 || lp->IsChanged() != 0) {
            const CrossoverRecord dev
                = CrossoverRecord::FromBytes(received.data() + at + CKTV_OutData::kItemCrossover * kParamItemSize)
                      .Checked();
            const int hpHz = hp->GetFreq();
            const int lpHz = lp->GetFreq();
            keep(out.WriteCrossoverItem(), at, CKTV_OutData::kItemCrossover, [=] {
                markFrequency(*hp, dev.highPassFreq, hpHz);
                markFrequency(*lp, dev.lowPassFreq, lpHz);
            });
        }
        if (out.IsMixHighChanged() != 0)
            keep(out.WriteMixHighItem(), at, CKTV_OutData::kItemMixHigh, [&out] { out.SetMixHighChanged(1); });
        if (out.IsLimiterChanged() != 0)
            keep(out.WriteLimiterItem(), at, CKTV_OutData::kItemLimiter, [&out] { out.SetLimiterChanged(1); });
        if (out.IsMixLowChanged() != 0)
            keep(out.WriteMixLowItem(), at, CKTV_OutData::kItemMixLow, [&out] { out.SetMixLowChanged(1); });
        keepBands(out, at);
    }
    // The live image stays the device's: the writers copy the user's values into it
    // as they send them.
    g_deviceImage = live;
    LoadFromImage(merged, kind);
    for (const auto& mark : marks)
        mark();
}
