#pragma once
// The mode table: four rows of twelve 16-bit values in g_soundDelayField and the
// current mode in g_modeIndex; the whole table travels to the device as system
// item 64. Four hidden slot buttons (2066..2069, texts "1".."4") stand for the
// modes 0..3. The view keeps one ModeTable; it holds the slots' check states and
// mirrors them on the buttons when the view has given them.
//
// g_modeIndex comes from the device, so a value outside 0..3 is possible: then no
// button is un-checked and no row is read or written, rather than reaching past
// the table.

#include <array>
#include <cstdint>
#include <functional>

class CXPButton;

class ModeTable {
public:
    static constexpr int kSlots = 4;
    static constexpr int kColumns = 12;
    static constexpr int kFirstSlotButton = 2066; // 2066..2069
    static constexpr int kRowValuesLoaded = 6;
    static constexpr int kSystemItemModeTable = 64;

    // Sends a system item (SendSystemCommand(item, preset)); the view's link does it.
    using SystemSender = std::function<void(int item, int preset)>;

    explicit ModeTable(SystemSender send);

    // The slot buttons, index 0..3 for 2066..2069; null entries are allowed.
    void SetButtons(const std::array<CXPButton*, kSlots>& buttons);

    void UpdateModeSlot(int slot, bool apply);
    // Button 2066 + m; a click on the current mode's button sends nothing.
    void OnModeButton(int m);
    void OnModeButton1() { OnModeButton(0); }
    void OnModeButton2() { OnModeButton(1); }
    void OnModeButton3() { OnModeButton(2); }
    void OnModeButton4() { OnModeButton(3); }
    void SelectModeSlotAndSend(int slot);

    // 16-bit value at column `index` (0..11) of the current mode's row.
    bool SetModeTableEntry(std::uint16_t value, int index);
    // The first six values of the current row; false (and zeros) when the mode is out of range.
    bool LoadModeTableRow(std::array<std::uint16_t, kRowValuesLoaded>& out) const;

    static int CurrentMode();
    static bool IsValidSlot(int slot) { return slot >= 0 && slot < kSlots; }
    int SlotCheck(int slot) const { return IsValidSlot(slot) ? m_check[static_cast<std::size_t>(slot)] : 0; }

private:
    void setSlotCheck(int slot, int check);

    SystemSender m_send;
    std::array<int, kSlots> m_check {};
    std::array<CXPButton*, kSlots> m_buttons {};
};
