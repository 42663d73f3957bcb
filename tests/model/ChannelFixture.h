/*
 * Gives each test a reset model, then lets it mark changes through the data set and read back what
 * would be sent. Polling returns PendingWrite values, which tests compare with those built by the
 * item helpers, while the block accessors look straight into the device image.
 */
#pragma once
// A clean model for the channel and data-set tests: start-up defaults in the image
// and the globals, a fresh data set, a recorder as the main view and as the
// message-box sink.

#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the sink is installed, so notices raised by the reset are not counted.
        resetModelGlobals();
        m_notices = std::make_shared<std::vector<plat::NoticeRequest>>();
        // The sink holds shared copies instead of the fixture pointer, so list and mutex live as
        // long as it does.
        auto notices = m_notices;
        auto mutex = m_noticeMutex;
        plat::setNoticeSink([notices, mutex](const plat::NoticeRequest& r) {
            std::lock_guard lock(*mutex);
            notices->push_back(r);
        });
        g_linkView = &view;
        data = std::make_unique<CKTV_Data>();
    }

    void TearDown() override
    {
        // The data set is destroyed while the view and sink are still in place.
        data.reset();
        g_linkView = nullptr;
        plat::setNoticeSink({});
        for (auto& p : g_outputData)
            p = nullptr;
    }

    static void resetModelGlobals();

    // Polls until a status request (at most `limit` polls) and returns what came.
    std::vector<PendingWrite> pollAll(int limit = 64)
    {
        // The closing status request is left out, so an empty result means nothing was pending.
        // The limit ends the loop if changes never run out.
        std::vector<PendingWrite> out;
        for (int i = 0; i < limit; ++i) {
            PendingWrite w;
            data->GetNextCommand(w);
            if (w.kind == PendingKind::StatusRequest)
                break;
            out.push_back(w);
        }
        return out;
    }

    std::size_t noticeCount() const
    {
        std::lock_guard lock(*m_noticeMutex);
        return m_notices->size();
    }

    static std::uint8_t* outBlock(int j) { return g_deviceImage.data() + kOutputBlockOffset + kOutputBlockSize * j; }
    static std::uint8_t* musicBlock(int k) { return g_deviceImage.data() + kMusicBlockOffset + kMusicBlockSize * k; }
    // Low byte first: 0x98, 0x3A gives 152 + 58 * 256 = 15000.
    static int get16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

    plat::RecordingTarget view;
    std::unique_ptr<CKTV_Data> data;

private:
    std::shared_ptr<std::vector<plat::NoticeRequest>> m_notices;
    std::shared_ptr<std::mutex> m_noticeMutex = std::make_shared<std::mutex>();
};

inline PendingWrite outItem(int ch, int item)
{
    return PendingWrite::itemWrite(kBlockOutput, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(item));
}
inline PendingWrite musicItem(int ch, int item)
{
    return PendingWrite::itemWrite(kBlockMusic, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(item));
}
inline PendingWrite sysItem(int item)
{
    return PendingWrite::systemWrite(static_cast<std::uint8_t>(item), 0);
}

// Lets a failed comparison print its fields; the casts make byte values appear as numbers, not
// characters.
inline std::ostream& operator<<(std::ostream& os, const PendingWrite& w)
{
    return os << "{kind " << static_cast<int>(w.kind) << " block " << int(w.blockType) << " ch " << int(w.channel)
              << " item " << int(w.item) << " preset " << int(w.preset) << "}";
}
