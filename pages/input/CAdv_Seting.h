/*
 * Declares a settings panel in which numeric fields are paired with spin controls and a list row
 * picks the output whose limiter is edited. The number in m_selectedRow doubles as the output
 * index: selectedOutput() looks the output up with it, LoadChannelLimiter() brings its values into
 * the fields and the graph, and the limiter change handlers write edits back to it.
 * SelectChannel() ties these steps together and has to clear the old link marks before the row
 * changes.
 */
#pragma once
// The advanced settings dialog: the device's network address and port, the factory
// reset of the device's Wi-Fi module, the input noise threshold, the auxiliary
// curve switch of the output page, the source menu, four further system values
// (hidden) and the output level limiter editor. It writes the model's globals at
// once and leaves the sending to the device link, through the main view.

#include "pages/input/InDialogBase.h"

#include "controls/CAdv_ComBox.h"
#include "controls/CBitButton.h"
#include "controls/CFontStatic.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "grid/CListCtrlCl.h"
#include "pages/output/CCOM_EXT_LIMStatic.h"

#include <QLineEdit>
#include <QMenu>

#include <array>

class QPainter;
class CKTV_Data;
class CKTV_OutData;
class InDialogHost;

class CAdv_Seting : public InDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 675;
    static constexpr int kIdIp = 2739;
    static constexpr int kIdPort = 2741;
    static constexpr int kIdApply = 2743;
    static constexpr int kIdLoadDefault = 2790;
    static constexpr int kIdNoiseField = 2765;
    static constexpr int kIdNoiseSpin = 2060;
    static constexpr int kIdAuxDisplay = 2797;
    static constexpr int kIdQuit = 2;
    static constexpr int kIdSourceCombo = 2796;
    static constexpr int kIdSourceButton = 2729;
    static constexpr int kIdAdvBField = 2731;
    static constexpr int kIdAdvBSpin = 2732;
    static constexpr int kIdAttenField = 2791;
    static constexpr int kIdAttenSpin = 2793;
    static constexpr int kIdByte2Field = 2734;
    static constexpr int kIdByte2Spin = 2735;
    static constexpr int kIdAdvDField = 2792;
    static constexpr int kIdAdvDSpin = 2794;
    static constexpr int kIdDescription = 2805;
    static constexpr int kIdChannelList = 2757;
    static constexpr int kIdGraph = 2764;
    static constexpr int kIdLimThreshold = 2758;
    static constexpr int kIdLimAttack = 2759;
    static constexpr int kIdLimRelease = 2760;
    static constexpr int kIdLimLevel = 2778;
    static constexpr int kIdLimThresholdSpin = 2761;
    static constexpr int kIdLimAttackSpin = 2762;
    static constexpr int kIdLimReleaseSpin = 2763;
    static constexpr int kIdLimLevelSpin = 2780;
    static constexpr int kMenuSources = 173;
    static constexpr int kMenuFirstSource = 174; // .. 180 for sources 0..6
    static constexpr int kSourceCount = 7;
    // Counts among the kSourceCount indices 0..6 and, being the last, has the menu id 174 + 6 =
    // 180.
    static constexpr int kSourceNone = 6;
    static constexpr unsigned kMsgFieldNavigate = plat::WM_USER + 700;
    // Windows virtual-key codes of the left and right arrow keys, not Qt key values, so a Qt key
    // has to be translated before it is compared with them.
    static constexpr unsigned kVkLeft = 0x25;
    static constexpr unsigned kVkRight = 0x27;
    static constexpr int kBackgroundEn = 788;
    static constexpr int kBackgroundCn = 789;
    static constexpr int kPortMin = 1;
    static constexpr int kPortMax = 65535;
    static constexpr int kPortInitial = 10;
    static constexpr int kSysItemSourceSet = 2;
    static constexpr int kSysItemWifiDefaults = 65;
    static constexpr int kFieldCount = 10;
    // kFieldCount has to match the number of ids listed here: with a larger count the array would
    // end in zeros, which are no field's id, and with a smaller one it would not compile.
    static constexpr std::array<int, kFieldCount> kFieldOrder = { kIdAdvBField, kIdAttenField, kIdAdvDField,
        kIdByte2Field, kIdNoiseField, kIdPort, kIdLimAttack, kIdLimRelease, kIdLimThreshold, kIdLimLevel };
    // One row per output. The loops over the per-output tables also stop at kOutputs, so changing
    // this number alone cannot make them read past those tables.
    static constexpr int kListRows = 12;

    // `host`: the main view's services; `data`: the data set whose output limiters
    // are edited (the document's).
    CAdv_Seting(InDialogHost* host, CKTV_Data* data, QWidget* parent = nullptr);
    ~CAdv_Seting() override;

    // For the main view.
    void LoadSettings();
    void EnableCommandButton(int on);
    void ShowNetworkAddress();

    // Handlers (also driven by tests).
    void ApplyNetworkAddress();
    void OnLoadDefault();
    void OnPortChange(bool userModified);
    void OnPortKillFocus();
    void OnIpFieldChanged();
    void OnAuxDisplayToggle();
    void OnNoiseThresholdChanged(int v);
    void OnSystemByte2Changed(int v);
    void OnSourceAttenuationChanged(int v);
    void OnAdvByteDChanged(int v);
    void OnAdvByteBChanged(int v);
    void ShowSourceMenu();
    QMenu& SourceMenu() { return m_sourceMenu; }
    void OnSourceMenuItem(int itemId);
    void SetInputSource(int n);
    void OnFieldNavigate(int fieldId, unsigned key);
    void OnHoverNotify(int controlId);
    void UpdateLanguage();
    void UpdateSourceButton();
    void UpdateAdvByteBField();

    // Output level limiter editor.
    void SelectChannel(int row);
    // Marks the rows that share the selected row's link group. ClearLinkMarks() finds them again
    // by the same test, so the selected row, the groups and the link switch must not change
    // between the two calls.
    void MarkLinkGroup();
    void ClearLinkMarks();
    void LoadChannelLimiter();
    void ShowSpeakerTypes();
    int OnChannelListClick(int row);
    // The limiter handlers take raw field units, not the number shown. For threshold and level a
    // raw 300 reads as 300 * 0.1 - 30 = 0.0.
    void OnLimiterThresholdChanged(int v);
    void OnLimiterLevelChanged(int v);
    void OnLimiterAttackChanged(int v);
    void OnLimiterReleaseChanged(int v);
    int SelectedRow() const { return m_selectedRow; }

    // The field a navigation asked the focus for (hidden fields do not take it).
    int LastFocusRequest() const { return m_lastFocusRequest; }
    int PortValue() const { return m_port; }

    // The accessors from here on hand out references to members, which are valid only as long as
    // the dialog lives.
    QLineEdit& IpField() { return m_ip; }
    CNumEdit& PortField() { return m_portField; }
    CBitButton& ApplyButton() { return m_apply; }
    CBitButton& LoadDefaultButton() { return m_loadDefault; }
    CBitButton& AuxDisplayButton() { return m_auxDisplay; }
    CBitButton& SourceButton() { return m_sourceButton; }
    CNumEdit& Field(int id);
    CNumSpin& Spin(int id);
    CListCtrlCl& ChannelList() { return m_list; }
    CFontStatic& Description() { return m_description; }
    // The limiter transfer graph of the selected output; its knob drags the threshold.
    CCOM_EXT_LIMStatic& LimiterGraph() { return m_graph; }

protected:
    void OnInitDialog() override;
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ties the ids of a field and its spin to the two controls. The pointers do not own them, so
    // copying a pair copies addresses only.
    struct FieldPair {
        int fieldId;
        int spinId;
        CNumEdit* field;
        CNumSpin* spin;
    };
    // `min` and `max` are raw integer positions; `scale` and `offset` only shape the text, which
    // is raw * scale - offset. The limiter's threshold passes 0..420 with 0.1 and 30.0 and so
    // reads from -30.0 to 12.0.
    void setUpField(CNumEdit& f, CNumSpin& s, int min, int max, int mode, double scale, double offset,
        const QString& unit, int chars);
    void setUpLimiter();
    void LoadInitialSettings();
    void resetListMarks();
    void setLinkMarks(int output, bool on);
    void focusField(int id);
    void refreshGraph();
    void paintLabels(QPainter& p);
    // Null when the dialog has no data set; callers test the result before they use it.
    CKTV_OutData* selectedOutput() const;
    bool handleKey(QObject* watched, int key);

    InDialogHost* m_host;
    // May be null: the limiter fields then stay as they are and the limiter handlers return
    // without writing.
    CKTV_Data* m_data;

    // The controls are held by value, so they are destroyed before the QWidget base. A control
    // parented to the dialog thus leaves its parent's child list first, and Qt does not try to
    // delete it.
    QLineEdit m_ip;
    CNumEdit m_portField;
    CBitButton m_apply;
    CBitButton m_loadDefault;
    CNumEdit m_noiseField;
    CNumSpin m_noiseSpin;
    CBitButton m_auxDisplay;
    CBitButton m_quit;
    CAdv_ComBox m_sourceCombo;
    CBitButton m_sourceButton;
    CNumEdit m_advBField;
    CNumSpin m_advBSpin;
    CNumEdit m_attenField;
    CNumSpin m_attenSpin;
    CNumEdit m_byte2Field;
    CNumSpin m_byte2Spin;
    CNumEdit m_advDField;
    CNumSpin m_advDSpin;
    CFontStatic m_description;
    CListCtrlCl m_list;
    CCOM_EXT_LIMStatic m_graph;
    CNumEdit m_limThreshold;
    CNumEdit m_limAttack;
    CNumEdit m_limRelease;
    CNumEdit m_limLevel;
    CNumSpin m_limThresholdSpin;
    CNumSpin m_limAttackSpin;
    CNumSpin m_limReleaseSpin;
    CNumSpin m_limLevelSpin;
    QMenu m_sourceMenu;

    int m_port = kPortInitial;
    // Row in the channel list, index of the output in the data set and index into the link group
    // table, all in one: row 0 is CH1.
    int m_selectedRow = 0;
    // Raw limiter words as LoadChannelLimiter() last read them, before any clamping for display.
    // The limiter change handlers write to the output and leave these three alone, so the output
    // holds the current values.
    int m_threshold = 0;
    int m_attack = 0;
    int m_release = 0;
    // Cell texts for the list marks. setUpLimiter() picks them by language; until it has run they
    // are empty and a mark would show no text.
    QString m_textLink;
    QString m_textEdit;
    int m_lastFocusRequest = 0;
};
