// The link-group editor: groups formed from the output strips' link masks, the
// moves between the two lists, and the masks (and so g_linkGroup) written on OK.
#include "pages/input/CJoDeSet_Dlg.h"
#include "pages/input/CJodeListCtrl.h"

#include "InDialogTestSupport.h"
#include "model/Globals.h"
#include "platform/RecordingTarget.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QImage>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Row = CJoDeSet_Dlg::Row;
constexpr unsigned kMsg302 = CJoDeSet_Dlg::kMsgLinkGroupsChanged;

// Bit n stands for zero-based output n, so { 0, 2, 4 } gives 1 + 4 + 16 = 21. The bits are ORed,
// so an output named twice changes nothing.
int maskOf(std::initializer_list<int> outputs)
{
    int m = 0;
    for (int o : outputs)
        m |= 1 << o;
    return m;
}

// The output page's strips: twelve masks, each output alone at first. On
// WM_USER+302 the page sets g_linkGroup[i] to strip i's mask.
struct StripMasks : JoDeMaskHost {
    std::array<int, kOutputs> masks {};
    // Counts SetLinkMask() calls alone. group() and direct writes to masks bypass it, so zero
    // after a test means that the dialog wrote no mask.
    int writes = 0;
    StripMasks()
    {
        for (int i = 0; i < kOutputs; ++i)
            masks[static_cast<std::size_t>(i)] = 1 << i;
    }
    int GetLinkMask(int output) const override { return masks.at(static_cast<std::size_t>(output)); }
    void SetLinkMask(int output, int mask) override
    {
        masks.at(static_cast<std::size_t>(output)) = mask;
        ++writes;
    }
    // Gives each listed output the same full mask, so group({ 0, 1 }) stores 3 in both. Outputs
    // not listed keep what they had, even if their masks name one of these.
    void group(std::initializer_list<int> outputs)
    {
        for (int o : outputs)
            masks[static_cast<std::size_t>(o)] = maskOf(outputs);
    }
};

// Stands in for the output page around the dialog: strips holds the masks it edits and page
// receives its message. The handler set in SetUp() closes the loop by copying the masks to
// g_linkGroup, which is what the tests then read.
class LinkGroupEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedUi = g_chineseUi;
        m_savedGroups = g_linkGroup;
        g_chineseUi = 0;
        // The start value i is never equal to 1 << i or to a mask the tests expect at that output,
        // so a match after OK shows that the message handler ran.
        for (int i = 0; i < kOutputs; ++i)
            g_linkGroup[static_cast<std::size_t>(i)] = i;
        // The masks are read when the message arrives. The dialog must therefore write all of them
        // before it sends, or g_linkGroup would take the old ones.
        page.setHandler([this](const plat::Message& m) -> plat::LParam {
            if (m.msg == kMsg302)
                for (int i = 0; i < kOutputs; ++i)
                    g_linkGroup[static_cast<std::size_t>(i)] = strips.masks[static_cast<std::size_t>(i)];
            return 0;
        });
    }
    void TearDown() override
    {
        g_chineseUi = m_savedUi;
        g_linkGroup = m_savedGroups;
    }

    // Channel and mode are set before InitOnce(), which builds the opening lists from them.
    // InitOnce() is expected to succeed, so this helper suits channels 0 to 7 only. The question
    // callback reads answer when it is asked, so a test may change it after opening.
    std::unique_ptr<CJoDeSet_Dlg> open(int channel, int create)
    {
        auto dlg = std::make_unique<CJoDeSet_Dlg>(&strips, &page);
        dlg->SetChannel(channel);
        dlg->SetCreate(create);
        dlg->SetQuestion([this](const std::string& text, unsigned type, int code) {
            questions.push_back(text);
            EXPECT_EQ(type, plat::MB_YESNO);
            lastCode = code;
            return answer;
        });
        EXPECT_TRUE(dlg->InitOnce());
        return dlg;
    }

    // Builds expected rows from an id and a one-based channel number: { "1", 3 } becomes id "1"
    // and name "Channel3". The names are the English ones, so it fits dialogs opened with
    // g_chineseUi at 0.
    static std::vector<Row> rows(std::initializer_list<std::pair<const char*, int>> r)
    {
        std::vector<Row> out;
        for (const auto& [id, ch] : r)
            out.push_back({ QString::fromLatin1(id), QStringLiteral("Channel%1").arg(ch) });
        return out;
    }

    StripMasks strips;
    plat::RecordingTarget page;
    std::vector<std::string> questions;
    int answer = plat::IDYES;
    int lastCode = 0;

private:
    int m_savedUi = 0;
    std::array<int, kOutputs> m_savedGroups {};
};

TEST_F(LinkGroupEditorTest, CreateModeOpensWithTheChannelOnTheRight)
{
    // Channel 2 is zero-based and appears as Channel3. With no groups yet, the other seven
    // editable outputs are numbered 1 to 7 on the left without a gap where Channel3 is left out.
    auto dlg = open(2, 1);
    EXPECT_EQ(dlg->RightRows(), rows({ { "1", 3 } }));
    EXPECT_EQ(dlg->LeftRows(),
        rows({ { "1", 1 }, { "2", 2 }, { "3", 4 }, { "4", 5 }, { "5", 6 }, { "6", 7 }, { "7", 8 } }));
    EXPECT_TRUE(dlg->ButtonShown(CJoDeSet_Dlg::kIdMoveRight));
    for (int id : { CJoDeSet_Dlg::kIdJoin1, CJoDeSet_Dlg::kIdJoin2, CJoDeSet_Dlg::kIdJoin3, CJoDeSet_Dlg::kIdJoin4 })
        EXPECT_FALSE(dlg->ButtonShown(id)) << id;
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Joint Debug Settings"));
    EXPECT_EQ(dlg->ChannelList()->rowCount(), 7);
    EXPECT_EQ(dlg->RelationList()->item(0, 1)->text(), QStringLiteral("Channel3"));
}

// Outputs ticked in create mode -> the link masks and the g_linkGroup values the
// output page takes from them.
TEST_F(LinkGroupEditorTest, CreateModeTableOfCases)
{
    struct Case {
        const char* name;
        int channel;
        std::vector<std::vector<int>> groups; // existing groups
        // Zero-based outputs selected in the left list before the move, unlike the one-based names
        // on screen.
        std::vector<int> ticked;
        int answer;
        std::vector<int> expected; // g_linkGroup of outputs 0..7 after OK
        int questions;
    };
    // The masks work out as a = 21, b = 1 + 2 + 8 = 11, c = 1 + 8 = 9, d = 1 + 2 + 32 = 35 and e =
    // 8 + 64 + 128 = 200.
    const int a = maskOf({ 0, 2, 4 });
    const int b = maskOf({ 0, 1, 3 });
    const int c = maskOf({ 0, 3 });
    const int d = maskOf({ 0, 1, 5 });
    const int e = maskOf({ 3, 6, 7 });
    // An output that loses its partners falls back to its own bit. In the first No case output 0
    // leaves group { 0, 1 } for output 3: both get 9, and output 1 returns to 2. In the last case
    // outputs 6 and 7 leave output 5 behind with 32, after one question for each of them.
    const std::vector<Case> cases = {
        { "two unlinked outputs join output 3", 2, {}, { 0, 4 }, plat::IDYES, { a, 2, a, 8, a, 32, 64, 128 }, 0 },
        { "a linked partner follows on Yes", 3, { { 0, 1 } }, { 0 }, plat::IDYES, { b, b, 4, b, 16, 32, 64, 128 }, 1 },
        { "No moves the picked output alone and unlinks the partner", 3, { { 0, 1 } }, { 0 }, plat::IDNO,
            { c, 2, 4, c, 16, 32, 64, 128 }, 1 },
        { "both partners ticked ask nothing", 3, { { 0, 1 } }, { 0, 1 }, plat::IDNO, { b, b, 4, b, 16, 32, 64, 128 },
            0 },
        { "a linked channel keeps its group and grows", 0, { { 0, 1 } }, { 5 }, plat::IDYES,
            { d, d, 4, 8, 16, d, 64, 128 }, 0 },
        { "outputs of another group leave it, one question per picked output", 3, { { 6, 7, 5 } }, { 6, 7 }, plat::IDNO,
            { 1, 2, 4, e, 16, 32, e, e }, 2 },
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Starts from unlinked strips again, since the masks written by the previous case's OK
        // would otherwise add groups to this one.
        strips = StripMasks();
        for (const auto& g : tc.groups)
            for (int o : g) {
                int m = 0;
                for (int p : g)
                    m |= 1 << p;
                strips.masks[static_cast<std::size_t>(o)] = m;
            }
        page.clear();
        questions.clear();
        answer = tc.answer;
        auto dlg = open(tc.channel, 1);
        dlg->SelectLeftChannels(tc.ticked);
        dlg->OnMoveRight();
        // Counted before OnOK(), so the questions are tied to the move itself.
        EXPECT_EQ(static_cast<int>(questions.size()), tc.questions);
        dlg->OnOK();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        // Stops the test when no message came, because the next check dereferences page.last().
        ASSERT_EQ(page.count(kMsg302), 1u);
        // Create mode sends the edited channel as wParam and 0 as lParam; join mode sends 1 as
        // lParam.
        EXPECT_EQ(*page.last(kMsg302), (plat::Message { kMsg302, static_cast<plat::WParam>(tc.channel), 0 }));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(g_linkGroup[static_cast<std::size_t>(i)], tc.expected[static_cast<std::size_t>(i)]) << i;
        // Outputs 9 to 12 are outside the editor and keep their masks.
        for (int i = 8; i < kOutputs; ++i)
            EXPECT_EQ(g_linkGroup[static_cast<std::size_t>(i)], 1 << i);
    }
}

TEST_F(LinkGroupEditorTest, PartnerQuestionNamesTheUnselectedMembers)
{
    // Output 1 is picked out of group { 0, 1, 2 }, so the question names Channel2 first and then
    // the two partners that were not selected. The answer No brings over Channel2 alone, which is
    // listed before Channel5 by channel order and not by order of arrival.
    strips.group({ 0, 1, 2 });
    answer = plat::IDNO;
    auto dlg = open(4, 1);
    dlg->SelectLeftChannels({ 1 });
    dlg->OnMoveRight();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Channel2与channel1 channel3  joint debugging, whether to add unselected joint debugging item?");
    EXPECT_EQ(lastCode, -3);
    EXPECT_EQ(dlg->RightRows(), rows({ { "1", 2 }, { "1", 5 } }));

    // The language is switched before the second dialog is opened, and the question code changes
    // from -3 to -2 with it. The first dialog was not confirmed, so the masks still hold group {
    // 0, 1, 2 }.
    g_chineseUi = 1;
    questions.clear();
    auto cn = open(4, 1);
    cn->SelectLeftChannels({ 0 });
    cn->OnMoveRight();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "通道1与通道2 通道3 联调，是否添加未选中的联调项？");
    EXPECT_EQ(lastCode, -2);
    EXPECT_EQ(cn->windowTitle(), QString::fromUtf8("联调设置"));
}

TEST_F(LinkGroupEditorTest, JoinModeListsGroupsAndShowsTheirButtons)
{
    strips.group({ 0, 1 });
    strips.group({ 4, 5 });
    // In join mode the left list holds the channel to be moved and the right list holds the
    // existing groups, with the group number as id. Two groups exist, so just the first two join
    // buttons are shown.
    auto dlg = open(3, 0);
    EXPECT_EQ(dlg->LeftRows(), rows({ { "1", 4 } }));
    EXPECT_EQ(dlg->RightRows(), rows({ { "1", 1 }, { "1", 2 }, { "2", 5 }, { "2", 6 } }));
    EXPECT_FALSE(dlg->ButtonShown(CJoDeSet_Dlg::kIdMoveRight));
    EXPECT_TRUE(dlg->ButtonShown(CJoDeSet_Dlg::kIdJoin1));
    EXPECT_TRUE(dlg->ButtonShown(CJoDeSet_Dlg::kIdJoin2));
    EXPECT_FALSE(dlg->ButtonShown(CJoDeSet_Dlg::kIdJoin3));
    EXPECT_FALSE(dlg->ButtonShown(CJoDeSet_Dlg::kIdJoin4));

    // A hidden group's button does nothing even when called.
    dlg->SelectLeftChannels({ 3 });
    dlg->OnJoinGroup(3);
    EXPECT_EQ(dlg->Changed(), 0);

    // No new selection is made: the row selected before the ignored call is the one that moves
    // into group 2.
    dlg->OnJoinGroup2();
    EXPECT_EQ(dlg->LeftRows(), std::vector<Row> {});
    EXPECT_EQ(dlg->RightRows(), rows({ { "1", 1 }, { "1", 2 }, { "2", 4 }, { "2", 5 }, { "2", 6 } }));
    dlg->OnOK();
    ASSERT_EQ(page.count(kMsg302), 1u);
    // wParam is 4, the lowest output of group { 4, 5 } before the join, and not the moved channel
    // 3.
    EXPECT_EQ(*page.last(kMsg302), (plat::Message { kMsg302, 4, 1 }));
    // The joined group is 8 + 16 + 32 = 56. Outputs 0 and 1 belong to the other group and keep 3.
    const int g = maskOf({ 3, 4, 5 });
    const std::array<int, 8> expected { 3, 3, 4, g, g, g, 64, 128 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g_linkGroup[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << i;
}

TEST_F(LinkGroupEditorTest, JoinModeMovesALinkedChannelToAnotherGroup)
{
    strips.group({ 0, 1 });
    strips.group({ 2, 3 });
    // With No as the answer, output 2 goes to group 1 without its partner. Outputs 0 to 2 end with
    // 1 + 2 + 4 = 7, and output 3 is left with its own bit, 8.
    answer = plat::IDNO;
    auto dlg = open(2, 0);
    // The channel is listed once although it is also a member of its own group.
    EXPECT_EQ(dlg->LeftRows(), rows({ { "1", 3 }, { "2", 4 } }));
    dlg->SelectLeftChannels({ 2 });
    dlg->OnJoinGroup1();
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(dlg->LeftRows(), rows({ { "2", 4 } })); // not renumbered in join mode
    dlg->OnOK();
    EXPECT_EQ(*page.last(kMsg302), (plat::Message { kMsg302, 0, 1 }));
    const int g = maskOf({ 0, 1, 2 });
    EXPECT_EQ(strips.masks[0], g);
    EXPECT_EQ(strips.masks[1], g);
    EXPECT_EQ(strips.masks[2], g);
    EXPECT_EQ(strips.masks[3], maskOf({ 3 }));
}

// Masks that disagree with each other (a preset, a half-finished edit) must still
// give disjoint groups, at most four, and list ids 1..4 only.
TEST_F(LinkGroupEditorTest, OverlappingMasksAreMerged)
{
    struct Case {
        const char* name;
        std::array<int, 8> masks;
        std::vector<int> groups; // expected group masks in record order
    };
    // Masks that share an output fall into one group. In the bridging case output 4 has bits 1, 3
    // and 4: bit 1 touches { 0, 1 } and bit 3 touches { 2, 3 }, so all five become 31. A mask with
    // just its own bit, such as 8 for output 3, forms no group. In the last case 0x303 loses bits
    // 8 and 9 and leaves 3.
    const std::vector<Case> cases = {
        { "chain through a shared member", { 0b011, 0b110, 0b100, 8, 16, 32, 64, 128 }, { 0b111 } },
        { "a later mask bridges two groups",
            { 0b00011, 0b00011, 0b01100, 0b01100, 0b11010, 32, 64, 128 }, { 0b11111 } },
        { "mask without its own bit", { 0b10, 0b10, 4, 8, 16, 32, 64, 128 }, { 0b11 } },
        { "seven outputs naming output 2 only: one group, not seven",
            { 2, 2, 2, 2, 2, 2, 2, 2 }, { 0xFF } },
        { "four disjoint pairs", { 3, 3, 12, 12, 48, 48, 192, 192 }, { 3, 12, 48, 192 } },
        { "bits of outputs 9 to 12 are ignored", { 0x303, 0x303, 4, 8, 16, 32, 64, 128 }, { 3 } },
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        strips = StripMasks();
        for (int i = 0; i < 8; ++i)
            strips.masks[static_cast<std::size_t>(i)] = tc.masks[static_cast<std::size_t>(i)];
        // The groups must come out the same in both modes and for each of the eight channels.
        for (int create : { 1, 0 }) {
            for (int channel = 0; channel < 8; ++channel) {
                auto dlg = open(channel, create);
                ASSERT_EQ(dlg->GroupCount(), static_cast<int>(tc.groups.size()));
                for (std::size_t g = 0; g < tc.groups.size(); ++g)
                    EXPECT_EQ(dlg->Group(static_cast<int>(g)).Mask(), tc.groups[g]);
                // Counts how often an output is listed. Both lists feed the same counters, so an
                // output shown once on each side reaches the allowed two.
                std::vector<int> seen(8, 0);
                for (const Row& r : dlg->RightRows()) {
                    const int id = r.id.toInt();
                    EXPECT_GE(id, 1);
                    EXPECT_LE(id, 4);
                    ++seen[static_cast<std::size_t>(CJoDeSet_Dlg::ChannelOfName(r.name))];
                }
                for (const Row& r : dlg->LeftRows())
                    ++seen[static_cast<std::size_t>(CJoDeSet_Dlg::ChannelOfName(r.name))];
                for (int s : seen)
                    EXPECT_LE(s, 2);
            }
        }
    }
}

TEST_F(LinkGroupEditorTest, UndoRestoresTheOpeningStateAndOkWithoutMovesWritesNothing)
{
    strips.group({ 0, 1 });
    auto dlg = open(4, 1);
    const auto left = dlg->LeftRows();
    const auto right = dlg->RightRows();

    dlg->OnMoveLeft(); // nothing moved yet
    EXPECT_EQ(dlg->LeftRows(), left);
    EXPECT_EQ(dlg->Changed(), 0);

    dlg->OnMoveRight(); // no row selected
    EXPECT_EQ(dlg->Changed(), 0);

    // The answer is Yes by default, so selecting output 0 also brings its partner 1 across. After
    // the second move the three outputs left over are numbered 1 to 3 again.
    dlg->SelectLeftChannels({ 0, 6 });
    dlg->OnMoveRight();
    dlg->SelectLeftChannels({ 2 });
    dlg->OnMoveRight();
    EXPECT_EQ(dlg->RightRows(), rows({ { "1", 1 }, { "1", 2 }, { "1", 3 }, { "1", 5 }, { "1", 7 } }));
    EXPECT_EQ(dlg->LeftRows(), rows({ { "1", 4 }, { "2", 6 }, { "3", 8 } }));

    // One call takes back both moves and returns to the opening lists, not to the state between
    // them. Changed() drops to 0, which is why the OnOK() that follows neither writes masks nor
    // sends the message.
    dlg->OnMoveLeft();
    EXPECT_EQ(dlg->LeftRows(), left);
    EXPECT_EQ(dlg->RightRows(), right);
    EXPECT_EQ(dlg->Changed(), 0);
    dlg->OnOK();
    EXPECT_EQ(page.count(kMsg302), 0u);
    EXPECT_EQ(strips.writes, 0);

    // Cancel after moves leaves the masks alone too.
    auto other = open(4, 1);
    other->SelectLeftChannels({ 2 });
    other->OnMoveRight();
    other->reject();
    EXPECT_EQ(page.count(kMsg302), 0u);
    EXPECT_EQ(strips.writes, 0);
}

TEST_F(LinkGroupEditorTest, OutputsNineToTwelveDoNotOpenTheEditor)
{
    // These lie just outside and further beyond the range 0 to 7. The dialog is built by hand
    // because open() expects InitOnce() to succeed. exec() has to return at once, since nothing
    // here would close a dialog that waits.
    for (int channel : { -1, 8, 11 }) {
        CJoDeSet_Dlg dlg(&strips, &page);
        dlg.SetChannel(channel);
        dlg.SetCreate(1);
        EXPECT_FALSE(dlg.InitOnce());
        EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(page.count(kMsg302), 0u);
    EXPECT_EQ(strips.writes, 0);
    EXPECT_EQ(CJoDeSet_Dlg::ChannelOfName(QStringLiteral("Channel9")), -1);
    EXPECT_EQ(CJoDeSet_Dlg::ChannelOfName(QString()), -1);
}

// The same road with the pointer and the keyboard: a click on a row, ">>", Enter.
TEST_F(LinkGroupEditorTest, PointerAndKeysDriveTheEditor)
{
    auto dlg = open(0, 1);
    dlg->show();
    // The table must be laid out before visualItemRect() gives a place that can be clicked.
    QApplication::processEvents();
    QTableWidget* left = dlg->ChannelList();
    // Output 0 is on the right, so left row 0 is Channel2 and row 1 is Channel3. The rectangle is
    // in viewport coordinates, which is why the click goes to the viewport.
    const QRect cell = left->visualItemRect(left->item(1, 1)); // Channel3
    QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, cell.center());
    const auto buttons = dlg->findChildren<QAbstractButton*>();
    QAbstractButton* moveRight = nullptr;
    for (QAbstractButton* b : buttons)
        if (b->text() == QStringLiteral(">>"))
            moveRight = b;
    ASSERT_NE(moveRight, nullptr);
    QTest::mouseClick(moveRight, Qt::LeftButton);
    EXPECT_EQ(dlg->RightRows(), rows({ { "1", 1 }, { "1", 3 } }));

    QTest::keyClick(dlg.get(), Qt::Key_Escape); // cancel: nothing written
    EXPECT_EQ(strips.writes, 0);

    auto again = open(0, 1);
    again->show();
    QApplication::processEvents();
    again->SelectLeftChannels({ 7 });
    again->OnMoveRight();
    // Return takes the same way as OK: output 0 gets 1 + 128 = 129. The single message counted
    // below is from this dialog, as the first was cancelled.
    QTest::keyClick(again.get(), Qt::Key_Return);
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_EQ(strips.masks[0], maskOf({ 0, 7 }));
    EXPECT_EQ(page.count(kMsg302), 1u);
}

// The click lands on a filled cell of a visible table and still selects nothing, unlike the click
// on the channel list in the test above.
TEST_F(LinkGroupEditorTest, QuietListIgnoresThePointer)
{
    CJodeListCtrl list;
    list.setColumnCount(1);
    list.setRowCount(2);
    list.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Channel1")));
    list.resize(120, 80);
    list.show();
    QApplication::processEvents();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0, 0)).center());
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_EQ(list.m_textColour, QColor(0, 0, 0));
}

TEST_F(LinkGroupEditorTest, RendersToPng)
{
    strips.group({ 0, 1 });
    strips.group({ 4, 5 });
    // The language is set before each dialog is opened. The pictures are not compared with a
    // reference: they must exist, be wider than 300 pixels and save without error.
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        auto dlg = open(3, 0);
        dlg->show();
        QApplication::processEvents();
        const QImage image = dlg->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 300);
        const QString path = testOutputDir() + (cn ? QStringLiteral("/link_group_editor_cn.png")
                                                   : QStringLiteral("/link_group_editor_en.png"));
        EXPECT_TRUE(image.save(path));
        dlg->hide();
    }
}

} // namespace
