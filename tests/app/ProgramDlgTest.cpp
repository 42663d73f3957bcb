// The machine-preset dialog driven the way a user drives it: clicks, double clicks,
// the popup menu, the Delete key and the arrows, with the view's operations and the
// message boxes recorded.

#include "RecordingPresetOps.h"
#include "app/CProgramDlg.h"
#include "app/CSaveDlg.h"
#include "grid/GridWindow.h"
#include "controls/CChEnEdit.h"
#include "model/DataDefine.h"
#include "model/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace grid;

namespace {

// Several rounds, so that work queued by the handlers of one round is also done before the test
// looks at the result.
void pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Presets count from 1, the array from 0. The field is zeroed first so that a shorter name leaves
// no tail of the old one. Nothing checks the length: the name must fit in kPresetNameSize bytes.
void setPresetName(int n, const char* name)
{
    auto* field = g_machinePresets[std::size_t(n - 1)].presetName();
    std::memset(field, 0, kPresetNameSize);
    std::memcpy(field, name, std::strlen(name));
}

// The read is bounded by the field size, since a name that fills the field has no terminator.
std::string presetName(int n)
{
    return FixedBufferToString(g_machinePresets[std::size_t(n - 1)].presetName(), kPresetNameSize);
}

// Tests open the dialog in one mode, drive its grid through the mouse and key handlers, and
// compare the recorded operations, boxes and global preset names. The name prompt and the popup
// menu are replaced by lambdas, so nothing waits for a user.
struct ProgramDlgFixture : ::testing::Test {
    RecordingPresetOps ops;
    RecordingBoxes boxes;
    std::unique_ptr<CProgramDlg> dlg;
    std::vector<int> prompted;
    QString typedName = QStringLiteral("Club");
    bool promptOk = true;

    void SetUp() override
    {
        g_chineseUi = 0;
        g_deviceSynced = 1;
        g_currentPreset = 0;
        // Preset 6 starts without a name, which gives the tests a free slot to save into.
        const char* names[] = { "Pop", "Rock", "Jazz", "Voice", "Bass", "" };
        for (int n = 1; n <= 6; ++n)
            setPresetName(n, names[n - 1]);
        std::memset(g_deviceImage.presetName(), 0, kPresetNameSize);
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while the globals still hold the values it ran with.
        dlg.reset();
        g_deviceSynced = 0;
        g_currentPreset = 0;
    }
    // May be called again in the same test. The new dialog is built before the assignment destroys
    // the old one, so both exist for a moment.
    void open(int mode)
    {
        dlg = std::make_unique<CProgramDlg>(nullptr, ops);
        dlg->SetMode(mode);
        // Records which preset asked for a name and hands back typedName; promptOk set to false
        // plays a cancelled prompt.
        dlg->SetNamePrompt([this](int n, QString& name) {
            prompted.push_back(n);
            name = typedName;
            return promptOk;
        });
        dlg->show();
        pump();
        // Stands in for the popup menu: whatever popupChoice holds when the menu would open counts
        // as the chosen command.
        dlg->Grid().SetPopupRunner([this](const std::vector<GridPopupItem>&, QPoint) { return popupChoice; });
    }
    // Cell rectangles are in the grid viewport's coordinates, which the handlers and mouse events
    // below expect.
    QPoint centre(int row, int col) const
    {
        QRect r;
        dlg->Grid().GetCellRect(row, col, &r);
        return r.center();
    }
    void click(int row, int col)
    {
        dlg->Grid().OnLButtonDown(0, centre(row, col));
        dlg->Grid().OnLButtonUp(0, centre(row, col));
    }
    // Follows the platform's order for a double click: press, release, double click, release. The
    // dialog acts on a posted message, hence the pump() at the end.
    void doubleClick(int row, int col)
    {
        click(row, col);
        dlg->Grid().OnLButtonDblClk(0, centre(row, col));
        dlg->Grid().OnLButtonUp(0, centre(row, col));
        pump();
    }
    void rightClick(int row, int col, unsigned command)
    {
        // Must be set before the button press, because the menu lambda reads it while that press
        // is handled.
        popupChoice = command;
        dlg->Grid().OnRButtonDown(0, centre(row, col));
        pump();
    }
    unsigned popupChoice = 0;
};

} // namespace

// The texts depend on both mode and language, so a new dialog is opened for each of the six
// combinations, after the language is set. The table is one header row plus six presets, with the
// row number in a fixed first column.
TEST_F(ProgramDlgFixture, StartShowsTheSixPresetsAndTheTextsOfTheMode)
{
    struct Case {
        int mode;
        int chinese;
        const char* caption;
        const char* action;
        const char* no;
        const char* name;
        const char* quit;
    };
    const Case cases[] = {
        { 0, 0, "Load Machine Preset", "Load", "No.", "Preset", "Quit" },
        { 1, 0, "Save As Machine Preset", "Save", "No.", "Preset", "Quit" },
        { 2, 0, "Delete Machine Preset", "Delete", "No.", "Preset", "Quit" },
        { 0, 1, "加载 机器预置场景", "加载", "序号", "场景名", "退出" },
        { 1, 1, "另存为 机器预置场景", "保存", "序号", "场景名", "退出" },
        { 2, 1, "删除 机器预置场景", "删除", "序号", "场景名", "退出" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        g_chineseUi = c.chinese;
        open(c.mode);
        EXPECT_EQ(g_programDlg, dlg.get());
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dlg->ActionButton()->text(), QString::fromUtf8(c.action));
        EXPECT_EQ(dlg->CancelButton()->text(), QString::fromUtf8(c.quit));
        CComboGridCtrl& g = dlg->Grid();
        EXPECT_EQ(g.GetItemText(0, 0), QString::fromUtf8(c.no));
        EXPECT_EQ(g.GetItemText(0, 1), QString::fromUtf8(c.name));
        EXPECT_EQ(g.GetRowCount(), 7);
        EXPECT_EQ(g.GetColumnCount(), 2);
        EXPECT_EQ(g.GetFixedRowCount(), 1);
        EXPECT_EQ(g.GetFixedColumnCount(), 1);
        EXPECT_EQ(g.GetColumnWidth(1), 262);
        EXPECT_FALSE(g.IsEditable());
        EXPECT_TRUE(g.GetRowSelectFlag());
        EXPECT_EQ(g.GetItemText(3, 0), QStringLiteral("3"));
        EXPECT_EQ(g.GetItemText(2, 1), QStringLiteral("Rock"));
        EXPECT_EQ(g.GetItemText(6, 1), QString());
        EXPECT_EQ(g.GetFocusCell(), GridCellId(1, 1));
        EXPECT_EQ(g.GetItemFormat(4, 1), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        EXPECT_EQ(dlg->CurrentRow(), 1);
        // Destroying the dialog must also clear the global pointer to it, which was checked as set
        // above.
        dlg.reset();
        EXPECT_EQ(g_programDlg, nullptr);
    }
}

TEST_F(ProgramDlgFixture, ActionButtonLoadsTheFocusRowWhichClicksAndArrowsMove)
{
    open(CProgramDlg::ModeLoad);
    click(3, 1);
    dlg->ActionButton()->click();
    EXPECT_EQ(ops.calls, std::vector<std::string> { "read 3 1" });
    // Loading also copies the preset's name into the live image, so the name shown as current
    // follows the read.
    EXPECT_EQ(FixedBufferToString(g_deviceImage.presetName(), kPresetNameSize), "Jazz");
    EXPECT_EQ(dlg->CurrentRow(), 3);

    // From row 3, one step down loads preset 4; two steps up from there load preset 2.
    dlg->Grid().OnKeyDown(VK_DOWN);
    dlg->ActionButton()->click();
    dlg->Grid().OnKeyDown(VK_UP);
    dlg->Grid().OnKeyDown(VK_UP);
    dlg->ActionButton()->click();
    EXPECT_EQ(ops.calls, (std::vector<std::string> { "read 3 1", "read 4 1", "read 2 1" }));

    // Not synchronised: nothing is read and the live name stays.
    g_deviceSynced = 0;
    ops.calls.clear();
    // Refused silently: the focus is still on row 2, yet no read is recorded and no box appears.
    dlg->ActionButton()->click();
    EXPECT_TRUE(ops.calls.empty());
    EXPECT_EQ(FixedBufferToString(g_deviceImage.presetName(), kPresetNameSize), "Rock");
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ProgramDlgFixture, DoubleClickActsByModeAfterThePostedMessage)
{
    open(CProgramDlg::ModeLoad);
    // Written out instead of calling doubleClick(), whose pump() would hide the moment between
    // posting and handling.
    click(5, 1);
    dlg->Grid().OnLButtonDblClk(0, centre(5, 1));
    dlg->Grid().OnLButtonUp(0, centre(5, 1));
    EXPECT_TRUE(ops.calls.empty()); // posted, not yet handled
    pump();
    EXPECT_EQ(ops.calls, std::vector<std::string> { "read 5 1" });

    open(CProgramDlg::ModeSave);
    ops.calls.clear();
    doubleClick(6, 1);
    // In save mode the double click asks for a name for row 6, then records the name call before
    // the send. The new name lands in the preset, in the grid cell and in the live image.
    EXPECT_EQ(prompted, std::vector<int> { 6 });
    EXPECT_EQ(ops.calls, (std::vector<std::string> { "name 1", "send 6 1" }));
    EXPECT_EQ(presetName(6), "Club");
    EXPECT_EQ(dlg->Grid().GetItemText(6, 1), QStringLiteral("Club"));
    EXPECT_EQ(FixedBufferToString(g_deviceImage.presetName(), kPresetNameSize), "Club");

    open(CProgramDlg::ModeDelete);
    ops.calls.clear();
    doubleClick(2, 1);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Are you delete No.2 preset?"));
    EXPECT_EQ(boxes.calls[0].type, plat::MB_YESNO);
    EXPECT_EQ(boxes.calls[0].code, -3);
    // Deleting a preset that is not the current one is recorded as a system call carrying its
    // number; the name and the cell are emptied as well.
    EXPECT_EQ(ops.calls, std::vector<std::string> { "system 0 2" });
    EXPECT_EQ(presetName(2), "");
    EXPECT_EQ(dlg->Grid().GetItemText(2, 1), QString());

    // The header row is no preset.
    ops.calls.clear();
    boxes.calls.clear();
    // Row 0 holds the column titles, so a double click there must start neither an operation nor a
    // question, even in delete mode.
    dlg->Grid().OnLButtonDblClk(0, centre(0, 1));
    pump();
    EXPECT_TRUE(ops.calls.empty());
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(ProgramDlgFixture, PopupCommandsActOnTheRightClickedRowInAnyMode)
{
    // Opened in delete mode to show that the menu commands ignore the mode: load, save and delete
    // are all run below.
    open(CProgramDlg::ModeDelete);
    rightClick(4, 1, kCmdLoadMachinePreset);
    EXPECT_EQ(ops.calls, std::vector<std::string> { "read 4 1" });
    // A right click on the number column picks the row just as one on the name does.
    rightClick(3, 0, kCmdSaveMachinePreset);
    EXPECT_EQ(prompted, std::vector<int> { 3 });
    EXPECT_EQ(presetName(3), "Club");
    // Making row 5 the current preset changes how its deletion is sent: "select 5" is recorded,
    // where deleting a preset that is not current gives a system call.
    g_currentPreset = 5;
    rightClick(5, 1, kCmdDeleteMachinePreset);
    EXPECT_EQ(ops.calls, (std::vector<std::string> { "read 4 1", "name 1", "send 3 1", "select 5" }));
    EXPECT_EQ(presetName(5), "");
    EXPECT_EQ(dlg->CurrentRow(), 5);
}

TEST_F(ProgramDlgFixture, DeleteKeyAsksAndKeepsTheNameWhenDeclined)
{
    // Load mode, because the Delete key must work whatever the action button does.
    open(CProgramDlg::ModeLoad);
    click(2, 1);
    // Declining leaves the name, the cell and the device alone; only the question itself is
    // recorded.
    boxes.answer = plat::IDNO;
    dlg->Grid().OnKeyDown(VK_DELETE);
    pump();
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(presetName(2), "Rock");
    EXPECT_EQ(dlg->Grid().GetItemText(2, 1), QStringLiteral("Rock"));
    EXPECT_TRUE(ops.calls.empty());

    g_chineseUi = 1;
    boxes.answer = plat::IDYES;
    g_currentPreset = 2;
    // No new click is needed, as the focus is still on row 2. This time the answer is yes and
    // preset 2 is current, so the deletion is sent as "select 2".
    dlg->Grid().OnKeyDown(VK_DELETE);
    pump();
    // The language goes back only after pump(), so the question is worded in Chinese even if it is
    // asked from a posted message.
    g_chineseUi = 0;
    ASSERT_EQ(boxes.calls.size(), 2u);
    EXPECT_EQ(boxes.calls[1].text, QStringLiteral("是否删除第2组场景?"));
    EXPECT_EQ(boxes.calls[1].code, -2);
    EXPECT_EQ(presetName(2), "");
    EXPECT_EQ(dlg->Grid().GetItemText(2, 1), QString());
    EXPECT_EQ(ops.calls, std::vector<std::string> { "select 2" });

    // Confirmed while not synchronised: nothing happens and the cell keeps its text.
    g_deviceSynced = 0;
    ops.calls.clear();
    // The recorded answer is still yes, so what stops this deletion is the missing
    // synchronisation, not the user.
    click(3, 1);
    dlg->Grid().OnKeyDown(VK_DELETE);
    pump();
    EXPECT_EQ(presetName(3), "Jazz");
    EXPECT_EQ(dlg->Grid().GetItemText(3, 1), QStringLiteral("Jazz"));
    EXPECT_TRUE(ops.calls.empty());
}

TEST_F(ProgramDlgFixture, SaveRefusesBadNamesAndChangesNothing)
{
    struct Case {
        const char* typed;
        const char* message; // empty: stored
    };
    const Case cases[] = {
        { "", "The machine preset name can not be empty!" },
        { "   ", "The machine preset name can not be all spaces!" },
        { "Bass", "Have been the same machine preset name!" }, // the name of preset 5
        { "ABCDEFGHIJKLMx", "Have been the same machine preset name!" }, // equal in the first 13 bytes
        { "Rock", "" }, // preset 2's own name
    };
    // Fourteen letters, differing from the typed "ABCDEFGHIJKLMx" only in the last: N against x.
    // The names count as equal because only the first 13 bytes are compared.
    setPresetName(4, "ABCDEFGHIJKLMN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open(CProgramDlg::ModeSave);
        click(2, 1);
        // Cleared after opening and clicking, so the lists hold only what the save attempt itself
        // causes.
        ops.calls.clear();
        boxes.calls.clear();
        typedName = QString::fromUtf8(c.typed);
        dlg->ActionButton()->click();
        if (*c.message) {
            ASSERT_EQ(boxes.calls.size(), 1u);
            EXPECT_EQ(boxes.calls[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.calls[0].code, -3);
            EXPECT_TRUE(ops.calls.empty());
            EXPECT_EQ(presetName(2), "Rock");
        } else {
            EXPECT_TRUE(boxes.calls.empty());
            // Saving "Rock" over preset 2 succeeds because the duplicate check leaves out the row
            // being saved.
            EXPECT_EQ(ops.calls, (std::vector<std::string> { "name 1", "send 2 1" }));
        }
    }
    // Cancelled prompt: nothing.
    promptOk = false;
    // The last dialog is still open and typedName is still "Rock", which was stored a moment ago,
    // so only the cancelled prompt can explain the silence.
    ops.calls.clear();
    dlg->ActionButton()->click();
    EXPECT_TRUE(ops.calls.empty());
}

// A name is entered here, but without a connection the save must not leave it anywhere: the
// preset, the grid cell and the live image keep what they had.
TEST_F(ProgramDlgFixture, SaveWithoutADeviceKeepsTheOldName)
{
    ops.connected = false;
    // Four bytes without a terminator suffice, because SetUp() zeroed the whole field.
    std::memcpy(g_deviceImage.presetName(), "Live", 4);
    open(CProgramDlg::ModeSave);
    click(3, 1);
    dlg->ActionButton()->click();
    // The refusal is the only entry: neither the name nor the preset was sent.
    EXPECT_EQ(ops.calls, std::vector<std::string> { "not connected" });
    EXPECT_EQ(presetName(3), "Jazz");
    EXPECT_EQ(dlg->Grid().GetItemText(3, 1), QStringLiteral("Jazz"));
    EXPECT_EQ(FixedBufferToString(g_deviceImage.presetName(), kPresetNameSize), "Live");
}

TEST_F(ProgramDlgFixture, EnterAndEscapeLeaveTheDialogOpen)
{
    open(CProgramDlg::ModeLoad);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    pump();
    EXPECT_TRUE(dlg->isVisible());
    // A QDialog's result is 0 until it is finished, so neither key ended it with a code of its
    // own. The cancel button then ends it with kIdCancel.
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(ops.calls.empty());
    dlg->CancelButton()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), CProgramDlg::kIdCancel);
}

// Runs without the fixture, so it sets the language and the stored name itself.
TEST(SaveDlg, PromptShowsTheStoredNameAndTakesThirteenCharacters)
{
    g_chineseUi = 0;
    setPresetName(2, "Rock");
    CSaveDlg prompt;
    prompt.SetPresetNumber(2);
    prompt.show();
    pump();
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Please enter the preset name"));
    EXPECT_EQ(prompt.Label()->text(), QStringLiteral("No.2"));
    EXPECT_EQ(prompt.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(prompt.CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(prompt.NameEdit()->text(), QStringLiteral("Rock"));
    // The stored name is removed first, since its four letters would use up part of the limit. Of
    // the sixteen letters typed next, the field keeps A to M.
    prompt.NameEdit()->clear();
    QTest::keyClicks(prompt.NameEdit(), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(prompt.NameEdit()->text(), QStringLiteral("ABCDEFGHIJKLM"));
    prompt.OkButton()->click();
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.Name(), QStringLiteral("ABCDEFGHIJKLM"));

    g_chineseUi = 1;
    CSaveDlg chinese;
    chinese.SetPresetNumber(4);
    // Called directly, so the texts are filled in without showing the window. They are fixed at
    // this point: the language goes back to English right after, and the label and title stay
    // Chinese.
    chinese.OnInitDialog();
    g_chineseUi = 0;
    EXPECT_EQ(chinese.Label()->text(), QStringLiteral("序号:4"));
    EXPECT_EQ(chinese.windowTitle(), QStringLiteral("请输入场景名"));
    chinese.CancelButton()->click();
    EXPECT_EQ(chinese.result(), QDialog::Rejected);
}

TEST_F(ProgramDlgFixture, SelectedRowAndBackgroundShowTheDialogColours)
{
    open(CProgramDlg::ModeLoad);
    GridWindow* grid = dlg->Grid().GetWindow();
    // A real mouse event sent to the viewport, so the click takes the window's own route to the
    // grid instead of calling the handlers as click() does.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(4, 1));
    pump();
    ASSERT_EQ(dlg->Grid().GetFocusCell(), GridCellId(4, 1));
    // Pixels are looked up by widget coordinates, which match the image only at a device pixel
    // ratio of 1.
    const QImage shot = dlg->grab().toImage();
    QRect cell;
    dlg->Grid().GetCellRect(4, 1, &cell);
    // The sample lies 3 pixels inside the cell's top left corner, clear of its border and of the
    // centred text. mapTo() turns the viewport position into one in the dialog, because the
    // picture covers the whole dialog.
    const QPoint inGrid = grid->viewport()->mapTo(dlg.get(), QPoint(cell.left() + 3, cell.top() + 3));
    EXPECT_EQ(shot.pixelColor(inGrid), QColor(51, 153, 255));
    // Row 2 is not selected, so it shows that the blue belongs to the selected row and not to the
    // whole grid.
    dlg->Grid().GetCellRect(2, 1, &cell);
    EXPECT_EQ(shot.pixelColor(grid->viewport()->mapTo(dlg.get(), QPoint(cell.left() + 3, cell.top() + 3))),
        QColor(255, 255, 255));
    // The dialog brush between the grid and the buttons.
    EXPECT_EQ(shot.pixelColor(2, dlg->height() - 2), QColor(227, 228, 238));
    // Saving an image does not create missing folders, so the path is made first. The picture is
    // for viewing; no check depends on it.
    QDir().mkpath(QStringLiteral("test-output/app"));
    shot.save(QStringLiteral("test-output/app/program-dialog.png"));
}
