#pragma once
// One column of the mixer page: the sixteen input levels (0..100 %) of one output,
// each row a field and a horizontal fader (with a hidden spin that carries the
// range and a hidden row button). A change writes the output's mix byte for that
// input and reports the level to the page; a click in a column of another output
// asks the page to make that output current.

#include "pages/input/MixerMessages.h"
#include "pages/input/SkinnedPanel.h"

#include "controls/CBitButton.h"
#include "controls/CBitmapSlider.h"
#include "controls/CNumEdit.h"
#include "controls/CNumSpin.h"

#include <QPixmap>

#include <array>
#include <memory>

class CKTV_OutData;

class CRouteMixCom : public SkinnedPanel, public ctl::OutputColumn {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 966;
    static constexpr int kRows = 16;
    static constexpr int kWidth = 92;
    static constexpr int kHeight = 441;
    static constexpr int kLevelMax = 100;
    static constexpr int kBackgroundNormal = 995;
    static constexpr int kBackgroundCurrent = 1172;
    // Row n (1..16) controls: index n - 1.
    static constexpr int kFieldIds[kRows]
        = { 2818, 2820, 2822, 2824, 2826, 2828, 2830, 2832, 2834, 2836, 2860, 2864, 2868, 2872, 2876, 2880 };
    static constexpr int kFaderIds[kRows]
        = { 2837, 2839, 2841, 2843, 2845, 2847, 2849, 2851, 2853, 2855, 2858, 2862, 2866, 2870, 2874, 2878 };
    static constexpr int kSpinIds[kRows]
        = { 2838, 2840, 2842, 2844, 2846, 2848, 2850, 2852, 2854, 2856, 2859, 2863, 2867, 2871, 2875, 2879 };
    static constexpr int kButtonIds[kRows]
        = { 2819, 2821, 2823, 2825, 2827, 2829, 2831, 2833, 2835, 2857, 2861, 2865, 2869, 2873, 2877, 2881 };
    static constexpr int kVisibleButtonId = 2881;

    explicit CRouteMixCom(QWidget* parent = nullptr);
    ~CRouteMixCom() override;

    // Set by the page before InitColumn.
    void SetOwner(plat::MessageTarget* owner) { m_owner = owner; }
    void SetOutputIndex(int index) { m_outputIndex = index; }
    int GetOutputIndex() const { return m_outputIndex; }
    void SetOutput(CKTV_OutData* output) { m_output = output; }

    void InitColumn();
    void LoadMixLevels();
    void SetDefaultMix(int speakerType);
    void UpdateTooltips();
    void ResetSliderSkins();
    void UpdateSelectionSkin();

    // The levels of rows 1..16 (index 0 unused), as last applied or loaded.
    int Level(int row) const { return row >= 1 && row <= kRows ? m_levels[row] : 0; }
    void SetLevel(int row, int level)
    {
        if (row >= 1 && row <= kRows)
            m_levels[row] = level;
    }
    const MixSelection& Selection() const { return m_selection; }

    CNumEdit& Field(int row) { return *m_rows[row - 1].field; }
    CBitmapSlider& Fader(int row) { return *m_rows[row - 1].fader; }
    CNumSpin& Spin(int row) { return *m_rows[row - 1].spin; }
    CBitButton& Button(int row) { return *m_rows[row - 1].button; }
    QString Tooltip(int row) const;
    bool IsCurrent() const;

    // ctl::OutputColumn: the fields grey their text unless this output is current.
    int outputChannelIndex() const override { return m_outputIndex; }

    void OnLButtonDown();

protected:
    plat::LParam OnMessage(unsigned msg, plat::WParam wParam, plat::LParam lParam) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct Row {
        std::unique_ptr<CNumEdit> field;
        std::unique_ptr<CBitmapSlider> fader;
        std::unique_ptr<CNumSpin> spin;
        std::unique_ptr<CBitButton> button;
    };
    enum class Source { Field, Spin, Fader };

    void applyLevel(int row, Source source);
    void showLevel(int row, int level);
    void setRowModel(int row, int level);
    int rowOf(const int (&ids)[kRows], int id) const;
    // What a press or key addressed to the column or one of its controls does first.
    bool preTranslate(QEvent* e);

    plat::MessageTarget* m_owner = nullptr;
    MixSelection m_selection;
    std::array<Row, kRows> m_rows;
    QPixmap m_background, m_currentBackground;
    int m_outputIndex = 0;
    int m_value = 0;
    std::array<int, kRows + 1> m_levels {};
    CKTV_OutData* m_output = nullptr;
    bool m_initialised = false;
};
