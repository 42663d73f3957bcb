/*
 * Drives a ModeTable through its slot buttons and table entries and checks what it leaves in the
 * global mode index and sound delay field. The table reports each send through a callback, which
 * the fixture records instead of passing it to a device. Every test sets the global mode index
 * first, because the table picks the row and the checked slot by it.
 */
#include "app/ModeTable.h"
#include "controls/CXPButton.h"
#include "model/Globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Saves the shared delay field, zeroes it for the test and restores it afterwards, so tests may
// expect untouched bytes to be 0 and leave nothing behind for others.
class ModeTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_saved, g_soundDelayField, sizeof m_saved);
        std::memset(g_soundDelayField, 0, sizeof g_soundDelayField);
    }
    void TearDown() override { std::memcpy(g_soundDelayField, m_saved, sizeof m_saved); }

    std::vector<std::pair<int, int>> sent;
    ModeTable table { [this](int item, int preset) { sent.emplace_back(item, preset); } };

private:
    std::uint8_t m_saved[sizeof g_soundDelayField] {};
};

} // namespace

TEST_F(ModeTableTest, ModeButtonsSwitchTheModeAndSendTheTableOnlyOnAChange)
{
    struct Case {
        int startMode;
        int button; // 0..3 for 2066..2069
        int modeAfter;
        bool sends;
    };
    const Case cases[] = {
        { 0, 0, 0, false }, // a click on the current mode sends nothing
        { 0, 2, 2, true },
        { 3, 1, 1, true },
        { 2, 2, 2, false },
        { 1, 3, 3, true },
    };
    for (const auto& c : cases) {
        sent.clear();
        g_modeIndex = static_cast<std::uint8_t>(c.startMode);
        table.OnModeButton(c.button);
        EXPECT_EQ(g_modeIndex, c.modeAfter) << c.startMode << "->" << c.button;
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(sent[0], std::make_pair(64, 0));
        }
    }
}

TEST_F(ModeTableTest, SlotChecksFollowTheCurrentModeOnTheButtons)
{
    // Owns the buttons, since the table is handed raw pointers; they must live for as long as the
    // table is used.
    std::vector<std::unique_ptr<CXPButton>> owned;
    std::array<CXPButton*, ModeTable::kSlots> buttons {};
    for (int i = 0; i < ModeTable::kSlots; ++i) {
        owned.push_back(std::make_unique<CXPButton>());
        buttons[static_cast<std::size_t>(i)] = owned.back().get();
    }
    table.SetButtons(buttons);

    g_modeIndex = 1;
    table.SelectModeSlotAndSend(3);
    EXPECT_EQ(g_modeIndex, 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.SlotCheck(i), i == 3 ? 1 : 0) << i;
        EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->GetCheck(), i == 3 ? 1 : 0) << i;
    }
    EXPECT_EQ(sent.size(), 1u);

    // The first showing's (0, no apply) un-checks the current mode and keeps it.
    table.UpdateModeSlot(0, false);
    EXPECT_EQ(g_modeIndex, 3);
    EXPECT_EQ(buttons[3]->GetCheck(), 0);

    table.SelectModeSlotAndSend(0);
    table.UpdateModeSlot(2, true);
    EXPECT_EQ(g_modeIndex, 2);
    EXPECT_EQ(buttons[0]->GetCheck(), 0);
}

TEST_F(ModeTableTest, EntriesGoToTheCurrentRowAsLittleEndianWords)
{
    g_modeIndex = 2;
    ASSERT_TRUE(table.SetModeTableEntry(0x1234, 0));
    ASSERT_TRUE(table.SetModeTableEntry(0xABCD, 5));
    ASSERT_TRUE(table.SetModeTableEntry(0x0102, 11));
    // A row is 12 words of 2 bytes, so mode 2 starts at byte 48. 0x1234 is stored as 0x34, 0x12
    // there, and column 11 lies at 48 + 22 = 70.
    const int row = 2 * 24;
    EXPECT_EQ(g_soundDelayField[row], 0x34);
    EXPECT_EQ(g_soundDelayField[row + 1], 0x12);
    EXPECT_EQ(g_soundDelayField[row + 22], 0x02);
    EXPECT_EQ(g_soundDelayField[row + 23], 0x01);
    std::array<std::uint16_t, 6> values {};
    ASSERT_TRUE(table.LoadModeTableRow(values));
    // Loading reads the first six columns only, so the word in column 11 does not appear.
    EXPECT_EQ(values, (std::array<std::uint16_t, 6> { 0x1234, 0, 0, 0, 0, 0xABCD }));
    // Column 12 does not exist; it must not spill into the next row.
    EXPECT_FALSE(table.SetModeTableEntry(0xFFFF, 12));
    // Byte 72 is where column 12 of row 2 would land, the first byte of mode 3.
    EXPECT_EQ(g_soundDelayField[3 * 24], 0);
    EXPECT_EQ(g_modeIndex, 2);
}

TEST_F(ModeTableTest, AModeIndexFromTheDeviceOutsideTheTableTouchesNothing)
{
    // Entry 11 of row 7 would lie at 7 * 24 + 22 = 190, far past the four rows of 24 bytes.
    g_modeIndex = 7;
    table.UpdateModeSlot(0, false);
    EXPECT_FALSE(table.SetModeTableEntry(0xFFFF, 11));
    std::array<std::uint16_t, 6> values {};
    EXPECT_FALSE(table.LoadModeTableRow(values));
    for (int i = 0; i < kModeIndexByte; ++i)
        ASSERT_EQ(g_soundDelayField[i], 0) << i;
    // The bad index is kept as it came, not clamped to a valid mode.
    EXPECT_EQ(g_modeIndex, 7);
    // A slot button still chooses a valid mode again.
    table.OnModeButton(1);
    EXPECT_EQ(g_modeIndex, 1);
    EXPECT_EQ(sent.size(), 1u);
    // Valid buttons are 0 to 3; 4 is ignored and the mode stays.
    table.OnModeButton(4);
    EXPECT_EQ(g_modeIndex, 1);
}
