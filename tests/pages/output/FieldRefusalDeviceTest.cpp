// Text that is not a number, typed into the output page's frequency fields as the
// user types it, changes neither the field nor the model, and nothing reaches the
// device; a number typed afterwards still does.

#include "OutputPageHostRecorder.h"

#include "link/DeviceFrame.h"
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

bool isOutputWrite(const dsptest::FrameRecord& r)
{
    return r.fromHost && r.header.command == dsplink::frame::kCommandWrite && r.header.blockType == kBlockOutput;
}

void typeAndTab(CNumEdit& field, const QString& text)
{
    QTest::mouseClick(&field, Qt::LeftButton);
    field.setFocus(Qt::MouseFocusReason);
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

TEST(OutputPageDevice, TextWithoutANumberInAFrequencyFieldSendsNothing)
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

    CKTV_OutData& out = *data.GetOutData(0);
    const int bandFreq = out.GetBand(3)->GetFreq();
    const int highPass = out.GetHighPass()->GetFreq();
    const QString bandShown = page.BandFreqEdit(3).text();
    const QString highShown = page.HighPassEdit().text();
    for (const char* typed : { "abc", "Hz", "-" }) {
        typeAndTab(page.BandFreqEdit(3), QString::fromLatin1(typed));
        typeAndTab(page.HighPassEdit(), QString::fromLatin1(typed));
        EXPECT_EQ(page.BandFreqEdit(3).text(), bandShown) << typed;
        EXPECT_EQ(page.HighPassEdit().text(), highShown) << typed;
    }
    EXPECT_EQ(out.GetBand(3)->GetFreq(), bandFreq);
    EXPECT_EQ(out.GetHighPass()->GetFreq(), highPass);
    // An edit reaches the device within tens of milliseconds; a second is ample.
    EXPECT_FALSE(rig.waitForRequest(isOutputWrite, 1s).has_value());

    typeAndTab(page.BandFreqEdit(3), QStringLiteral("2500"));
    EXPECT_EQ(out.GetBand(3)->GetFreq(), 2500);
    EXPECT_TRUE(rig.waitForRequest(isOutputWrite, 5s).has_value());
}

} // namespace
