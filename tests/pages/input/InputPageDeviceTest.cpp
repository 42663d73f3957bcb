// Band edits made on the input page's widgets with real input events reach the fake
// device as band writes of the music input, through the data set's change polling.

#include "pages/input/CInPutDlg.h"

#include "InputDeviceRig.h"
#include "InputPageTestSupport.h"

#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CXPButton.h"
#include "link/DeviceFrame.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"
#include "model/Music_InData.h"
#include "model/ParamImage.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using P = CInPutDlg;

std::vector<std::uint8_t> bandBytes(const CMusic_InData& in, int band)
{
    std::vector<std::uint8_t> bytes(8);
    in.GetEq().GetBandRecord(band).ToBytes(bytes.data());
    return bytes;
}

TEST(InputPageDevice, TypedGainAndBypassClickReachTheDevice)
{
    InputDeviceRig rig;
    ASSERT_TRUE(rig.connect());
    RecordingInputHost host;
    g_curInputSource = 1; // Hi.Level: music input 1
    g_inputSubMode = 0;
    g_systemData[4] = 0;
    CInPutDlg page(&host);
    page.Create(nullptr);
    page.AttachData(&rig.data());
    page.ShowInput();
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    CMusic_InData* in = rig.data().GetMusicIn(1);
    ASSERT_EQ(page.CurrentInput(), in);

    // Band 4's gain typed into its field and committed with Enter.
    CNumEdit& gain = page.GainField(3);
    QTest::mouseClick(&gain, Qt::LeftButton);
    ASSERT_TRUE(gain.hasFocus());
    gain.selectAll();
    QTest::keyClicks(&gain, QStringLiteral("6.5"));
    QTest::keyClick(&gain, Qt::Key_Return);
    auto frame = rig.waitForWrite(dsplink::frame::kBlockMusic, 1, 3, 3s);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(in->GetBand(3)->GetGainIndex(), 265);
    EXPECT_EQ(frame->payload, bandBytes(*in, 3));
    EXPECT_EQ(frame->payload[2] | (frame->payload[3] << 8), kBandGainCodeBase + 265);
    EXPECT_EQ(page.GainSpin(3).StoredPos(), 265);

    // Band 6's bypass button clicked: the band goes flat on the device.
    rig.device.clearRecords();
    in->GetBand(5)->SetGainIndex(240);
    auto warm = rig.waitForWrite(dsplink::frame::kBlockMusic, 1, 5, 3s);
    ASSERT_TRUE(warm.has_value());
    page.LoadInputEq();
    rig.device.clearRecords();
    QTest::mouseClick(&page.BypassButton(5), Qt::LeftButton);
    auto off = rig.waitForWrite(dsplink::frame::kBlockMusic, 1, 5, 3s);
    ASSERT_TRUE(off.has_value());
    EXPECT_TRUE(in->GetBand(5)->IsFlat());
    EXPECT_EQ(page.BypassButton(5).GetCheck(), 1);
    EXPECT_EQ(off->payload[2] | (off->payload[3] << 8), kBandGainCodeFlat);
    // Nothing went to the other music inputs.
    for (std::uint8_t ch : { 0, 2, 3 })
        EXPECT_EQ(rig.countWrites(dsplink::frame::kBlockMusic, ch, 5), 0);
    g_curInputSource = 0;
}

} // namespace
