// Text that is not a number, typed into the output page's fields as the user types
// it, changes neither the field nor the model, and nothing reaches the device; a
// number typed afterwards still does.

#include "OutputPageHostRecorder.h"

#include "link/DeviceFrame.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "model/ParamImage.h"
#include "pages/output/COutputDlg.h"
#include "tests/controls/CaretClick.h"
#include "tests/link/LinkRig.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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

// The output page of output 0 on a connected device.
class OutputPageRefusal : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.connect(dsplink::Wire::Tcp));
        rig.settle();
        data = &rig.useDataSet();
        data->ResetLinkGroups();
        g_curOutput = 0;
        host.connected = true;
        pagePtr = std::make_unique<COutputDlg>(nullptr, &host);
        pagePtr->AttachData(data);
        pagePtr->RefreshAll();
        pagePtr->show();
        pagePtr->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pagePtr.get()));
    }

    dsplink::LinkRig rig;
    CKTV_Data* data = nullptr;
    outtest::OutputPageHostRecorder host;
    std::unique_ptr<COutputDlg> pagePtr;
};

TEST_F(OutputPageRefusal, TextWithoutANumberInAFrequencyFieldSendsNothing)
{
    COutputDlg& page = *pagePtr;
    CKTV_OutData& out = *data->GetOutData(0);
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

// A second click in a focused field puts the caret inside its value; "abc" typed
// there ("28abc.85" in a Q field) and Enter must not send the number in front of it.
TEST_F(OutputPageRefusal, MixedTextInAnyFieldSendsNothingOnEnter)
{
    COutputDlg& page = *pagePtr;
    // The page's visible fields. (The low pass shows 20000Hz, as many characters as
    // it takes, so nothing can be typed into it; the high pass stands for both.)
    struct Field {
        const char* name;
        CNumEdit* edit;
    };
    const Field fields[] = { { "band frequency", &page.BandFreqEdit(3) }, { "band Q", &page.BandQEdit(3) },
        { "band gain", &page.BandGainEdit(3) }, { "high pass", &page.HighPassEdit() } };
    CKTV_OutData& out = *data->GetOutData(0);
    const int bandQ = out.GetBand(3)->GetBandwidthIndex();
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        CNumEdit& edit = *f.edit;
        ASSERT_FALSE(edit.isReadOnly());
        const QString shown = edit.text();
        const int raw = edit.RawValue();
        const QPoint middle(edit.width() / 2, edit.height() / 2);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, middle);
        ASSERT_TRUE(edit.hasFocus());
        ctltest::clickCaretTo(edit, 2);
        QTest::keyClicks(&edit, QStringLiteral("abc"));
        // The page's fields keep the length limits of their template.
        const QString mixed = (shown.left(2) + QStringLiteral("abc") + shown.mid(2)).left(edit.maxLength());
        ASSERT_NE(mixed, shown);
        ASSERT_EQ(edit.text().toStdString(), mixed.toStdString());
        QTest::keyClick(&edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit.hasFocus()) << "Enter moved on";
        EXPECT_EQ(edit.text().toStdString(), shown.toStdString());
        EXPECT_EQ(edit.RawValue(), raw);
    }
    EXPECT_EQ(out.GetBand(3)->GetBandwidthIndex(), bandQ);
    // An edit reaches the device within tens of milliseconds; a second is ample.
    EXPECT_FALSE(rig.waitForRequest(isOutputWrite, 1s).has_value());
}

} // namespace
