#pragma once
// The input page: the equaliser of one music input on a curve display with fifteen
// band columns (sixteen more exist hidden and answer their ids), the choice of the
// input (S/PDIF, Hi.Level, Phone, AUX1..AUX3), of the arrangement of the low-level
// AUX channels and of a second source from a popup menu, and the connector strip.
//
// How the main view wires it:
//   - construct it as a member: CInPutDlg page(&host) with the view as the
//     InputPageHost (the view's InDialogHost services plus ResendInputChannel,
//     ResetInputEq and DrainViewMessages); this builds the controls and sets nothing;
//   - to show it: page.Create(parent) (the window's initialisation: publishes the
//     page in g_inputPage, lays out the controls and creates the mode strip), then
//     page.AttachData(&data) and page.LoadInputEq() before it is first shown; the
//     data set must outlive the page (or be detached with AttachData(nullptr)),
//     since the shown bands point at the page's faders until it goes;
//   - the view calls nothing else; the level page reaches it through g_inputPage
//     (WM_USER+601 and ApplySourceAvailability). g_inputPage is cleared when the
//     page goes.
//
// Only music inputs 0..3 have an equaliser. While g_curInputSource names another
// input (AUX2, AUX3 or none) the equaliser controls are locked and nothing edits.

#include "pages/input/CInMode_Dlg.h"
#include "pages/input/SkinnedPanel.h"

#include "controls/CBitButton.h"
#include "model/LinkedSlider.h"

#include <QMenu>
#include <QPixmap>
#include <QRect>

#include <array>
#include <memory>

class CBitmapSlider;
class CFStatic;
class CFilter;
class CFontStatic;
class CKTV_Data;
class CMusic_InData;
class CNumEdit;
class CNumSpin;
class CXPButton;
class InputPageHost;

class CInPutDlg;
// The page while its window exists (the level page posts to it through this).
extern CInPutDlg* g_inputPage;

class CInPutDlg : public SkinnedPanel {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 382;
    static constexpr int kBands = 31;
    static constexpr int kShownBands = 15;
    static constexpr int kInputs = 6;
    static constexpr int kMusicInputs = 4;
    static constexpr int kInputNone = 6;
    static constexpr int kSources = 7;
    static constexpr int kSourceNone = 6;
    // Control id bases (+ band).
    static constexpr int kIdLabel = 3500;
    static constexpr int kIdFreq = 3550;
    static constexpr int kIdQ = 3600;
    static constexpr int kIdGain = 3650;
    static constexpr int kIdFreqSpin = 3700;
    static constexpr int kIdQSpin = 3750;
    static constexpr int kIdGainSpin = 3800;
    static constexpr int kIdFader = 3850;
    static constexpr int kIdBypass = 3900;
    static constexpr int kIdGainCaption = 3881;
    static constexpr int kIdEqMode = 3940;
    static constexpr int kIdBypassAll = 3950;
    static constexpr int kIdReset = 3951;
    static constexpr int kIdCurve = 3952;
    static constexpr int kIdIndicator = 3953;
    static constexpr int kIdSubMode = 3956; // + sub-mode 0..2
    static constexpr int kIdInput = 3960; // + input 0..5
    static constexpr int kIdSourceMenu = 3967;
    static constexpr int kIdOneWay = 3980;
    static constexpr int kIdTwoWay = 3981;
    static constexpr int kMenuSources = 173;
    static constexpr int kMenuFirstSource = 174; // .. 180 for sources 0..6
    // Field kinds of HighlightField.
    static constexpr int kKindFreq = 0;
    static constexpr int kKindQ = 1;
    static constexpr int kKindGain = 2;
    // Messages.
    static constexpr unsigned kMsgCurvePoint = plat::WM_USER + 100;
    static constexpr unsigned kMsgCurveSelect = plat::WM_USER + 102;
    static constexpr unsigned kMsgModeStrip = plat::WM_USER + 401;
    static constexpr unsigned kMsgSelectInput = plat::WM_USER + 600;
    static constexpr unsigned kMsgMixingState = plat::WM_USER + 601;
    static constexpr unsigned kMsgFieldNavigate = plat::WM_USER + 700;
    static constexpr unsigned kMsgFieldEnter = plat::WM_USER + 701;
    static constexpr unsigned kVkLeft = 0x25;
    static constexpr unsigned kVkRight = 0x27;
    static constexpr int kSysItemSourceSet = 2;
    static constexpr int kSysItemSystemData = 5;
    static constexpr int kBackgroundEn = 383;
    static constexpr int kBackgroundCn = 389;

    explicit CInPutDlg(InputPageHost* host, QWidget* parent = nullptr);
    ~CInPutDlg() override;

    // ---- Window and layout ---------------------------------------------------------
    // The window's creation as a child of `parent` (may be null in tests) and its
    // initialisation.
    void Create(QWidget* parent);
    bool IsCreated() const { return m_created; }
    bool OnInitDialog();
    void InitControls();
    void SetEqLayout(int graphic);
    void UpdateLanguage();
    void MarkBandLabel(int band, int on);
    void SelectBand(int band);
    void HighlightField(int band, int kind, int on);
    void OnFieldNavigate(int fieldId, unsigned key);
    void OnFieldEnter(int fieldId);
    void FocusFirstField();

    // ---- Equaliser -------------------------------------------------------------------
    CInPutDlg* AttachData(CKTV_Data* data);
    void LoadInputEq();
    void OnBandFreqChanged(int band);
    void OnBandQChanged(int band);
    void OnBandGainChanged(int band);
    void OnFaderMoved(int band);
    void OnBandBypass(int band);
    void OnBypassAll();
    void OnResetEq();
    void OnEqModeButton();
    void OnCurvePointMsg(int point, int code);
    void OnCurveSelectMsg(int band, int input);
    void LoadBand(int band);
    void ShowBandBypass(int flat, int band);
    void UpdateBypassAllCheck();

    // ---- Input, arrangement and source -------------------------------------------------
    void OnInputButton(int k);
    void OnInputModeMsg(int mode);
    void OnSubModeButton(int sub);
    void OnSelectInputMsg(int input) { SelectInput(input); }
    void SelectInput(int input);
    void OnMixingStateMsg(int mixing, int previousInput);
    void OnInputChanged();
    void RefreshInputChannel();
    void ShowInput();
    void UpdateSourceIndicator();
    void ClearSubModeChecks();
    void ApplySourceAvailability(int input, int subMode);
    void DrainViewMessages();
    void ShowSourceMenu();
    void OnSourceMenuItem(int itemId);
    void SetInputSource(int n);
    void UpdateSourceButton();
    void SetInputAndSubMode(int sub, int input);
    void ResetInputButtons();

    // ---- What the page holds, for the view and tests -----------------------------------
    // The music input shown (null while the current input has no equaliser).
    CMusic_InData* CurrentInput() const { return m_music; }
    // The equaliser may be edited now (a music input is shown and no mixing).
    bool EqEditable() const;
    int MarkedLabel() const { return m_markedLabel; }
    CNumEdit* HighlightedField() const { return m_highlighted; }
    CFStatic& CurveDisplay() { return *m_curve; }
    CInMode_Dlg& ModeStrip() { return m_modeStrip; }
    QMenu& SourceMenu() { return m_sourceMenu; }
    CFontStatic& Label(int band) { return *m_label[band]; }
    CNumEdit& FreqField(int band) { return *m_freq[band]; }
    CNumEdit& QField(int band) { return *m_q[band]; }
    CNumEdit& GainField(int band) { return *m_gain[band]; }
    CNumSpin& FreqSpin(int band) { return *m_freqSpin[band]; }
    CNumSpin& QSpin(int band) { return *m_qSpin[band]; }
    CNumSpin& GainSpin(int band) { return *m_gainSpin[band]; }
    CBitmapSlider& Fader(int band) { return *m_fader[band]; }
    CXPButton& BypassButton(int band) { return *m_bypass[band]; }
    CBitButton& Button(int id);
    // The field of a control id of the three field ranges, else null.
    CNumEdit* FieldById(int id);

protected:
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The fader a band moves when it is dragged on the curve.
    class FaderLink : public LinkedSlider {
    public:
        void Bind(CBitmapSlider* fader) { m_fader = fader; }
        void SetFrequency(int) override { }
        void SetValue(int value) override;

    private:
        CBitmapSlider* m_fader = nullptr;
    };

    void onCommand(int id);
    void unlinkFaders();
    void bandTail(int band, int kind);
    CFilter* band(int i) const;
    void setBandControls(int band);
    void focusField(CNumEdit* field);
    void moveCursorOffCurve();
    void setInputButtonCheck(int input, int check);
    void setInputButtonBitmaps();
    void showHiddenInputButtons();
    void setEqControlsEnabled(bool on);
    bool isGraphic() const;
    bool ask(const char* cn, const char* en);
    void notifyLevelPage();

    InputPageHost* m_host;
    CKTV_Data* m_data = nullptr;
    CMusic_InData* m_music = nullptr;
    CFilter* m_filter = nullptr;
    CFStatic* m_curve = nullptr;

    std::array<CFontStatic*, kBands> m_label {};
    std::array<CNumEdit*, kBands> m_freq {};
    std::array<CNumEdit*, kBands> m_q {};
    std::array<CNumEdit*, kBands> m_gain {};
    std::array<CNumSpin*, kBands> m_freqSpin {};
    std::array<CNumSpin*, kBands> m_qSpin {};
    std::array<CNumSpin*, kBands> m_gainSpin {};
    std::array<CBitmapSlider*, kBands> m_fader {};
    std::array<CXPButton*, kBands> m_bypass {};
    std::array<FaderLink, kBands> m_faderLinks {};
    std::array<QRect, kBands> m_freqRect {};
    std::array<QRect, kBands> m_gainRect {};
    std::array<QRect, kBands> m_faderRect {};
    std::array<QRect, kBands> m_tallFaderRect {};

    CBitButton m_gainCaption;
    CBitButton m_eqMode;
    CBitButton m_bypassAll;
    CBitButton m_reset;
    CBitButton m_indicator;
    std::array<CBitButton*, 3> m_subMode {};
    std::array<CBitButton*, kInputs> m_input {};
    CBitButton m_sourceButton;
    CBitButton m_oneWay;
    CBitButton m_twoWay;
    QMenu m_sourceMenu;
    CInMode_Dlg m_modeStrip;

    // Scratch values of the band being handled.
    int m_freqHz = 0;
    int m_bandwidth = 0;
    int m_gainIndex = 0;
    int m_flat = 0;
    int m_allFlat = 0;
    int m_eqModeValue = 1;
    int m_markedLabel = -1;
    CNumEdit* m_highlighted = nullptr;
    bool m_created = false;
    bool m_draining = false;
    int m_stripCopyLanguage = -1; // language of the strip's copy of the page
};
