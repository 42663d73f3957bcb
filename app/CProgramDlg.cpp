/*
 * Lists the machine presets in a grid and loads, saves or deletes the chosen one through
 * PresetOps. The action button, a double click and the grid's commands lead to the same three
 * methods; TakeRow first checks the row and stores it in m_curRow. Double clicks are posted and
 * run later with the cell kept in a member, while a delete notification is answered at once
 * because its result decides whether the cell is cleared. Names live in g_machinePresets, are
 * changed here under g_sendLock and are then copied to the grid.
 */
#include "app/CProgramDlg.h"

#include "app/CSaveDlg.h"
#include "app/PresetOps.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/Gbk.h"
#include "platform/UserNotice.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <cstring>
#include <mutex>

QWidget* g_programDlg = nullptr;

namespace {

constexpr int kFontPoints = 9;
constexpr int kGridFontPixels = 16; // g_fontArial16
constexpr unsigned kCellFormat = grid::DT_CENTER | grid::DT_VCENTER | grid::DT_SINGLELINE | grid::DT_END_ELLIPSIS;
// System item 0: the name of one stored preset.
constexpr int kSysItemPresetName = 0;
constexpr COLORREF kSelectionColour = grid::RGB(51, 153, 255);

QString tr8(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

std::uint8_t* presetName(int n)
{
    // Presets count from 1 and the array from 0, so preset 1 is element 0. There is no range check
    // here; callers must keep n within 1 to kMachinePresets.
    return g_machinePresets[static_cast<std::size_t>(n - 1)].presetName();
}

} // namespace

CProgramDlg::CProgramDlg(QWidget* parent, PresetOps& ops)
    : QDialog(parent)
    , m_ops(ops)
{
    const res::DialogUnits du(QStringLiteral("Arial"), kFontPoints);
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("Arial"), kFontPoints));
    setFixedSize(du.size(245, 120));
    // The shared dialog brush behind the grid and the buttons.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kDialogBrushRgb));
    setPalette(pal);
    setAutoFillBackground(true);
    m_gridSize = du.rect(21, 4, 201, 92).size();
    m_grid.Create(du.rect(21, 4, 201, 92), this, kIdGrid);
    m_grid.SetOwner(this);
    m_action = new QPushButton(this);
    m_action->setGeometry(du.rect(52, 101, 50, 14));
    m_action->setDefault(false); // Enter must not end or trigger anything
    m_action->setAutoDefault(false);
    m_cancel = new QPushButton(this);
    m_cancel->setGeometry(du.rect(141, 101, 50, 14));
    m_cancel->setAutoDefault(false);
    connect(m_action, &QPushButton::clicked, this, &CProgramDlg::OnActionClicked);
    // Calls done() directly because reject() is overridden to move the focus and would leave the
    // dialog open.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
    // The name is written only after OK, so a cancelled prompt leaves the caller's string as it
    // was.
    m_namePrompt = [this](int n, QString& name) {
        CSaveDlg prompt(this);
        prompt.SetPresetNumber(n);
        if (prompt.DoModal() != plat::IDOK)
            return false;
        name = prompt.Name();
        return true;
    };
}

CProgramDlg::~CProgramDlg()
{
    // Another dialog may have registered itself since, and its pointer must stay.
    if (g_programDlg == this)
        g_programDlg = nullptr;
}

void CProgramDlg::OnInitDialog()
{
    m_initialised = true;
    g_programDlg = this;
    m_curRow = 1;
    SetupGrid();
    FillRows();
    m_grid.SetFocusCell(1, 1);
    SetModeTexts();
    m_grid.Invalidate();
}

int CProgramDlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec();
}

void CProgramDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CProgramDlg::SetupGrid()
{
    m_grid.OnSetFont(res::skinFont(QString::fromUtf8(res::kSansFace), kGridFontPixels));
    m_grid.SetRowCount(kRows);
    m_grid.SetFixedRowCount(1);
    m_grid.SetColumnCount(kCols);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetColumnWidth(1, kNameColumnWidth);
    // The six presets are the whole list: the rows share the grid's height and
    // the number column takes what the name column leaves, so no preset hides
    // behind a scroll bar (the 16-pixel font's own rows would need 7 x 26 pixels).
    const int rowHeight = m_gridSize.height() / kRows;
    // Rows are lowered where needed but never raised. With a grid 150 pixels high, 150 / 7 gives
    // 21 and seven rows take 147, so the rounding leaves a small gap instead of an overflow.
    for (int r = 0; r < kRows; ++r)
        if (m_grid.GetRowHeight(r) > rowHeight)
            m_grid.SetRowHeight(r, rowHeight);
    const int numberWidth = m_gridSize.width() - kNameColumnWidth;
    if (numberWidth > 0 && m_grid.GetColumnWidth(0) > numberWidth)
        m_grid.SetColumnWidth(0, numberWidth);
    m_grid.UpdateScrollBars();
    m_grid.SetRowResize(false);
    m_grid.SetRowSelectFlag(true);
    m_grid.SetEditable(false);
    m_grid.SetHighlightColour(kSelectionColour);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            m_grid.SetItemFormat(r, c, kCellFormat);
    // These headings stand only until SetModeTexts writes the ones for the current language.
    SetCellText(0, 0, QStringLiteral("No."));
    SetCellText(0, 1, QStringLiteral("Name"));
    m_grid.SetSelectedRange(1, 1, 1, 1);
    m_grid.EnsureVisible(1, 1);
}

void CProgramDlg::FillRows()
{
    // Row 0 is the heading, so a row number is also the preset number.
    for (int n = 1; n < kRows; ++n) {
        SetCellText(n, 0, QString::asprintf("%d", n));
        SetCellText(n, 1, QString::fromStdString(FixedBufferToString(presetName(n), kPresetNameSize)));
    }
}

void CProgramDlg::SetCellText(int row, int col, const QString& text)
{
    GridItemRecord item;
    item.row = row;
    item.col = col;
    item.mask = grid::ItemText | grid::ItemFormat;
    item.format = kCellFormat;
    item.text = text;
    m_grid.SetItem(&item);
}

void CProgramDlg::SetModeTexts()
{
    switch (m_mode) {
    case ModeSave:
        setWindowTitle(tr8("另存为 机器预置场景", "Save As Machine Preset"));
        m_action->setText(tr8("保存", "Save"));
        break;
    case ModeDelete:
        setWindowTitle(tr8("删除 机器预置场景", "Delete Machine Preset"));
        m_action->setText(tr8("删除", "Delete"));
        break;
    default:
        setWindowTitle(tr8("加载 机器预置场景", "Load Machine Preset"));
        m_action->setText(tr8("加载", "Load"));
        break;
    }
    SetCellText(0, 0, tr8("序号", "No."));
    SetCellText(0, 1, tr8("场景名", "Preset"));
    m_cancel->setText(tr8("退出", "Quit"));
    m_grid.SetEditable(false);
}

bool CProgramDlg::TakeRow(int row)
{
    // A refused row leaves m_curRow as it was, so callers must stop on false or they would act on
    // the preset chosen earlier.
    if (!IsPresetRow(row))
        return false;
    m_curRow = row;
    return true;
}

// ---- the three actions ----------------------------------------------------------

void CProgramDlg::LoadMachinePreset(int n)
{
    // Without a synced device nothing happens, not even the name copy below.
    if (n < 1 || n > kMachinePresets || g_deviceSynced == 0)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(g_sendLock);
        std::memcpy(g_deviceImage.presetName(), presetName(n), kPresetNameSize);
    }
    m_ops.ReadPresetFromDevice(n, 1);
}

bool CProgramDlg::AskName(int n, QString& name)
{
    // An empty prompt function counts as a cancelled prompt.
    return m_namePrompt && m_namePrompt(n, name);
}

// Takes the preset from m_curRow and gives up, in this order, when the prompt is cancelled, the
// name is empty, all spaces or already taken, the device is not connected, or the field refuses
// the name. No stored name or grid cell changes until all of these have passed.
void CProgramDlg::SaveMachinePreset()
{
    const int n = m_curRow;
    if (n < 1 || n > kMachinePresets)
        return;
    QString typed;
    if (!AskName(n, typed))
        return;
    m_name = typed;
    const std::string name = m_name.toStdString();
    if (name.empty()) {
        RunDialogBox(tr8("机器预置场景名不能为空!", "The machine preset name can not be empty!"), plat::MB_OK,
            PromptCaptionCode());
        return;
    }
    if (IsBlankText(name)) {
        RunDialogBox(tr8("机器预置场景名不能全为空格!", "The machine preset name can not be all spaces!"), plat::MB_OK,
            PromptCaptionCode());
        return;
    }
    // The check takes the zero-based index: saving row 3 passes 2.
    if (IsPresetNameTaken(n - 1, name, 1, kPresetNameCompareLength)) {
        RunDialogBox(tr8("已有相同的机器预置场景名!", "Have been the same machine preset name!"), plat::MB_OK,
            PromptCaptionCode());
        return;
    }
    // A name the device never received would stand in the list and on the view as
    // if it were stored there; without a device nothing changes.
    if (!m_ops.IsConnected()) {
        m_ops.ShowNotConnected();
        return;
    }
    std::uint8_t field[kPresetNameSize] = {};
    // The name goes into a zeroed local field first, so a refused name cannot leave the list or
    // the device image half written.
    if (!CopyStringToFixedBuffer(field, kPresetNameSize, name))
        return; // the field refused it and said so
    {
        std::lock_guard<std::recursive_mutex> lock(g_sendLock);
        // Both copies change under one lock, so a thread that takes g_sendLock sees the list and
        // the device image change together.
        std::memcpy(presetName(n), field, kPresetNameSize);
        std::memcpy(g_deviceImage.presetName(), field, kPresetNameSize);
    }
    SetCellText(n, 1, QString::fromStdString(FixedBufferToString(field, kPresetNameSize)));
    m_grid.RedrawCell(n, 1);
    m_ops.ShowPresetName(1);
    m_ops.SendPreset(n, 1);
}

// Returns true only when the name was cleared; OnGridDeleteItem relies on this to let the grid
// empty the cell. A number out of range, an answer other than Yes or an unsynced device gives
// false before anything is changed.
bool CProgramDlg::DeleteMachinePreset(int n)
{
    if (n < 1 || n > kMachinePresets)
        return false;
    const QString question = g_chineseUi != 0
        ? QStringLiteral("是否删除") + QStringLiteral("第") + QString::number(n) + QStringLiteral("组场景?")
        : QStringLiteral("Are you delete ") + QStringLiteral("No.") + QString::number(n) + QStringLiteral(" preset?");
    if (RunDialogBox(question, plat::MB_YESNO, PromptCaptionCode()) != plat::IDYES)
        return false;
    if (g_deviceSynced == 0)
        return false;
    m_name.clear();
    {
        std::lock_guard<std::recursive_mutex> lock(g_sendLock);
        std::memset(presetName(n), 0, kPresetNameSize);
    }
    SetCellText(n, 1, QString());
    m_grid.RedrawCell(n, 1);
    // The name is already zeroed here. The preset in use goes through SelectDevicePreset; any
    // other is sent as system item 0 with its number, so deleting preset 3 while 5 is in use sends
    // 0 and 3.
    if (g_currentPreset.load() == n)
        m_ops.SelectDevicePreset(n);
    else
        m_ops.SendSystemCommand(kSysItemPresetName, n);
    return true;
}

// ---- triggers ---------------------------------------------------------------------

void CProgramDlg::SaveRow(int row)
{
    if (TakeRow(row))
        SaveMachinePreset();
}

void CProgramDlg::OnActionClicked()
{
    const GridCellId cell = m_grid.GetFocusCell();
    if (!TakeRow(cell.row))
        return;
    switch (m_mode) {
    case ModeLoad:
        m_loadCell = cell;
        LoadMachinePreset(m_curRow);
        break;
    case ModeSave:
        m_saveCell = cell;
        SaveMachinePreset();
        break;
    case ModeDelete:
        m_deleteCell = cell;
        DeleteMachinePreset(m_curRow);
        break;
    default:
        break;
    }
}

// Runs fn from the event loop after the grid's notification has returned, so a prompt or question
// does not open inside it. The guard and the timer's context object both keep fn, which captures
// the dialog, from running once the dialog is destroyed.
void CProgramDlg::PostToSelf(std::function<void()> fn)
{
    QPointer<CProgramDlg> self(this);
    QTimer::singleShot(0, this, [self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

void CProgramDlg::OnGridDblClk(int row, int col)
{
    // The cell is stored in a member because the posted action reads its row from there when it
    // runs.
    const GridCellId cell(row, col);
    switch (m_mode) {
    case ModeLoad:
        m_loadCell = cell;
        PostToSelf([this] { OnLoadRowMessage(); });
        break;
    case ModeSave:
        m_saveCell = cell;
        PostToSelf([this] { OnSaveRowMessage(); });
        break;
    case ModeDelete:
        m_deleteCell = cell;
        PostToSelf([this] { OnDeleteRowMessage(); });
        break;
    default:
        break;
    }
}

void CProgramDlg::OnLoadRowMessage()
{
    if (TakeRow(m_loadCell.row))
        LoadMachinePreset(m_curRow);
}

void CProgramDlg::OnSaveRowMessage()
{
    SaveRow(m_saveCell.row);
}

void CProgramDlg::OnDeleteRowMessage()
{
    if (TakeRow(m_deleteCell.row))
        DeleteMachinePreset(m_curRow);
}

void CProgramDlg::OnLoadClickedRow()
{
    // Acts on the right-clicked cell without looking at m_mode, since the command itself names the
    // action.
    m_loadCell = m_grid.GetRightClickCell();
    OnLoadRowMessage();
}

void CProgramDlg::OnSaveClickedRow()
{
    m_saveCell = m_grid.GetRightClickCell();
    OnSaveRowMessage();
}

void CProgramDlg::OnDeleteClickedRow()
{
    m_deleteCell = m_grid.GetRightClickCell();
    OnDeleteRowMessage();
}

// Answered at once, not posted, since the grid needs the return value: 0 lets the deletion go on
// and 1 refuses it.
plat::LParam CProgramDlg::OnGridDeleteItem(int row, int col)
{
    m_deleteCell = GridCellId(row, col);
    if (!TakeRow(row))
        return 1;
    // The cell keeps its text unless the preset really was deleted.
    return DeleteMachinePreset(m_curRow) ? 0 : 1;
}

void CProgramDlg::OnGridNotify65430(int row, int col)
{
    // The end of a label edit saves that row in every mode; the name still comes from AskName, not
    // from the cell.
    m_saveCell = GridCellId(row, col);
    PostToSelf([this] { OnSaveRowMessage(); });
}

plat::LParam CProgramDlg::OnGridNotify(const GridNotify& nm)
{
    switch (nm.hdr.code) {
    case grid::NM_DBLCLK:
        OnGridDblClk(nm.row, nm.col);
        return 0;
    case grid::LVN_DELETEITEM:
        return OnGridDeleteItem(nm.row, nm.col);
    case grid::LVN_ENDLABELEDIT:
        OnGridNotify65430(nm.row, nm.col);
        return 0;
    default:
        return 0;
    }
}

void CProgramDlg::OnGridCommand(plat::WParam wParam, plat::LParam)
{
    switch (static_cast<unsigned>(wParam)) {
    case grid::kCmdLoadMachinePreset:
        OnLoadClickedRow();
        break;
    case grid::kCmdSaveMachinePreset:
        OnSaveClickedRow();
        break;
    case grid::kCmdDeleteMachinePreset:
        OnDeleteClickedRow();
        break;
    default:
        break; // clicks on cells: the focus cell is read when it is needed
    }
}

// Enter and Esc only take the focus back to the dialog.
void CProgramDlg::accept()
{
    setFocus();
}

void CProgramDlg::reject()
{
    setFocus();
}

// These keys are taken before QDialog sees them, because it would press a default button on Enter
// and call reject() on Esc. Accepting the event stops it from going on to the parent.
void CProgramDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        setFocus();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
