/*
 * Sends button commands to the delay panel and checks where each one goes. A unit button lights
 * alone and posts WM_USER_DELAY_UNIT to the page, with lParam 1 for ms, 2 for cm and 3 for inch.
 * The map buttons post nothing: they call the owner, whose answer decides whether the lock and
 * link buttons become checked.
 */
#include "OutDialogTestSupport.h"

#include "pages/output/CDelayDlg.h"
#include "platform/RecordingTarget.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

// Stands in for the page: it counts resets and gives the toggles whatever answer the test has set.
struct Owner : DelayPanelOwner {
    int resets = 0;
    bool allowLock = true;
    bool allowLink = true;
    void ResetOutputMap() override { ++resets; }
    bool ToggleMapLock() override { return allowLock; }
    bool ToggleLinkLR() override { return allowLink; }
};

// The panel is given pointers to page and owner, so it is declared after them and destroyed first.
// The tests start with ms lit and nothing posted.
struct DelayPanelFixture : ::testing::Test {
    outtest::UiState ui { 0, 0 };
    plat::RecordingTarget page;
    Owner owner;
    CDelayDlg panel { nullptr, &page };
    DelayPanelFixture()
    {
        panel.SetOwner(&owner);
        panel.OnInitDialog();
        panel.SetMsButton(1);
    }
    void click(int id) { outtest::command(panel, id); }
};

TEST_F(DelayPanelFixture, ClickLightsOneUnitAndPostsIt)
{
    EXPECT_EQ(panel.Button(CDelayDlg::kIdMs).CurrentBitmapId(), 4322); // lit: pressed face
    click(CDelayDlg::kIdCm);
    EXPECT_EQ(panel.CmState(), 1);
    EXPECT_EQ(panel.MsState(), 0);
    EXPECT_EQ(panel.Button(CDelayDlg::kIdCm).CurrentBitmapId(), 4325);
    EXPECT_EQ(panel.Button(CDelayDlg::kIdMs).CurrentBitmapId(), 4320);
    ASSERT_EQ(page.count(CDelayDlg::WM_USER_DELAY_UNIT), 1u);
    EXPECT_EQ(page.last(CDelayDlg::WM_USER_DELAY_UNIT)->wParam, 0u);
    EXPECT_EQ(page.last(CDelayDlg::WM_USER_DELAY_UNIT)->lParam, 2);
    // The lit button posts again.
    click(CDelayDlg::kIdCm);
    EXPECT_EQ(page.count(CDelayDlg::WM_USER_DELAY_UNIT), 2u);
    EXPECT_EQ(page.last(CDelayDlg::WM_USER_DELAY_UNIT)->lParam, 2);

    click(CDelayDlg::kIdInch);
    EXPECT_EQ(page.last(CDelayDlg::WM_USER_DELAY_UNIT)->lParam, 3);
    // With states of 0 or 1, a sum of 0 means both other units are out.
    EXPECT_EQ(panel.CmState() + panel.MsState(), 0);
    click(CDelayDlg::kIdMs);
    EXPECT_EQ(page.last(CDelayDlg::WM_USER_DELAY_UNIT)->lParam, 1);
    EXPECT_EQ(panel.InchState(), 0);
}

TEST_F(DelayPanelFixture, LanguageChangeSwapsPicturesAndKeepsTheLitUnit)
{
    click(CDelayDlg::kIdInch);
    g_chineseUi = 1;
    // The panel's own states are passed back in, so inch must stay lit while the pictures change.
    panel.UpdateLanguage(panel.MsState(), panel.CmState(), panel.InchState());
    EXPECT_EQ(panel.InchState(), 1);
    EXPECT_EQ(panel.Button(CDelayDlg::kIdInch).CurrentBitmapId(), 4338);
    EXPECT_EQ(panel.Button(CDelayDlg::kIdMs).CurrentBitmapId(), 4330);
}

TEST_F(DelayPanelFixture, MapButtonsAreHiddenAndCheckOnlyWhenThePageAgrees)
{
    EXPECT_TRUE(panel.Button(CDelayDlg::kIdMapLock).isHidden());
    EXPECT_FALSE(panel.Button(CDelayDlg::kIdMapReset).isEnabled());
    // The command reaches the owner although the button is disabled.
    click(CDelayDlg::kIdMapReset);
    EXPECT_EQ(owner.resets, 1);
    click(CDelayDlg::kIdMapLock);
    EXPECT_EQ(panel.Button(CDelayDlg::kIdMapLock).GetCheck(), 1);
    // A refusal must leave the link button unchecked; the same click checks it once the owner
    // agrees.
    owner.allowLink = false;
    click(CDelayDlg::kIdLinkLR);
    EXPECT_EQ(panel.Button(CDelayDlg::kIdLinkLR).GetCheck(), 0);
    owner.allowLink = true;
    click(CDelayDlg::kIdLinkLR);
    EXPECT_EQ(panel.Button(CDelayDlg::kIdLinkLR).GetCheck(), 1);
    EXPECT_EQ(page.count(CDelayDlg::WM_USER_DELAY_UNIT), 0u);
}

TEST_F(DelayPanelFixture, EnterAndEscStayInThePanel)
{
    QWidget host;
    panel.setParent(&host);
    host.show();
    for (int key : { int(Qt::Key_Return), int(Qt::Key_Escape) }) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&panel, &e);
        // An unaccepted key press would travel on to the parent widget.
        EXPECT_TRUE(e.isAccepted());
    }
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(page.messages().empty());
    // The panel is a fixture member, so it must leave the host before the host is destroyed: a Qt
    // parent deletes its children.
    panel.setParent(nullptr);
}

} // namespace
