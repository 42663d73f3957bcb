/*
 * Edits link groups on a copy of the outputs' link masks and writes masks back when OK follows a
 * change. InitOnce loads the masks into m_matrix, BuildGroups turns that into disjoint group
 * records, and FillLists derives the left and right row vectors, which SyncLists copies into the
 * two tables. The move and join handlers change the row vectors and set m_changed, while
 * OnMoveLeft rebuilds them from the untouched m_matrix. Channel and create mode must be set before
 * the first InitOnce or exec, which settles lists and buttons. A row identifies its channel by the
 * last digit of its name.
 */
#include "pages/input/CJoDeSet_Dlg.h"

#include "grid/CHeaderCtrlCl.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"
#include "res/SkinFonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

// The sizes down to kLabelHeight are dialog units, which m_units converts using the Arial 10 point
// template font; the constants ending in Pixels are used unconverted.
constexpr int kDialogWidth = 274;
constexpr int kDialogHeight = 197;
constexpr int kTemplateFontPoints = 10;
constexpr int kListWidth = 90;
constexpr int kListHeight = 134;
constexpr int kArrowWidth = 26;
constexpr int kArrowHeight = 14;
constexpr int kOkWidth = 36;
constexpr int kLabelWidth = 90;
constexpr int kLabelHeight = 10;
constexpr int kIdColumnPixels = 40;
constexpr int kNameColumnPixels = 110;
constexpr int kRowPixels = 20;
constexpr int kFontPixels = 16;
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
constexpr int kBoxPromptCn = -2;
constexpr int kBoxPromptEn = -3;
const QColor kListBackground(247, 247, 255);
// One bit per editable channel: eight channels give (1 << 8) - 1 = 255. Masks are cut with it so
// that bits of higher outputs do not count as links.
constexpr int kChannelBits = (1 << CJointGroup::kChannels) - 1;

QString uiText(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}

} // namespace

// The widgets are created as children, so Qt deletes them with the dialog. The mask host and the
// output page are not owned and must stay alive while the dialog is in use. Texts that depend on
// the language, list contents and button visibility wait for OnInitDialog.
CJoDeSet_Dlg::CJoDeSet_Dlg(JoDeMaskHost* masks, plat::MessageTarget* outputPage, QWidget* parent)
    : QDialog(parent)
    , m_masks(masks)
    , m_outputPage(outputPage)
    , m_units(QStringLiteral("Arial"), kTemplateFontPoints)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(m_units.size(kDialogWidth, kDialogHeight));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kDialogBrushRgb));
    setPalette(pal);
    setAutoFillBackground(true);

    m_channelLabel = new CTransparentStatic(this);
    m_relationLabel = new CTransparentStatic(this);
    m_channelList = new QTableWidget(this);
    m_relationList = new QTableWidget(this);
    m_join1 = new CBitButton(this, kIdJoin1);
    m_join2 = new CBitButton(this, kIdJoin2);
    m_moveRight = new CBitButton(this, kIdMoveRight);
    m_join3 = new CBitButton(this, kIdJoin3);
    m_join4 = new CBitButton(this, kIdJoin4);
    m_moveLeft = new CBitButton(this, kIdMoveLeft);
    m_ok = new CBitButton(this, kIdOk);

    m_channelLabel->setGeometry(m_units.rect(22, 19, kLabelWidth, kLabelHeight));
    m_relationLabel->setGeometry(m_units.rect(168, 19, kLabelWidth, kLabelHeight));
    m_channelList->setGeometry(m_units.rect(21, 33, kListWidth, kListHeight));
    m_relationList->setGeometry(m_units.rect(166, 33, kListWidth, kListHeight));
    m_join1->setGeometry(m_units.rect(129, 61, kArrowWidth, kArrowHeight));
    m_join2->setGeometry(m_units.rect(129, 81, kArrowWidth, kArrowHeight));
    // Spans units 92 to 106 and so overlaps the >>2 button, which spans 81 to 95. OnInitDialog
    // shows this button in create mode and the join buttons in join mode, so the two are not
    // visible together.
    m_moveRight->setGeometry(m_units.rect(129, 92, kArrowWidth, kArrowHeight));
    m_join3->setGeometry(m_units.rect(129, 106, kArrowWidth, kArrowHeight));
    m_join4->setGeometry(m_units.rect(129, 125, kArrowWidth, kArrowHeight));
    m_moveLeft->setGeometry(m_units.rect(129, 145, kArrowWidth, kArrowHeight));
    m_ok->setGeometry(m_units.rect(226, 174, kOkWidth, kArrowHeight));
    m_join1->setText(QStringLiteral(">>1"));
    m_join2->setText(QStringLiteral(">>2"));
    m_moveRight->setText(QStringLiteral(">>"));
    m_join3->setText(QStringLiteral(">>3"));
    m_join4->setText(QStringLiteral(">>4"));
    m_moveLeft->setText(QStringLiteral("<<"));

    connect(m_moveRight, &QAbstractButton::clicked, this, [this] { OnMoveRight(); });
    connect(m_moveLeft, &QAbstractButton::clicked, this, [this] { OnMoveLeft(); });
    connect(m_join1, &QAbstractButton::clicked, this, [this] { OnJoinGroup1(); });
    connect(m_join2, &QAbstractButton::clicked, this, [this] { OnJoinGroup2(); });
    connect(m_join3, &QAbstractButton::clicked, this, [this] { OnJoinGroup3(); });
    connect(m_join4, &QAbstractButton::clicked, this, [this] { OnJoinGroup4(); });
    connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    // Keeps m_leftSel in step with the table for mouse and keyboard selection alike. Code that
    // refills the table or selects rows blocks this signal and updates the flags itself.
    connect(m_channelList, &QTableWidget::itemSelectionChanged, this, [this] { OnClickChannelList(); });
    connect(m_relationList, &QTableWidget::itemSelectionChanged, this, [this] { OnClickRelationList(); });

    // Default question box; SetQuestion can replace it. The code only picks the caption language,
    // and any result other than Yes, such as closing the box, counts as No.
    m_question = [](const std::string& text, unsigned, int code) {
        const QString caption = QString::fromUtf8(code == kBoxPromptCn ? g_textPromptCn : g_textPromptEn);
        return QMessageBox::question(nullptr, caption, QString::fromStdString(text)) == QMessageBox::Yes
            ? plat::IDYES
            : plat::IDNO;
    };
}

CJoDeSet_Dlg::~CJoDeSet_Dlg() = default;

// Returns Rejected without showing anything when InitOnce refuses, so to the caller an unusable
// channel looks the same as a cancel.
int CJoDeSet_Dlg::exec()
{
    if (!InitOnce())
        return QDialog::Rejected;
    return QDialog::exec();
}

// Fails for a channel outside the editor's range or a null mask host, which OnInitDialog
// dereferences. Can be called repeatedly.
bool CJoDeSet_Dlg::InitOnce()
{
    if (!CanOpen() || m_masks == nullptr)
        return false;
    // The set-up runs once per object. A later exec keeps the present rows and does not reload the
    // masks, so a new channel or mode set after this point does not rebuild the lists.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    return true;
}

void CJoDeSet_Dlg::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the default button (OK); Esc cancels, as the dialog does by itself.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The key stops here and is not passed to QDialog, so one press cannot also trigger
        // QDialog's own default button handling.
        e->accept();
        OnOK();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The order matters: ApplyLanguage sets the font and column title that SetupList measures, the
// matrix must be loaded before BuildGroups, and FillLists needs the finished groups.
void CJoDeSet_Dlg::OnInitDialog()
{
    ResetTables();
    ApplyLanguage();
    SetupList(m_channelList);
    SetupList(m_relationList);
    for (int i = 0; i < kChannels; ++i) {
        // Row i of the matrix is the mask of output i: a mask of 5 (binary 101) sets columns 0 and
        // 2. Bits from kChannels upwards are not copied.
        const int mask = m_masks->GetLinkMask(i);
        for (int j = 0; j < kChannels; ++j)
            m_matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = (mask >> j) & 1;
    }
    BuildGroups();
    FillLists();
    m_leftActive = 0;
    m_rightActive = 0;
    m_groupText.clear();
    const bool create = m_create != 0;
    m_moveRight->setVisible(create);
    CBitButton* joins[kGroups] = { m_join1, m_join2, m_join3, m_join4 };
    // m_groupExists is filled by FillListsJoin, so this has to come after FillLists. With two
    // existing groups in join mode, >>1 and >>2 show and >>3 and >>4 stay hidden.
    for (int g = 0; g < kGroups; ++g)
        joins[g]->setVisible(!create && m_groupExists[static_cast<std::size_t>(g)] != 0);
}

void CJoDeSet_Dlg::ApplyLanguage()
{
    const bool cn = g_chineseUi != 0;
    const QFont font = cn ? res::skinFont(QStringLiteral("Arial"), kFontPixels, kBoldWeight)
                          : res::skinFont(QStringLiteral("Arial"), kFontPixels, kNormalWeight);
    setWindowTitle(uiText("联调设置", "Joint Debug Settings"));
    m_ok->setText(uiText("确定", "OK"));
    m_columnTitle = uiText("通道名:", "Channel Name:");
    m_channelLabel->setFont(font);
    m_relationLabel->setFont(font);
    m_channelList->setFont(font);
    m_relationList->setFont(font);
    m_channelLabel->SetWindowText(uiText("可操作通道:", "Operable channel:"));
    m_relationLabel->SetWindowText(uiText("联调关系:", "joint debug relations:"));
}

// Expects ApplyLanguage to have run, since it reads m_columnTitle and the list's font.
void CJoDeSet_Dlg::SetupList(QTableWidget* list)
{
    // The columns must exist first: the header labels create one item per existing column, and the
    // alignment calls below dereference those items.
    list->setColumnCount(2);
    list->setHorizontalHeaderLabels({ QStringLiteral("ID"), m_columnTitle });
    list->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    list->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->setColumnWidth(0, kIdColumnPixels);
    list->setColumnWidth(1, kNameColumnPixels);
    // The headings keep the list's face but step down in size until each fits its
    // column beside the header's margins: the columns are fixed and a cut heading
    // loses its colon (or more).
    const int margin = 2 * list->horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin);
    const QFont listFont = list->font();
    const int weight = listFont.weight() >= QFont::Bold ? kBoldWeight : kNormalWeight;
    // The margin is taken off on both sides: with a header margin of 4 pixels, the ID heading has
    // 40 - 8 = 32 pixels to fit in.
    list->horizontalHeader()->setFont(CHeaderCtrlCl::LargestFitting(
        [weight](int h) { return res::skinFont(QStringLiteral("Arial"), h, weight); }, kFontPixels,
        { QStringLiteral("ID"), m_columnTitle }, { kIdColumnPixels - margin, kNameColumnPixels - margin }));
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(kRowPixels);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setDragEnabled(false);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, kListBackground);
    pal.setColor(QPalette::Text, Qt::black);
    list->setPalette(pal);
}

// Clears everything derived from the matrix or from user actions, but leaves m_matrix alone;
// OnMoveLeft relies on that to restore the opening state.
void CJoDeSet_Dlg::ResetTables()
{
    m_leftSel.fill(0);
    m_rightSel.fill(0);
    // -1 means that no mask was taken for the channel. Zero would not do, because it is a possible
    // mask value.
    m_selMask.fill(-1);
    for (auto& n : m_workNames)
        n.clear();
    m_changed = 0;
    for (auto& g : m_groups)
        g.Clear();
    m_groupExists.fill(0);
}

// The output's own bit is skipped, so a mask that names just the output itself counts as unlinked.
bool CJoDeSet_Dlg::IsLinked(int i) const
{
    for (int j = 0; j < kChannels; ++j)
        if (j != i && m_matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0)
            return true;
    return false;
}

// Reads the mask of output i, not that of the editor channel. For the editor channel itself the
// answer is its own self bit.
bool CJoDeSet_Dlg::IsLinkedToChannel(int i) const
{
    return m_matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(m_channel)] != 0;
}

// Works from m_matrix and adds to m_groups without clearing them, so ResetTables must come first.
// Example: output 0 with mask 3 (outputs 0, 1) and output 1 with mask 6 (outputs 1, 2) start as 3
// and 6, share bit 1, and end as the single group 7.
void CJoDeSet_Dlg::BuildGroups()
{
    // Every linked output forms a group with the outputs of its mask. Masks that
    // overlap (they can come from a preset or another editor) are merged into one
    // group, so each output belongs to at most one of the four records.
    std::vector<int> groups; // masks
    for (int i = 0; i < kChannels; ++i) {
        if (!IsLinked(i))
            continue;
        // The output's own bit is added even when its mask lacks it, so an output belongs to the
        // group it starts.
        int set = 1 << i;
        for (int j = 0; j < kChannels; ++j)
            if (m_matrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] != 0)
                set |= 1 << j;
        std::vector<int> kept;
        int merged = set;
        for (int g : groups) {
            if ((g & merged) != 0)
                merged |= g;
            else
                kept.push_back(g);
        }
        // A group merged later may now touch one kept earlier.
        bool grew = true;
        while (grew) {
            grew = false;
            for (auto it = kept.begin(); it != kept.end(); ++it) {
                if ((*it & merged) != 0) {
                    merged |= *it;
                    kept.erase(it);
                    grew = true;
                    // The erase has invalidated the iterator, so the scan stops and restarts from
                    // the front.
                    break;
                }
            }
        }
        kept.push_back(merged);
        groups = std::move(kept);
    }
    // Record order: by lowest member, as the outputs are walked.
    std::sort(groups.begin(), groups.end(), [](int a, int b) { return (a & -a) < (b & -b); });
    // Disjoint groups of two or more among eight outputs: at most four.
    for (std::size_t g = 0; g < groups.size() && g < m_groups.size(); ++g)
        for (int j = 0; j < kChannels; ++j)
            if ((groups[g] >> j) & 1)
                m_groups[g].Add(j);
}

int CJoDeSet_Dlg::GroupCount() const
{
    int n = 0;
    for (const auto& g : m_groups)
        if (!g.IsEmpty())
            ++n;
    return n;
}

// Numbers are one-based to match the ids in the lists and the >>1 to >>4 buttons. The groups are
// disjoint, so at most one record matches.
int CJoDeSet_Dlg::GroupNumberOf(int channel) const
{
    int k = -1;
    for (int g = 0; g < kGroups; ++g)
        if (m_groups[static_cast<std::size_t>(g)].Has(channel))
            k = g + 1;
    return k;
}

// Must keep ending in the one-based digit, because ChannelOfName reads the channel back from it:
// channel 2 becomes "Channel3" and returns as 2.
QString CJoDeSet_Dlg::ChannelName(int channel) const
{
    return (g_chineseUi != 0 ? QString::fromUtf8("通道%1") : QStringLiteral("Channel%1")).arg(channel + 1);
}

// Looks at the last character alone, which makes it work for both languages and is enough while
// channel numbers have a single digit.
int CJoDeSet_Dlg::ChannelOfName(const QString& name)
{
    if (name.isEmpty())
        return -1;
    const QChar last = name.back();
    if (last < QLatin1Char('1') || last > QLatin1Char('8'))
        return -1;
    return last.unicode() - '1';
}

void CJoDeSet_Dlg::FillLists()
{
    m_leftRows.clear();
    m_rightRows.clear();
    if (m_create != 0)
        FillListsCreate();
    else
        FillListsJoin();
    SyncLists();
}

// The right side starts with the editor channel's whole group, or with the channel alone under id
// 1 if it is unlinked. Example: channel 0 linked with 2 in group 1 puts Channel1 and Channel3 on
// the right with id 1, and the other six on the left numbered 1 to 6.
void CJoDeSet_Dlg::FillListsCreate()
{
    const bool linked = IsLinked(m_channel);
    const int group = linked ? GroupNumberOf(m_channel) : -1;
    int leftId = 1;
    for (int i = 0; i < kChannels; ++i) {
        const bool right = group >= 1 ? m_groups[static_cast<std::size_t>(group - 1)].Has(i) != 0 : i == m_channel;
        if (right)
            m_rightRows.push_back({ QString::number(group >= 1 ? group : 1), ChannelName(i) });
        else
            m_leftRows.push_back({ QString::number(leftId++), ChannelName(i) });
    }
}

// The left side gets the editor channel and the linked outputs whose masks name it; the right side
// gets every linked output under its group number. A linked editor channel can therefore stand on
// both sides.
void CJoDeSet_Dlg::FillListsJoin()
{
    int leftId = 1;
    for (int i = 0; i < kChannels; ++i) {
        bool onLeft = false;
        if (IsLinked(i)) {
            if (IsLinkedToChannel(i)) {
                m_leftRows.push_back({ QString::number(leftId++), ChannelName(i) });
                onLeft = true;
            }
            const int k = GroupNumberOf(i);
            m_rightRows.push_back({ QString::number(k), ChannelName(i) });
            // This is the one place that marks groups as existing, which makes their join buttons
            // visible and OnJoinGroup willing to act.
            if (k >= 1 && k <= kGroups)
                m_groupExists[static_cast<std::size_t>(k - 1)] = 1;
        }
        // A linked editor channel is already listed as a member of its group.
        if (i == m_channel && !onLeft)
            m_leftRows.push_back({ QString::number(leftId++), ChannelName(i) });
    }
    SortRelationList();
}

// Ids and names are compared as text. That agrees with numeric order because group numbers and
// channel numbers are single digits.
void CJoDeSet_Dlg::SortRelationList()
{
    std::stable_sort(m_rightRows.begin(), m_rightRows.end(), [](const Row& a, const Row& b) {
        if (a.id != b.id)
            return a.id < b.id;
        return a.name < b.name;
    });
    SyncLists();
}

void CJoDeSet_Dlg::SyncLists()
{
    auto fill = [](QTableWidget* list, const std::vector<Row>& rows) {
        // Without the block, clearing and refilling would fire the selection handlers and
        // overwrite the selection flags halfway through.
        const QSignalBlocker block(list);
        list->clearSelection();
        list->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            auto* id = new QTableWidgetItem(rows[static_cast<std::size_t>(r)].id);
            id->setTextAlignment(Qt::AlignCenter);
            list->setItem(r, 0, id);
            list->setItem(r, 1, new QTableWidgetItem(rows[static_cast<std::size_t>(r)].name));
        }
    };
    fill(m_channelList, m_leftRows);
    fill(m_relationList, m_rightRows);
}

// Flags are stored by row position, not by channel, so they are valid only until m_leftRows
// changes; RemoveSelectedLeftRows clears them for that reason.
void CJoDeSet_Dlg::OnClickChannelList()
{
    m_leftActive = 1;
    m_rightActive = 0;
    m_leftSel.fill(0);
    const auto rows = m_channelList->selectionModel()->selectedRows();
    for (const auto& index : rows)
        if (index.row() >= 0 && index.row() < kChannels)
            m_leftSel[static_cast<std::size_t>(index.row())] = 1;
}

void CJoDeSet_Dlg::OnClickRelationList()
{
    m_rightActive = 1;
    m_leftActive = 0;
    m_rightSel.fill(0);
    const auto rows = m_relationList->selectionModel()->selectedRows();
    for (const auto& index : rows)
        if (index.row() >= 0 && index.row() < kChannels)
            m_rightSel[static_cast<std::size_t>(index.row())] = 1;
}

void CJoDeSet_Dlg::SelectLeftChannels(const std::vector<int>& channels)
{
    {
        // Signals are held back so that the handler runs once, by the explicit call below, on the
        // complete selection. Channels not in the left list are skipped.
        const QSignalBlocker block(m_channelList);
        m_channelList->clearSelection();
        for (int c : channels) {
            const int r = LeftRowOf(c);
            if (r >= 0)
                m_channelList->selectionModel()->select(m_channelList->model()->index(r, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    OnClickChannelList();
}

int CJoDeSet_Dlg::LeftRowOf(int channel) const
{
    for (std::size_t r = 0; r < m_leftRows.size(); ++r)
        if (ChannelOfName(m_leftRows[r].name) == channel)
            return static_cast<int>(r);
    return -1;
}

// Files the selected rows by channel: the name for rebuilding the right list, and the host's
// current mask for AnySelectedLinked. Must run before the selected rows are removed.
void CJoDeSet_Dlg::TakeSelection()
{
    for (std::size_t r = 0; r < m_leftRows.size() && r < m_leftSel.size(); ++r) {
        if (m_leftSel[r] == 0)
            continue;
        const int c = ChannelOfName(m_leftRows[r].name);
        if (c < 0)
            continue;
        m_workNames[static_cast<std::size_t>(c)] = m_leftRows[r].name;
        m_selMask[static_cast<std::size_t>(c)] = m_masks->GetLinkMask(c);
    }
}

bool CJoDeSet_Dlg::AnySelectedLinked() const
{
    for (int c = 0; c < kChannels; ++c) {
        const int mask = m_selMask[static_cast<std::size_t>(c)];
        // The -1 marker has all bits set and would pass as linked, hence the separate test. For
        // channel 2, mask 5 leaves bit 0 and counts as linked, while mask 4 is just its own bit
        // and does not.
        if (mask != -1 && (mask & kChannelBits & ~(1 << c)) != 0)
            return true;
    }
    return false;
}

// Extends the selection, after asking, by unselected group partners still in the left list. A No
// leaves the partners behind but the picked row still moves. Two picked rows of one group ask once
// if the first answer is Yes, since no unselected partner then remains, and may ask again after a
// No.
void CJoDeSet_Dlg::MoveRightWithPartners()
{
    // Only the rows the user picked raise a question; partners added by a Yes do not.
    std::vector<int> picked;
    for (std::size_t r = 0; r < m_leftRows.size() && r < m_leftSel.size(); ++r)
        if (m_leftSel[r] != 0)
            picked.push_back(static_cast<int>(r));
    for (int row : picked) {
        const QString name = m_leftRows[static_cast<std::size_t>(row)].name;
        const int c = ChannelOfName(name);
        if (c < 0 || !IsLinked(c))
            continue;
        std::vector<int> partners;
        for (const auto& g : m_groups) {
            if (!g.Has(c))
                continue;
            for (int d = 0; d < kChannels; ++d) {
                if (d == c || !g.Has(d))
                    continue;
                const int r = LeftRowOf(d);
                if (r >= 0 && m_leftSel[static_cast<std::size_t>(r)] == 0
                    && std::find(partners.begin(), partners.end(), d) == partners.end())
                    partners.push_back(d);
            }
        }
        if (partners.empty())
            continue;
        const bool cn = g_chineseUi != 0;
        std::string text = name.toStdString() + "与";
        for (int d : partners)
            text += std::string(cn ? "通道" : "channel") + std::to_string(d + 1) + " ";
        text += cn ? "联调，是否添加未选中的联调项？" : " joint debugging, whether to add unselected joint debugging item?";
        // With no question function set, the answer is No and the selection stays as picked.
        const int answer = m_question ? m_question(text, plat::MB_YESNO, cn ? kBoxPromptCn : kBoxPromptEn) : plat::IDNO;
        if (answer != plat::IDYES)
            continue;
        for (int d : partners) {
            // The row is found again by channel; it exists because partners were taken from the
            // left list and no rows have been removed since.
            const int r = LeftRowOf(d);
            m_leftSel[static_cast<std::size_t>(r)] = 1;
            m_workNames[static_cast<std::size_t>(d)] = m_leftRows[static_cast<std::size_t>(r)].name;
            m_selMask[static_cast<std::size_t>(d)] = m_masks->GetLinkMask(d);
        }
    }
}

void CJoDeSet_Dlg::RemoveSelectedLeftRows()
{
    std::vector<Row> kept;
    for (std::size_t r = 0; r < m_leftRows.size(); ++r)
        if (r >= m_leftSel.size() || m_leftSel[r] == 0)
            kept.push_back(m_leftRows[r]);
    m_leftRows = std::move(kept);
    // The remaining rows have moved up, so old flags would point at other channels.
    m_leftSel.fill(0);
}

void CJoDeSet_Dlg::RenumberLeft()
{
    for (std::size_t r = 0; r < m_leftRows.size(); ++r)
        m_leftRows[r].id = QString::number(static_cast<int>(r) + 1);
}

// Create mode only, and it needs a selection. The right list is rebuilt from m_workNames, which
// has one slot per channel, so the result is in channel order without duplicates. Example:
// Channel1 on the right plus picks Channel4 and Channel2 gives Channel1, Channel2, Channel4.
void CJoDeSet_Dlg::OnMoveRight()
{
    if (m_create == 0 || std::find(m_leftSel.begin(), m_leftSel.end(), 1) == m_leftSel.end())
        return;
    TakeSelection();
    if (AnySelectedLinked())
        MoveRightWithPartners();
    // Channels already on the right are filed too; otherwise clearing the list below would drop
    // them.
    for (const Row& row : m_rightRows) {
        const int c = ChannelOfName(row.name);
        if (c >= 0)
            m_workNames[static_cast<std::size_t>(c)] = row.name;
    }
    // Read before the rows are cleared, so the moved channels take the id already shown on the
    // right.
    const QString groupId = m_rightRows.empty() ? QStringLiteral("1") : m_rightRows.front().id;
    RemoveSelectedLeftRows();
    m_rightRows.clear();
    for (const QString& name : m_workNames)
        if (!name.isEmpty())
            m_rightRows.push_back({ groupId, name });
    RenumberLeft();
    m_changed = 1;
    SyncLists();
}

// Join mode counterpart of OnMoveRight for group k, one-based. Calls for a group that does not
// exist are ignored, so it does not depend on the button being hidden.
void CJoDeSet_Dlg::OnJoinGroup(int k)
{
    if (m_create != 0 || k < 1 || k > kGroups || m_groupExists[static_cast<std::size_t>(k - 1)] == 0)
        return;
    if (std::find(m_leftSel.begin(), m_leftSel.end(), 1) == m_leftSel.end())
        return;
    // OnOK uses this text to choose which right-hand rows make up the new mask.
    m_groupText = QString::number(k);
    TakeSelection();
    if (AnySelectedLinked())
        MoveRightWithPartners();
    for (std::size_t r = 0; r < m_leftRows.size() && r < m_leftSel.size(); ++r)
        if (m_leftSel[r] != 0)
            m_rightRows.push_back({ m_groupText, m_leftRows[r].name });
    RemoveSelectedLeftRows();
    m_changed = 1;
    SortRelationList();
}

// Undoes all pending moves at once, whatever is selected, by rebuilding from the masks loaded at
// opening. With m_changed back at 0, OK then closes without writing.
void CJoDeSet_Dlg::OnMoveLeft()
{
    if (m_changed != 1)
        return;
    ResetTables();
    BuildGroups();
    FillLists();
    m_leftActive = 0;
    m_rightActive = 0;
    m_groupText.clear();
    m_changed = 0;
}

// Collects the new group as a bit mask, detaches the channels left behind, gives all members the
// same mask and then notifies the output page. Without a change it closes without writing or
// notifying.
void CJoDeSet_Dlg::OnOK()
{
    if (m_changed == 0) {
        accept();
        return;
    }
    int members = 0;
    int first = m_channel;
    if (m_create != 0) {
        for (const Row& row : m_rightRows)
            if (const int c = ChannelOfName(row.name); c >= 0)
                members |= 1 << c;
    } else {
        const int k = m_groupText.toInt();
        // An unusable group number leaves the dialog open and the masks untouched.
        if (k < 1 || k > kGroups || m_groups[static_cast<std::size_t>(k - 1)].IsEmpty())
            return;
        first = m_groups[static_cast<std::size_t>(k - 1)].First();
        for (const Row& row : m_rightRows)
            if (row.id == m_groupText)
                if (const int c = ChannelOfName(row.name); c >= 0)
                    members |= 1 << c;
    }
    // Channels left behind lose their links to the new group, so every group's
    // masks still agree with each other.
    for (const Row& row : m_leftRows) {
        const int c = ChannelOfName(row.name);
        if (c < 0 || ((members >> c) & 1) != 0)
            continue;
        // Example: outputs 1, 2 and 3 share mask 14 and only 1 joins output 0, so members is 3.
        // Outputs 2 and 3 each get 14 & ~3 = 12 and stay linked to each other. The own bit is put
        // back in every case.
        m_masks->SetLinkMask(c, (m_masks->GetLinkMask(c) & ~members) | (1 << c));
    }
    for (int c = 0; c < kChannels; ++c)
        if ((members >> c) & 1)
            m_masks->SetLinkMask(c, members);
    // Sent after the masks are written, so the page finds the new values. The first parameter is
    // the editor channel in create mode or the joined group's First() in join mode; the second is
    // 0 or 1 accordingly.
    if (m_outputPage != nullptr)
        m_outputPage->post(kMsgLinkGroupsChanged, static_cast<plat::WParam>(m_create != 0 ? m_channel : first),
            m_create != 0 ? 0 : 1);
    accept();
}

bool CJoDeSet_Dlg::ButtonShown(int id) const
{
    const CBitButton* b = ButtonById(id);
    // isHidden reports the button's own state. isVisible would be false for all buttons while the
    // dialog itself is not shown, as after InitOnce alone.
    return b != nullptr && !b->isHidden();
}

CBitButton* CJoDeSet_Dlg::ButtonById(int id) const
{
    switch (id) {
    case kIdJoin1:
        return m_join1;
    case kIdJoin2:
        return m_join2;
    case kIdMoveRight:
        return m_moveRight;
    case kIdJoin3:
        return m_join3;
    case kIdJoin4:
        return m_join4;
    case kIdMoveLeft:
        return m_moveLeft;
    case kIdOk:
        return m_ok;
    default:
        return nullptr;
    }
}
