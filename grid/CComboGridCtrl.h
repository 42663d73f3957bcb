#pragma once
// The grid of the machine-preset list: a CGridCtrl whose columns may carry a
// choice list. A listed column is edited with a combo box, and text set into a
// non-fixed cell of it must be one of its choices.

#include "grid/CGridCtrl.h"

#include <QStringList>

class CComboGridCtrl : public CGridCtrl {
public:
    CComboGridCtrl();
    ~CComboGridCtrl() override;

    bool SetColumnCombo(int col, const QStringList& choices);
    int FindComboColumn(int col) const;
    bool SetItemText(int row, int col, const QString& text) override;
    bool SetItem(const GridItemRecord* item) override;
    bool SetItemTextByIndex(int row, int col, int index);
    void SetComboStyle(int style) { m_comboStyle = style; }
    int GetComboStyle() const { return m_comboStyle; }
    QWidget* CreateCellEditor(const QRect& rect, unsigned style, int id, int row, int col, const QString& text,
                              int firstChar) override;

private:
    bool IsChoice(int entry, const QString& text) const;

    std::vector<std::pair<int, QStringList>> m_choices; // in order of addition
    int m_comboStyle = grid::CBS_DROPDOWN;
};
