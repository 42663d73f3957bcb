// Pictures of the output page in both languages, with a shaped curve, linked
// curves laid under it and the default speaker map shown, for review by eye.

#include "OutputPageFixture.h"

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

} // namespace
