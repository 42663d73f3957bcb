/*
 * Builds a ready-to-use preset list and records what its grid reports, so that tests can drive
 * input and compare the result. PresetList fills a grid inside a dialog, makes a RecordingOwner
 * its owner and empties the records last, so a test sees just what its own input causes. The click
 * helpers call the grid's mouse handlers directly at the centre of a cell. Notices are recorded
 * during such a call, but click and menu commands are posted, so pumpEvents has to run before the
 * command list is read.
 */
#pragma once
// A recording owner and the machine-preset list as its dialog sets it up.

#include "grid/CComboGridCtrl.h"
#include "grid/GridWindow.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <vector>

// The defaulted comparison lets single notices and whole vectors of them be checked with one
// EXPECT_EQ.
struct Notice {
    int code;
    int row;
    int col;
    bool operator==(const Notice&) const = default;
};

class RecordingOwner : public GridOwner {
public:
    plat::LParam OnGridNotify(const GridNotify& nm) override
    {
        // Stored before the callback runs, so a callback already finds its own notice in the list.
        // Three plain numbers are copied; no reference to the grid's record is kept.
        notices.push_back({nm.hdr.code, nm.row, nm.col});
        lastId = nm.hdr.idFrom;
        if (onNotify)
            onNotify(nm);
        // LVN_DELETEITEM is the one notice answered with a choice. The default answer of 0 agrees
        // to the deletion.
        return nm.hdr.code == grid::LVN_DELETEITEM ? deleteAnswer : 0;
    }
    void OnGridCommand(plat::WParam wParam, plat::LParam lParam) override { commands.push_back({wParam, lParam}); }

    std::vector<int> codes() const
    {
        std::vector<int> c;
        for (const auto& n : notices)
            c.push_back(n.code);
        return c;
    }
    // Empties the two records. The callback, the delete answer and the last id stay as set, so a
    // test can clear between steps without losing its setup.
    void clear()
    {
        notices.clear();
        commands.clear();
    }

    std::vector<Notice> notices;
    std::vector<std::pair<plat::WParam, plat::LParam>> commands;
    std::function<void(const GridNotify&)> onNotify;
    plat::LParam deleteAnswer = 0;
    int lastId = 0;
};

inline void pumpEvents()
{
    // Repeated because handling one event can post another, which a single pass may leave in the
    // queue.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The machine-preset list: 7 x 2 cells, one fixed row and column, column 1 262
// pixels wide, centred single-line cells, editing off, whole-row selection.
struct PresetList {
    static constexpr int kGridId = 2724;
    // Declared before the grid so that it is destroyed after it: the grid goes while its parent
    // window still exists.
    std::unique_ptr<QWidget> dialog;
    CComboGridCtrl grid;
    RecordingOwner owner;

    PresetList()
    {
        dialog = std::make_unique<QWidget>();
        dialog->setWindowTitle(QStringLiteral("Load Machine Preset"));
        dialog->resize(420, 280);
        grid.Create(QRect(10, 10, 402, 260), dialog.get(), kGridId);
        grid.OnSetFont(QFont(QStringLiteral("Liberation Sans"), 12));
        grid.SetOwner(&owner);
        // The counts come before the fixed counts and the loop below, because SetItem can fill
        // just those cells that already exist.
        grid.SetRowCount(7);
        grid.SetFixedRowCount(1);
        grid.SetColumnCount(2);
        grid.SetFixedColumnCount(1);
        grid.SetColumnWidth(1, 262);
        grid.SetRowResize(false);
        grid.SetRowSelectFlag(true);
        grid.SetGridLineColour(grid::RGB(51, 153, 255));
        const unsigned fmt = grid::DT_CENTER | grid::DT_VCENTER | grid::DT_SINGLELINE | grid::DT_END_ELLIPSIS;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 2; ++c) {
                GridItemRecord item;
                item.row = r;
                item.col = c;
                // Text and format are applied; the cell state is left alone.
                item.mask = grid::ItemText | grid::ItemFormat;
                item.format = fmt;
                // Row 0 gets the two headings, column 0 the row number and column 1 the name: cell
                // (3, 0) holds "3" and cell (3, 1) "Preset 3".
                item.text = r == 0 ? (c == 0 ? QStringLiteral("No.") : QStringLiteral("Preset"))
                                   : (c == 0 ? QString::number(r) : QStringLiteral("Preset %1").arg(r));
                grid.SetItem(&item);
            }
        grid.SetEditable(false);
        dialog->show();
        // Lets the events caused by showing the dialog be handled before row 1 is selected and
        // brought into view.
        pumpEvents();
        grid.SetSelectedRange(1, 1, 1, 1);
        grid.EnsureVisible(1, 1);
        grid.SetFocusCell(1, 1);
        grid.SetEditable(false);
        pumpEvents();
        // Removes the notices caused by the setup itself, such as the one for the first focus
        // cell.
        owner.clear();
    }

    QPoint centre(int row, int col) const
    {
        // Asked anew on each call, so the point stays right after a test changes row heights,
        // column widths or the focus.
        QRect r;
        grid.GetCellRect(row, col, &r);
        return r.center();
    }
    void click(int row, int col, unsigned flags = 0)
    {
        grid.OnLButtonDown(flags, centre(row, col));
        grid.OnLButtonUp(flags, centre(row, col));
    }
    void doubleClick(int row, int col)
    {
        // Follows the order of Windows messages: down, up, double click, up. The second press
        // arrives as the double click, so there is no second OnLButtonDown.
        click(row, col);
        grid.OnLButtonDblClk(0, centre(row, col));
        grid.OnLButtonUp(0, centre(row, col));
    }
};
