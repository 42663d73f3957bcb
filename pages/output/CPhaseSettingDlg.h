#pragma once
// The phase dialog of an output strip: polarity, bass phase shift (0..360 degrees)
// and phase-equalisation frequency (20..20000 Hz) of one output. The output keeps
// the phase shift and the frequency in its limiter attack and release words, which
// the device reads as the phase values of the output block.

#include "pages/output/OutDialogBase.h"

#include "controls/CBitButton.h"
#include "controls/CBitmapSlider.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"

#include <string>

class CKTV_OutData;

class CPhaseSettingDlg : public OutDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1137;
    static constexpr int kIdPolarityButton = 2819;
    static constexpr int kIdPolarityPicture = 2853;
    static constexpr int kIdPhaseField = 2806;
    static constexpr int kIdPhaseSpin = 2848;
    static constexpr int kIdPhaseFader = 2850;
    static constexpr int kIdFreqField = 2807;
    static constexpr int kIdFreqSpin = 2849;
    static constexpr int kIdFreqFader = 2854;
    static constexpr int kPhaseMin = 20; // 0 degrees
    static constexpr int kPhaseMax = 200; // 360 degrees
    static constexpr int kFreqMin = 20;
    static constexpr int kFreqMax = 20000;
    static constexpr int kBackgroundCn = 1173;
    static constexpr int kBackgroundEn = 1174;

    explicit CPhaseSettingDlg(QWidget* parent = nullptr);
    ~CPhaseSettingDlg() override;

    // Set by the strip before every run.
    void SetChannel(int index, CKTV_OutData* channel);
    void SetSpeakerName(const std::string& name) { m_speakerName = name; }
    int ChannelIndex() const { return m_channelIndex; }

    // Reloads every control from the channel object.
    void ReloadFromChannel();

    CBitButton& PolarityButton() { return m_polarityButton; }
    CBitmapSlider& PolarityPicture() { return m_polarityPicture; }
    CNumEdit& PhaseField() { return m_phaseField; }
    CNumSpin& PhaseSpin() { return m_phaseSpin; }
    CBitmapSlider& PhaseFader() { return m_phaseFader; }
    CNumEdit& FreqField() { return m_freqField; }
    CNumSpin& FreqSpin() { return m_freqSpin; }
    CBitmapSlider& FreqFader() { return m_freqFader; }

protected:
    void OnInitDialog() override;
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void OnPolarityButton();
    void showPolarity(int inverted);
    void centreInSections();
    void applyPhase(int v);
    void applyFrequency(int v);

    CBitmapSlider m_freqFader;
    CBitmapSlider m_polarityPicture;
    CBitmapSlider m_phaseFader;
    CNumSpin m_freqSpin;
    CNumSpin m_phaseSpin;
    CNumEdit m_freqField;
    CNumEdit m_phaseField;
    CBitButton m_polarityButton;
    int m_channelIndex = 0;
    CKTV_OutData* m_channel = nullptr;
    std::string m_speakerName;
};
