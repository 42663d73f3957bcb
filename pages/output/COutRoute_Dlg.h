#pragma once
// One output strip of the main view: level, delay, on/off and phase of one output.
// The strip reports every user action to its owner (the main view) as a message
// (channel, value); the view applies it to the output and its link group and calls
// the setters back. Only the phase dialog and the link button write the model.

#include "controls/CBitButton.h"
#include "controls/CBitmapSlider.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"
#include "model/SpeakerRules.h"
#include "pages/output/CPhaseSettingDlg.h"
#include "platform/Messages.h"
#include "res/DialogUnits.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CKTV_OutData;
class QMenu;

class COutRoute_Dlg : public QWidget, public plat::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 110;
    static constexpr int kStripWidth = 91;
    static constexpr int kStripHeight = 210;
    static constexpr int kStripX0 = 111;
    static constexpr int kStripStepX = 97;
    static constexpr int kStripY = 516;

    static constexpr int kIdSelect = 2636;
    static constexpr int kIdFader = 2826;
    static constexpr int kIdLevelField = 2827;
    static constexpr int kIdLevelSpin = 2829;
    static constexpr int kIdPhase = 2825;
    static constexpr int kIdMute = 1001;
    static constexpr int kIdDelayField = 2817;
    static constexpr int kIdDelaySpin = 2828;
    static constexpr int kIdLink = 2830;
    static constexpr int kIdSpeaker = 2847;
    static constexpr int kInputs = 16;
    static constexpr std::array<int, kInputs> kInputIds { 2819, 2820, 2821, 2822, 2823, 2824, 2831, 2832, 2833,
        2834, 2835, 2836, 2837, 2838, 2839, 2840 };

    static constexpr int kLevelMax = 600;
    static constexpr int kDelayMax = 960;

    // Reports to the owner (wParam channel unless said otherwise).
    static constexpr unsigned WM_USER_STRIP_MUTE = plat::WM_USER + 202;
    static constexpr unsigned WM_USER_STRIP_SELECT = plat::WM_USER + 203;
    static constexpr unsigned WM_USER_STRIP_COPY = plat::WM_USER + 204;
    static constexpr unsigned WM_USER_STRIP_PASTE = plat::WM_USER + 205;
    static constexpr unsigned WM_USER_STRIP_LEVEL = plat::WM_USER + 206;
    static constexpr unsigned WM_USER_STRIP_DELAY = plat::WM_USER + 208;
    static constexpr unsigned WM_USER_STRIP_INPUT1 = plat::WM_USER + 209; // .. +224 for input 16
    static constexpr unsigned WM_USER_STRIP_SPEAKER = plat::WM_USER + 225;
    static constexpr unsigned WM_USER_FIELD_TAB = plat::WM_USER + 700; // wParam field id, lParam 37/39
    static constexpr unsigned WM_USER_FIELD_ENTER = plat::WM_USER + 701;
    static constexpr plat::LParam kKeyLeft = 37;
    static constexpr plat::LParam kKeyRight = 39;

    // Item of the speaker-position menu as the strip shows it.
    struct SpeakerItem {
        bool enabled = true;
        bool checked = false;
    };

    COutRoute_Dlg(QWidget* parent, plat::MessageTarget* owner);
    ~COutRoute_Dlg() override;

    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;

    // The strip of a channel (null when none is made yet).
    static COutRoute_Dlg* Strip(int channel);

    void SetOwner(plat::MessageTarget* owner) { m_owner = owner; }
    void SetChannelIndex(int index);
    int ChannelIndex() const { return m_channelIndex; }
    void SetChannel(CKTV_OutData* channel) { m_channel = channel; }
    void SetLinkMask(int mask) { m_linkMask = mask; }
    int LinkMask() const { return m_linkMask; }

    void SetBackgroundBitmap(int id);
    void SetChannelButtonBitmaps(int normal, int hover, int pressed);
    void SetSliderChannelBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y);
    void SetSliderThumbBitmap(int id, int activeId, bool transparent, unsigned colour, int x, int y);
    void SetSelected(bool selected);
    void UpdateCaption();
    void SetLevel(int raw);
    void SetDelay(int raw);
    void SetMute(int on);
    void SetPhase(int inverted);
    void SetLanguage(int chinese);
    void SetDelayUnit(int unit);
    void SetInputState(int k, int state); // k = 1..16
    void SetInputState1(int s) { SetInputState(1, s); }
    void SetInputState2(int s) { SetInputState(2, s); }
    void SetInputState3(int s) { SetInputState(3, s); }
    void SetInputState4(int s) { SetInputState(4, s); }
    void SetInputState5(int s) { SetInputState(5, s); }
    void SetInputState6(int s) { SetInputState(6, s); }
    void SetInputState7(int s) { SetInputState(7, s); }
    void SetInputState8(int s) { SetInputState(8, s); }
    void SetInputState9(int s) { SetInputState(9, s); }
    void SetInputState10(int s) { SetInputState(10, s); }
    void SetInputState11(int s) { SetInputState(11, s); }
    void SetInputState12(int s) { SetInputState(12, s); }
    void SetInputState13(int s) { SetInputState(13, s); }
    void SetInputState14(int s) { SetInputState(14, s); }
    void SetInputState15(int s) { SetInputState(15, s); }
    void SetInputState16(int s) { SetInputState(16, s); }

    // The menu item states for this output: as if it had no type, its own type checked.
    std::array<SpeakerItem, kSpeakerTypeCount> ComputeSpeakerMenu();
    const std::array<std::uint8_t, kSpeakerMenuItems + kOutputs>& SpeakerSnapshot() const { return m_snapshot; }
    // A menu command 4100 + type as the framework's enable test runs it.
    void OnSpeakerCommand(int type);
    // The menu that the speaker button opened last (null before).
    QMenu* SpeakerMenu() const { return m_menu.get(); }

    // Link button (WM_USER+220 clicks; 513 single, 515 double, 516 right).
    void OnLinkButton(plat::WParam click);
    // After a language switch: the link faces of the new language, checked by group.
    void ResetLinkBitmaps(int chinese);

    int OnState() const { return m_on; }
    int PolarityShown() const { return m_polarityShown; }
    int InputState(int k) const { return k >= 1 && k <= kInputs ? m_inputStates[k - 1] : 0; }
    int LastLevel() const { return m_lastLevel; }
    int Language() const { return m_language; }
    int LinkClickKind() const { return m_linkClickKind; }
    void SetLinkClickKind(int kind) { m_linkClickKind = kind; }

    CBitButton& SelectButton() { return m_select; }
    CBitButton& MuteButton() { return m_mute; }
    CBitButton& PhaseButton() { return m_phase; }
    CBitButton& LinkButton() { return m_link; }
    CBitButton& SpeakerButton() { return m_speaker; }
    CBitButton& InputButton(int k) { return *m_inputs[k - 1]; }
    CBitmapSlider& Fader() { return m_fader; }
    CNumEdit& LevelField() { return m_levelField; }
    CNumSpin& LevelSpin() { return m_levelSpin; }
    CNumEdit& DelayField() { return m_delayField; }
    CNumSpin& DelaySpin() { return m_delaySpin; }
    CPhaseSettingDlg& PhaseDialog() { return m_phaseDlg; }

    // Runs the phase dialog modally (tests replace the modal loop).
    void SetPhaseDialogRunner(std::function<void(CPhaseSettingDlg&)> run) { m_runPhase = std::move(run); }

protected:
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnInitDialog();
    void OnMute();
    void OnPhaseButton();
    void OnLevelCommand();
    void OnFader(bool takeFocus, plat::WParam id);
    void OnInputToggle(int k);
    void OnSpeakerButton();
    void showPhaseBitmaps();
    void finishLink(int newCheck);
    void reportToOwner(unsigned msg, plat::WParam w, plat::LParam l);
    void moveFocus(int fieldId, bool next);
    void place(QWidget* w, int x, int y, int width, int height);

    res::DialogUnits m_units;
    plat::MessageTarget* m_owner = nullptr;
    CKTV_OutData* m_channel = nullptr;
    CBitButton m_speaker;
    CBitButton m_link;
    CBitButton m_select;
    CBitButton m_mute;
    std::array<std::unique_ptr<CBitButton>, kInputs> m_inputs;
    CNumEdit m_levelField;
    CNumSpin m_levelSpin;
    CBitmapSlider m_fader;
    CNumEdit m_delayField;
    CNumSpin m_delaySpin;
    CBitButton m_phase;
    CPhaseSettingDlg m_phaseDlg;
    std::unique_ptr<QMenu> m_menu;
    std::function<void(CPhaseSettingDlg&)> m_runPhase;
    int m_background = 0;
    QSize m_backgroundSize;
    int m_linkMask = 1;
    int m_on = 1;
    int m_polarityShown = 0;
    int m_channelIndex = 0;
    std::array<std::uint8_t, kSpeakerMenuItems + kOutputs> m_snapshot {};
    std::array<int, kInputs> m_inputStates {};
    int m_lastLevel = 0;
    int m_linkClickKind = 0;
    int m_language = 1;
};
