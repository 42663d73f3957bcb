/*
 * Holds chosen columns of a grid to fixed lists of texts. SetColumnCombo files a column with its
 * choices in m_choices, and FindComboColumn turns a column into its entry there. The text setters
 * use that entry to refuse a text outside the list before CGridCtrl stores anything, and
 * CreateCellEditor uses it to pick the list editor or the base editor. Text set into fixed rows is
 * not checked.
 */
#include "grid/CComboGridCtrl.h"

#include "grid/CInPlaceEdit.h"
#include "grid/CInPlaceList.h"

CComboGridCtrl::CComboGridCtrl() : CGridCtrl(0, 0, 0, 0) {}
CComboGridCtrl::~CComboGridCtrl() = default;

bool CComboGridCtrl::SetColumnCombo(int col, const QStringList& choices)
{
    if (col < GetFixedColumnCount())
        return false;
    // A second call for the same column adds another entry, but FindComboColumn returns the first
    // match, so the earlier list stays in force.
    m_choices.emplace_back(col, choices);
    return true;
}

int CComboGridCtrl::FindComboColumn(int col) const
{
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].first == col)
            return int(i);
    return -1;
}

bool CComboGridCtrl::IsChoice(int entry, const QString& text) const
{
    // The entry must come from FindComboColumn and not be -1. Case counts: "hall" does not match a
    // choice "Hall".
    return m_choices[std::size_t(entry)].second.contains(text, Qt::CaseSensitive);
}

bool CComboGridCtrl::SetItemText(int row, int col, const QString& text)
{
    const int entry = FindComboColumn(col);
    if (entry >= 0 && row >= GetFixedRowCount()) {
        if (!IsChoice(entry, text))
            return false;
    }
    return CGridCtrl::SetItemText(row, col, text);
}

bool CComboGridCtrl::SetItem(const GridItemRecord* item)
{
    if (!item || !GetCell(item->row, item->col))
        return false;
    // Checked before the base call, so a refused text leaves the record's other fields unapplied
    // too.
    if (item->mask & grid::ItemText) {
        const int entry = FindComboColumn(item->col);
        if (entry >= 0 && item->row >= GetFixedRowCount() && !IsChoice(entry, item->text))
            return false;
    }
    return CGridCtrl::SetItem(item);
}

bool CComboGridCtrl::SetItemTextByIndex(int row, int col, int index)
{
    const int entry = FindComboColumn(col);
    if (entry < 0)
        return false;
    const QStringList& choices = m_choices[std::size_t(entry)].second;
    if (index < 0 || index >= choices.size())
        return false;
    return CGridCtrl::SetItemText(row, col, choices[index]);
}

QWidget* CComboGridCtrl::CreateCellEditor(const QRect& rect, unsigned style, int id, int row, int col,
                                          const QString& text, int firstChar)
{
    if (!GetWindow())
        return nullptr;
    const int entry = FindComboColumn(col);
    if (entry >= 0)
        return new CInPlaceList(this, rect, m_comboStyle, id, row, col, m_choices[std::size_t(entry)].second, text,
                                firstChar);
    return CGridCtrl::CreateCellEditor(rect, style, id, row, col, text, firstChar);
}
