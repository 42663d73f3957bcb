/*
 * Drives the limiter dialog against a real data model without a device: values are put into the
 * outputs, the dialog is opened, and edits are made through its fields, spins and lists. Each edit
 * is then checked in the model, in the other controls of the same channel and in the outputs that
 * share its link group. Later tests measure texts and graph labels in pixels. Link groups and the
 * language are globals that the dialog depends on, so the fixture sets them first and puts them
 * back afterwards.
 */
#include "OutDialogTestSupport.h"

#include "controls/SkinFont.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "pages/output/CCurSYSDlg.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

namespace {

using E = CCurSYSDlg::Editor;

// Member order matters: the UI state is set and the link groups are copied before the constructor
// body overwrites the groups, and the state is restored after the dialog is gone. Limiter values
// are on a 0 to 420 scale in tenths of a dB from -30 dBu, so 100 is -20.0 dBu and 300 is 0 dBu.
struct LimiterFixture : ::testing::Test {
    outtest::UiState ui { 1, 0 };
    std::array<int, kOutputs> savedGroups = g_linkGroup;
    CKTV_Data data;
    CCurSYSDlg dlg;

    LimiterFixture()
    {
        // Gives each output its own link group and its own values, so a channel read from the
        // wrong output shows up as a wrong number.
        for (int i = 0; i < kOutputs; ++i) {
            g_linkGroup[static_cast<std::size_t>(i)] = i;
            CKTV_OutData* o = data.GetOutData(i);
            o->SetLimiterThreshold(100 + 10 * i);
            o->SetLimiterAttack(30 + i);
            o->SetLimiterRelease(200 + i);
            // Clears the change mark left by the setters above; without it, a later check that
            // nothing was marked would fail.
            o->TakeLimiterChanged();
        }
        data.GetMusicIn(0)->SetThreshold(40);
        dlg.SetData(&data);
    }
    ~LimiterFixture() override { g_linkGroup = savedGroups; }
    // Kept apart from the constructor so that a test can alter link groups before the dialog
    // initialises.
    void open() { dlg.InitOnce(); }
};

TEST_F(LimiterFixture, OpeningShowsLimiterValuesAndCompressorFloor)
{
    open();
    EXPECT_EQ(dlg.windowTitle().toStdString(), "System");
    for (int ch = 0; ch < CCurSYSDlg::kChannels; ++ch) {
        EXPECT_EQ(dlg.Spin(E::LimLevel, ch).StoredPos(), 100 + 10 * ch);
        EXPECT_EQ(dlg.Spin(E::LimAttack, ch).StoredPos(), 30 + ch);
        EXPECT_EQ(dlg.Spin(E::LimRelease, ch).StoredPos(), 200 + ch);
        EXPECT_EQ(dlg.Field(E::LimRelease, ch).text().toStdString(), std::to_string(200 + ch) + "ms");
        EXPECT_EQ(dlg.Graph(ch).Threshold(), 100 + 10 * ch);
    }
    EXPECT_EQ(dlg.Field(E::LimLevel, 0).text().toStdString(), "-20.0dBu");
    // The compressor has no values of its own set up here; its fields show the low end, for
    // example threshold 0 as -30.0dBu.
    EXPECT_EQ(dlg.Field(E::CompThreshold, 0).text().toStdString(), "-30.0dBu");
    EXPECT_EQ(dlg.Field(E::CompRatio, 0).text().toStdString(), "1:1");
    EXPECT_EQ(dlg.Field(E::CompAttack, 0).text().toStdString(), "0.3ms");
    EXPECT_EQ(dlg.Field(E::CompRelease, 0).text().toStdString(), "50ms");
    EXPECT_EQ(dlg.NoiseGateSpin().StoredPos(), 40);
}

TEST_F(LimiterFixture, LimiterEditorsStoreAndMark)
{
    open();
    // Typed dBu becomes (value + 30) * 10, so 0 is stored as 300; the 40 typed further down would
    // be 700 and stops at 420.
    outtest::commitText(dlg.Field(E::LimLevel, 2), QStringLiteral("0"));
    EXPECT_EQ(data.GetOutData(2)->GetLimiterThreshold(), 300);
    EXPECT_EQ(dlg.Graph(2).Threshold(), 300);
    EXPECT_TRUE(data.GetOutData(2)->TakeLimiterChanged());

    outtest::commitText(dlg.Field(E::LimLevel, 2), QStringLiteral("40"));
    EXPECT_EQ(data.GetOutData(2)->GetLimiterThreshold(), 420); // clamped to +12 dBu

    dlg.Spin(E::LimAttack, 1).ArrowStep(+1);
    EXPECT_EQ(data.GetOutData(1)->GetLimiterAttack(), 32);
}

TEST_F(LimiterFixture, ReleaseSpinIsTheModelWordInMilliseconds)
{
    open();
    struct Case {
        int spin, stored;
    };
    for (Case c : { Case { 50, 50 }, Case { 5000, 5000 }, Case { 1234, 1234 } }) {
        // Setting the position changes the spin alone. The command that follows, with the row's
        // base id plus the channel, is what makes the dialog read the spin and update model and
        // field.
        dlg.Spin(E::LimRelease, 0).SetPosClamped(c.spin);
        outtest::command(dlg, CCurSYSDlg::kSpinBase[E::LimRelease]);
        EXPECT_EQ(data.GetOutData(0)->GetLimiterRelease(), c.stored) << c.spin;
        EXPECT_EQ(dlg.Field(E::LimRelease, 0).text().toStdString(), std::to_string(c.stored) + "ms");
    }
    // The hidden release choice re-reads the spin.
    dlg.Spin(E::LimRelease, 3).SetPosClamped(70);
    // The expected 70 is the spin's position, not something derived from the chosen index 2.
    dlg.ReleaseCombo(3).setCurrentIndex(2);
    EXPECT_EQ(data.GetOutData(3)->GetLimiterRelease(), 70);
    // A word below the editor's range (the phase default) shows clamped and is kept.
    data.GetOutData(4)->SetLimiterRelease(20);
    // A second dialog reads the altered model as it opens. Output 4 holds 20, the field shows
    // 50ms, and opening must not write that 50 back.
    CCurSYSDlg again;
    again.SetData(&data);
    again.InitOnce();
    EXPECT_EQ(again.Field(E::LimRelease, 4).text().toStdString(), "50ms");
    EXPECT_EQ(data.GetOutData(4)->GetLimiterRelease(), 20);
}

TEST_F(LimiterFixture, LinkedOutputsFollowAndOnlyEditorsOneToEightMove)
{
    // Outputs 0, 1 and 9 now form one group while output 2 stays alone as the control. Output 9 is
    // checked in the model only, as the spins and graphs belong to the first channels.
    g_linkGroup[1] = 0;
    g_linkGroup[9] = 0;
    open();
    outtest::commitText(dlg.Field(E::LimLevel, 0), QStringLiteral("-10"));
    EXPECT_EQ(data.GetOutData(0)->GetLimiterThreshold(), 200);
    EXPECT_EQ(data.GetOutData(1)->GetLimiterThreshold(), 200);
    EXPECT_EQ(data.GetOutData(9)->GetLimiterThreshold(), 200);
    EXPECT_TRUE(data.GetOutData(9)->IsLimiterChanged());
    EXPECT_EQ(data.GetOutData(2)->GetLimiterThreshold(), 120);
    EXPECT_EQ(dlg.Spin(E::LimLevel, 1).StoredPos(), 200);
    EXPECT_EQ(dlg.Graph(1).Threshold(), 200);
    EXPECT_EQ(dlg.Spin(E::LimLevel, 2).StoredPos(), 120);

    // The link works from any member: this edit starts on channel 1 and has to reach output 0 and
    // its spin as well.
    dlg.Spin(E::LimRelease, 1).SetPosClamped(550);
    outtest::command(dlg, CCurSYSDlg::kSpinBase[E::LimRelease] + 1);
    EXPECT_EQ(data.GetOutData(0)->GetLimiterRelease(), 550);
    EXPECT_EQ(data.GetOutData(9)->GetLimiterRelease(), 550);
    EXPECT_EQ(dlg.Spin(E::LimRelease, 0).StoredPos(), 550);
}

TEST_F(LimiterFixture, CompressorEditorsAreShownDisabledAndStoreNothing)
{
    open();
    for (E e : { E::CompThreshold, E::CompRatio, E::CompAttack, E::CompRelease }) {
        EXPECT_FALSE(dlg.Field(e, 0).isEnabled());
        EXPECT_FALSE(dlg.Spin(e, 0).isEnabled());
    }
    // A commit that reaches the dialog anyway shows the model's values again.
    dlg.Spin(E::CompRatio, 4).SetPosClamped(91);
    // A disabled spin takes no user input, so the command is sent straight to the dialog. The 91
    // must fall back to 1 and leave no change mark.
    outtest::command(dlg, CCurSYSDlg::kSpinBase[E::CompRatio] + 4);
    EXPECT_EQ(dlg.Spin(E::CompRatio, 4).StoredPos(), 1);
    EXPECT_FALSE(data.GetOutData(4)->IsLimiterChanged());
}

TEST_F(LimiterFixture, SourceChoiceSwitchesTheInputs)
{
    open();
    CKTV_OutData* o = data.GetOutData(2);
    // The model keeps an off flag per side, so choosing R means left off. The sequence R, L, L+R
    // makes each later choice flip at least one flag, and the last one has to clear the flag that
    // L set.
    dlg.SourceCombo(2).setCurrentIndex(1); // R
    EXPECT_EQ(o->GetSourceLeftOff(), 1);
    EXPECT_EQ(o->GetSourceRightOff(), 0);
    dlg.SourceCombo(2).setCurrentIndex(0); // L
    EXPECT_EQ(o->GetSourceLeftOff(), 0);
    EXPECT_EQ(o->GetSourceRightOff(), 1);
    dlg.SourceCombo(2).setCurrentIndex(2); // L+R
    EXPECT_EQ(o->GetSourceLeftOff(), 0);
    EXPECT_EQ(o->GetSourceRightOff(), 0);
}

TEST_F(LimiterFixture, NoiseGateIsTheFirstMusicInputsThreshold)
{
    open();
    // The noise gate counts whole decibels from -120: -50 is stored as 70, and one arrow step
    // makes it 71, that is -49.
    outtest::commitText(dlg.NoiseGateField(), QStringLiteral("-50"));
    EXPECT_EQ(data.GetMusicIn(0)->GetThreshold(), 70);
    dlg.NoiseGateSpin().ArrowStep(+1);
    EXPECT_EQ(data.GetMusicIn(0)->GetThreshold(), 71);
}

} // namespace

namespace {

// A text drawn in `font` fits `width` pixels.
bool fits(const QFont& font, const QString& text, int width)
{
    return QFontMetrics(font).horizontalAdvance(text) <= width;
}

// In both languages: every value of every editor fits its field clear of the spin
// beside it, every label fits its rectangle, and the texts are the language's own.
TEST_F(LimiterFixture, EveryTextFitsInBothLanguages)
{
    struct Lang {
        int cn;
        const char* rowLabel; // the attack row's label
        const char* source;
        const char* item;
    };
    for (const Lang l : { Lang { 0, "At.Time", "Source", "Main" }, Lang { 1, "响应", "音源", "主音源" } }) {
        // Must exist before the dialog is built, so that its texts come out in this language; it
        // gives the fixture's language back at the end of each round.
        outtest::UiState lang(1, l.cn);
        CCurSYSDlg d;
        d.SetData(&data);
        d.InitOnce();
        EXPECT_EQ(d.RowLabel(2).GetWindowText().toStdString(), l.rowLabel);
        EXPECT_EQ(d.SourceLabel().GetWindowText().toStdString(), l.source);
        EXPECT_EQ(d.SourceList().itemText(0).toStdString(), l.item);
        for (int e = 0; e < E::kEditors; ++e) {
            const auto ei = static_cast<std::size_t>(e);
            for (int ch : { 0, 7 }) {
                CNumEdit& f = d.Field(static_cast<E>(e), ch);
                CNumSpin& s = d.Spin(static_cast<E>(e), ch);
                EXPECT_FALSE(f.geometry().intersects(s.geometry())) << e << " " << ch;
                // Ranges that end above 1000 are sampled at every seventh value to keep the loop
                // short; the others are walked one by one.
                const int step = CCurSYSDlg::kRangeMax[ei] > 1000 ? 7 : 1;
                for (int raw = CCurSYSDlg::kRangeMin[ei]; raw <= CCurSYSDlg::kRangeMax[ei]; raw += step) {
                    f.SetRange(CCurSYSDlg::kRangeMin[ei], CCurSYSDlg::kRangeMax[ei]);
                    f.SetValue(raw);
                    // Four pixels of the field's width are held back, so a text that just fills
                    // the field counts as too wide.
                    EXPECT_TRUE(fits(f.font(), f.text(), f.width() - 4)) << f.text().toStdString();
                }
            }
        }
        for (int i = 0; i < 8; ++i) {
            CFontStatic& r = d.RowLabel(i);
            EXPECT_TRUE(fits(skinfont::arial(r.FontHeight(), 400), r.GetWindowText(), r.width()))
                << r.GetWindowText().toStdString();
        }
        for (CFontStatic* t : { &d.SourceLabel(), &d.NoiseGateLabel() })
            EXPECT_TRUE(fits(skinfont::arial(t->FontHeight(), 400), t->GetWindowText(), t->width()))
                << t->GetWindowText().toStdString();
        EXPECT_FALSE(d.NoiseGateField().geometry().intersects(d.NoiseGateSpin().geometry()));
        // The source list's items fit beside its arrow.
        QStyleOptionComboBox opt;
        // The style computes the text area from the list's own state and size, so the arrow's
        // width is already taken off.
        opt.initFrom(&d.SourceList());
        const QRect textArea = d.SourceList().style()->subControlRect(
            QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &d.SourceList());
        for (int i = 0; i < d.SourceList().count(); ++i)
            EXPECT_TRUE(fits(d.SourceList().font(), d.SourceList().itemText(i), textArea.width()))
                << d.SourceList().itemText(i).toStdString() << " in " << textArea.width();
    }
}

// The axis labels of a small graph keep clear of each other and of the frame.
TEST_F(LimiterFixture, GraphLabelsStandApart)
{
    open();
    for (const QSize size : { QSize(100, 135), QSize(150, 138), QSize(300, 300) }) {
        CCOM_EXT_LIMStatic& g = dlg.Graph(0);
        g.resize(size);
        // The plot rectangle follows from the size, so it is recalculated after each resize and
        // before fonts are read.
        g.CalcPlotRect();
        g.SetMode(CCOM_EXT_LIMStatic::kModeDraw);
        const LimiterPlot p = LimiterPlot::fromClient(QRect(QPoint(0, 0), size));
        const QFontMetrics across(g.LabelFont(CCOM_EXT_LIMStatic::Axis::Input));
        struct Label {
            double x;
            const char* text;
        };
        // Each x is the grid line's position less a small shift to centre the text. At width 100
        // the scale is 70 / 420, so "-20" starts at 20 + 16.67 - 8 = 28.67 and "-10" at 45.33,
        // leaving under 17 pixels for the first label.
        const Label bottom[] = { { p.plot.left() + p.sx * 100 - 8, "-20" }, { p.plot.left() + p.sx * 200 - 8, "-10" },
            { p.plot.left() + p.sx * 300 - 3, "0" }, { p.plot.left() + p.sx * 420 - 7, "12" } };
        for (std::size_t i = 0; i + 1 < std::size(bottom); ++i)
            EXPECT_LT(bottom[i].x + across.horizontalAdvance(QString::fromLatin1(bottom[i].text)), bottom[i + 1].x)
                << size.width() << " " << bottom[i].text;
        const QFontMetrics up(g.LabelFont(CCOM_EXT_LIMStatic::Axis::Level));
        // Level labels start at x 2 and must end before the plot's left edge, which is 20 at width
        // 100.
        EXPECT_LT(2 + up.horizontalAdvance(QStringLiteral("-30")), p.plot.left()) << size.width();
        // A large graph keeps the full-size labels along its bottom.
        if (size.width() >= 300) {
            EXPECT_EQ(across.height(), QFontMetrics(skinfont::arial(14, 400)).height());
        }
    }
}

} // namespace
