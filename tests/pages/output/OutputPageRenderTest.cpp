// Pictures of the output page in both languages, with a shaped curve, linked
// curves laid under it and the default speaker map shown, for review by eye.

#include "OutputPageFixture.h"

#include <QFontMetrics>
#include <QImage>

namespace {

using outtest::OutputPageFixture;

TEST_F(OutputPageFixture, RendersInBothLanguages)
{
    band(0, 5).SetGainIndex(290);
    band(0, 17).SetGainIndex(120);
    band(0, 24).SetGainIndex(250);
    band(2, 8).SetGainIndex(300);
    g_showCurve.fill(0);
    g_showCurve[2] = 1;
    host.dialogAnswers.push_back([](QDialog& d) {
        static_cast<CReMap_Dlg&>(d).m_result = CReMap_Dlg::kResultDefault;
        return 1;
    });
    page->ResetOutputMap();
    for (int cn : { 0, 1 }) {
        g_chineseUi = cn;
        page->UpdateLanguage();
        page->RefreshOutputChannel();
        page->SelectBand(5);
        page->HighlightBandField(5, 2, 1);
        page->show();
        QCoreApplication::processEvents();
        const QImage img = page->grab().toImage();
        ASSERT_EQ(img.size(), page->size());
        const QString name = cn ? QStringLiteral("output-page-cn") : QStringLiteral("output-page-en");
        EXPECT_TRUE(img.save(outtest::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
        page->hide();
    }
    g_showCurve.fill(0);
}

// Every band field holds its widest figure within its text area (the line edit's own
// two-pixel margins and the cursor's pixel included): five-digit frequencies, the
// Q with three decimals, a negative gain.
TEST_F(OutputPageFixture, BandFieldsHoldTheirWidestFigures)
{
    for (int i = 0; i < COutputDlg::kBands; ++i) {
        struct Field {
            CNumEdit* edit;
            const char* widest;
        };
        const Field fields[] = { { &page->BandFreqEdit(i), "20000" }, { &page->BandQEdit(i), "1.200" },
            { &page->BandGainEdit(i), "-12.0" } };
        for (const Field& f : fields) {
            const QMargins m = f.edit->textMargins();
            const int room = f.edit->width() - 5 - m.left() - m.right() - (f.edit->hasFrame() ? 4 : 0);
            EXPECT_LE(QFontMetrics(f.edit->font()).horizontalAdvance(QString::fromLatin1(f.widest)), room)
                << "band " << i + 1 << " " << f.widest;
        }
    }
}

} // namespace
