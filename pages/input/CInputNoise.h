#pragma once
// The input noise threshold dialog of the settings menu: edits the noise threshold
// (byte 3 of g_systemData) and the main-source attenuation (byte 5). Every change is
// stored at once and marked for the I/O worker, which sends system item 5; closing
// the dialog changes nothing further.

#include "pages/input/InDialogBase.h"

#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"

class CKTV_Data;
class InDialogHost;

class CInputNoise : public InDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1189;
    static constexpr int kIdAttenField = 2859;
    static constexpr int kIdAttenSpin = 2858;
    static constexpr int kIdThresholdSpin = 2852;
    static constexpr int kIdThresholdField = 28180;
    static constexpr int kBackgroundCn = 1190;
    static constexpr int kBackgroundEn = 1191;
    static constexpr int kThresholdByte = 3;
    static constexpr int kAttenByte = 5;
    // The ranges of the bytes' own editor; the advanced settings dialog uses the same.
    static constexpr int kThresholdMin = 0; // -120 dBu
    static constexpr int kThresholdMax = 80; // -40 dBu
    static constexpr int kAttenMin = 0; // 100 %
    static constexpr int kAttenMax = 100; // 0 %
    static constexpr int kThresholdDefault = 55;

    explicit CInputNoise(QWidget* parent = nullptr);
    ~CInputNoise() override;

    // Written by the view before the dialog runs.
    void SetOwnerView(InDialogHost* view) { m_ownerView = view; }
    void SetData(CKTV_Data* data) { m_data = data; }

    CNumEdit& ThresholdField() { return m_thresholdField; }
    CNumSpin& ThresholdSpin() { return m_thresholdSpin; }
    CNumEdit& AttenField() { return m_attenField; }
    CNumSpin& AttenSpin() { return m_attenSpin; }

protected:
    void OnInitDialog() override;
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void CommitThreshold(int v);
    void CommitAttenuation(int v);

    InDialogHost* m_ownerView = nullptr;
    CNumEdit m_attenField;
    CNumSpin m_attenSpin;
    CNumSpin m_thresholdSpin;
    CNumEdit m_thresholdField;
    CKTV_Data* m_data = nullptr; // kept for the view; the dialog does not read it
};
