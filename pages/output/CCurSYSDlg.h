#pragma once
// The System dialog: limiter (level, attack, release) and compressor editors of
// outputs 1..8, each with its transfer graph, and the noise gate (threshold of the
// first music input). Limiter and noise-gate changes go into the model at once.
//
// The outputs keep no compressor values, and the device block has no bytes for
// them, so the compressor editors show the values the model reports and stay
// disabled: the dialog never accepts a value that would silently be dropped.

#include "pages/output/CCOM_EXT_LIMStatic.h"
#include "pages/output/OutDialogBase.h"

#include "controls/CFontStatic.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"

#include <QComboBox>

#include <array>
#include <memory>

class CKTV_Data;
class CKTV_OutData;

class CCurSYSDlg : public OutDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 108;
    static constexpr int kChannels = 8;
    static constexpr int kHiddenCombos = 6;
    static constexpr unsigned CBN_SELCHANGE = 1;

    // Per channel i: field base + i, spin base + i.
    enum Editor { LimLevel, LimAttack, LimRelease, CompThreshold, CompRatio, CompAttack, CompRelease, kEditors };
    static constexpr std::array<int, kEditors> kFieldBase = { 5620, 5630, 5700, 9500, 9510, 9520, 9530 };
    static constexpr std::array<int, kEditors> kSpinBase = { 5650, 5660, 5710, 9540, 9550, 9560, 9570 };
    static constexpr std::array<int, kEditors> kRangeMin = { 0, 0, 50, 0, 1, 0, 50 };
    static constexpr std::array<int, kEditors> kRangeMax = { 420, 206, 5000, 360, 191, 206, 5000 };
    // The release word holds the milliseconds themselves, as the device reads it and
    // as the advanced settings' editor shows it: the spin's position is the word.
    static constexpr int kIdGraphBase = 2513;
    static constexpr int kIdReleaseComboBase = 5640;
    static constexpr int kIdSourceComboBase = 9130;
    static constexpr int kIdSourceList = 2063;
    static constexpr int kIdNoiseGateField = 2059;
    static constexpr int kIdNoiseGateSpin = 2060;

    explicit CCurSYSDlg(QWidget* parent = nullptr);
    ~CCurSYSDlg() override;

    void SetData(CKTV_Data* data) { m_data = data; }

    CNumEdit& Field(Editor e, int ch) { return *m_fields[e][static_cast<std::size_t>(ch)]; }
    CNumSpin& Spin(Editor e, int ch) { return *m_spins[e][static_cast<std::size_t>(ch)]; }
    CCOM_EXT_LIMStatic& Graph(int ch) { return *m_graphs[static_cast<std::size_t>(ch)]; }
    QComboBox& SourceCombo(int ch) { return *m_sourceCombos[static_cast<std::size_t>(ch)]; }
    QComboBox& ReleaseCombo(int ch) { return *m_releaseCombos[static_cast<std::size_t>(ch)]; }
    CNumEdit& NoiseGateField() { return m_noiseField; }
    CFontStatic& RowLabel(int i) { return *m_rowLabels[static_cast<std::size_t>(i)]; }
    CFontStatic& SourceLabel() { return m_sourceLabel; }
    CFontStatic& NoiseGateLabel() { return m_noiseLabel; }
    QComboBox& SourceList() { return m_sourceList; }
    CNumSpin& NoiseGateSpin() { return m_noiseSpin; }

protected:
    void OnInitDialog() override;
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void buildChannel(int ch);
    void loadChannel(int ch);
    void showCompressor(int ch);
    void fitFieldFonts();
    CKTV_OutData* out(int ch) const;
    // Every other output of ch's link group gets `apply`; editors 0..7 follow.
    template <typename Fn> void forLinked(int ch, Fn apply);
    void OnLimiterLevel(int ch);
    void OnLimiterAttack(int ch);
    void OnLimiterRelease(int ch);
    void OnSource(int ch);
    void OnNoiseGate();

    CKTV_Data* m_data = nullptr;
    std::array<std::array<std::unique_ptr<CNumEdit>, kChannels>, kEditors> m_fields;
    std::array<std::array<std::unique_ptr<CNumSpin>, kChannels>, kEditors> m_spins;
    std::array<std::unique_ptr<CCOM_EXT_LIMStatic>, kChannels> m_graphs;
    std::array<std::unique_ptr<QComboBox>, kHiddenCombos> m_releaseCombos;
    std::array<std::unique_ptr<QComboBox>, kHiddenCombos> m_sourceCombos;
    std::array<std::unique_ptr<CFontStatic>, 8> m_rowLabels;
    CFontStatic m_sourceLabel;
    CFontStatic m_noiseLabel;
    QComboBox m_sourceList;
    CNumEdit m_noiseField;
    CNumSpin m_noiseSpin;
};
