// The Output Level Limit area of the advanced settings dialog: the channel list
// with speaker positions and link-group marks, the four limiter fields and the
// transfer graph of the selected output.

#include "pages/input/CAdv_Seting.h"

#include "grid/ListCtrlFormat.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRules.h"

#include <algorithm>

namespace {

// Column numbers as passed to InsertColumn(); the cell writes below use the same ones, so a new
// column means renumbering here.
constexpr int kColName = 0;
constexpr int kColMap = 1;
constexpr int kColEdit = 2;
constexpr int kColLink = 3;
constexpr int kRowHeight = 18;
// Also the colour that setLinkMarks() puts back when a mark is removed, so an unmarked link cell
// blends into the list.
const QColor kListBackground(128, 128, 128);
const QColor kListTextBackground(247, 247, 255);
const QColor kLinkCell(255, 0, 0);

constexpr int kAttackMax = 206;
constexpr int kReleaseMin = 50;
constexpr int kReleaseMax = 5000;
constexpr int kThresholdMax = 420; // +12.0 dBu
// The text shown is raw * 0.1 - 30.0: raw 0 reads -30.0, 300 reads 0.0 and 420 reads 12.0.
constexpr double kThresholdScale = 0.1;
constexpr double kThresholdOffset = 30.0;
constexpr int kLimiterChars = 7;

} // namespace

// Has to run before the other list methods: they write to the columns and rows made here, and the
// marks use the two texts chosen at its end.
void CAdv_Seting::setUpLimiter()
{
    const bool cn = g_chineseUi != 0;
    m_list.setSelectionMode(QAbstractItemView::SingleSelection);
    m_list.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list.SetRowHeight(kRowHeight);
    m_list.SetTextColor(Qt::white);
    QPalette pal = m_list.palette();
    pal.setColor(QPalette::Base, kListBackground);
    pal.setColor(QPalette::Window, kListTextBackground);
    m_list.setPalette(pal);
    m_list.InsertColumn(kColName, QString::fromUtf8(cn ? "通道" : "Channel"), listfmt::LVCFMT_CENTER, 45);
    m_list.InsertColumn(kColMap, QString::fromUtf8(cn ? "通道设置" : "Channel Map"), listfmt::LVCFMT_CENTER, 90);
    m_list.InsertColumn(kColEdit, QString::fromUtf8(cn ? "编辑" : "Edit"), listfmt::LVCFMT_CENTER, 30);
    m_list.InsertColumn(kColLink, QString(), listfmt::LVCFMT_CENTER, 30);
    // Every output's limiter is reachable: one row per output.
    for (int i = 0; i < kListRows; ++i)
        m_list.InsertItem(i, QStringLiteral("CH%1").arg(i + 1));

    setUpField(m_limAttack, m_limAttackSpin, 0, kAttackMax, 5, 1.0, 0.0, QString(), kLimiterChars);
    setUpField(
        m_limRelease, m_limReleaseSpin, kReleaseMin, kReleaseMax, 6, 1.0, 0.0, QStringLiteral("ms"), kLimiterChars);
    // Threshold and level are two views of one model word. Their range, scale and offset must stay
    // equal, because each handler copies its raw value into the other's spin unchanged.
    setUpField(m_limThreshold, m_limThresholdSpin, 0, kThresholdMax, 30, kThresholdScale, kThresholdOffset, QString(),
        kLimiterChars);
    setUpField(m_limLevel, m_limLevelSpin, 0, kThresholdMax, 32, kThresholdScale, kThresholdOffset, QString(), 0);

    // The graph's knob moves both threshold views and writes the selected output.
    m_graph.CalcPlotRect();
    m_graph.SetMode(CCOM_EXT_LIMStatic::kModeDraw);
    m_graph.SetLinkedControls(&m_limThresholdSpin, &m_limThreshold);
    m_graph.SetLinkedControls2(&m_limLevelSpin, &m_limLevel);
    // The graph gets the same data set as the dialog, so LoadChannelLimiter() only has to pass it
    // a row number.
    m_graph.SetChannelArray(m_data);

    m_textLink = QString::fromUtf8(cn ? "联调" : "Link");
    m_textEdit = QString::fromUtf8(cn ? "编辑" : "Edit");
}

CKTV_OutData* CAdv_Seting::selectedOutput() const
{
    return m_data ? m_data->GetOutData(m_selectedRow) : nullptr;
}

// Loops to the smaller of the output count and the row count, so neither the type table nor the
// list is overrun. A type outside the name table leaves `name` empty, which blanks the cell rather
// than keeping an old name.
void CAdv_Seting::ShowSpeakerTypes()
{
    const bool cn = g_chineseUi != 0;
    for (int i = 0; i < kOutputs && i < m_list.GetItemCount(); ++i) {
        const int type = g_outputSpeakerType[i];
        const char* name = "";
        if (type >= 0 && type < kSpeakerTypeCount)
            name = cn ? g_speakerTypeNamesCn[type] : g_speakerTypeNamesEn[type];
        m_list.SetItemText(i, kColMap, QString::fromUtf8(name));
    }
}

void CAdv_Seting::setLinkMarks(int output, bool on)
{
    m_list.SetItemText(output, kColEdit, on ? m_textEdit : QString());
    m_list.SetItemText(output, kColLink, on ? m_textLink : QString());
    // This call takes the column first and the row second, the reverse of SetItemText() above.
    m_list.SetOnlyCellBkColor(kColLink, output, on ? kLinkCell : kListBackground);
}

// With linking on, the other rows of the selected row's group get both texts and the red cell; the
// selected row itself gets only the edit text. For groups 1, 0, 1, 1 and row 2 selected, rows 0
// and 3 are marked as linked and row 1 is left alone.
void CAdv_Seting::MarkLinkGroup()
{
    if (g_linkAll) {
        for (int j = 0; j < kOutputs && j < m_list.GetItemCount(); ++j)
            if (j != m_selectedRow && g_linkGroup[j] == g_linkGroup[m_selectedRow])
                setLinkMarks(j, true);
    }
    // topLevelItem() gives null for a row that does not exist, as in an empty list, and there is
    // then nothing to select or scroll to.
    if (QTreeWidgetItem* item = m_list.topLevelItem(m_selectedRow)) {
        m_list.setCurrentItem(item);
        m_list.scrollToItem(item);
    }
    m_list.SetItemText(m_selectedRow, kColEdit, m_textEdit);
}

// Works out the marked rows afresh from the current selection and link groups instead of
// remembering them. It must therefore run before either changes, or marks of the old group stay in
// the list.
void CAdv_Seting::ClearLinkMarks()
{
    m_list.SetItemText(m_selectedRow, kColEdit, QString());
    m_list.SetItemText(m_selectedRow, kColLink, QString());
    if (g_linkAll) {
        for (int j = 0; j < kOutputs && j < m_list.GetItemCount(); ++j)
            if (j != m_selectedRow && g_linkGroup[j] == g_linkGroup[m_selectedRow])
                setLinkMarks(j, false);
    }
}

// Clears every row whatever its link group, so unlike ClearLinkMarks() it does not depend on the
// selection or on the groups still being the same.
void CAdv_Seting::resetListMarks()
{
    for (int j = 0; j < m_list.GetItemCount(); ++j)
        setLinkMarks(j, false);
}

// A row past the end is ignored. A negative row selects row 0 without clearing any marks, so it
// suits a list that is already unmarked, as resetListMarks() leaves it.
void CAdv_Seting::SelectChannel(int row)
{
    if (row >= m_list.GetItemCount())
        return;
    if (row >= 0) {
        // Needs the old m_selectedRow to find the old group, hence before the assignment.
        ClearLinkMarks();
        m_selectedRow = row;
    } else {
        m_selectedRow = 0;
    }
    MarkLinkGroup();
    LoadChannelLimiter();
}

// Without an output it returns at once, and the fields and the graph keep what they showed before.
void CAdv_Seting::LoadChannelLimiter()
{
    CKTV_OutData* out = selectedOutput();
    if (!out)
        return;
    m_threshold = out->GetLimiterThreshold();
    m_attack = out->GetLimiterAttack();
    m_release = out->GetLimiterRelease();
    // The attack and release words are shared with the phase dialog (the default
    // release word, 20, lies below the limiter's 50 ms): a value outside a field's
    // range is shown clamped and left in the model until the user edits it.
    m_limThresholdSpin.SetPosClamped(m_threshold);
    m_limLevelSpin.SetPosClamped(m_threshold);
    m_limAttackSpin.SetPosClamped(m_attack);
    m_limReleaseSpin.SetPosClamped(m_release);
    m_graph.SetChannel(m_selectedRow);
}

// The test for a negative row matters: SelectChannel() would take -1 as a request for row 0. A
// click on the row already selected does not reload its values, but it still drops the highlight
// of both threshold fields.
int CAdv_Seting::OnChannelListClick(int row)
{
    if (row >= 0 && row != m_selectedRow)
        SelectChannel(row);
    m_limThreshold.SetHighlight(false);
    m_limLevel.SetHighlight(false);
    return 0;
}

void CAdv_Seting::refreshGraph()
{
    m_graph.RefreshFromChannel();
}

// Clamps first, so the model and the level spin get the same in-range number: 500 becomes 420 in
// both. The graph is refreshed last, once the output holds the new threshold.
void CAdv_Seting::OnLimiterThresholdChanged(int v)
{
    CKTV_OutData* out = selectedOutput();
    if (!out)
        return;
    v = std::clamp(v, 0, kThresholdMax);
    out->SetLimiterThreshold(v);
    m_limLevelSpin.SetPos(v);
    m_limLevel.SetHighlight(false);
    refreshGraph();
}

// Mirror image of OnLimiterThresholdChanged(): the level is no word of its own but is stored as
// the threshold, and here the threshold spin is the one that follows.
void CAdv_Seting::OnLimiterLevelChanged(int v)
{
    CKTV_OutData* out = selectedOutput();
    if (!out)
        return;
    v = std::clamp(v, 0, kThresholdMax);
    m_limThresholdSpin.SetPos(v);
    m_limThreshold.SetHighlight(false);
    out->SetLimiterThreshold(v);
    refreshGraph();
}

// Unlike the two threshold handlers, this one does not refresh the graph.
void CAdv_Seting::OnLimiterAttackChanged(int v)
{
    CKTV_OutData* out = selectedOutput();
    if (!out)
        return;
    m_limThreshold.SetHighlight(false);
    m_limLevel.SetHighlight(false);
    out->SetLimiterAttack(std::clamp(v, 0, kAttackMax));
}

void CAdv_Seting::OnLimiterReleaseChanged(int v)
{
    CKTV_OutData* out = selectedOutput();
    if (!out)
        return;
    // An edit always leaves a word within the field's range: 20 would be stored as 50.
    out->SetLimiterRelease(std::clamp(v, kReleaseMin, kReleaseMax));
    m_limThreshold.SetHighlight(false);
    m_limLevel.SetHighlight(false);
}
