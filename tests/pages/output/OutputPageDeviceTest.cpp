// The output page driven through real input events on its widgets, with the
// model's change polling feeding a real link to the fake device: a typed band
// frequency and a drag on the curve display arrive as write frames.

#include "OutputPageHostRecorder.h"

#include "link/DeviceFrame.h"
#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "model/ParamImage.h"
#include "pages/output/COutputDlg.h"
#include "tests/link/LinkRig.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

bool isOutputItemWrite(const dsptest::FrameRecord& r, int channel, int item)
{
    return r.fromHost && r.header.command == dsplink::frame::kCommandWrite && r.header.blockType == kBlockOutput
        && r.header.channel == channel && r.header.item == item && r.payload.size() >= 8;
}

TEST(OutputPageDevice, TypedFrequencyAndCurveDragArriveAsWriteFrames)
{
    dsplink::LinkRig rig;
    ASSERT_TRUE(rig.connect(dsplink::Wire::Tcp));
    rig.settle();
    CKTV_Data& data = rig.useDataSet();
    data.ResetLinkGroups();
    g_curOutput = 0;

    outtest::OutputPageHostRecorder host;
    host.connected = true;
    COutputDlg page(nullptr, &host);
    page.AttachData(&data);
    page.RefreshAll();
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    // Type a frequency into band 4 and move on with Tab, as the user does.
    CNumEdit& freq = page.BandFreqEdit(3);
    QTest::mouseClick(&freq, Qt::LeftButton);
    freq.setFocus(Qt::MouseFocusReason);
    freq.selectAll();
    QTest::keyClicks(&freq, QStringLiteral("2500"));
    QTest::keyClick(&freq, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(data.GetOutData(0)->GetBand(3)->GetFreq(), 2500);
    // The device value approaches in octave steps; the last frame carries 2500 Hz.
    const auto typed = rig.waitForRequest(
        [](const dsptest::FrameRecord& r) {
            return isOutputItemWrite(r, 0, 3) && BandRecord::FromBytes(r.payload.data()).freq == 2500;
        },
        5s);
    EXPECT_TRUE(typed.has_value());

    // Drag band 11's handle up on the curve display.
    CFStatic& curve = page.Curve();
    CFilter* band = data.GetOutData(0)->GetBand(10);
    const curve::Rect h = curve.HandleRect(band);
    const QPoint from((h.left + h.right) / 2, (h.top + h.bottom) / 2);
    const QPoint to(from.x(), from.y() - 30);
    QTest::mouseMove(&curve, from);
    ASSERT_EQ(curve.PickedFilter(), band);
    QTest::mousePress(&curve, Qt::LeftButton, {}, from);
    QTest::mouseMove(&curve, QPoint(from.x(), from.y() - 15));
    QTest::mouseMove(&curve, to);
    QTest::mouseRelease(&curve, Qt::LeftButton, {}, to);
    curve.OnTimer(CFStatic::kReportTimerId); // the report the display's timer would post
    for (int k = 0; k < 5; ++k)
        QCoreApplication::processEvents();
    const int gain = band->GetGainIndex();
    EXPECT_GT(gain, 200);
    EXPECT_LE(gain, COutputDlg::kGainIndexMax);
    EXPECT_EQ(page.BandGainSpin(10).StoredPos(), gain);
    const std::uint16_t code = static_cast<std::uint16_t>(BandGainCode(band->GetGain(), 0));
    const auto dragged = rig.waitForRequest(
        [code](const dsptest::FrameRecord& r) {
            return isOutputItemWrite(r, 0, 10) && BandRecord::FromBytes(r.payload.data()).gainCode == code;
        },
        5s);
    EXPECT_TRUE(dragged.has_value());
}

} // namespace
