/*
 * Drives the input mode strip through its public calls and clicks, with a recording target as its
 * owner. A test sets g_inputSubMode and g_curInputSource, has the strip show or mark its buttons,
 * and compares the resulting ids with an expected set; clicks are judged by the message the owner
 * received. The globals are shared by the whole process, so the fixture saves them before each
 * test and puts them back after.
 */
#include "pages/input/CInMode_Dlg.h"

#include "InDialogTestSupport.h"

#include "controls/UiState.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <set>

namespace {

using D = CInMode_Dlg;

class InModeStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSource = g_curInputSource;
        savedSub = g_inputSubMode;
        savedCn = g_chineseUi;
        g_chineseUi = 0;
        page.resize(900, 260);
        strip.Create(&page);
        // Has to follow Create, which clears the owner; set the other way round, the strip would
        // post nothing to the recorder.
        strip.SetOwner(&owner);
        // A Qt child counts as visible only while its parent is shown, so without this visible()
        // would come back empty.
        page.show();
    }
    void TearDown() override
    {
        g_curInputSource = savedSource;
        g_inputSubMode = savedSub;
        g_chineseUi = savedCn;
    }
    std::set<int> checked()
    {
        std::set<int> ids;
        for (int id = 2704; id <= 2715; ++id)
            if (CBtnPng* b = strip.Button(id); b && b->GetCheck())
                ids.insert(id);
        return ids;
    }
    std::set<int> visible()
    {
        std::set<int> ids;
        for (int id = 2704; id <= 2715; ++id)
            if (CBtnPng* b = strip.Button(id); b && b->isVisible())
                ids.insert(id);
        return ids;
    }

    int savedSource = 0, savedSub = 0, savedCn = 0;
    // Declared before the strip so that it is destroyed after it: a QWidget deletes the children
    // it still has, and the strip is a member, not a heap object.
    QWidget page;
    CInMode_Dlg strip;
    plat::RecordingTarget owner;
};

TEST_F(InModeStripTest, InitialisedFromTheTemplateWithoutOwner)
{
    CInMode_Dlg fresh;
    fresh.SetOwner(&owner);
    fresh.Create(&page);
    // Creation clears the owner: a click before the owner sets itself posts nothing.
    EXPECT_EQ(fresh.Owner(), nullptr);
    fresh.Button(D::kIdHiLevel)->click();
    EXPECT_EQ(owner.count(D::kMsgInputChosen), 0u);
    EXPECT_EQ(fresh.Button(D::kIdAux3Ch78), fresh.Button(2712));
    EXPECT_EQ(fresh.Button(2709), nullptr);
}

TEST_F(InModeStripTest, SubModeButtons)
{
    struct Case {
        int subMode;
        std::set<int> shown;
    };
    const Case cases[] = {
        { 0, { 2704, 2705, 2715, 2706, 2707, 2708 } },
        { 1, { 2704, 2705, 2715, 2710, 2711 } },
        { 2, { 2704, 2705, 2715, 2713 } },
    };
    for (const Case& c : cases) {
        g_inputSubMode = c.subMode;
        strip.ShowSubModeButtons();
        EXPECT_EQ(visible(), c.shown) << "sub-mode " << c.subMode;
    }
}

TEST_F(InModeStripTest, CheckTableAndMatchingUncheck)
{
    // input, sub-mode, checked button (0: none)
    struct Case {
        int input, subMode, button;
    };
    // Inputs 0 to 2 keep one button whatever the sub-mode, while 3 to 5 move. Two inputs can share
    // a button: in sub-mode 1 both 3 and 5 mark 2710, so a button id alone does not tell the
    // input.
    const Case cases[] = {
        { 0, 0, 2705 }, { 0, 1, 2705 }, { 0, 2, 2705 },
        { 1, 0, 2704 }, { 1, 1, 2704 }, { 1, 2, 2704 },
        { 2, 0, 2715 }, { 2, 1, 2715 }, { 2, 2, 2715 },
        { 3, 0, 2706 }, { 3, 1, 2710 }, { 3, 2, 2713 },
        { 4, 0, 2707 }, { 4, 1, 2711 }, { 4, 2, 2713 },
        { 5, 0, 2708 }, { 5, 1, 2710 }, { 5, 2, 0 },
        { 6, 0, 0 }, { 6, 1, 0 }, { 6, 2, 0 },
    };
    for (const Case& c : cases) {
        g_inputSubMode = c.subMode;
        g_curInputSource = c.input;
        strip.CheckCurrentMode();
        const std::set<int> want = c.button ? std::set<int> { c.button } : std::set<int> {};
        EXPECT_EQ(checked(), want) << c.input << "/" << c.subMode;
        // Taking the mark back leaves nothing checked.
        strip.UncheckCurrentMode();
        EXPECT_TRUE(checked().empty()) << c.input << "/" << c.subMode;
        // The two lookups have to agree for a given pair; otherwise a mark set through one would
        // be left behind by the other.
        EXPECT_EQ(D::UncheckButtonFor(c.input, c.subMode), D::CheckButtonFor(c.input, c.subMode));
    }
}

TEST_F(InModeStripTest, ClickMovesTheCheckAndPostsTheInput)
{
    g_inputSubMode = 1;
    g_curInputSource = 5; // shown on AUX1 CH1-CH4 in this arrangement
    strip.ShowSubModeButtons();
    strip.CheckCurrentMode();
    ASSERT_EQ(checked(), std::set<int>({ 2710 }));
    // 2711 stands for input 4 in sub-mode 1, hence the lParam expected below; the mark leaves 2710
    // although g_curInputSource is still 5.
    strip.Button(D::kIdAux2Ch56)->click();
    EXPECT_EQ(checked(), std::set<int>({ 2711 }));
    auto m = owner.last(D::kMsgInputChosen);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->wParam, 0u);
    EXPECT_EQ(m->lParam, 4);
    // The strip leaves the current input to its owner.
    EXPECT_EQ(g_curInputSource, 5);
}

TEST_F(InModeStripTest, ClickOnTheSelectedInputPostsAgainAndKeepsMarks)
{
    g_inputSubMode = 0;
    g_curInputSource = 1;
    strip.CheckCurrentMode();
    strip.Button(D::kIdHiLevel)->click();
    strip.Button(D::kIdHiLevel)->click();
    EXPECT_EQ(owner.count(D::kMsgInputChosen), 2u);
    EXPECT_EQ(checked(), std::set<int>({ 2704 }));
}

TEST_F(InModeStripTest, ChineseImageSets)
{
    int withCn = 0;
    for (int id = 2704; id <= 2715; ++id)
        if (CBtnPng* b = strip.Button(id))
            withCn += b->HasChineseSet() ? 1 : 0;
    // Twelve ids less the missing 2709 and the two buttons checked below, which have no Chinese
    // images.
    EXPECT_EQ(withCn, 9);
    EXPECT_FALSE(strip.Button(D::kIdAux3Ch78)->HasChineseSet());
    EXPECT_FALSE(strip.Button(D::kIdAux2Ch78)->HasChineseSet());
    g_chineseUi = 1;
    // TearDown restores g_chineseUi but not this override, so the test sets it back to -1 itself.
    uistate::setChineseOverride(1);
    strip.RedrawButtons();
    EXPECT_GE(strip.Button(D::kIdSpdif)->ShownSlot(), CBtnPng::CnNormal);
    EXPECT_LT(strip.Button(D::kIdAux2Ch78)->ShownSlot(), CBtnPng::CnNormal);
    uistate::setChineseOverride(-1);
}

TEST_F(InModeStripTest, RendersOverTheOwnersBackground)
{
    g_inputSubMode = 0;
    g_curInputSource = 3;
    strip.ShowSubModeButtons();
    strip.CheckCurrentMode();
    strip.move(10, 10);
    QImage under(page.size(), QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so it is filled before the strip
    // copies from it.
    under.fill(QColor(30, 60, 90));
    strip.CopyParentBackground(under);
    EXPECT_TRUE(renderTo(strip, QStringLiteral("input-mode-strip-en.png")));
    g_chineseUi = 1;
    uistate::setChineseOverride(1);
    g_inputSubMode = 2;
    strip.ShowSubModeButtons();
    strip.CheckCurrentMode();
    EXPECT_TRUE(renderTo(strip, QStringLiteral("input-mode-strip-cn-sub2.png")));
    uistate::setChineseOverride(-1);
}

} // namespace
