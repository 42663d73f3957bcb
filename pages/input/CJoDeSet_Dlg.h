#pragma once
// The link-group editor ("Joint Debug Settings"): a modal dialog that forms link
// groups among outputs 1 to 8. Create mode puts the opening channel into a new
// group with channels picked from the left list; join mode adds it to one of the
// existing groups. The groups live in the output strips' link masks; the editor
// writes them back on OK and tells the output page, which rebuilds g_linkGroup.
//
// Masks that do not describe disjoint groups are merged while the groups are
// built, so there are never more than four groups and every channel belongs to at
// most one of them.

#include "controls/CBitButton.h"
#include "controls/CTransparentStatic.h"
#include "pages/input/CJointGroup.h"
#include "platform/Messages.h"
#include "res/DialogUnits.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QTableWidget;

// Where the editor reads and writes the link masks: the output page's strips.
class JoDeMaskHost {
public:
    virtual ~JoDeMaskHost() = default;
    virtual int GetLinkMask(int output) const = 0;
    virtual void SetLinkMask(int output, int mask) = 0;
};

class CJoDeSet_Dlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 963;
    static constexpr int kIdChannelLabel = 2835;
    static constexpr int kIdRelationLabel = 2836;
    static constexpr int kIdChannelList = 2832;
    static constexpr int kIdRelationList = 2833;
    static constexpr int kIdJoin1 = 2822;
    static constexpr int kIdJoin2 = 2821;
    static constexpr int kIdMoveRight = 2819;
    static constexpr int kIdJoin3 = 2823;
    static constexpr int kIdJoin4 = 2824;
    static constexpr int kIdMoveLeft = 2820;
    static constexpr int kIdOk = 1;
    static constexpr unsigned kMsgLinkGroupsChanged = plat::WM_USER + 302;
    static constexpr int kChannels = CJointGroup::kChannels;
    static constexpr int kGroups = 4;

    struct Row {
        QString id;
        QString name;
        bool operator==(const Row&) const = default;
    };
    // Asks a Yes/No question in the program's message box; returns plat::IDYES or
    // plat::IDNO. `code` is the box code (-2 Chinese prompt, -3 English prompt).
    using Question = std::function<int(const std::string& text, unsigned type, int code)>;

    CJoDeSet_Dlg(JoDeMaskHost* masks, plat::MessageTarget* outputPage, QWidget* parent = nullptr);
    ~CJoDeSet_Dlg() override;

    // Set by the opener before the dialog runs.
    void SetOwnerStrip(QWidget* strip) { m_ownerStrip = strip; }
    void SetChannel(int channel) { m_channel = channel; }
    void SetCreate(int create) { m_create = create; }
    void SetQuestion(Question q) { m_question = std::move(q); }

    // Outputs 9 to 12 have no place in the editor: it refuses to open for them.
    bool CanOpen() const { return m_channel >= 0 && m_channel < kChannels; }
    int exec() override;
    // Initialisation without the modal loop (tests, render).
    bool InitOnce();

    // Handlers.
    void OnMoveRight();
    void OnMoveLeft();
    void OnJoinGroup(int k);
    void OnJoinGroup1() { OnJoinGroup(1); }
    void OnJoinGroup2() { OnJoinGroup(2); }
    void OnJoinGroup3() { OnJoinGroup(3); }
    void OnJoinGroup4() { OnJoinGroup(4); }
    void OnOK();
    void OnClickChannelList();
    void OnClickRelationList();

    // Selects the left-list rows of these channels (0..7) as a click would.
    void SelectLeftChannels(const std::vector<int>& channels);

    const std::vector<Row>& LeftRows() const { return m_leftRows; }
    const std::vector<Row>& RightRows() const { return m_rightRows; }
    const CJointGroup& Group(int g) const { return m_groups[static_cast<std::size_t>(g)]; }
    int GroupCount() const;
    int GroupExists(int g) const { return m_groupExists[static_cast<std::size_t>(g)]; }
    int Changed() const { return m_changed; }
    bool ButtonShown(int id) const;
    QTableWidget* ChannelList() const { return m_channelList; }
    QTableWidget* RelationList() const { return m_relationList; }

    // Channel 0..7 named by a row ("通道3" / "Channel3" -> 2), -1 for anything else.
    static int ChannelOfName(const QString& name);

protected:
    void OnInitDialog();
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ResetTables();
    void BuildGroups();
    void FillLists();
    void FillListsCreate();
    void FillListsJoin();
    void SortRelationList();
    bool IsLinked(int i) const;
    bool IsLinkedToChannel(int i) const;
    bool AnySelectedLinked() const;
    void MoveRightWithPartners();
    void TakeSelection();
    void RemoveSelectedLeftRows();
    void RenumberLeft();
    int GroupNumberOf(int channel) const; // 1..4, -1 when in none
    int LeftRowOf(int channel) const;
    QString ChannelName(int channel) const;
    void SyncLists();
    void SetupList(QTableWidget* list);
    void ApplyLanguage();
    CBitButton* ButtonById(int id) const;

    JoDeMaskHost* m_masks = nullptr;
    plat::MessageTarget* m_outputPage = nullptr;
    QWidget* m_ownerStrip = nullptr;
    res::DialogUnits m_units;

    CTransparentStatic* m_channelLabel = nullptr;
    CTransparentStatic* m_relationLabel = nullptr;
    QTableWidget* m_channelList = nullptr;
    QTableWidget* m_relationList = nullptr;
    CBitButton* m_join1 = nullptr;
    CBitButton* m_join2 = nullptr;
    CBitButton* m_moveRight = nullptr;
    CBitButton* m_join3 = nullptr;
    CBitButton* m_join4 = nullptr;
    CBitButton* m_moveLeft = nullptr;
    CBitButton* m_ok = nullptr;

    int m_create = 1;
    int m_channel = 0;
    std::array<CJointGroup, kGroups> m_groups {};
    std::array<int, kGroups> m_groupExists {};
    QString m_columnTitle;
    int m_leftActive = 0;
    int m_rightActive = 0;
    std::array<int, kChannels> m_leftSel {};
    std::array<int, kChannels> m_rightSel {};
    std::array<int, kChannels> m_selMask {};
    std::array<QString, kChannels> m_workNames {};
    int m_changed = 0;
    std::array<std::array<int, kChannels>, kChannels> m_matrix {};
    QString m_groupText;
    std::vector<Row> m_leftRows;
    std::vector<Row> m_rightRows;
    Question m_question;
    bool m_initialised = false;
};
