/*
 * Opens the small prompt dialogs of the output page modally and answers each from inside its own
 * event loop. The tests then read the return code, the result member the caller would use, and the
 * texts, in English or Chinese where the language is set. Inputs such as the pair index or the
 * enabled groups are assigned before the dialog opens.
 */
#include "OutDialogTestSupport.h"

#include "pages/output/CAll_Link_Dlg.h"
#include "pages/output/CCH_Link_Dlg.h"
#include "pages/output/CChangeGroupNum.h"
#include "pages/output/CReMap_Dlg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the dialog modally and lets `act` answer it from inside the loop.
template <typename Dlg, typename Fn> int runModal(Dlg& dlg, Fn act)
{
    // Queued before exec(), which blocks: the timer fires once the dialog's loop runs. `act` has
    // to close the dialog, or exec() does not return.
    QTimer::singleShot(0, &dlg, [&dlg, act] { act(dlg); });
    return dlg.exec();
}

TEST(AllLinkDialog, EnglishTextsAndLeftToRightByDefault)
{
    outtest::UiState ui(0, 0);
    CAll_Link_Dlg dlg;
    // OK is pressed without touching a choice, so direction 0 is the preselected one.
    const int rc = runModal(dlg, [](CAll_Link_Dlg& d) { d.OkButton().click(); });
    EXPECT_EQ(rc, QDialog::Accepted);
    EXPECT_EQ(dlg.m_direction, 0);
    EXPECT_EQ(dlg.Choice(0).text().toStdString(), "Copy from left to right");
    EXPECT_EQ(dlg.Choice(1).text().toStdString(), "Copy from right to left ");
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Prompting");
    EXPECT_EQ(dlg.Prompt().GetWindowText().toStdString(),
        "Need to synchronize the data transfer, \nplease select sync mode");
}

TEST(AllLinkDialog, ChineseTextsAndTheOtherDirection)
{
    outtest::UiState ui(0, 1);
    CAll_Link_Dlg dlg;
    const int rc = runModal(dlg, [](CAll_Link_Dlg& d) {
        d.Choice(1).click();
        d.OkButton().click();
    });
    EXPECT_EQ(rc, QDialog::Accepted);
    EXPECT_EQ(dlg.m_direction, 1);
    EXPECT_EQ(dlg.Choice(0).text().toStdString(), "从左复制到右");
    EXPECT_EQ(dlg.windowTitle().toStdString(), "提示");
    EXPECT_EQ(dlg.OkButton().text().toStdString(), "确定");

    // Cancel is told apart by the return code alone; the direction is not looked at.
    CAll_Link_Dlg cancelled;
    EXPECT_EQ(runModal(cancelled, [](CAll_Link_Dlg& d) { d.CancelButton().click(); }), QDialog::Rejected);
}

TEST(ResetMapDialog, EachAnswerGivesItsResult)
{
    outtest::UiState ui(0, 0);
    // One row per way of leaving the dialog. `act` is a plain function pointer, so the lambdas in
    // the table cannot capture anything.
    struct Case {
        const char* name;
        void (*act)(CReMap_Dlg&);
        int result;
        int rc;
    };
    const Case cases[] = {
        { "emptied", [](CReMap_Dlg& d) { d.OkButton().click(); }, 1, QDialog::Accepted },
        { "default", [](CReMap_Dlg& d) { d.DefaultButton().click(); }, 2, QDialog::Accepted },
        { "cancel", [](CReMap_Dlg& d) { d.CancelButton().click(); }, 0, QDialog::Rejected },
        { "esc",
            [](CReMap_Dlg& d) {
                // Sent to the dialog itself, where QDialog turns Escape into a rejection.
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&d, &esc);
            },
            0, QDialog::Rejected },
        { "close box", [](CReMap_Dlg& d) { d.close(); }, 0, QDialog::Rejected },
    };
    for (const Case& c : cases) {
        CReMap_Dlg dlg;
        dlg.m_result = 7; // a stale value must not survive a refusal
        EXPECT_EQ(runModal(dlg, c.act), c.rc) << c.name;
        EXPECT_EQ(dlg.m_result, c.result) << c.name;
        EXPECT_EQ(dlg.Text().text().toStdString(), "The output map emptied or restore default");
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Prompting");
    }
}

TEST(ChannelLinkDialog, PairTextsAndChoice)
{
    CCH_Link_Dlg dlg;
    // The pair index counts from 0 and the channels from 1, so pair 1 covers channels 2 * 1 + 1 =
    // 3 and 4. It is set first because the texts are built from it.
    dlg.m_pairIndex = 1;
    runModal(dlg, [](CCH_Link_Dlg& d) {
        d.Choice(1).click();
        d.accept();
    });
    EXPECT_EQ(dlg.m_radio, 1);
    EXPECT_EQ(dlg.Choice(0).text().toStdString(), "CH3 be applied? ");
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Linking of CH3 and CH4 channel");

    CCH_Link_Dlg other;
    // Pair 5 has no channel names and falls back to the plain title. Initialising directly is
    // enough here, as nothing has to be answered.
    other.m_pairIndex = 5;
    other.OnInitDialog();
    EXPECT_EQ(other.windowTitle().toStdString(), "Link");
    EXPECT_EQ(other.m_radio, 0);
}

TEST(JoinGroupDialog, DisabledGroupsAndResults)
{
    outtest::UiState ui(0, 0);
    CChangeGroupNum dlg;
    // The array counts from 0 and the buttons from 1, so these flags enable groups 2 and 3. The
    // result is the group number itself.
    dlg.m_enable = { 0, 1, 1, 0 };
    int rc = runModal(dlg, [](CChangeGroupNum& d) {
        EXPECT_FALSE(d.GroupButton(1).isEnabled());
        EXPECT_TRUE(d.GroupButton(2).isEnabled());
        EXPECT_TRUE(d.GroupButton(3).isEnabled());
        EXPECT_FALSE(d.GroupButton(4).isEnabled());
        d.GroupButton(3).click();
    });
    EXPECT_EQ(rc, QDialog::Accepted);
    EXPECT_EQ(dlg.m_result, 3);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Join Group");

    CChangeGroupNum all;
    all.m_enable = { 1, 1, 1, 1 };
    EXPECT_EQ(runModal(all, [](CChangeGroupNum& d) { d.GroupButton(4).click(); }), QDialog::Accepted);
    EXPECT_EQ(all.m_result, 4);

    CChangeGroupNum cancelled;
    cancelled.m_enable = { 1, 1, 1, 1 };
    EXPECT_EQ(runModal(cancelled, [](CChangeGroupNum& d) { d.reject(); }), QDialog::Rejected);
    // Group numbers start at 1, which leaves 0 free to mean that no group was chosen.
    EXPECT_EQ(cancelled.m_result, 0);
}

} // namespace
