#include "pages/input/CLevel_Delay_Dlg.h"

#include "InDialogTestSupport.h"
#include "InputPageTestSupport.h"

#include "controls/CBitmapSlider.h"
#include "controls/CBtnPng.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CSLamp.h"
#include "controls/ControlMessages.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "res/Skin.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using L = CLevel_Delay_Dlg;

// Front left tweeter, midrange, woofer; front right the same; two subwoofers.
constexpr int kTypes[12] = { 1, 2, 3, 7, 8, 9, 22, 23, 0, 0, 0, 0 };

class LevelDelayPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitAllData();
        g_chineseUi = 0;
        g_deviceSynced = 0;
        g_levelPageDelayUnit = 1;
        g_linkAll = 0;
        for (int k = 0; k < 12; ++k) {
            g_outputSpeakerType[k] = static_cast<std::uint8_t>(kTypes[k]);
            g_linkGroup[static_cast<std::size_t>(k)] = k;
        }
        g_speakerFamilyGroups.Rebuild();
        data = std::make_unique<CKTV_Data>();
        page = std::make_unique<CLevel_Delay_Dlg>(&host, data.get());
        page->Create();
        page->RefreshFromModel();
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        data.reset();
        g_levelPageDelayUnit = 1;
        for (int k = 0; k < 12; ++k)
            g_linkGroup[static_cast<std::size_t>(k)] = k;
        g_speakerFamilyGroups.Clear();
    }
    void command(int id) { page->send(plat::WM_COMMAND, ctl::makeWParam(id, 0), 0); }
    CKTV_OutData* out(int k) { return data->GetOutData(k); }
    // The shown front-left link button (its picture depends on the family's members).
    int frontLeftButton()
    {
        for (int id : { 6800, 6801, 6802, 6803 })
            if (!page->FamilyButton(id).isHidden())
                return id;
        return -1;
    }

    RecordingInputHost host;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CLevel_Delay_Dlg> page;
};

int unitStep(int unit, int from, int delta)
{
    const int to = unit == 2 ? StepDelayByCentimetre(from, delta)
        : unit == 3          ? StepDelayByInch(from, delta)
                             : from + delta;
    return std::clamp(to, 0, 960);
}

TEST_F(LevelDelayPageTest, LinkedFamilyStepsTogetherInEveryUnitWithinTheDeviceRange)
{
    const int button = frontLeftButton();
    ASSERT_GE(button, 0);
    command(button);
    ASSERT_EQ(g_speakerFamilyGroups.frontLeft.state, 1);
    EXPECT_TRUE(page->DelayField(1).isReadOnly()); // typed text is not taken
    struct Case {
        int unit;
        int start[3]; // tweeter, midrange, woofer
        int delta;
    };
    const Case cases[] = {
        { 1, { 100, 200, 959 }, +1 },
        { 1, { 0, 0, 5 }, -1 },
        { 2, { 300, 955, 0 }, +1 },
        { 2, { 10, 1, 960 }, -1 },
        { 2, { 958, 500, 959 }, +1 },
        { 3, { 500, 958, 1 }, +1 },
        { 3, { 0, 2, 960 }, -1 },
        { 3, { 957, 30, 3 }, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " delta " << c.delta << " from " << c.start[0] << ","
                                        << c.start[1] << "," << c.start[2]);
        for (int k = 0; k < 3; ++k)
            out(k)->SetDelay(c.start[k]);
        page->RefreshFromModel();
        command(L::kIdUnitMs + c.unit - 1);
        ASSERT_EQ(g_levelPageDelayUnit, c.unit);
        const QString textBefore = page->DelayField(1).text();
        // The tweeter's own step, as its step button makes it.
        page->DelaySpin(0).Step(c.delta);
        QCoreApplication::processEvents();
        for (int k = 0; k < 3; ++k) {
            const int expect = unitStep(c.unit, c.start[k], c.delta);
            EXPECT_EQ(out(k)->GetDelay(), expect) << "output " << k;
            EXPECT_GE(out(k)->GetDelay(), 0);
            EXPECT_LE(out(k)->GetDelay(), 960);
            EXPECT_EQ(page->DelaySpin(k).StoredPos(), expect) << "output " << k;
        }
        // Just below 960 no further whole unit exists, so the shown distance may stay.
        const int raw = c.unit == 2 ? StepDelayByCentimetre(c.start[1], c.delta) : StepDelayByInch(c.start[1], c.delta);
        if (c.unit != 1 && raw != c.start[1] && raw > 0 && c.start[1] < 950) {
            EXPECT_NE(page->DelayField(1).text(), textBefore); // the shown whole distance moved
        }
    }
    // Unlinked, the members stay where they are.
    command(button);
    EXPECT_EQ(g_speakerFamilyGroups.frontLeft.state, 0);
    EXPECT_FALSE(page->DelayField(1).isReadOnly());
    out(0)->SetDelay(100);
    out(1)->SetDelay(100);
    page->RefreshFromModel();
    page->DelaySpin(0).Step(+1);
    QCoreApplication::processEvents();
    EXPECT_EQ(out(0)->GetDelay(), unitStep(g_levelPageDelayUnit, 100, 1));
    EXPECT_EQ(out(1)->GetDelay(), 100);
}

TEST_F(LevelDelayPageTest, PositionsFollowTheSpeakerTypes)
{
    // Type 5 edits its delay at the second front-left place and is marked by 6044.
    g_outputSpeakerType[9] = 5;
    page->RefreshFromModel();
    EXPECT_EQ(page->BoundPosition(9), 1);
    EXPECT_EQ(ctl::controlId(&page->Marker(5)), 6044);
    EXPECT_FALSE(page->Marker(5).isHidden());
    // Output 2 (midrange) selects the same place: the higher output owns it.
    EXPECT_EQ(page->DelaySpin(1).GetChannelIndex(), 9);
    page->DelaySpin(1).SetPos(77);
    command(L::kIdDelaySpin + 1);
    EXPECT_EQ(out(9)->GetDelay(), 77);
    EXPECT_NE(out(1)->GetDelay(), 77);
    EXPECT_EQ(page->SelectedOutput(), 9);
    // Places nobody selects stay hidden.
    EXPECT_TRUE(page->DelayField(6).isHidden());
    // The unit changes the texts, not the delays; the same unit again does nothing.
    out(0)->SetDelay(480);
    page->RefreshFromModel();
    const QString ms = page->DelayField(0).text();
    command(L::kIdUnitInch);
    EXPECT_NE(page->DelayField(0).text(), ms);
    EXPECT_EQ(out(0)->GetDelay(), 480);
    EXPECT_EQ(page->UnitButton(3).GetCheck(), 1);
    EXPECT_EQ(page->UnitButton(1).GetCheck(), 0);
    page->SelectOutput(0);
    command(L::kIdUnitInch);
    EXPECT_EQ(page->SelectedOutput(), 0);
}

TEST_F(LevelDelayPageTest, MasterAndOutputLevels)
{
    // Raising the master while it is off switches it on.
    g_systemData[L::kMasterOnByte] = 0;
    page->RefreshFromModel();
    page->MasterSpin().SetPos(50);
    command(L::kIdMasterSpin);
    EXPECT_EQ(g_systemData[0] | (g_systemData[1] << 8), 50);
    EXPECT_EQ(g_systemData[L::kMasterOnByte], 1);
    EXPECT_EQ(page->MasterOn().GetCheck(), 1);
    EXPECT_EQ(host.masterMarks.size(), 1u);
    // The gain of an output that is off switches it on.
    out(2)->SetEnable(0);
    page->RefreshFromModel();
    page->OutputSpin(2).SetPos(450);
    command(L::kIdOutputSpin + 2);
    EXPECT_EQ(out(2)->GetGain(), 450);
    EXPECT_EQ(out(2)->GetEnable(), 1);
    EXPECT_EQ(page->OutputOn(2).GetCheck(), 1);
    EXPECT_EQ(page->OutputFader(2).GetValue(), 450);
    // The stored gain again: nothing switched on, but the selection moves.
    out(3)->SetEnable(0);
    page->RefreshFromModel();
    page->OutputSpin(3).SetPos(out(3)->GetGain());
    command(L::kIdOutputSpin + 3);
    EXPECT_EQ(out(3)->GetEnable(), 0);
    EXPECT_EQ(page->SelectedOutput(), 3);
    // Outputs 2 and 5 in one group show the same gain, both marked.
    g_linkGroup[4] = g_linkGroup[1];
    page->OutputSpin(1).SetPos(420);
    command(L::kIdOutputField + 1);
    EXPECT_EQ(page->OutputSpin(4).StoredPos(), out(4)->GetGain());
    EXPECT_EQ(out(4)->GetGain(), 420);
    EXPECT_EQ(page->Marker(kTypes[1]).GetCheck(), 1);
    EXPECT_EQ(page->Marker(kTypes[4]).GetCheck(), 1);
    // On and polarity follow their buttons.
    command(L::kIdPolarity + 5);
    EXPECT_EQ(out(5)->GetPolarity(), 1);
    EXPECT_EQ(page->Polarity(5).GetCheck(), 1);
    command(L::kIdOutputOn + 5);
    EXPECT_EQ(out(5)->GetEnable(), 0);
}

TEST_F(LevelDelayPageTest, HoverSelectsTheOutputAndMarksItsType)
{
    page->SelectOutput(-1);
    page->send(ctl::WM_USER_HOVER, 0, L::kIdPolarity + 2);
    EXPECT_EQ(page->SelectedOutput(), 2);
    EXPECT_EQ(page->Marker(kTypes[2]).GetCheck(), 1);
    page->send(ctl::WM_USER_HOVER, 0, L::kIdMasterField);
    EXPECT_EQ(page->SelectedOutput(), 2);
}

TEST_F(LevelDelayPageTest, ColumnsAndStripsFollowTypesAndArrangement)
{
    // Output 9's column does not exist; output 8 has a type, so the first
    // placeholders are hidden. A type-0 column shows only its placeholder.
    g_outputSpeakerType[7] = 0;
    g_inputSubMode = 2;
    page->RefreshFromModel();
    EXPECT_FALSE(page->Placeholder(7).isHidden());
    EXPECT_TRUE(page->OutputFader(7).isHidden());
    EXPECT_TRUE(page->Lamp(7).isHidden());
    EXPECT_TRUE(page->Placeholder(0).isHidden());
    EXPECT_TRUE(page->InputFader(4).isHidden());
    EXPECT_TRUE(page->InputFader(5).isHidden());
    EXPECT_FALSE(page->InputFader(3).isHidden());
    g_inputSubMode = 0;
    page->RefreshFromModel();
    EXPECT_FALSE(page->InputFader(5).isHidden());
}

TEST_F(LevelDelayPageTest, EnterWalksTheVisibleFieldsAndWraps)
{
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->OutputField(7).setFocus();
    QTest::keyClick(&page->OutputField(7), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->MasterField().hasFocus());
    QTest::keyClick(&page->MasterField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->InputField(0).hasFocus());
    page->OnFieldNavigate(L::kIdOutputField, 37); // back from output 1 to the last delay shown
    EXPECT_TRUE(page->DelayField(13).hasFocus());
}

TEST_F(LevelDelayPageTest, PublishesItselfUntilDestroyed)
{
    EXPECT_EQ(g_levelDelayPage, page.get());
    page.reset();
    EXPECT_EQ(g_levelDelayPage, nullptr);
}

// In both languages the background covers the whole page, every input strip (also
// the two with no input behind them) has its button picture and a knob on its
// fader, and every knob lies wholly inside its fader.
TEST_F(LevelDelayPageTest, EveryStripIsDrawnWhole)
{
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        page->ApplyLanguage();
        page->RefreshFromModel();
        (void)page->grab(); // buttons and faders take their pictures' sizes
        const QPixmap bg = res::skinPixmap(cn ? L::kBackgroundCn : L::kBackgroundEn);
        EXPECT_LE(page->width(), bg.width()) << cn;
        EXPECT_LE(page->height(), bg.height()) << cn;
        std::vector<CBitmapSlider*> faders { &page->MasterFader() };
        for (int k = 0; k < L::kInputStrips; ++k) {
            if (page->InputButton(k).isHidden())
                continue;
            EXPECT_NE(page->InputButton(k).CurrentBitmapId(), 0) << "input button " << k << " language " << cn;
            faders.push_back(&page->InputFader(k));
        }
        for (int k = 0; k < L::kOutputColumns; ++k)
            if (!page->OutputFader(k).isHidden())
                faders.push_back(&page->OutputFader(k));
        for (CBitmapSlider* f : faders) {
            EXPECT_TRUE(f->rect().contains(f->ThumbRect())) << ctl::controlId(f);
            EXPECT_TRUE(page->rect().contains(f->geometry())) << ctl::controlId(f);
        }
        // The strips with no input behind them still show where their value is.
        const QImage aux = page->InputFader(4).grab().toImage();
        const QRect knob = page->InputFader(4).ThumbRect();
        EXPECT_NE(aux.pixel(knob.center()), aux.pixel(knob.center().x(), knob.bottom() + 20)) << cn;
    }
    g_chineseUi = 0;
}

TEST_F(LevelDelayPageTest, Renders)
{
    for (int k = 0; k < 8; ++k) {
        out(k)->SetGain(300 + 30 * k);
        out(k)->SetDelay(40 * k);
    }
    g_deviceStatus[6] = 8;
    g_deviceStatus[9] = 3;
    page->RefreshFromModel();
    page->UpdateLevelLamps();
    page->SelectOutput(1);
    EXPECT_TRUE(renderTo(*page, QStringLiteral("level-delay-page-en.png")));
    g_chineseUi = 1;
    page->ApplyLanguage();
    command(L::kIdUnitCm);
    EXPECT_TRUE(renderTo(*page, QStringLiteral("level-delay-page-cn.png")));
    g_chineseUi = 0;
    g_deviceStatus[6] = 0;
    g_deviceStatus[9] = 0;
}

} // namespace
