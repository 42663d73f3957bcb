/*
 * Drives the advanced settings dialog without a device: the tests put text and positions into its
 * fields, send the command messages a user's action would cause, and then compare the globals, the
 * output objects and the requests recorded by the host. The fixture resets the shared globals,
 * builds the data set first and the dialog on top of it, and collects notices through a sink.
 * System values go to g_systemData and the g_adv bytes, while limiter values go to the output
 * selected in the channel list. The limiter graph, the threshold fields and the output are checked
 * to hold one raw value, whichever of them was moved. The last tests set this dialog beside
 * CCurSYSDlg and measure the list texts in both languages.
 */
#include "pages/input/CAdv_Seting.h"
#include "pages/output/CCurSYSDlg.h"

#include "InDialogTestSupport.h"

#include "controls/ControlMessages.h"
#include "controls/SkinFont.h"
#include "model/Globals.h"
#include "model/InitAllData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Types `text` into the field and commits it by taking the focus away, as the user does.
void commitTyped(CNumEdit& field, const char* text)
{
    field.setText(QString::fromUtf8(text));
    // The flag is set after the text, so the field counts as edited by hand when it loses the
    // focus. sendEvent delivers at once, so the value is committed when this function returns.
    field.SetModified(1);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&field, &out);
}

using A = CAdv_Seting;

// Builds a fresh dialog on fresh data for each test. The globals it uses outlive a test, so SetUp
// sets the ones the tests rely on and TearDown puts the language and the joint adjustment back.
class AdvSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitAllData();
        g_chineseUi = 0;
        g_deviceSynced = 0;
        g_masterDirty = 0;
        g_deviceIp = "127.0.0.1";
        g_devicePort = 8899;
        g_linkAll = 0;
        // Notices end up in a list instead of a message box, which would wait for a user.
        plat::setNoticeSink([this](const plat::NoticeRequest& r) { notices.push_back(r.text); });
        data = std::make_unique<CKTV_Data>();
        dlg = std::make_unique<CAdv_Seting>(&host, data.get());
        dlg->InitOnce();
        // Notices raised while opening are kept apart, so a test that counts notices sees only
        // those it caused itself.
        openingNotices = notices;
        notices.clear();
    }
    void TearDown() override
    {
        // The dialog goes before the data because it was given a plain pointer to it. The sink is
        // removed last, since it captures this fixture and must not outlive it.
        dlg.reset();
        data.reset();
        plat::setNoticeSink({});
        g_chineseUi = 0;
        g_linkAll = 0;
    }
    void command(int id) { dlg->send(plat::WM_COMMAND, ctl::makeWParam(id, 0), 0); }
    // Stands for typing into a field: text, modified flag, then the command message with the
    // field's id. Spin changes are sent through command() alone, after SetPos.
    void type(int fieldId, const char* text)
    {
        dlg->Field(fieldId).setText(QString::fromUtf8(text));
        dlg->Field(fieldId).SetModified(1);
        command(fieldId);
    }
    QString cell(int row, int col) { return dlg->ChannelList().GetItemText(row, col); }
    // True only if the Link cell has a colour of its own and that colour is pure red.
    // GetCellBkColor takes the column before the row, the reverse of GetItemText in cell().
    bool redLinkCell(int row)
    {
        QColor c;
        return dlg->ChannelList().GetCellBkColor(3, row, c) && c == QColor(255, 0, 0);
    }

    RecordingHost host;
    std::vector<std::string> notices;
    std::vector<std::string> openingNotices;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CAdv_Seting> dlg;
};

TEST_F(AdvSettingsTest, PublishesItselfUntilDestroyed)
{
    EXPECT_EQ(g_advSettingsDlg, dlg.get());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Advanced Setting"));
    EXPECT_FALSE(dlg->LoadDefaultButton().isEnabled()); // no synchronised device
    EXPECT_FALSE(dlg->ApplyButton().isEnabled());
    EXPECT_EQ(dlg->IpField().text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dlg->PortValue(), 8899);
    // The hidden values are shown clamped without a box the user could not act on.
    EXPECT_TRUE(openingNotices.empty());
    dlg.reset();
    EXPECT_EQ(g_advSettingsDlg, nullptr);
}

TEST_F(AdvSettingsTest, NoiseThresholdWritesBothBytesOnceAndKeepsItsEditorsRange)
{
    g_systemData[3] = 55;
    // The byte is the level plus 120: -70 dBu gives 50. Bytes 3 and 7 get the same value, but the
    // host is asked only once.
    type(A::kIdNoiseField, "-70dBu");
    EXPECT_EQ(g_systemData[3], 50);
    EXPECT_EQ(g_systemData[7], 50);
    EXPECT_EQ(host.masterMarks, std::vector<int>({ 1 }));
    // A command without a new value must not ask for another transfer, so the count stays at 1.
    command(A::kIdNoiseSpin); // unchanged
    EXPECT_EQ(host.masterMarks.size(), 1u);
    // -20 dBu would be 100. The threshold stops at 80, which is -40 dBu.
    type(A::kIdNoiseField, "-20dBu"); // beyond the threshold's own editor: -40 dBu
    EXPECT_EQ(g_systemData[3], 80);
    EXPECT_EQ(g_systemData[7], 80);
}

TEST_F(AdvSettingsTest, SystemValuesStoreAndAskForTheirItems)
{
    struct Case {
        int field;
        const char* text;
        std::uint8_t* byte;
        int expected;
        bool master;
    };
    // The rows build on each other: the refused "99" leaves the 12 stored by the row before it,
    // and still asks for the system item once. The attenuation is stored as 100 minus the
    // percentage, so "75%" gives 25, and the last row stores -20 as 120 - 20 = 100.
    const Case cases[] = {
        { A::kIdByte2Field, "0.50", &g_systemData[2], 50, true },
        { A::kIdAttenField, "75%", &g_systemData[5], 25, true },
        { A::kIdAttenField, "-30", &g_systemData[5], 100, true }, // 0 % at most
        { A::kIdAdvDField, "12s", &g_advByteD, 12, false },
        { A::kIdAdvDField, "99", &g_advByteD, 12, false }, // refused by the field
        { A::kIdAdvBField, "-20", &g_advByteB, 100, false },
    };
    for (const Case& c : cases) {
        // The marks are cleared for each row, so the counts below belong to this row alone. A
        // value asks for either the master item or the system item, never both.
        host.masterMarks.clear();
        host.systemMarks.clear();
        type(c.field, c.text);
        EXPECT_EQ(*c.byte, c.expected) << c.field << " " << c.text;
        EXPECT_EQ(host.masterMarks.size(), c.master ? 1u : 0u) << c.field;
        EXPECT_EQ(host.systemMarks.size(), c.master ? 0u : 1u) << c.field;
    }
}

TEST_F(AdvSettingsTest, AdvByteBFollowsTheMixingFlag)
{
    // Byte 4 is the flag that decides whether the spin can be used. Both the field's own update
    // and a full reload must follow it.
    g_systemData[4] = 0;
    dlg->UpdateAdvByteBField();
    EXPECT_FALSE(dlg->Spin(A::kIdAdvBSpin).isEnabled());
    g_systemData[4] = 1;
    dlg->LoadSettings();
    EXPECT_TRUE(dlg->Spin(A::kIdAdvBSpin).isEnabled());
}

TEST_F(AdvSettingsTest, PortStaysWithinRange)
{
    CNumEdit& port = dlg->PortField();
    // A port past the range is cut to 65535 while typing. An empty field is left alone until it
    // loses the focus and then becomes 1, so the user can clear it to type a new number.
    port.setText(QStringLiteral("70000"));
    dlg->OnPortChange(true);
    EXPECT_EQ(port.text(), QStringLiteral("65535"));
    EXPECT_TRUE(dlg->ApplyButton().isEnabled());
    port.setText(QString());
    dlg->OnPortKillFocus();
    EXPECT_EQ(port.text(), QStringLiteral("1"));
    port.setText(QStringLiteral("9000"));
    // Applying takes both the address and the port, so the unchanged address must come through
    // intact.
    dlg->ApplyNetworkAddress();
    EXPECT_EQ(g_devicePort, 9000);
    EXPECT_EQ(g_deviceIp, "127.0.0.1");
}

TEST_F(AdvSettingsTest, AddressIsAppliedOnlyWhenWholeAndChanged)
{
    // Writing the address already in use is no change, so Apply stays disabled.
    dlg->IpField().setText(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(dlg->ApplyButton().isEnabled());
    dlg->IpField().setText(QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(dlg->ApplyButton().isEnabled());
    dlg->ApplyNetworkAddress();
    EXPECT_EQ(g_deviceIp, "127.0.0.2");
    // A partial address is refused with a message and leaves the setting.
    dlg->IpField().setText(QStringLiteral("127.0."));
    dlg->ApplyNetworkAddress();
    EXPECT_EQ(g_deviceIp, "127.0.0.2");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Invalid IP address!");
    // The view's reset of the address shows it and disables Apply.
    g_deviceIp = "127.0.0.1";
    g_devicePort = 8899;
    // The globals were set directly, so both fields still show older text until this call. They
    // then match the settings again and there is nothing left to apply.
    dlg->ShowNetworkAddress();
    EXPECT_EQ(dlg->IpField().text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dlg->PortField().text(), QStringLiteral("8899"));
    EXPECT_FALSE(dlg->ApplyButton().isEnabled());
}

TEST_F(AdvSettingsTest, WifiDefaultsAskFirst)
{
    dlg->EnableCommandButton(1);
    EXPECT_TRUE(dlg->LoadDefaultButton().isEnabled());
    // With the answer no, the question is asked but no command goes out.
    host.answer = false;
    dlg->LoadDefaultButton().click();
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(host.systemCommands.empty());
    host.answer = true;
    dlg->LoadDefaultButton().click();
    ASSERT_EQ(host.systemCommands.size(), 1u);
    EXPECT_EQ(host.systemCommands[0], std::make_pair(65, 0));
    // The question's language is read when it is asked: this dialog was opened in English and
    // still asks in Chinese.
    g_chineseUi = 1;
    dlg->OnLoadDefault();
    EXPECT_EQ(host.questions.back(), "确定要恢复WiFi模块的出厂设置吗?");
}

TEST_F(AdvSettingsTest, AuxDisplaySwitchToggles)
{
    g_lineSetting = 1;
    // The button is set to agree with g_lineSetting first, since both are checked after the
    // toggle. Each toggle flips the setting and saves it, which gives two saves.
    dlg->AuxDisplayButton().SetCheck(1);
    dlg->OnAuxDisplayToggle();
    EXPECT_EQ(g_lineSetting, 0);
    EXPECT_EQ(dlg->AuxDisplayButton().GetCheck(), 0);
    dlg->OnAuxDisplayToggle();
    EXPECT_EQ(g_lineSetting, 1);
    EXPECT_EQ(host.lineSaves, 2);
}

TEST_F(AdvSettingsTest, SourceMenuChoosesAndSendsTheSourceSet)
{
    g_inputSourceState.current = 0;
    // The third flag is 0, so "Phone" stays in the menu but cannot be chosen. The menu keeps all
    // seven items, and an item's place is its source index.
    g_inputSourceState.flags = { 1, 1, 0, 1, 1, 1, 1 };
    dlg->ShowSourceMenu();
    const QList<QAction*> items = dlg->SourceMenu().actions();
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[2]->text(), QStringLiteral("Phone"));
    EXPECT_FALSE(items[2]->isEnabled());
    EXPECT_EQ(items[4]->text(), QStringLiteral("AUX2"));
    items[1]->trigger();
    EXPECT_EQ(g_inputSourceState.current, 1);
    EXPECT_EQ(g_pcSourceSet[1], 1);
    // Item 180 is the last source, index 6, as the picture 3220 + 6 below shows. The source set
    // holds 255 for it instead of the index.
    dlg->OnSourceMenuItem(180);
    EXPECT_EQ(g_pcSourceSet[1], 255);
    // Neither this repeat nor the unknown item sends anything, so only the two real choices are
    // counted.
    dlg->OnSourceMenuItem(180); // the same source again
    dlg->OnSourceMenuItem(181); // no such item
    ASSERT_EQ(host.systemCommands.size(), 2u);
    EXPECT_EQ(host.systemCommands[0], std::make_pair(2, 0));
    EXPECT_EQ(dlg->SourceButton().CurrentBitmapId(), 3220 + 6);
}

TEST_F(AdvSettingsTest, FieldNavigationRing)
{
    struct Case {
        int from;
        unsigned key;
        int to;
    };
    // The arrow keys go round in a ring: right from the limiter level, the last field, leads to
    // the first, and left leads back. An id that is not in the ring goes to the attenuation field.
    const Case cases[] = {
        { A::kIdLimLevel, A::kVkRight, A::kIdAdvBField },
        { A::kIdAdvBField, A::kVkLeft, A::kIdLimLevel },
        { A::kIdNoiseField, A::kVkRight, A::kIdPort },
        { 12345, A::kVkRight, A::kIdAttenField },
    };
    for (const Case& c : cases) {
        dlg->send(A::kMsgFieldNavigate, plat::WParam(c.from), plat::LParam(c.key));
        EXPECT_EQ(dlg->LastFocusRequest(), c.to) << c.from;
    }
    // A hover message carries the control's id in its last parameter, and the focus goes to that
    // control.
    dlg->send(ctl::WM_USER_HOVER, 0, A::kIdLimAttack);
    EXPECT_EQ(dlg->LastFocusRequest(), A::kIdLimAttack);
    EXPECT_EQ(dlg->send(ctl::WM_USER_FADER_MOVED, 0, 0), 1);
}

TEST_F(AdvSettingsTest, EnterAndTabWalkTheFields)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg->Field(A::kIdNoiseField), &enter);
    // Enter goes from the noise field to the address, whereas the right arrow in the test above
    // goes straight to the port.
    EXPECT_EQ(dlg->LastFocusRequest(), A::kIdIp);
    // From the address the walk goes on after the noise field: the port.
    QApplication::sendEvent(&dlg->IpField(), &enter);
    // The event queue is run before the check, so that a focus request posted by the key press has
    // been handled.
    QApplication::processEvents();
    EXPECT_EQ(dlg->LastFocusRequest(), A::kIdPort);
    // Tab in the last field of the ring goes round to the first.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&dlg->Field(A::kIdLimLevel), &tab);
    QApplication::processEvents();
    EXPECT_EQ(dlg->LastFocusRequest(), A::kIdAdvBField);
    // The key press must be accepted, or it would travel on to the parent widget.
    EXPECT_TRUE(tab.isAccepted());
}

TEST_F(AdvSettingsTest, LinkMarksFollowTheSelection)
{
    // Without the joint adjustment only the selected row is marked.
    EXPECT_EQ(cell(0, 2), QStringLiteral("Edit"));
    EXPECT_EQ(cell(1, 2), QString());
    g_linkAll = 1;
    // A row is marked as linked when the joint adjustment is on and its output shares the group of
    // the selected one. Rows 0 and 1 now share a group.
    g_linkGroup[1] = g_linkGroup[0];
    dlg->LoadSettings();
    EXPECT_EQ(cell(0, 2), QStringLiteral("Edit"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("Edit"));
    EXPECT_EQ(cell(1, 3), QStringLiteral("Link"));
    EXPECT_TRUE(redLinkCell(1));
    // Output 2 is in a different group, so the marks of rows 0 and 1 must all go, the red
    // background included.
    dlg->OnChannelListClick(2);
    EXPECT_EQ(dlg->SelectedRow(), 2);
    EXPECT_EQ(cell(0, 2), QString());
    EXPECT_EQ(cell(1, 2), QString());
    EXPECT_EQ(cell(1, 3), QString());
    EXPECT_FALSE(redLinkCell(1));
    EXPECT_EQ(cell(2, 2), QStringLiteral("Edit"));
    EXPECT_EQ(dlg->LimiterGraph().ChannelIndex(), 2);
    EXPECT_EQ(dlg->LimiterGraph().Channel(), data->GetOutData(2));
    // The selected row again, or outside any row: nothing is reloaded.
    data->GetOutData(2)->SetLimiterThreshold(123);
    // The 123 was written behind the dialog's back, and a reload would carry it into the graph.
    // That the graph does not show 123 proves that both clicks did nothing.
    dlg->OnChannelListClick(2);
    dlg->OnChannelListClick(-1);
    EXPECT_NE(dlg->LimiterGraph().Threshold(), 123);
    EXPECT_EQ(dlg->LimiterGraph().ChannelIndex(), 2);
    EXPECT_EQ(dlg->ChannelList().GetItemCount(), 12);
}

TEST_F(AdvSettingsTest, SpeakerPositionColumn)
{
    // The first and the last output get the lowest and the highest real type, which covers both
    // ends of the name table.
    g_outputSpeakerType[0] = 1;
    g_outputSpeakerType[11] = 24;
    dlg->ShowSpeakerTypes();
    EXPECT_EQ(cell(0, 1).toStdString(), g_speakerTypeNamesEn[1]);
    EXPECT_EQ(cell(11, 1).toStdString(), g_speakerTypeNamesEn[24]);
}

TEST_F(AdvSettingsTest, LimiterFieldsMapToTheSelectedOutput)
{
    dlg->OnChannelListClick(3);
    CKTV_OutData* out = data->GetOutData(3);
    // Threshold in dB moves the voltage view to the same raw value and back.
    type(A::kIdLimThreshold, "0.0");
    // Both threshold fields hold the same raw value and differ only in how they show it: raw 300
    // reads 0.0 in one and 2.200Vpp in the other.
    EXPECT_EQ(out->GetLimiterThreshold(), 300);
    EXPECT_EQ(dlg->Spin(A::kIdLimLevelSpin).StoredPos(), 300);
    EXPECT_EQ(dlg->Field(A::kIdLimLevel).text(), QStringLiteral("2.200Vpp"));
    // SetPos moves only the spin. The command that follows is what carries the position to the
    // output, the other field and the graph.
    dlg->Spin(A::kIdLimLevelSpin).SetPos(100);
    command(A::kIdLimLevelSpin);
    EXPECT_EQ(out->GetLimiterThreshold(), 100);
    EXPECT_EQ(dlg->Spin(A::kIdLimThresholdSpin).StoredPos(), 100);
    EXPECT_EQ(dlg->Field(A::kIdLimThreshold).RawValue(), 100);
    EXPECT_EQ(dlg->LimiterGraph().Threshold(), 100); // the graph follows the fields

    dlg->Spin(A::kIdLimAttackSpin).SetPos(10);
    command(A::kIdLimAttackSpin);
    EXPECT_EQ(out->GetLimiterAttack(), 10);
    // The attack's raw value is not the time shown: 10 reads as 4ms.
    EXPECT_EQ(dlg->Field(A::kIdLimAttack).text(), QStringLiteral("4ms"));
    type(A::kIdLimRelease, "9000");
    // 9000 is past the field's range and is cut to 5000 ms.
    EXPECT_EQ(out->GetLimiterRelease(), 5000);
    // Other outputs are untouched.
    EXPECT_NE(data->GetOutData(2)->GetLimiterThreshold(), 100);
}

TEST_F(AdvSettingsTest, RendersBothLanguages)
{
    EXPECT_TRUE(renderTo(*dlg, QStringLiteral("advanced-settings-en.png")));
    g_chineseUi = 1;
    // The value is stored before the second dialog opens, so InitOnce has to pick it up from
    // output 0.
    data->GetOutData(0)->SetLimiterThreshold(300);
    CAdv_Seting cn(&host, data.get());
    cn.InitOnce();
    EXPECT_EQ(cn.Spin(A::kIdLimThresholdSpin).StoredPos(), 300);
    EXPECT_EQ(cn.LimiterGraph().Threshold(), 300);
    EXPECT_EQ(cn.windowTitle(), QString::fromUtf8("高级"));
    EXPECT_TRUE(renderTo(cn, QStringLiteral("advanced-settings-cn.png")));
}

TEST_F(AdvSettingsTest, DraggingTheKnobMovesBothThresholdFieldsAndTheOutput)
{
    // Output 0 gets a value of its own, so the end of the test can show that the drag left it
    // alone.
    data->GetOutData(0)->SetLimiterThreshold(100);
    dlg->OnChannelListClick(1);
    CKTV_OutData* out = data->GetOutData(1);
    out->SetLimiterThreshold(200);
    // The output was changed after its row had been selected, so the fields and the graph must be
    // loaded again. The knob position below is worked out for 200 and would miss the knob
    // otherwise.
    dlg->LoadChannelLimiter();
    dlg->show();
    // The graph gets real mouse events below, so the window has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    CCOM_EXT_LIMStatic& graph = dlg->LimiterGraph();
    ASSERT_EQ(graph.Mode(), CCOM_EXT_LIMStatic::kModeDraw);
    const LimiterPlot& plot = graph.Plot();
    const QPoint knob = plot.knobRect(200).center();
    // A hover reaches the graph only as a real move of the pointer: start away from
    // the knob, wherever an earlier test left the pointer.
    QTest::mouseMove(&graph, QPoint(1, 1));
    QTest::mouseMove(&graph, knob);
    ASSERT_TRUE(graph.IsOverKnob());
    QTest::mousePress(&graph, Qt::LeftButton, Qt::NoModifier, knob);
    ASSERT_TRUE(graph.IsDragging());
    // Up to 0 dBu, then beyond the top of the plot.
    const int y0 = static_cast<int>(plot.knob(300).y());
    QTest::mouseMove(&graph, QPoint(knob.x(), y0));
    // y0 was cut to a whole pixel, so the expected threshold is worked back from that pixel. It
    // may lie a few steps from 300, and all the fields must agree with it exactly.
    const int t = plot.thresholdAt(y0);
    EXPECT_NEAR(t, 300, 3);
    EXPECT_EQ(out->GetLimiterThreshold(), t);
    EXPECT_EQ(dlg->Spin(A::kIdLimThresholdSpin).StoredPos(), t);
    EXPECT_EQ(dlg->Spin(A::kIdLimLevelSpin).StoredPos(), t);
    EXPECT_EQ(dlg->Field(A::kIdLimThreshold).RawValue(), t);
    EXPECT_EQ(dlg->Field(A::kIdLimLevel).RawValue(), t);
    EXPECT_TRUE(dlg->Field(A::kIdLimThreshold).IsHighlighted());
    EXPECT_TRUE(dlg->Field(A::kIdLimLevel).IsHighlighted());
    QTest::mouseMove(&graph, QPoint(knob.x(), plot.plot.top() - 20));
    // The pointer is 20 pixels above the plot, and the threshold stops at its upper limit of 420.
    EXPECT_EQ(out->GetLimiterThreshold(), 420);
    QTest::mouseRelease(&graph, Qt::LeftButton, Qt::NoModifier, QPoint(knob.x(), plot.plot.top() - 20));
    EXPECT_FALSE(graph.IsDragging());
    EXPECT_EQ(dlg->Field(A::kIdLimThreshold).RawValue(), 420);
    // Only the selected output moved.
    EXPECT_EQ(data->GetOutData(0)->GetLimiterThreshold(), 100);
    // A click in the list clears the drag's highlights.
    dlg->OnChannelListClick(1);
    // Row 1 was already selected, so the highlights go even on a click that does not change the
    // row.
    EXPECT_FALSE(dlg->Field(A::kIdLimThreshold).IsHighlighted());
    dlg->hide();
}

} // namespace

namespace {

// The two limiter editors read and write the release word alike: the word is the
// milliseconds shown, so one value never shows 50 ms apart in the two windows.
TEST_F(AdvSettingsTest, ReleaseWordShowsTheSameInBothLimiterEditors)
{
    using E = CCurSYSDlg::Editor;
    // The word stored in the output and the text expected from it. A word of 20 lies below the
    // editors' range and is shown as 50ms, but the stored word must stay 20.
    struct Case {
        int word;
        const char* shown; // what both windows show
    };
    const int row = 2;
    for (const Case c : { Case { 50, "50ms" }, Case { 70, "70ms" }, Case { 1234, "1234ms" }, Case { 5000, "5000ms" },
             Case { 20, "50ms" } }) {
        data->GetOutData(row)->SetLimiterRelease(static_cast<short>(c.word));
        // From the second pass on, row 2 is already selected. Going through row 0 makes this a
        // real change of row, so the fields read the new word.
        dlg->SelectChannel(0);
        dlg->SelectChannel(row);
        // A new window for each pass, because it reads the outputs while opening. It needs its
        // data before InitOnce.
        CCurSYSDlg sys;
        sys.SetData(data.get());
        sys.InitOnce();
        EXPECT_EQ(dlg->Field(A::kIdLimRelease).text().toStdString(), c.shown) << c.word;
        EXPECT_EQ(sys.Field(E::LimRelease, row).text().toStdString(), c.shown) << c.word;
        // Opening either window writes nothing.
        EXPECT_EQ(data->GetOutData(row)->GetLimiterRelease(), c.word);
    }
    // Typed in one window, read back unchanged by the other.
    type(A::kIdLimRelease, "800");
    EXPECT_EQ(data->GetOutData(row)->GetLimiterRelease(), 800);
    CCurSYSDlg sys;
    sys.SetData(data.get());
    sys.InitOnce();
    EXPECT_EQ(sys.Field(E::LimRelease, row).text().toStdString(), "800ms");
    // The other window takes the value when its field loses the focus, so commitTyped is used here
    // and not the command message.
    commitTyped(sys.Field(E::LimRelease, row), "2500");
    EXPECT_EQ(data->GetOutData(row)->GetLimiterRelease(), 2500);
    dlg->SelectChannel(0);
    dlg->SelectChannel(row);
    EXPECT_EQ(dlg->Field(A::kIdLimRelease).text().toStdString(), "2500ms");
}

} // namespace

namespace {

// The channel list in both languages: every heading and every text a cell can hold
// (row names, all speaker positions, the Edit and Link marks) fits its column.
TEST_F(AdvSettingsTest, ListHeadingsAndCellsFitTheirColumns)
{
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        // A new dialog for each language, opened after the language has been set, so its headings
        // and row names are built in that language.
        CAdv_Seting d(&host, data.get());
        d.InitOnce();
        CListCtrlCl& list = d.ChannelList();
        // Headings are measured with the header's own font and must leave 6 pixels of the column
        // free. Cell texts may use the full width.
        const QFontMetrics head(list.Header().HeadingFont());
        for (int c = 0; c < list.columnCount(); ++c)
            EXPECT_LE(head.horizontalAdvance(list.Header().m_headings.at(c)), list.columnWidth(c) - 6)
                << list.Header().m_headings.at(c).toStdString();
        // Measured in bold (700) for Chinese and in normal weight (400) for English, since the
        // weight changes the width of a text.
        const QFontMetrics cell(skinfont::arial(CListCtrlCl::kFontHeight, cn ? 700 : 400));
        // Column and text together, so one loop can check all the columns. The row names come from
        // the list itself, while the other texts are added by hand because the open list shows
        // only some of them.
        std::vector<std::pair<int, QString>> texts;
        for (int r = 0; r < list.GetItemCount(); ++r)
            texts.emplace_back(0, list.GetItemText(r, 0));
        for (int t = 0; t < kSpeakerTypeCount; ++t)
            texts.emplace_back(1, QString::fromUtf8(cn ? g_speakerTypeNamesCn[t] : g_speakerTypeNamesEn[t]));
        texts.emplace_back(2, QString::fromUtf8(cn ? "编辑" : "Edit"));
        texts.emplace_back(3, QString::fromUtf8(cn ? "联调" : "Link"));
        for (const auto& [col, text] : texts)
            EXPECT_LE(cell.horizontalAdvance(text), list.columnWidth(col)) << text.toStdString() << " cn " << cn;
    }
}

} // namespace
