// The preset mini panel and its panel password prompt.

#include "RecordingPresetOps.h"
#include "app/CAddSet_Dlg.h"
#include "app/CAdd_PW_Dlg.h"
#include "app/CDisplayDlg.h"
#include "controls/CBitButton.h"
#include "controls/CPassWordEdit.h"
#include "model/Globals.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every panel test runs on a visible panel whose preset operations go to a recorder, whose message
// boxes are recorded, and whose password prompt is a lambda returning promptResult. A test clicks
// or calls the panel, then compares the recorded calls and the buttons' check states.
struct PanelFixture : ::testing::Test {
    RecordingPresetOps ops;
    RecordingBoxes boxes;
    std::unique_ptr<CAddSet_Dlg> panel;
    int promptResult = 0;

    void SetUp() override
    {
        g_chineseUi = 0;
        panel = std::make_unique<CAddSet_Dlg>(nullptr, ops);
        // The lambda reads promptResult when the panel calls it, so a test can change the answer
        // between two clicks.
        panel->SetPasswordPrompt([this] { return promptResult; });
        panel->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The panel goes while ops, which it was built on, is still alive, and before the globals
        // are put back.
        panel.reset();
        g_chineseUi = 0;
        // A test may leave this pointing at a window owned by one of its local widgets, so the
        // pointer must not reach the next test.
        g_transferDlg = nullptr;
    }
    // Collects every checked button, not just the first, so comparing with a one-element list also
    // proves that the previous highlight went out.
    std::vector<int> checkedPresets() const
    {
        std::vector<int> on;
        for (int n = 1; n <= CAddSet_Dlg::kPresetButtons; ++n)
            if (panel->PresetButton(n)->GetCheck())
                on.push_back(n);
        return on;
    }
};

struct PasswordFixture : ::testing::Test {
    RecordingBoxes boxes;
    // Read while the fixture is constructed, before SetUp() overwrites the global, so TearDown()
    // can restore it.
    int savedLanguage = g_chineseUi;
    void SetUp() override
    {
        g_panelPassword = "ab12CD";
        g_chineseUi = 0; // the boxes' English words, whatever an earlier test left
    }
    void TearDown() override
    {
        g_panelPassword.clear();
        g_chineseUi = savedLanguage;
    }
};

} // namespace

TEST_F(PanelFixture, ModesShowTheirButtonsAndTheRightPasswordEndsThePanel)
{
    EXPECT_EQ(panel->Mode(), CAddSet_Dlg::ModeBasic);
    EXPECT_FALSE(panel->PresetButton(1)->isVisible());
    EXPECT_TRUE(panel->Button(CAddSet_Dlg::kIdPassword)->isVisible());
    EXPECT_TRUE(panel->Button(CAddSet_Dlg::kIdLanguage)->isVisible());
    EXPECT_FALSE(panel->Button(CAddSet_Dlg::kIdBasicMode)->isVisible());

    panel->Button(CAddSet_Dlg::kIdFullMode)->click();
    EXPECT_EQ(panel->Mode(), CAddSet_Dlg::ModeFull);
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(panel->PresetButton(n)->isVisible()) << n;
    // Full mode stops at six: button 7 exists but stays hidden.
    EXPECT_FALSE(panel->PresetButton(7)->isVisible());
    EXPECT_FALSE(panel->Button(CAddSet_Dlg::kIdPassword)->isVisible());
    EXPECT_TRUE(panel->Button(CAddSet_Dlg::kIdBasicMode)->isVisible());
    panel->Button(CAddSet_Dlg::kIdBasicMode)->click();
    EXPECT_EQ(panel->Mode(), CAddSet_Dlg::ModeBasic);

    // A wrong password leaves the panel open in its mode.
    promptResult = 0;
    panel->Button(CAddSet_Dlg::kIdPassword)->click();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->PasswordGiven());
    // The same click now ends the panel: it hides, PasswordGiven() turns true and the dialog
    // result is IDOK.
    promptResult = 1;
    panel->Button(CAddSet_Dlg::kIdPassword)->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->PasswordGiven());
    EXPECT_EQ(panel->result(), plat::IDOK);
}

TEST_F(PanelFixture, RecallMovesTheHighlightOnlyWhenConnected)
{
    panel->RecallPreset(3);
    EXPECT_EQ(ops.calls, std::vector<std::string> { "read 3 1" });
    EXPECT_EQ(checkedPresets(), std::vector<int> { 3 });
    panel->RecallPreset(5);
    EXPECT_EQ(checkedPresets(), std::vector<int> { 5 });

    // Without a connection a recall stops before the operations: no call is recorded, one box
    // appears and the highlight stays on 5.
    ops.connected = false;
    ops.calls.clear();
    panel->RecallPreset(2);
    EXPECT_TRUE(ops.calls.empty());
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Connection failure!"));
    EXPECT_EQ(boxes.calls[0].code, 0);
    EXPECT_EQ(checkedPresets(), std::vector<int> { 5 });

    // The view's messages: a recalled preset, then the link gone.
    for (long long n : { 0LL, 11LL, -1LL })
        panel->OnUserMessage(CAddSet_Dlg::kMsgPresetRecalled, n, 0);
    // 0, 11 and -1 name no preset button, so the message handler must ignore them instead of
    // clearing or moving the highlight.
    EXPECT_EQ(checkedPresets(), std::vector<int> { 5 });
    panel->OnUserMessage(CAddSet_Dlg::kMsgPresetRecalled, 2, 0);
    EXPECT_EQ(checkedPresets(), std::vector<int> { 2 });
    // The check is set by hand because no click connected this panel; otherwise the 0 expected
    // below would hold without the message doing anything.
    panel->Button(CAddSet_Dlg::kIdConnect)->SetCheck(1);
    panel->OnUserMessage(CAddSet_Dlg::kMsgDisconnected, 0, 0);
    EXPECT_TRUE(checkedPresets().empty());
    EXPECT_EQ(panel->Button(CAddSet_Dlg::kIdConnect)->GetCheck(), 0);
}

TEST_F(PanelFixture, ConnectLanguageAndReturn)
{
    // Starting disconnected makes the first click connect and the second disconnect.
    ops.connected = false;
    panel->Button(CAddSet_Dlg::kIdConnect)->click();
    EXPECT_EQ(panel->Button(CAddSet_Dlg::kIdConnect)->GetCheck(), 1);
    // This lights button 4, so the empty list after disconnecting shows a highlight being removed,
    // not one that was never there.
    panel->RecallPreset(4);
    panel->Button(CAddSet_Dlg::kIdConnect)->click(); // disconnects
    EXPECT_EQ(panel->Button(CAddSet_Dlg::kIdConnect)->GetCheck(), 0);
    EXPECT_TRUE(checkedPresets().empty());

    panel->Button(CAddSet_Dlg::kIdLanguage)->click();
    EXPECT_EQ(g_chineseUi.load(), 1);
    EXPECT_EQ(panel->Button(CAddSet_Dlg::kIdLanguage)->GetCheck(), 1);
    EXPECT_EQ(ops.calls.back(), "language");

    // Return while a transfer shows: nothing; afterwards the transfer window goes.
    QWidget view;
    auto* transfer = new CDisplayDlg(&view);
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching the old address.
    QPointer<CDisplayDlg> alive(transfer);
    g_transferDlg = transfer;
    // While the progress shows, Return must leave the panel open; once it is hidden, the same
    // click closes the panel with IDCANCEL and clears g_transferDlg.
    transfer->ShowTransferProgress(0);
    panel->Button(CAddSet_Dlg::kIdReturn)->click();
    EXPECT_TRUE(panel->isVisible());
    transfer->HideTransferProgress();
    panel->Button(CAddSet_Dlg::kIdReturn)->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->result(), plat::IDCANCEL);
    EXPECT_EQ(g_transferDlg, nullptr);
    // Objects released with deleteLater() wait for a DeferredDelete event. No event loop runs here
    // to deliver it, so the test sends it explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// A plain QDialog rejects on Escape and may press its default button on Return; the panel has to
// swallow both keys.
TEST_F(PanelFixture, EnterAndEscapeLeaveThePanelOpen)
{
    QTest::keyClick(panel.get(), Qt::Key_Escape);
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_TRUE(panel->isVisible());
}

// Each row types into a fresh prompt and checks both what the field keeps and the verdict. For "
// ab-12CD" eight keys are pressed, the blank and the dash are dropped, and the remaining "ab12CD"
// matches.
TEST_F(PasswordFixture, OnlyTheConfiguredSixCharactersOpenThePanel)
{
    struct Case {
        const char* typed;
        const char* shown; // what the field keeps of it
        int result;
    };
    const Case cases[] = {
        { "ab12CD", "ab12CD", 1 },
        { "ab12cd", "ab12cd", 0 }, // case matters
        { "ab12C", "ab12C", 0 },
        { "ab12CDx", "ab12CD", 1 }, // the field takes six
        { " ab-12CD", "ab12CD", 1 }, // blanks and signs never go in
        { "", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.calls.clear();
        CAdd_PW_Dlg prompt;
        prompt.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.windowTitle(), QString::fromUtf8(g_passwordDlgTitle));
        EXPECT_EQ(prompt.PasswordEdit()->echoMode(), QLineEdit::Password);
        // Typed as key events, so the field's own filtering decides what goes in.
        QTest::keyClicks(prompt.PasswordEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(prompt.PasswordEdit()->text(), QString::fromUtf8(c.shown));
        QTest::keyClick(prompt.PasswordEdit(), Qt::Key_Return); // Enter acts as OK
        // The prompt closes after a wrong password too; only Result() and the error box tell the
        // two outcomes apart.
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_EQ(prompt.Result(), c.result);
        EXPECT_TRUE(prompt.PasswordEdit()->text().isEmpty()); // not kept
        if (c.result == 0) {
            // ASSERT leaves the test before calls[0] could be read from an empty list.
            ASSERT_EQ(boxes.calls.size(), 1u);
            EXPECT_EQ(boxes.calls[0].text, QStringLiteral("Password error!"));
        } else {
            EXPECT_TRUE(boxes.calls.empty());
        }
    }
}

TEST_F(PasswordFixture, NoConfiguredPasswordOpensNothingAndCloseCancels)
{
    // With both the configured and the typed text empty, a bare comparison would match, so an
    // empty setting must be refused in its own right.
    g_panelPassword.clear();
    CAdd_PW_Dlg prompt;
    prompt.show();
    prompt.OnOK();
    EXPECT_EQ(prompt.Result(), 0);

    CAdd_PW_Dlg closing;
    closing.show();
    // Escape does nothing here either; only the close button cancels, and Result() then stays 0.
    QTest::keyClick(&closing, Qt::Key_Escape);
    EXPECT_TRUE(closing.isVisible());
    closing.CloseButton()->click();
    EXPECT_FALSE(closing.isVisible());
    EXPECT_EQ(closing.result(), plat::IDCANCEL);
    EXPECT_EQ(closing.Result(), 0);
}

TEST(PanelPasswordSetting, TakesSixLettersOrDigitsAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plat::Settings settings((dir.path() + QStringLiteral("/settings.ini")).toStdString());
    // The settings file does not exist yet, so loading reports failure and leaves the password
    // empty.
    EXPECT_FALSE(CAdd_PW_Dlg::LoadPanelPassword(settings));
    EXPECT_TRUE(g_panelPassword.empty());
    const std::pair<const char*, const char*> cases[]
        = { { "Q7w8E9", "Q7w8E9" }, { "12345", "" }, { "1234567", "" }, { "12 456", "" }, { "12345!", "" } };
    // The valid value comes first on purpose: "12345" is loaded while "Q7w8E9" is still in the
    // global, so a rejected value must clear the old password, not merely fail to replace it.
    for (const auto& [stored, taken] : cases) {
        settings.writeString(CAdd_PW_Dlg::kSettingsKey, CAdd_PW_Dlg::kSettingsValue, stored);
        EXPECT_EQ(CAdd_PW_Dlg::LoadPanelPassword(settings), *taken != 0) << stored;
        EXPECT_EQ(g_panelPassword, taken);
    }
    g_panelPassword.clear();
}
