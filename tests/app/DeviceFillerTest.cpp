// The whole program against a device whose live image is unscrambled filler: the
// values it shows are ones the device takes, and what a user's edit sends back is
// too, never the filler (0xA5A5 reads as a level of -23131 and a band at 42405 Hz).

#include "tests/app/ProgramRig.h"

#include "app/KWM471View.h"
#include "controls/CBitmapSlider.h"
#include "link/DeviceFrame.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/ParamImage.h"
#include "pages/output/COutRoute_Dlg.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using apptest::ProgramRig;

int s16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

} // namespace

TEST(DeviceFillerTest, AFaderMovedAfterAFillerReadSendsOnlyValuesTheDeviceTakes)
{
    ProgramRig rig;
    dsptest::FakeImage filler;
    filler.fill(0xA5);
    filler[kLockRecordOffset] = kLockMarkerUnlocked; // in clear, as the issue found it
    rig.device.setLiveImage(filler);
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.waitSynced());

    const int output = 2;
    const CKTV_OutData* out = rig.view().Data().GetOutData(output);
    EXPECT_EQ(out->GetGain(), 0);
    EXPECT_EQ(out->GetDelay(), 0);
    for (int b = 0; b < out->GetFilterCount(); ++b) {
        const int hz = out->GetEq().GetAt(b)->GetFreq();
        EXPECT_TRUE(hz >= 20 && hz <= 20000) << "band " << b << ": " << hz;
    }
    rig.screenshot(QStringLiteral("device-filler"));

    // The user lifts output 3's fader: the level goes up from the bottom, and the
    // basic item that goes out carries it with a delay the device takes.
    rig.device.clearRecords();
    COutRoute_Dlg* strip = rig.view().Strip(output);
    CBitmapSlider& fader = strip->Fader();
    const QPoint grab = fader.ThumbRect().center();
    QTest::mousePress(&fader, Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(&fader, grab - QPoint(0, 20));
    QTest::mouseRelease(&fader, Qt::LeftButton, Qt::NoModifier, grab - QPoint(0, 20));
    ASSERT_TRUE(rig.runUntil([&] { return rig.writesOf(kBlockTypeOutput, output, kOutItemBasic) > 0; }, 5s));
    rig.run(200ms);

    bool sawBasic = false;
    for (const dsptest::FrameRecord& r : rig.device.requests()) {
        if (r.header.command != dsplink::frame::kCommandWrite || r.header.blockType != kBlockTypeOutput)
            continue;
        SCOPED_TRACE(testing::Message() << "output " << int(r.header.channel) << " item " << int(r.header.item));
        ASSERT_GE(r.payload.size(), 8u);
        const std::uint8_t* p = r.payload.data();
        if (r.header.item == kOutItemBasic) {
            sawBasic = sawBasic || r.header.channel == output;
            EXPECT_TRUE(s16(p + 2) > 0 && s16(p + 2) <= 600) << s16(p + 2);
            EXPECT_TRUE(s16(p + 4) >= 0 && s16(p + 4) <= 960) << s16(p + 4);
            EXPECT_LE(p[7], 24);
        } else if (r.header.item < kOutputBands) {
            const int hz = p[0] | (p[1] << 8);
            EXPECT_TRUE(hz >= 20 && hz <= 20000) << hz;
        }
    }
    EXPECT_TRUE(sawBasic);
    EXPECT_EQ(out->GetGain(), s16(rig.device.liveImage().data() + ImageOutputOffset(output) + 8 * kOutItemBasic + 2));
    rig.stop();
}
