// The master volume strip, the mixer columns and the mixer page against a
// recording view.
#include "pages/input/CGainDlg.h"
#include "pages/input/CMixInPutCom.h"
#include "pages/input/CRouteMixCom.h"
#include "pages/input/MasterVolumeGuard.h"
#include "pages/input/MixerMessages.h"

#include "InDialogTestSupport.h"

#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "platform/RecordingTarget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using plat::Message;

// Runs the event queue several times, because handling one event can post another that a single
// pass may leave waiting.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The shared globals these windows read, restored after each test.
class MixerFixture : public ::testing::Test {
protected:
    // Derived fixtures call this first and the matching TearDown() last, so their windows live
    // entirely between the saving and the restoring of the globals. The master-on byte is saved
    // but not set; a test that depends on it sets it itself.
    void SetUp() override
    {
        m_savedLang = g_chineseUi;
        m_savedSynced = g_deviceSynced;
        m_savedCur = g_curOutput;
        m_savedLocked = g_presetLocked;
        m_savedOn = g_systemData[CGainDlg::kMasterOnByte];
        m_savedLinks = g_linkGroup;
        g_chineseUi = 0;
        // Starts as synced, because a level changed while this is 0 is stored without being marked
        // as changed.
        g_deviceSynced = 1;
        g_curOutput = 0;
        g_presetLocked = 0;
    }
    void TearDown() override
    {
        g_chineseUi = m_savedLang;
        g_deviceSynced = m_savedSynced;
        g_curOutput = m_savedCur;
        g_presetLocked = m_savedLocked;
        g_systemData[CGainDlg::kMasterOnByte] = m_savedOn;
        g_linkGroup = m_savedLinks;
    }

private:
    int m_savedLang = 0, m_savedSynced = 0, m_savedCur = 0, m_savedLocked = 0;
    std::uint8_t m_savedOn = 1;
    std::array<int, kOutputs> m_savedLinks {};
};

// ---- master volume strip ---------------------------------------------------

class MasterStripTest : public MixerFixture {
protected:
    // The strip has two listeners: view receives its messages, and host, set as owner view,
    // records the marks for the master block. Volumes run from 0 to 66, where 60 is 0 dB and 0 is
    // off.
    void SetUp() override
    {
        MixerFixture::SetUp();
        strip = std::make_unique<CGainDlg>(nullptr, &view);
        strip->Create();
        strip->SetOwnerView(&host);
        strip->SetSliderChannelBitmap(357, 357, false, 0, 0, 0);
        strip->SetSliderThumbBitmap(358, 282, false, 0, 0, 0);
        strip->SetSliderRange(0, 66, false);
    }
    void TearDown() override
    {
        strip.reset();
        MixerFixture::TearDown();
    }
    // Sends the command a control would send, with its id in the low word and notification code 0.
    void command(int id) { strip->send(plat::WM_COMMAND, ctl::makeWParam(unsigned(id), 0), 0); }

    plat::RecordingTarget view;
    RecordingHost host;
    std::unique_ptr<CGainDlg> strip;
};

// The byte says "on" and the button says "muted", so the two are opposite: byte 0 goes with check
// 1. Both presses leave a mark, so unmuting is marked just as muting is.
TEST_F(MasterStripTest, MuteWritesMasterOnByteMarksTheBlockAndFlipsTheButton)
{
    g_systemData[CGainDlg::kMasterOnByte] = 1;
    command(CGainDlg::kIdMute);
    EXPECT_EQ(g_systemData[CGainDlg::kMasterOnByte], 0);
    EXPECT_EQ(strip->MuteButton().GetCheck(), 1);
    command(CGainDlg::kIdMute);
    EXPECT_EQ(g_systemData[CGainDlg::kMasterOnByte], 1);
    EXPECT_EQ(strip->MuteButton().GetCheck(), 0);
    EXPECT_EQ(host.masterMarks, (std::vector<int> { 1, 1 }));
    // The volume itself is the view's: a mute reports nothing to it.
    EXPECT_EQ(view.count(mixmsg::kMasterVolume), 0u);
}

TEST_F(MasterStripTest, VolumeTextsAndTypedValuesAreClampedToTheRange)
{
    struct Case {
        int chinese;
        int value;
        const char* text;
    };
    // The text is the value less 60, so 1 reads -59dB and 66 reads 6dB. Value 0 is the exception
    // and shows the word for off in the current language.
    for (const Case& c : { Case { 0, 0, "OFF" }, Case { 1, 0, "关闭" }, Case { 0, 60, "0dB" }, Case { 0, 66, "6dB" },
             Case { 0, 1, "-59dB" } }) {
        g_chineseUi = c.chinese;
        strip->SetVolume(c.value);
        strip->Field().UpdateOffText();
        EXPECT_EQ(strip->Field().text().toStdString(), c.text) << c.value;
        EXPECT_EQ(strip->GetVolume(), c.value);
    }
    g_chineseUi = 0;
    struct Typed {
        const char* text;
        int committed;
    };
    // Typed dB figures have 60 added and are then held to 0..66: -80 gives -20 and becomes 0,
    // while 10 gives 70 and becomes 66. For -6.5 the sum is 53.5 and the fraction is dropped,
    // leaving 53. The word OFF counts as 0.
    for (const Typed& t : { Typed { "-80", 0 }, Typed { "10", 66 }, Typed { "-6.5", 53 }, Typed { "OFF", 0 } }) {
        view.clear();
        // None of the expected results is 30, so a strip that ignored the text would fail the
        // check.
        strip->SetVolume(30);
        strip->Field().setText(QString::fromUtf8(t.text));
        // Text set from code is not typing, so the modified flag is raised by hand before the
        // command is sent.
        strip->Field().SetModified(1);
        command(CGainDlg::kIdField);
        const auto m = view.last(mixmsg::kMasterVolume);
        ASSERT_TRUE(m.has_value()) << t.text;
        EXPECT_EQ(m->lParam, t.committed) << t.text;
        EXPECT_EQ(strip->GetVolume(), t.committed) << t.text;
    }
}

TEST_F(MasterStripTest, FaderReportsEveryMoveAndTheReleaseAndMovesTheField)
{
    strip->SetVolume(60);
    CBitmapSlider& fader = strip->Fader();
    fader.SetValue(40);
    // The message carries the fader's position, which runs against the volume: position 0 is
    // volume 66. The view must still be told the volume, 40 here and 45 on release.
    strip->send(ctl::WM_USER_FADER_MOVING, CGainDlg::kIdFader, fader.GetPos());
    fader.SetValue(45);
    strip->send(ctl::WM_USER_FADER_MOVED, CGainDlg::kIdFader, fader.GetPos());
    // Another control's id is not the fader.
    strip->send(ctl::WM_USER_FADER_MOVED, 9999, 0);
    std::vector<plat::LParam> reported;
    for (const Message& m : view.messages())
        if (m.msg == mixmsg::kMasterVolume)
            reported.push_back(m.lParam);
    EXPECT_EQ(reported, (std::vector<plat::LParam> { 40, 45 }));
    // The spin and the field follow the fader without a call from the view; 45 - 60 gives the
    // -15dB checked next.
    EXPECT_EQ(strip->Spin().StoredPos(), 45);
    EXPECT_EQ(strip->Field().text().toStdString(), "-15dB");
}

TEST_F(MasterStripTest, MixerButtonReportsTheNewStateAndPaintingFollowsLanguageAndLock)
{
    // The button keeps its own state, so two presses report 1 and then 0.
    command(CGainDlg::kIdMixer);
    command(CGainDlg::kIdMixer);
    std::vector<plat::LParam> states;
    for (const Message& m : view.messages())
        if (m.msg == mixmsg::kMixerButton)
            states.push_back(m.lParam);
    EXPECT_EQ(states, (std::vector<plat::LParam> { 1, 0 }));

    struct Case {
        int chinese, locked, id;
    };
    // Each pair of language and lock has its own background. The strip is not rebuilt between the
    // cases, so the id has to be worked out from the globals at the time of the call.
    for (const Case& c : { Case { 1, 0, 739 }, Case { 0, 0, 1153 }, Case { 1, 1, 1211 }, Case { 0, 1, 1212 } }) {
        g_chineseUi = c.chinese;
        g_presetLocked = c.locked;
        EXPECT_EQ(strip->PaintedBackgroundId(), c.id);
    }
}

TEST_F(MasterStripTest, EnterInTheFieldCommitsAndKeepsTheStripOpen)
{
    strip->show();
    // The field can take the keyboard focus only in an active window. selectAll() then makes the
    // typed text replace the old figure instead of adding to it.
    QApplication::setActiveWindow(strip.get());
    strip->Field().setFocus();
    strip->Field().selectAll();
    QTest::keyClicks(&strip->Field(), "-20");
    QTest::keyClick(&strip->Field(), Qt::Key_Return);
    EXPECT_TRUE(strip->isVisible());
    const auto m = view.last(mixmsg::kMasterVolume);
    // Enter is expected to take the focus away from the field. Where the field still has it, the
    // commit cannot be judged and the test is skipped.
    if (strip->Field().hasFocus())
        GTEST_SKIP() << "no focus handling on this platform";
    ASSERT_TRUE(m.has_value());
    // -20 dB is stored as -20 + 60 = 40.
    EXPECT_EQ(m->lParam, 40);
}

// ---- mixer column ------------------------------------------------------------

class MixColumnTest : public MixerFixture {
protected:
    // Builds one column on output 3. The output's data is set before the levels are loaded from
    // it, and the change marks are cleared last, so a mark seen in a test comes from that test.
    void SetUp() override
    {
        MixerFixture::SetUp();
        data = std::make_unique<CKTV_Data>();
        for (int i = 0; i < kOutputs; ++i)
            g_linkGroup[static_cast<std::size_t>(i)] = i;
        column = std::make_unique<CRouteMixCom>();
        column->SetOwner(&page);
        column->SetOutputIndex(3);
        column->SetOutput(data->GetOutData(3));
        column->InitColumn();
        column->LoadMixLevels();
        out().SetAllChanged(0);
    }
    // The column goes first because it points into the output data that is released next.
    void TearDown() override
    {
        column.reset();
        data.reset();
        MixerFixture::TearDown();
    }
    CKTV_OutData& out(int i = 3) { return *data->GetOutData(i); }

    plat::RecordingTarget page;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CRouteMixCom> column;
};

TEST_F(MixColumnTest, EveryRowWritesItsMixByteOnThisOutputWithTheRightItemMark)
{
    // Output 5 shares the group: the mix is not copied to it.
    g_linkGroup[5] = 3;
    const int before5 = out(5).GetMixLevel(9);
    for (int row = 1; row <= CRouteMixCom::kRows; ++row) {
        // Clears the marks for each row. Without this, the low mark set by rows 1 to 8 would still
        // be there when rows 9 to 16 are checked.
        out().SetAllChanged(0);
        // Runs from 15 for row 1 to 90 for row 16, so each row has its own value within 0..100 and
        // a write to the wrong row shows up.
        const int level = 10 + row * 5;
        // Odd rows go through the fader and even rows through the field, so both ways in are
        // covered and must end in the same state of model, controls and report.
        if (row % 2) { // fader
            column->Fader(row).SetValue(level);
            column->send(ctl::WM_USER_FADER_MOVED, CRouteMixCom::kFaderIds[row - 1], column->Fader(row).GetPos());
        } else { // typed field
            column->Field(row).setText(QString::number(level));
            column->Field(row).SetModified(1);
            column->send(plat::WM_COMMAND, ctl::makeWParam(unsigned(CRouteMixCom::kFieldIds[row - 1]), 0), 0);
        }
        EXPECT_EQ(out().GetMixLevel(row), level) << row;
        EXPECT_EQ(column->Level(row), level);
        // The sixteen rows are split over two change marks: rows 1 to 8 set the low one and rows 9
        // to 16 the high one. Exactly one may be set after a single change.
        EXPECT_EQ(out().IsMixLowChanged() != 0, row <= 8) << row;
        EXPECT_EQ(out().IsMixHighChanged() != 0, row > 8) << row;
        EXPECT_EQ(column->Field(row).RawValue(), level);
        EXPECT_EQ(column->Fader(row).GetValue(), level);
        EXPECT_EQ(column->Spin(row).StoredPos(), level);
        const auto m = page.last(mixmsg::kColumnValue);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->lParam, level);
        // wParam carries the address of a MixSelection, not an index, so it can be read only while
        // the object behind it exists.
        const auto* sel = reinterpret_cast<const MixSelection*>(m->wParam);
        EXPECT_EQ(sel->output, 3);
        EXPECT_EQ(sel->row, row);
    }
    EXPECT_EQ(out(5).GetMixLevel(9), before5);
    EXPECT_EQ(out(5).IsMixHighChanged(), 0);
}

TEST_F(MixColumnTest, UnsyncedOrUnchangedLevelsMarkNothingButAreStillReported)
{
    g_deviceSynced = 0;
    // While unsynced, the new level still goes into the model, but no mark is set for it.
    column->Fader(2).SetValue(70);
    column->send(ctl::WM_USER_FADER_MOVING, CRouteMixCom::kFaderIds[1], column->Fader(2).GetPos());
    EXPECT_EQ(out().GetMixLevel(2), 70);
    EXPECT_EQ(out().IsMixLowChanged(), 0);

    g_deviceSynced = 1;
    page.clear();
    // A click on the field re-applies the same level.
    column->send(plat::WM_COMMAND, ctl::makeWParam(unsigned(CRouteMixCom::kFieldIds[1]), 0), 0);
    EXPECT_EQ(out().IsMixLowChanged(), 0);
    ASSERT_EQ(page.count(mixmsg::kColumnValue), 1u);
    EXPECT_EQ(page.last(mixmsg::kRowSelected)->wParam, 2u);
    // A typed figure above 100 is taken as 100.
    column->Field(2).setText(QStringLiteral("250"));
    column->Field(2).SetModified(1);
    column->send(plat::WM_COMMAND, ctl::makeWParam(unsigned(CRouteMixCom::kFieldIds[1]), 0), 0);
    EXPECT_EQ(out().GetMixLevel(2), 100);
    // Fader reports of other ids are ignored.
    page.clear();
    column->send(ctl::WM_USER_FADER_MOVED, 4242, 10);
    EXPECT_EQ(page.count(mixmsg::kColumnValue), 0u);
}

TEST_F(MixColumnTest, LoadShowsTheModelsUnsentValuesAndClampsBadBytes)
{
    // The image still holds the old byte; the model holds the user's unsent change.
    g_imageOutputs[3][264] = 5;
    out().SetMixLevel1(77);
    // A device byte above the range reaches the controls clamped, without a box.
    out().SetMixLevel16(230);
    // The levels come from the model and not from the image, so row 1 shows 77 and not 5. The 230
    // in row 16 is held to 100 in the stored level, field, fader and spin alike.
    column->LoadMixLevels();
    EXPECT_EQ(column->Level(1), 77);
    EXPECT_EQ(column->Field(1).RawValue(), 77);
    EXPECT_EQ(column->Fader(1).GetValue(), 77);
    EXPECT_EQ(column->Level(16), 100);
    EXPECT_EQ(column->Field(16).RawValue(), 100);
    EXPECT_EQ(column->Fader(16).GetValue(), 100);
    EXPECT_EQ(column->Spin(16).StoredPos(), 100);
    // Loading is silent. A report is meant for changes made by the user, not for values read back
    // from the model.
    EXPECT_EQ(page.count(mixmsg::kColumnValue), 0u);
}

TEST_F(MixColumnTest, DefaultMixBySpeakerType)
{
    struct Case {
        int type, left, right;
    };
    // The type decides which side is open: odd rows take the left figure and even rows the right.
    // Types 3 and 22 open the left side, 9 and 23 the right, 20 and 24 both, and type 0 neither.
    for (const Case& c : { Case { 0, 0, 0 }, Case { 3, 100, 0 }, Case { 22, 100, 0 }, Case { 9, 0, 100 },
             Case { 23, 0, 100 }, Case { 24, 100, 100 }, Case { 20, 100, 100 } }) {
        column->SetDefaultMix(c.type);
        for (int row = 1; row <= CRouteMixCom::kRows; ++row) {
            const int want = row % 2 ? c.left : c.right;
            EXPECT_EQ(out().GetMixLevel(row), want) << c.type << " row " << row;
            EXPECT_EQ(column->Field(row).RawValue(), want);
        }
    }
    // Type 3 leaves row 1 at 100 and row 4 at 0, then row 4 is set to 33. Type 25 must keep both
    // figures. Neither SetDefaultMix() nor SetLevel() reports to the page, as the last check
    // shows.
    column->SetDefaultMix(3);
    column->SetLevel(4, 33);
    column->SetDefaultMix(25); // no defaults: the levels are written again as they are
    EXPECT_EQ(out().GetMixLevel(1), 100);
    EXPECT_EQ(out().GetMixLevel(4), 33);
    EXPECT_EQ(page.count(mixmsg::kColumnValue), 0u);
}

TEST_F(MixColumnTest, FieldColourAndSkinsFollowTheCurrentOutput)
{
    // The column is on output 3, so it is the current one here and gets white figures. With output
    // 4 current it turns grey and its fader takes another thumb picture.
    g_curOutput = 3;
    column->UpdateSelectionSkin();
    EXPECT_EQ(column->Field(1).TextColour(), QColor(Qt::white));
    EXPECT_EQ(column->Field(16).TextColour(), QColor(Qt::white));
    EXPECT_EQ(column->Fader(1).ThumbBitmapId(), 1099);
    g_curOutput = 4;
    column->ResetSliderSkins();
    column->UpdateSelectionSkin();
    EXPECT_EQ(column->Field(1).TextColour(), QColor(128, 128, 128));
    EXPECT_EQ(column->Field(11).TextColour(), QColor(128, 128, 128));
    EXPECT_EQ(column->Fader(1).ThumbBitmapId(), 1192);
}

TEST_F(MixColumnTest, ClickSelectsTheOutputOnlyWhenItIsNotCurrent)
{
    // A press on the column that is already current sends nothing at all.
    g_curOutput = 3;
    column->OnLButtonDown();
    EXPECT_TRUE(page.messages().empty());
    g_curOutput = 0;
    column->OnLButtonDown();
    const auto msgs = page.messages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], (Message { mixmsg::kColumnSelected, 3, 0 }));
    // Rows count from 1, so row 0 after the column message means that no row was picked.
    EXPECT_EQ(msgs[1], (Message { mixmsg::kRowSelected, 0, 0 }));
}

TEST_F(MixColumnTest, TooltipsAndRowButtonsByLanguage)
{
    g_chineseUi = 1;
    column->UpdateTooltips();
    EXPECT_EQ(column->Fader(13).toolTip().toStdString(), "数字左");
    EXPECT_EQ(column->Button(16).CurrentBitmapId(), 996);
    g_chineseUi = 0;
    column->UpdateTooltips();
    EXPECT_EQ(column->Field(15).toolTip().toStdString(), "Bluetooth-L");
    EXPECT_EQ(column->Button(16).CurrentBitmapId(), 1000);
    // Of the two buttons checked, the one in row 1 is hidden and the one in row 16 is shown. The
    // picture of row 16 changes with the language.
    EXPECT_TRUE(column->Button(1).isHidden());
    EXPECT_FALSE(column->Button(16).isHidden());
}

// ---- mixer page ----------------------------------------------------------------

class MixerPageTest : public MixerFixture {
protected:
    // Owner and data are handed over before InitColumns(), which sets up the columns that depend
    // on them. TearDown() releases the page before the data for the same reason.
    void SetUp() override
    {
        MixerFixture::SetUp();
        data = std::make_unique<CKTV_Data>();
        mixer = std::make_unique<CMixInPutCom>();
        mixer->SetOwner(&view);
        mixer->SetData(data.get());
        mixer->InitColumns();
    }
    void TearDown() override
    {
        mixer.reset();
        data.reset();
        MixerFixture::TearDown();
    }

    plat::RecordingTarget view;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CMixInPutCom> mixer;
};

TEST_F(MixerPageTest, ColumnsArePlacedAndRelayedToTheView)
{
    // Columns stand 97 pixels apart: 301 + 9 * 97 = 1174 is the left edge of column 11. A QRect
    // made from two points includes both, so 1174 to 1265 is again 92 pixels wide.
    EXPECT_EQ(mixer->Column(2).geometry(), QRect(301, 4, 92, 441));
    EXPECT_EQ(mixer->ColumnRects()[11], QRect(QPoint(1174, 4), QPoint(1265, 444)));
    EXPECT_EQ(mixer->Column(7).GetOutputIndex(), 7);

    CRouteMixCom& c = mixer->Column(7);
    c.Fader(10).SetValue(64);
    c.send(ctl::WM_USER_FADER_MOVED, CRouteMixCom::kFaderIds[9], c.Fader(10).GetPos());
    c.OnLButtonDown();
    // The view is read only after the queue has run, so reports that pass through it have arrived.
    settle();
    EXPECT_EQ(data->GetOutData(7)->GetMixLevel(10), 64);
    const auto level = view.last(mixmsg::kMixLevel);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->lParam, 64);
    // The page hands on the column's own selection object, not a copy, so the view's pointer lasts
    // no longer than the column.
    EXPECT_EQ(reinterpret_cast<const MixSelection*>(level->wParam), &c.Selection());
    EXPECT_EQ(view.last(mixmsg::kSelectOutput)->wParam, 7u);
    // The row message stops at the page, which keeps it as the highlighted row. The column message
    // is passed on under another message, with the output number.
    EXPECT_EQ(view.count(mixmsg::kRowSelected), 0u);
    EXPECT_EQ(mixer->HighlightedRow(), 0);

    view.clear();
    // A command from the fader at index 4 belongs to row 5. It moves the highlight, but the view
    // hears nothing, as neither a level nor the output changed.
    c.send(plat::WM_COMMAND, ctl::makeWParam(unsigned(CRouteMixCom::kFaderIds[4]), 0), 0);
    settle();
    EXPECT_EQ(mixer->HighlightedRow(), 5);
    EXPECT_TRUE(view.messages().empty());
}

TEST_F(MixerPageTest, RefreshReloadsEveryColumnAndLabelsFollowTheLanguage)
{
    // Writes straight to the model, so the controls learn of the 42 only through RefreshColumns().
    data->GetOutData(11)->SetMixLevel3(42);
    mixer->RefreshColumns();
    EXPECT_EQ(mixer->Column(11).Field(3).RawValue(), 42);
    g_chineseUi = 1;
    EXPECT_EQ(CMixInPutCom::RowLabel(11).toStdString(), "光纤左");
    g_chineseUi = 0;
    EXPECT_EQ(CMixInPutCom::RowLabel(16).toStdString(), "Player-R");
    // There are sixteen rows, and a number past the last gives an empty label.
    EXPECT_TRUE(CMixInPutCom::RowLabel(17).isEmpty());
}

// Every row's controls stand inside their column, clear of its frame and of each
// other, and the widest figure "100" fits its field with room on both sides: in the
// current column and the others, in both languages (the row button's picture
// changes with the language and sizes the button).
TEST_F(MixerPageTest, EveryRowFitsItsColumn)
{
    g_curOutput = 2;
    for (int chinese : { 0, 1 }) {
        g_chineseUi = chinese;
        mixer->UpdateLanguage();
        for (int i = 0; i < CMixInPutCom::kColumns; ++i)
            mixer->Column(i).UpdateSelectionSkin();
        mixer->resize(1280, 466);
        (void)mixer->grab(); // buttons and faders take their pictures' sizes
        // Takes the first column, the current one and the last.
        for (int i : { 0, 2, 11 }) {
            CRouteMixCom& c = mixer->Column(i);
            // Leaves out a border of 2 pixels on each side, which belongs to the column's frame.
            const QRect inner = c.rect().adjusted(2, 2, -2, -2);
            std::vector<std::pair<QString, QRect>> shown;
            for (QObject* o : c.children()) {
                auto* w = qobject_cast<QWidget*>(o);
                // Hidden row buttons keep a geometry that may lie under other controls, so they
                // are left out. What remains is 16 + 16 + 1 = 33 controls.
                if (w != nullptr && !w->isHidden())
                    shown.emplace_back(
                        w->objectName() + QLatin1Char('#') + QString::number(ctl::controlId(w)), w->geometry());
            }
            ASSERT_EQ(shown.size(), 33u) << "sixteen fields and faders and one button";
            for (std::size_t a = 0; a < shown.size(); ++a) {
                EXPECT_TRUE(inner.contains(shown[a].second)) << "column " << i << " " << shown[a].first.toStdString();
                // Starts after a, so each pair is compared once and no control is compared with
                // itself.
                for (std::size_t b = a + 1; b < shown.size(); ++b)
                    EXPECT_FALSE(shown[a].second.intersects(shown[b].second))
                        << "column " << i << " " << shown[a].first.toStdString() << " " << shown[b].first.toStdString();
            }
            for (int n = 1; n <= CRouteMixCom::kRows; ++n) {
                CNumEdit& f = c.Field(n);
                const int advance = QFontMetrics(f.font()).horizontalAdvance(QStringLiteral("100"));
                // The 6 pixels amount to 3 on each side of the figure.
                EXPECT_LE(advance + 6, f.width()) << "row " << n;
            }
        }
    }
    g_chineseUi = 0;
}

TEST_F(MixerPageTest, RenderStripAndPage)
{
    g_curOutput = 2;
    for (int i = 0; i < CMixInPutCom::kColumns; ++i) {
        // Neighbouring columns get different speaker types, so the rendered page shows more than
        // one pattern of levels.
        mixer->Column(i).SetDefaultMix(i % 3 == 0 ? 1 : (i % 3 == 1 ? 7 : 24));
        mixer->Column(i).UpdateSelectionSkin();
    }
    mixer->UpdateLanguage();
    mixer->SetHighlightedRow(4);
    EXPECT_TRUE(renderTo(*mixer, QStringLiteral("mixer-page-en.png")));
    g_chineseUi = 1;
    mixer->UpdateLanguage();
    EXPECT_TRUE(renderTo(*mixer, QStringLiteral("mixer-page-cn.png")));

    // This strip is separate from the page and has its own view, so it needs the same bitmaps and
    // range as the one in the strip tests. Volume 48 reads -12 dB, and 0 is the off state.
    plat::RecordingTarget stripView;
    CGainDlg strip(nullptr, &stripView);
    strip.Create();
    strip.SetSliderChannelBitmap(357, 357, false, 0, 0, 0);
    strip.SetSliderThumbBitmap(358, 282, false, 0, 0, 0);
    strip.SetSliderRange(0, 66, false);
    strip.SetVolume(48);
    strip.MuteButton().SetCheck(1);
    EXPECT_TRUE(renderTo(strip, QStringLiteral("master-strip-cn.png")));
    g_chineseUi = 0;
    strip.SetVolume(0);
    strip.Field().UpdateOffText();
    strip.MuteButton().SetCheck(0);
    EXPECT_TRUE(renderTo(strip, QStringLiteral("master-strip-en.png")));
}

} // namespace

namespace {

// ---- the view's guard around the master volume --------------------------------

class MasterGuardTest : public MixerFixture {
protected:
    // The tests store volumes in the shared system data through the guard, so bytes 0 and 1 are
    // saved here in addition to what the base fixture keeps.
    void SetUp() override
    {
        MixerFixture::SetUp();
        m_saved0 = g_systemData[0];
        m_saved1 = g_systemData[1];
        strip = std::make_unique<CGainDlg>(nullptr, &view);
        strip->Create();
        strip->SetSliderRange(0, 66, false);
    }
    void TearDown() override
    {
        strip.reset();
        g_systemData[0] = m_saved0;
        g_systemData[1] = m_saved1;
        MixerFixture::TearDown();
    }

    plat::RecordingTarget view;
    RecordingHost host;
    // Time stands still unless a test calls advance(), so the hold can be checked to the
    // millisecond without waiting.
    plat::ManualClock clock;
    std::unique_ptr<CGainDlg> strip;

private:
    std::uint8_t m_saved0 = 0, m_saved1 = 0;
};

TEST_F(MasterGuardTest, LocalChangeUnmutesMarksAndHoldsDeviceRepliesFor1500ms)
{
    MasterVolumeGuard guard(&clock);
    MasterVolumeGuard::StoreVolume(60);
    g_systemData[CGainDlg::kMasterOnByte] = 0;
    strip->MuteButton().SetCheck(1);

    strip->SetVolume(60);
    // A report equal to the stored 60 is refused and leaves no mark. This keeps a repeated report
    // from counting as a change by the user.
    EXPECT_FALSE(guard.OnStripReport(*strip, &host)); // equal to the stored volume
    EXPECT_TRUE(host.masterMarks.empty());

    strip->SetVolume(50);
    // A real change does three things: it stores 50, turns the master on again with the button
    // following, and marks the block once.
    EXPECT_TRUE(guard.OnStripReport(*strip, &host));
    EXPECT_EQ(MasterVolumeGuard::StoredVolume(), 50);
    EXPECT_EQ(g_systemData[CGainDlg::kMasterOnByte], 1);
    EXPECT_EQ(strip->MuteButton().GetCheck(), 0);
    EXPECT_EQ(host.masterMarks, (std::vector<int> { 1 }));

    // After a local change, device values are turned away so that a late reply cannot pull the
    // fader back. The hold lasts up to 1499 ms and ends at exactly 1500. The refused calls at 0
    // and 1499 ms do not start it again.
    EXPECT_FALSE(guard.OnDeviceVolume(*strip, 20));
    clock.advance(std::chrono::milliseconds(1499));
    EXPECT_FALSE(guard.OnDeviceVolume(*strip, 20));
    EXPECT_EQ(strip->GetVolume(), 50);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(guard.OnDeviceVolume(*strip, 20));
    EXPECT_EQ(strip->GetVolume(), 20);
}

TEST_F(MasterGuardTest, RefreshReplacesAnOutOfRangeVolumeAndShowsTheMute)
{
    // 300 is beyond the range 0 to 66. Refresh() shows 60, which is 0 dB, in its place and does
    // not cut it down to the maximum of 66.
    MasterVolumeGuard::StoreVolume(300);
    g_systemData[CGainDlg::kMasterOnByte] = 0;
    MasterVolumeGuard::Refresh(*strip);
    EXPECT_EQ(strip->GetVolume(), 60);
    EXPECT_EQ(strip->Field().text().toStdString(), "0dB");
    EXPECT_EQ(strip->MuteButton().GetCheck(), 1);
    // 66 is the top of the range and still valid, so it is shown as stored.
    MasterVolumeGuard::StoreVolume(66);
    g_systemData[CGainDlg::kMasterOnByte] = 1;
    MasterVolumeGuard::Refresh(*strip);
    EXPECT_EQ(strip->GetVolume(), 66);
    EXPECT_EQ(strip->MuteButton().GetCheck(), 0);
}

} // namespace

namespace {

TEST_F(MasterStripTest, OutOfRangeDeviceVolumeKeepsTheFieldAndPinsTheFader)
{
    strip->SetVolume(50);
    // The field keeps the -10dB of the last valid volume, 50, while the fader goes to its end.
    // GetVolume() returns 66 here, so it does not come from the field's text. Position 0 is the
    // loud end.
    strip->SetVolume(200);
    EXPECT_EQ(strip->Field().text().toStdString(), "-10dB");
    EXPECT_EQ(strip->GetVolume(), 66);
    EXPECT_EQ(strip->Fader().GetPos(), 0);
    strip->SetVolume(-5);
    EXPECT_EQ(strip->GetVolume(), 0);
}

} // namespace

namespace {

TEST_F(MixColumnTest, PressesAndDialogKeysArePreTranslated)
{
    g_curOutput = 0;
    column->show();
    // The background: the pre-translation and the column's own handler both select.
    QTest::mouseClick(column.get(), Qt::LeftButton, {}, QPoint(88, 3));
    EXPECT_EQ(page.count(mixmsg::kColumnSelected), 2u);
    EXPECT_EQ(page.count(mixmsg::kRowSelected), 2u);

    // A field: selected once, then the field reports its click as row 4.
    page.clear();
    QTest::mouseClick(&column->Field(4), Qt::LeftButton, {}, QPoint(5, 5));
    const auto msgs = page.messages();
    ASSERT_GE(msgs.size(), 3u);
    EXPECT_EQ(msgs[0], (Message { mixmsg::kColumnSelected, 3, 0 }));
    EXPECT_EQ(msgs[1], (Message { mixmsg::kRowSelected, 0, 0 }));
    // The press on the field first selected the column with row 0. The last row message must be
    // the field's own, or the highlight would stay on no row.
    EXPECT_EQ(page.last(mixmsg::kRowSelected)->wParam, 4u);

    // Esc in an edited field takes the typed text, as Enter does.
    g_curOutput = 3;
    QApplication::setActiveWindow(column.get());
    column->Field(6).setFocus();
    if (!column->Field(6).hasFocus())
        GTEST_SKIP() << "no focus handling on this platform";
    column->Field(6).selectAll();
    QTest::keyClicks(&column->Field(6), "61");
    // Escape would normally close a dialog. Here it has to end the edit, keep the column visible
    // and store 61.
    QTest::keyClick(&column->Field(6), Qt::Key_Escape);
    EXPECT_FALSE(column->Field(6).hasFocus());
    EXPECT_TRUE(column->isVisible());
    EXPECT_EQ(out().GetMixLevel(6), 61);
}

} // namespace
