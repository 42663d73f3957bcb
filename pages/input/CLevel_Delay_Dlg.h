#pragma once
// The level and delay page: the master volume and its on button, level strips of
// the music inputs with the input-source buttons, a level, on/off and polarity
// column for outputs 1 to 8 with a lamp and a speaker-type label, and the delays of
// all twelve outputs at fifteen speaker positions over a car cabin, with a marker
// per speaker type, three delay units and link buttons for speaker families.
// Every handler writes the model (or the system block) at once.
//
// How a view wires it: CLevel_Delay_Dlg page(&host, &data, parent) with the view as
// the InDialogHost (MarkMasterDirty, SendSystemCommand); page.Create() (the window's
// initialisation: publishes g_levelDelayPage, sets the controls up); then
// RefreshFromModel() after every load of the model, ApplyLanguage() after a
// language switch and UpdateLevelLamps() on device status. g_levelDelayPage is
// cleared when the page goes.

#include "pages/input/SkinnedPanel.h"

#include "controls/CBitButton.h"

#include <QPixmap>
#include <QRect>

#include <array>

class CBitmapSlider;
class CBtnPng;
class CKTV_Data;
class CKTV_OutData;
class CMusic_InData;
class CNumEdit;
class CNumSpin;
class CSLamp;
class InDialogHost;

class CLevel_Delay_Dlg;
extern CLevel_Delay_Dlg* g_levelDelayPage;
// Delay unit of the page: 1 ms, 2 cm, 3 inch (kept for the program's life).
extern int g_levelPageDelayUnit;

class CLevel_Delay_Dlg : public SkinnedPanel {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 522;
    static constexpr int kOutputColumns = 8;
    static constexpr int kOutputs = 12;
    static constexpr int kInputStrips = 6;
    static constexpr int kMusicInputs = 4;
    static constexpr int kPositions = 15;
    static constexpr int kMarkers = 24;
    static constexpr int kFamilyButtons = 12;
    static constexpr int kDelayMax = 960;
    // Control ids.
    static constexpr int kIdMasterField = 2568;
    static constexpr int kIdMasterSpin = 2569;
    static constexpr int kIdMasterFader = 2570;
    static constexpr int kIdMasterOn = 2755;
    static constexpr int kIdLinkedPicture = 2771;
    static constexpr int kIdPlaceholder = 2791; // + column
    static constexpr int kIdTypeLabel = 2696; // + column
    static constexpr int kIdUnitMs = 2683, kIdUnitCm = 2684, kIdUnitInch = 2685;
    static constexpr int kIdInputField = 3000, kIdInputSpin = 3010, kIdInputFader = 3020;
    static constexpr int kIdOutputField = 3030, kIdOutputSpin = 3040, kIdOutputFader = 3050;
    static constexpr int kIdOutputOn = 3060, kIdPolarity = 3070;
    static constexpr int kIdInputButton = 4460;
    static constexpr int kIdLamp = 4800;
    static constexpr int kIdDelayField = 6000, kIdDelaySpin = 6020, kIdStepButton = 5800;
    static constexpr int kIdMarker = 6040; // + type - 1
    static constexpr int kIdFamily = 6800; // .. 6811
    static constexpr unsigned kMsgSelectInput = plat::WM_USER + 600;
    static constexpr unsigned kMsgMixingState = plat::WM_USER + 601;
    static constexpr unsigned kMsgFieldNavigate = plat::WM_USER + 700;
    static constexpr int kBackgroundEn = 523;
    static constexpr int kBackgroundCn = 7030;
    static constexpr int kMasterOnByte = 6;
    static constexpr int kMixingByte = 4;

    CLevel_Delay_Dlg(InDialogHost* host, CKTV_Data* data, QWidget* parent = nullptr);
    ~CLevel_Delay_Dlg() override;

    void Create();
    bool IsCreated() const { return m_created; }

    // ---- Set-up, refresh and navigation -----------------------------------------------
    void RefreshFromModel();
    void ApplyLanguage();
    void UpdateLevelLamps();
    void ClearLevelLamps();
    void SelectOutput(int output);
    void SelectOutputIfChanged(int output);
    void CheckMarker(int output);
    void OnHover(int controlId);
    void OnFieldNavigate(int fieldId, unsigned key);
    void OnFieldFocused(int fieldId);
    void RelayoutInputs();
    void CompactInputStrips();
    void ReleaseFocusToMaster();
    int SelectedOutput() const { return m_selected; }

    // ---- Levels ----------------------------------------------------------------------
    void OnMasterOnButton();
    void OnMasterVolumeEdited();
    void OnMasterFader(bool released);
    void OnInputLevelEdited(int k);
    void OnInputFader(int k, bool released);
    void OnOutputLevelEdited(int k);
    void OnOutputFader(int k, bool released);
    void OnOutputOnButton(int k);
    void OnPhaseButton(int k);
    void NotifyInputPage(int k);
    void ClearMixingFlag();
    void RefreshInputButtonBitmaps();
    void RefreshLinkedGains(int k);
    void SetLinkedEnable(int k, bool quiet);
    void OnInputSourceMessage(int input);
    void OnMixingStateMessage(int mixing, int input);

    // ---- Delays ----------------------------------------------------------------------
    void SetupSpeakerTypeControls(int type, int output);
    void ApplyDelayUnit(int unit);
    void RefreshFamilyButtons();
    void StepDelay(int output, int delta);
    void SetMembersReadOnly(const std::array<int, kOutputs>& members, bool on);
    void OnPositionDelayEdited(int position);
    void OnDelayLink(int spinId, int delta);
    void OnUnitButton(int unit);
    void OnMarkerClicked(int markerId);
    void OnFamilyButton(int buttonId);
    // The position (0..14) of a speaker type, -1 for none.
    static int PositionOfType(int type);
    // The position bound to an output, -1 when none.
    int BoundPosition(int output) const { return m_binding[static_cast<std::size_t>(output)]; }

    // ---- Controls, for the view and tests ------------------------------------------------
    CNumEdit& MasterField() { return *m_masterField; }
    CNumSpin& MasterSpin() { return *m_masterSpin; }
    CBitmapSlider& MasterFader() { return *m_masterFader; }
    CBitButton& MasterOn() { return *m_masterOn; }
    CNumEdit& InputField(int k) { return *m_inField[k]; }
    CNumSpin& InputSpin(int k) { return *m_inSpin[k]; }
    CBitmapSlider& InputFader(int k) { return *m_inFader[k]; }
    CBitButton& InputButton(int k) { return *m_inButton[k]; }
    CNumEdit& OutputField(int k) { return *m_outField[k]; }
    CNumSpin& OutputSpin(int k) { return *m_outSpin[k]; }
    CBitmapSlider& OutputFader(int k) { return *m_outFader[k]; }
    CBitButton& OutputOn(int k) { return *m_outOn[k]; }
    CBitButton& Polarity(int k) { return *m_polarity[k]; }
    CBitButton& Placeholder(int k) { return *m_placeholder[k]; }
    CBitButton& TypeLabel(int k) { return *m_typeLabel[k]; }
    CSLamp& Lamp(int k) { return *m_lamp[k]; }
    CBitButton& UnitButton(int unit) { return *m_unit[unit - 1]; }
    CNumEdit& DelayField(int p) { return *m_delayField[p]; }
    CNumSpin& DelaySpin(int p) { return *m_delaySpin[p]; }
    CBtnPng& Marker(int type) { return *m_marker[type - 1]; }
    CBtnPng& FamilyButton(int id) { return *m_family[id - kIdFamily]; }
    QWidget& LinkedPicture() { return *m_linkedPicture; }

protected:
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void setUpSkin();
    void setUpPositions();
    void onCommand(int id);
    void onFader(int id, bool released);
    void showInputStripsBySubMode();
    void showOutputColumnsByType();
    void setInputStripVisible(int k, bool on);
    void masterOnIfOff();
    int outputOfSpin(int position) const;
    int speakerTypeOf(int output) const;
    int markerOfOutput(int output) const;
    // Family index 0..5 (centre, front left, front right, rear left, rear right,
    // subwoofers) of a speaker type, -1 for none.
    static int familyOfType(int type);
    int familyState(int family) const;
    void setFamilyState(int family, int state);
    const std::array<int, kOutputs>& familyMembers(int family) const;
    int familyButtonId(int family) const;
    CKTV_OutData* out(int k) const;
    CMusic_InData* music(int k) const;

    InDialogHost* m_host;
    CKTV_Data* m_data;
    std::array<CBtnPng*, kFamilyButtons> m_family {}; // by id - 6800
    std::array<CBitButton*, kOutputColumns> m_placeholder {};
    QWidget* m_linkedPicture = nullptr;
    CBitButton* m_masterOn = nullptr;
    std::array<CBitButton*, kInputStrips> m_inButton {};
    std::array<CBitButton*, kOutputColumns> m_typeLabel {};
    std::array<CSLamp*, kOutputColumns> m_lamp {};
    std::array<CBitButton*, 3> m_unit {};
    std::array<CNumSpin*, kPositions> m_delaySpin {};
    std::array<CNumEdit*, kPositions> m_delayField {};
    std::array<CBtnPng*, kMarkers> m_marker {};
    std::array<CBitButton*, kOutputColumns> m_outOn {};
    std::array<CBitButton*, kOutputColumns> m_polarity {};
    std::array<CNumEdit*, kOutputColumns> m_outField {};
    std::array<CNumSpin*, kOutputColumns> m_outSpin {};
    std::array<CBitmapSlider*, kOutputColumns> m_outFader {};
    std::array<CNumEdit*, kInputStrips> m_inField {};
    std::array<CNumSpin*, 7> m_inSpin {};
    std::array<CBitmapSlider*, kInputStrips> m_inFader {};
    CNumEdit* m_masterField = nullptr;
    CNumSpin* m_masterSpin = nullptr;
    CBitmapSlider* m_masterFader = nullptr;

    struct StripPlace {
        QRect fader, field, button;
    };
    std::array<StripPlace, kInputStrips> m_stripPlaces {};
    std::array<int, 30> m_fieldOrder {};
    // Position bound to each output by its speaker type, -1 none.
    std::array<int, kOutputs> m_binding {};
    int m_selected = -1;
    bool m_created = false;
};
