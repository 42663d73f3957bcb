// The UI thread edits while the I/O worker polls: every change reaches the image in
// the end and (under ThreadSanitizer) no access races.

#include "ChannelFixture.h"

#include <atomic>
#include <thread>

namespace {

using PollingThreads = ChannelFixture;

TEST_F(PollingThreads, EditsWhileTheWorkerPollsAllArrive)
{
    CopyStringToFixedBuffer(g_deviceImage.data(), 16, "Custom");
    g_presetTitle = "Custom";
    g_deviceSynced = 1;
    std::atomic<bool> done { false };
    std::thread worker([&] {
        PendingWrite w;
        while (!done.load()) {
            // The lock covers one GetNextCommand call and is dropped at the end of each pass, so
            // the worker never holds it across the loop.
            std::lock_guard lock(g_sendLock);
            data->GetNextCommand(w);
        }
    });
    constexpr int kEdits = 400;
    for (int i = 1; i <= kEdits; ++i) {
        // Each output is edited 33 or 34 times and its last edit must stand: i = 400 is the last
        // for output 4 and leaves gain, delay and threshold all at 400.
        CKTV_OutData* out = data->GetOutData(i % 12);
        out->SetGain(i % 600);
        out->SetDelay(i % 960);
        // i % 12 and i % 16 move together, so an output reaches only four of its sixteen mix
        // channels: output 0 gets 1, 5, 9 and 13.
        out->SetMixLevel(1 + i % 16, i % 101);
        out->SetLimiterThreshold(i % 420);
        out->GetBand(i % 31)->SetGainIndex(i % 400);
        if (i % 50 == 0)
            out->SetName("N" + std::to_string(i % 7));
        data->GetMusicIn(i % 4)->SetThreshold(i % 50);
    }
    done = true;
    // Joined before the final polling, so the comparison reads an image that no other thread is
    // still filling.
    worker.join();
    pollAll(2000); // whatever the worker had not reached yet
    for (int j = 0; j < 12; ++j) {
        CKTV_OutData* out = data->GetOutData(j);
        EXPECT_EQ(get16(outBlock(j) + 250), out->GetGain()) << j;
        EXPECT_EQ(get16(outBlock(j) + 252), out->GetDelay()) << j;
        EXPECT_EQ(get16(outBlock(j) + 280), out->GetLimiterThreshold()) << j;
        for (int m = 0; m < 8; ++m) {
            EXPECT_EQ(outBlock(j)[264 + m], out->GetMixLevel(1 + m)) << j;
            EXPECT_EQ(outBlock(j)[272 + m], out->GetMixLevel(9 + m)) << j;
        }
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(musicBlock(k)[264], data->GetMusicIn(k)->GetThreshold()) << k;
}

} // namespace
