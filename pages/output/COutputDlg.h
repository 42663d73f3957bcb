#pragma once
// The output page: the 31-band equaliser of the current output (g_curOutput) with
// its curve display, the high- and low-pass crossovers, the channel curve toggles,
// the delay-unit panel and the output-map operations (speaker positions, map lock,
// left/right joint adjustment). Every edit changes data objects only and is repeated
// on the outputs of the current output's link group; the I/O worker sends the
// changes. What must reach the queue at once, the view's strips and panels, modal
// windows and files go through OutputPageHost, which the main view implements.
//
// Wiring (main view):
//   m_output = new COutputDlg(pageFrame, this);   // this: OutputPageHost
//   m_output->AttachData(m_data); m_output->ShowPanel(false);
//   m_output->setGeometry(frame client); m_output->RefreshAll();
//   if (g_outputMapLocked) { m_output->SetLockMirrors(1); m_output->UpdateMapLockState(); }
// The view forwards strip messages to SetChannelEnable / SetChannelDelay / ..., its
// link button 1417 to ToggleLinkLR, and calls RefreshAll / RefreshOutputChannel /
// RefreshCrossover / RefreshEqBands / UpdateLanguage after it changed the model.
// The link-group editor reaches the page as its JoDeMaskHost and posts WM_USER+302.
//
// The page is split by topic:
//   COutputDlg.cpp          construction, layout, painting, language, refresh, dispatch
//   COutputDlgBands.cpp     band editing, curve points, faders, highlights
//   COutputDlgCrossover.cpp crossover editing
//   COutputDlgChannel.cpp   delay, level, polarity, the view's channel operations,
//                           link groups and keyboard navigation
//   COutputDlgMap.cpp       the output map

#include "controls/CBitButton.h"
#include "controls/CBitmapSlider.h"
#include "controls/CBtnPng.h"
#include "controls/CComBoxBtn.h"
#include "controls/CFontStatic.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "controls/CXPButton.h"
#include "model/LinkedSlider.h"
#include "model/ParamImage.h"
#include "pages/input/CJoDeSet_Dlg.h"
#include "pages/output/CChangnal_Line.h"
#include "pages/output/CDelayDlg.h"
#include "pages/output/CFStatic.h"
#include "pages/output/OutputPageHost.h"
#include "platform/Messages.h"
#include "res/DialogUnits.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class CKTV_Data;
class CKTV_OutData;
class CFilter;

class COutputDlg : public QWidget, public plat::MessageTarget, public DelayPanelOwner, public JoDeMaskHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 136;
    static constexpr int kBands = 31;
    static constexpr int kPositions = 24;
    static constexpr int kBackgroundCn = 287;
    static constexpr int kBackgroundEn = 286;

    // ---- control ids ----
    static constexpr int kIdCurve = 4000;
    static constexpr int kIdHpFamily = 1010;
    static constexpr int kIdLpFamily = 1011;
    static constexpr int kIdHpSlope = 1012;
    static constexpr int kIdLpSlope = 1013;
    static constexpr int kIdHpFreq = 1004;
    static constexpr int kIdLpFreq = 1005;
    static constexpr int kIdHpSpin = 1351;
    static constexpr int kIdLpSpin = 1352;
    static constexpr int kNotifyHpFamily = 1014;
    static constexpr int kNotifyHpSlope = 1015;
    static constexpr int kNotifyLpFamily = 1016;
    static constexpr int kNotifyLpSlope = 1017;
    static constexpr int kIdBandLabel = 5280;
    static constexpr int kIdBandFreq = 5200;
    static constexpr int kIdBandFreqSpin = 5240;
    static constexpr int kIdBandQ = 4500;
    static constexpr int kIdBandQSpin = 4540;
    static constexpr int kIdBandGain = 5000;
    static constexpr int kIdBandGainSpin = 5040;
    static constexpr int kIdBandFader = 5100;
    static constexpr int kIdBandBypass = 5320;
    static constexpr int kIdAllBypass = 1976;
    static constexpr int kIdEqMode = 5686;
    static constexpr int kIdEqReset = 5687;
    static constexpr int kIdPosition = 4600; // + code - 1
    static constexpr int kIdDelayMs = 4010;
    static constexpr int kIdDelayCm = 4011;
    static constexpr int kIdDelayInch = 4012;
    static constexpr int kIdDelayMsSpin = 4013;
    static constexpr int kIdDelayCmSpin = 4014;
    static constexpr int kIdDelayInchSpin = 4015;
    static constexpr int kIdDelayStepButton = 4016; // .. 4018
    static constexpr int kIdLevel = 4002;
    static constexpr int kIdLevelSpin = 4003;
    static constexpr int kIdLevelFader = 4004;
    static constexpr int kIdPolarity = 4001;
    static constexpr int kIdLockMirror = 4700;
    static constexpr int kIdLinkMirror = 4701;
    static constexpr int kIdUnused4702 = 4702;
    static constexpr int kIdLoadMap = 4703;
    static constexpr int kIdSaveMap = 4704;
    static constexpr int kIdLanguageMark = 5311;
    static constexpr int kIdSourcePicture = 5688;
    static constexpr int kIdPageButton = 5689;
    static constexpr int kIdPictureFirst = 5080; // .. 5085
    static constexpr int kIdDelayLockPicture = 5083;

    // ---- ranges ----
    static constexpr int kFreqMin = 20;
    static constexpr int kFreqMax = 20000;
    static constexpr int kQIndexMax = 295;
    static constexpr int kGainIndexMin = 80; // -12.0 dB
    static constexpr int kGainIndexMax = 320; // +12.0 dB
    static constexpr int kGainIndexFlat = 200;
    static constexpr int kFaderRange = 240;
    static constexpr int kDelayMax = 960;
    static constexpr int kLevelMax = 600;
    static constexpr int kSlopes = 9; // 6..48 dB/Oct and OFF
    static constexpr int kFamilies = 3;
    static constexpr int kPointHighPass = 31;
    static constexpr int kPointLowPass = 32;

    // ---- messages ----
    static constexpr unsigned kMsgCurvePoint = plat::WM_USER + 100;
    static constexpr unsigned kMsgCurveFocusLost = plat::WM_USER + 101;
    static constexpr unsigned kMsgCurvePointFocus = plat::WM_USER + 102;
    static constexpr unsigned kMsgSelectOutput = plat::WM_USER + 203;
    static constexpr unsigned kMsgPasteChannel = plat::WM_USER + 205;
    static constexpr unsigned kMsgShowPage2 = plat::WM_USER + 301;
    static constexpr unsigned kMsgLinkGroupsChanged = plat::WM_USER + 302;
    static constexpr unsigned kMsgFieldNavigate = plat::WM_USER + 700;
    static constexpr unsigned kMsgFieldEnter = plat::WM_USER + 701;
    static constexpr unsigned kMsgDelayUnit = plat::WM_USER + 8025;
    static constexpr plat::LParam kKeyLeft = 37;
    static constexpr plat::LParam kKeyRight = 39;

    COutputDlg(QWidget* parent, OutputPageHost* host);
    ~COutputDlg() override;

    // ---- plat::MessageTarget (controls report here; posts are queued) ----
    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam);

    // ---- the view's operations: construction and refresh ----
    void AttachData(CKTV_Data* data);
    virtual void ShowPanel(bool show);
    void RefreshAll();
    void RefreshOutputChannel();
    void RefreshEqBands();
    void RefreshCrossover();
    void UpdateLanguage();
    void OnPageButton();
    // Both lock buttons (4700 and the delay panel's) show `locked`.
    void SetLockMirrors(int locked);
    void SetLinkMirrors(int on);

    // ---- band editing ----
    void OnBandFreqChanged(int i);
    void OnBandQChanged(int i);
    void OnBandGainChanged(int i);
    void OnBandBypass(int i);
    void OnBypassAll();
    void OnEqModeButton();
    void OnEqResetButton();
    void OnCurvePointEdited(int point, int code);
    void OnCurveFocusLost() { }
    void OnCurvePointFocus(int point);
    plat::LParam OnSliderMoving(int id, int position);
    plat::LParam OnSliderMoved(int id, int position);
    void ApplyCurvePoint(int point);
    void ApplyFaderGain(int i);
    void ShowBandFlat(int flat, int i);
    void ShowEqMode(int graphic);
    void MarkBandsOutsidePassBand();
    void HighlightBandLabel(int i, int on);
    void SelectBand(int i);
    void HighlightBandField(int i, int field, int on);
    void ClearBandSelection();
    void UpdateBypassAllButton();
    void CopyBandFreqToGroup(int i);
    void CopyBandQToGroup(int i);
    void CopyBandGainToGroup(int i);
    void CopyBandOffToGroup(int i);
    void CopyBandToGroup(int i);
    void BypassAllOnGroup(int state);

    // ---- crossover editing ----
    void OnComboPicked(int notifyId, int index);
    void OnHighPassTypeChanged();
    void OnHighPassSlopeChanged();
    void OnLowPassTypeChanged();
    void OnLowPassSlopeChanged();
    void OnHighPassFreqChanged();
    void OnLowPassFreqChanged();
    void FillSlopeList();
    void EnableFamilyList(int slope, int listId);
    void CopyHighPassFamilyToGroup();
    void CopyHighPassSlopeToGroup();
    void CopyHighPassFreqToGroup();
    void CopyLowPassFamilyToGroup();
    void CopyLowPassSlopeToGroup();
    void CopyLowPassFreqToGroup();

    // ---- delay, level, polarity, delay unit ----
    void OnDelayMsChanged();
    void OnDelayCmChanged();
    void OnDelayInchChanged();
    void OnDelayLink(int spinId, int delta);
    void StepLinkedDelay(int output, int delta, int spinId);
    void OnLevelChanged();
    void OnPolarityButton();
    void OnDelayUnitChanged(int controlId, int unit);
    void ShowDelayLinkState();
    void ShowDelayLinkFlag(int) { }
    void UpdateDelayFieldsReadOnly();
    void LoadDelaysFromModeTable();
    void ToggleChannelEnable(int output);
    void CopyEnableToGroup(int output);
    void ShowInputSourcePicture();

    // ---- the view's channel operations ----
    void SetChannelEnable(int channel, int on);
    void SetChannelDelay(int channel, int steps);
    void SetChannelPolarity(int channel, int inverted);
    void SetChannelInputMix(int channel, int input, int on); // input 1..6
    void SetChannelInputMix1(int channel, int on) { SetChannelInputMix(channel, 1, on); }
    void SetChannelInputMix2(int channel, int on) { SetChannelInputMix(channel, 2, on); }
    void SetChannelInputMix3(int channel, int on) { SetChannelInputMix(channel, 3, on); }
    void SetChannelInputMix4(int channel, int on) { SetChannelInputMix(channel, 4, on); }
    void SetChannelInputMix5(int channel, int on) { SetChannelInputMix(channel, 5, on); }
    void SetChannelInputMix6(int channel, int on) { SetChannelInputMix(channel, 6, on); }
    // The level the view hands over for input k (1..6) before SetChannelInputMixk.
    void SetInputMixLevel(int input, int level);
    int InputMixLevel(int input) const;
    void SetChannelLevel(int channel, int level);
    void SelectOutputChannel(int channel);
    void RedrawLinkedCurves(int channel);
    void OnPasteChannel(int from, int to);
    void MuteGroupAroundCopy(int channel, int begin);
    void CopyToLinkedChannels(int channel, int mask);
    void OnLinkGroupsChanged(int channel);
    void RefreshLinkedStrips(int channel, int mask);
    int HasLinkedOutputs(int channel) const;
    void MarkAllOutputsChanged();
    // The page never creates strips of its own: these act on the view's master strip
    // and output strips (nothing happens while the view has none).
    void ApplyMasterVolume();
    void ShowOwnStripsEnable();
    // Pictures 5084 and 5085 share one place: flag 0 shows 5084, any other 5085.
    void SwapStatePictures(int flag);
    // The input-source picture 5688 for `source` (0..6) in the current language.
    void ShowSourcePicture(int source);
    void ShowLinkMarkers(int on);

    // ---- keyboard navigation ----
    void FocusFirstBandEdit();
    void OnFieldNavigate(int id, int key);
    void OnFieldEnter(int id);
    void FocusPreviousField(int id);
    void FocusNextField(int id);

    // ---- output map ----
    void OnPositionButton(int code);
    void ShowPositionButton(int code, int checked, int output);
    void HidePositionButton(int code);
    void SetPositionButtonCheck(int code, int on);
    void SetPositionButtonVisible(int code, int show);
    void HideAllPositionButtons();
    void ClearPositionButtons();
    void SetSpeakerType(int output, int code);
    void ResetOutputMap() override;
    bool ToggleMapLock() override;
    bool ToggleLinkLR() override;
    void UpdateMapLockState();
    void CheckMapLockAfterLoad();
    void OnLoadOutputMap();
    void OnSaveOutputMap();
    int RunMessageBox(const std::string& text, unsigned type, int code);
    void SelectLinkedStrips(int output);
    void ShowPairEnableStates(int direction);

    // ---- JoDeMaskHost: the masks live in the view's strips ----
    int GetLinkMask(int output) const override;
    void SetLinkMask(int output, int mask) override;

    // ---- parts, for the view and tests ----
    CFStatic& Curve() { return m_curve; }
    CChangnal_Line& CurveToggles() { return m_toggles; }
    CDelayDlg& DelayPanel() { return m_delayPanel; }
    CNumEdit& BandFreqEdit(int i) { return *m_bands[i].freq; }
    CNumEdit& BandQEdit(int i) { return *m_bands[i].q; }
    CNumEdit& BandGainEdit(int i) { return *m_bands[i].gain; }
    CNumSpin& BandFreqSpin(int i) { return *m_bands[i].freqSpin; }
    CNumSpin& BandQSpin(int i) { return *m_bands[i].qSpin; }
    CNumSpin& BandGainSpin(int i) { return *m_bands[i].gainSpin; }
    CBitmapSlider& BandFader(int i) { return *m_bands[i].fader; }
    CXPButton& BandBypass(int i) { return *m_bands[i].bypass; }
    CFontStatic& BandLabel(int i) { return *m_bands[i].label; }
    CXPButton& AllBypassButton() { return m_allBypass; }
    CXPButton& EqModeButton() { return m_eqMode; }
    CXPButton& EqResetButton() { return m_eqReset; }
    CComBoxBtn& ComboList(int id);
    CNumEdit& HighPassEdit() { return m_hpFreq; }
    CNumEdit& LowPassEdit() { return m_lpFreq; }
    CNumSpin& HighPassSpin() { return m_hpSpin; }
    CNumSpin& LowPassSpin() { return m_lpSpin; }
    CNumEdit& DelayEdit(int k) { return *m_delayEdits[k]; }
    CNumSpin& DelaySpin(int k) { return *m_delaySpins[k]; }
    CNumEdit& LevelEdit() { return m_level; }
    CNumSpin& LevelSpin() { return m_levelSpin; }
    CBitmapSlider& LevelFader() { return m_levelFader; }
    CBitButton& Button(int id);
    CBtnPng& PositionButton(int code) { return *m_positions[code - 1]; }
    QWidget* Control(int id);
    // The highlighted band label (-1 none) and field (control id, 0 none).
    int HighlightedLabel() const { return m_highlightLabel; }
    int HighlightedField() const { return m_highlightField; }
    int SelectedByPosition() const { return m_positionOutput; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A band's fader follows the band while the curve display drags it.
    class FaderLink : public LinkedSlider {
    public:
        CBitmapSlider* fader = nullptr;
        void SetFrequency(int) override { }
        void SetValue(int value) override
        {
            if (fader != nullptr)
                fader->SetValue(value);
        }
    };

    struct Band {
        FaderLink link;
        std::unique_ptr<CFontStatic> label;
        std::unique_ptr<CNumEdit> freq;
        std::unique_ptr<CNumSpin> freqSpin;
        std::unique_ptr<CNumEdit> q;
        std::unique_ptr<CNumSpin> qSpin;
        std::unique_ptr<CNumEdit> gain;
        std::unique_ptr<CNumSpin> gainSpin;
        std::unique_ptr<CBitmapSlider> fader;
        std::unique_ptr<CXPButton> bypass;
    };

    // Set-up (COutputDlg.cpp).
    void InitControls();
    void layoutControls();
    void applyLanguageBitmaps();
    void fillFamilyList(CComBoxBtn& list);
    void fillSlopeItems(CComBoxBtn& list);
    plat::LParam onCommand(int id, unsigned code);

    // The current output, fetched again by every handler (null before AttachData).
    CKTV_OutData* current();
    CKTV_OutData* output(int j);
    // Every other output of the current output's link group.
    std::vector<CKTV_OutData*> linkedOutputs();
    // Every output of the group of `channel`, itself included, in index order.
    std::vector<int> groupOf(int channel) const;
    // The highlighted field becomes `id` (0: none).
    void highlightField(int id);
    int askYesNo(const char* cn, const char* en);
    void tellOk(const char* cn, const char* en);
    void finishBand(int i, int field);
    void showBandValues(int i, CFilter& band);
    void markEdited();
    CNumEdit* fieldById(int id);
    void focusField(int id);
    bool isEdit(const QWidget* w) const;
    bool graphicMode() const { return m_eqMode.GetCheck() != 0; }
    void showMapLocked(int locked);
    void setStripSpeakerEnabled(bool enabled);
    int firstOutputWithPosition() const;
    void unlockMap();

    OutputPageHost* m_host = nullptr;
    CKTV_Data* m_data = nullptr;
    CKTV_OutData* m_out = nullptr;
    res::DialogUnits m_units;

    CFStatic m_curve;
    std::array<Band, kBands> m_bands;
    CXPButton m_allBypass;
    CXPButton m_eqMode;
    CXPButton m_eqReset;
    CComBoxBtn m_hpFamily;
    CComBoxBtn m_lpFamily;
    CComBoxBtn m_hpSlope;
    CComBoxBtn m_lpSlope;
    CNumEdit m_hpFreq;
    CNumEdit m_lpFreq;
    CNumSpin m_hpSpin;
    CNumSpin m_lpSpin;
    std::array<std::unique_ptr<CNumEdit>, 3> m_delayEdits;
    std::array<std::unique_ptr<CNumSpin>, 3> m_delaySpins;
    CNumEdit m_level;
    CNumSpin m_levelSpin;
    CBitmapSlider m_levelFader;
    CBitButton m_polarity;
    CBitButton m_lockMirror;
    CBitButton m_linkMirror;
    CBitButton m_unused4702;
    CBitButton m_loadMap;
    CBitButton m_saveMap;
    CBitButton m_languageMark;
    CBitButton m_sourcePicture;
    CBitButton m_pageButton;
    std::array<std::unique_ptr<QWidget>, 6> m_pictures; // 5080..5085, never shown
    std::array<std::unique_ptr<CBtnPng>, kPositions> m_positions; // by code - 1
    CChangnal_Line m_toggles;
    CDelayDlg m_delayPanel;

    // Cached crossover of the current output.
    int m_hpFamilyCache = 0;
    int m_hpSlopeCache = 0;
    int m_lpFamilyCache = 0;
    int m_lpSlopeCache = 0;
    int m_hpFreqCache = 0;
    int m_lpFreqCache = 0;

    int m_highlightLabel = -1;
    int m_highlightField = 0;
    int m_positionOutput = 0;
    std::array<int, 6> m_inputMixLevels { 100, 100, 100, 100, 100, 100 };
    std::array<int, kOutputs> m_savedEnable {};
    std::array<bool, kOutputs> m_muted {};
    std::array<int, kOutputs> m_ownMasks {}; // masks while the view has no strip
};
