/*
 * Keeps the current mode and its row of 16-bit values in the shared device image, and the check
 * states of the four slots. Mode changes write g_modeIndex first and then call the sender, so the
 * new index is in place when the table goes out. Editing a row sends nothing by itself.
 */
#include "app/ModeTable.h"

#include "controls/CXPButton.h"
#include "model/Globals.h"
#include "model/ParamImage.h"

#include <utility>

namespace {
constexpr int kRowBytes = ModeTable::kColumns * 2;
static_assert(ModeTable::kSlots * kRowBytes <= kModeIndexByte, "mode rows end before the mode index");
} // namespace

ModeTable::ModeTable(SystemSender send)
    : m_send(std::move(send))
{
}

void ModeTable::SetButtons(const std::array<CXPButton*, kSlots>& buttons)
{
    // Checks recorded before the buttons existed are shown on them now.
    m_buttons = buttons;
    for (int i = 0; i < kSlots; ++i)
        if (m_buttons[static_cast<std::size_t>(i)] != nullptr)
            m_buttons[static_cast<std::size_t>(i)]->SetCheck(m_check[static_cast<std::size_t>(i)]);
}

int ModeTable::CurrentMode()
{
    return g_modeIndex;
}

void ModeTable::setSlotCheck(int slot, int check)
{
    if (!IsValidSlot(slot))
        return;
    m_check[static_cast<std::size_t>(slot)] = check;
    if (auto* button = m_buttons[static_cast<std::size_t>(slot)])
        button->SetCheck(check);
}

// Without `apply` the slot number is ignored and the current mode's slot is just un-checked.
void ModeTable::UpdateModeSlot(int slot, bool apply)
{
    if (!apply) {
        setSlotCheck(CurrentMode(), 0);
        return;
    }
    if (!IsValidSlot(slot) || slot == CurrentMode())
        return;
    // Must come before the index changes, since CurrentMode reads g_modeIndex and would otherwise
    // name the new slot.
    setSlotCheck(CurrentMode(), 0);
    g_modeIndex = static_cast<std::uint8_t>(slot);
}

void ModeTable::OnModeButton(int m)
{
    if (!IsValidSlot(m) || m == CurrentMode())
        return;
    UpdateModeSlot(m, true);
    if (m_send)
        m_send(kSystemItemModeTable, 0);
}

// Unlike OnModeButton, choosing the current mode again still sends; its slot is un-checked, then
// checked again.
void ModeTable::SelectModeSlotAndSend(int slot)
{
    if (!IsValidSlot(slot))
        return;
    setSlotCheck(CurrentMode(), 0);
    g_modeIndex = static_cast<std::uint8_t>(slot);
    setSlotCheck(slot, 1);
    if (m_send)
        m_send(kSystemItemModeTable, 0);
}

bool ModeTable::SetModeTableEntry(std::uint16_t value, int index)
{
    const int mode = CurrentMode();
    if (!IsValidSlot(mode) || index < 0 || index >= kColumns)
        return false;
    // The device reads the table as little-endian words.
    const int at = mode * kRowBytes + index * 2;
    // Mode 2, index 3 gives 2 * 24 + 6 = 54, so 0x1234 puts 0x34 in byte 54 and 0x12 in byte 55.
    g_soundDelayField[at] = static_cast<std::uint8_t>(value & 0xFF);
    g_soundDelayField[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return true;
}

bool ModeTable::LoadModeTableRow(std::array<std::uint16_t, kRowValuesLoaded>& out) const
{
    out.fill(0);
    const int mode = CurrentMode();
    if (!IsValidSlot(mode))
        return false;
    for (int i = 0; i < kRowValuesLoaded; ++i) {
        const int at = mode * kRowBytes + i * 2;
        out[static_cast<std::size_t>(i)]
            = static_cast<std::uint16_t>(g_soundDelayField[at] | (g_soundDelayField[at + 1] << 8));
    }
    return true;
}
