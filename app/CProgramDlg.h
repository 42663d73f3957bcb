#pragma once
// The machine-preset dialog (template 170): the six presets stored in the device
// in a grid, and one action by mode: load a preset into the live settings, store
// the live settings into a preset under a new name, or delete a preset. The grid's
// popup menu offers all three in every mode.
//
// The view constructs it for a menu command, sets the mode, runs it and clears
// g_programDlg afterwards; while it runs, the transfer window disables this dialog
// instead of the view.

#include "grid/CComboGridCtrl.h"
#include "grid/GridOwner.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <functional>

class PresetOps;
class QPushButton;

// The open machine-preset dialog, null while none runs.
extern QWidget* g_programDlg;

class CProgramDlg : public QDialog, private GridOwner {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 170;
    static constexpr int kIdGrid = 2724;
    static constexpr int kIdAction = 2727;
    static constexpr int kIdCancel = 2;
    static constexpr int kRows = 7; // the header and presets 1..6
    static constexpr int kCols = 2;
    static constexpr int kNameColumnWidth = 262;

    enum Mode { ModeLoad = 0, ModeSave = 1, ModeDelete = 2 };

    // Posted to itself after a double click, by mode.
    static constexpr unsigned kMsgSaveRow = 0x0400 + 400;
    static constexpr unsigned kMsgLoadRow = 0x0400 + 401;
    static constexpr unsigned kMsgDeleteRow = 0x0400 + 402;

    // Asks for the name of preset n; false when cancelled. The default runs CSaveDlg.
    using NamePrompt = std::function<bool(int n, QString& name)>;

    CProgramDlg(QWidget* parent, PresetOps& ops);
    ~CProgramDlg() override;

    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }
    int CurrentRow() const { return m_curRow; }
    void SetNamePrompt(NamePrompt prompt) { m_namePrompt = std::move(prompt); }

    // Dialog start (the first showing runs it when the caller has not).
    void OnInitDialog();
    int DoModal();

    void LoadMachinePreset(int n);
    void SaveMachinePreset();
    // True when the preset was deleted (confirmed and the device synchronised).
    bool DeleteMachinePreset(int n);

    // Triggers.
    void OnActionClicked();
    void OnGridDblClk(int row, int col);
    void OnLoadRowMessage();
    void OnSaveRowMessage();
    void OnDeleteRowMessage();
    void OnLoadClickedRow();
    void OnSaveClickedRow();
    void OnDeleteClickedRow();
    // Returns non-zero when the cell must keep its text (the preset was not deleted).
    plat::LParam OnGridDeleteItem(int row, int col);
    void OnGridNotify65430(int row, int col);

    CComboGridCtrl& Grid() { return m_grid; }
    QPushButton* ActionButton() const { return m_action; }
    QPushButton* CancelButton() const { return m_cancel; }

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    plat::LParam OnGridNotify(const GridNotify& nm) override;
    void OnGridCommand(plat::WParam wParam, plat::LParam lParam) override;

    void SetupGrid();
    void SetModeTexts();
    void FillRows();
    void SetCellText(int row, int col, const QString& text);
    static bool IsPresetRow(int row) { return row >= 1 && row <= kRows - 1; }
    // Makes the row current; false for the header row or no row.
    bool TakeRow(int row);
    bool AskName(int n, QString& name);
    void SaveRow(int row);
    void PostToSelf(std::function<void()> fn);

    PresetOps& m_ops;
    CComboGridCtrl m_grid;
    QSize m_gridSize; // the grid's window, in pixels
    QPushButton* m_action = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_mode = ModeLoad;
    int m_curRow = 1;
    QString m_name;
    GridCellId m_saveCell;
    GridCellId m_loadCell;
    GridCellId m_deleteCell;
    NamePrompt m_namePrompt;
    bool m_initialised = false;
};
