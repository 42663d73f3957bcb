// Writes every dialog of the output pages to $DSP_TEST_OUTPUT/pages-output
// (default ./test-output) in both languages, for review by eye, and checks that
// each picture has the dialog's size and is not one flat colour.

#include "OutDialogTestSupport.h"

#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/output/CAll_Link_Dlg.h"
#include "pages/output/CCH_Link_Dlg.h"
#include "pages/output/CChangeGroupNum.h"
#include "pages/output/CCurSYSDlg.h"
#include "pages/output/CDelayDlg.h"
#include "pages/output/CPhaseSettingDlg.h"
#include "pages/output/CReMap_Dlg.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Grabs the widget straight into an image, so no window has to be shown first. The null check is
// an ASSERT, which leaves only this helper: the calling test carries on with its next dialog.
void expectDrawn(QWidget& w, const QString& name)
{
    w.ensurePolished();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull()) << name.toStdString();
    // An image counts device pixels and a widget counts logical ones, so the two sizes agree only
    // at a device pixel ratio of 1.
    EXPECT_EQ(img.size(), w.size()) << name.toStdString();
    const QRgb first = img.pixel(0, 0);
    bool varied = false;
    // Looks at every third pixel in both directions and stops at the first that differs from the
    // top left corner; detail that falls wholly between the sampled points goes unnoticed.
    for (int y = 0; y < img.height() && !varied; y += 3)
        for (int x = 0; x < img.width() && !varied; x += 3)
            varied = img.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString();
    // The checks above that use EXPECT do not stop the helper, so a picture that fails them is
    // still saved and can be looked at.
    EXPECT_TRUE(img.save(outtest::outputDir() + QLatin1Char('/') + name + QStringLiteral(".png")))
        << name.toStdString();
}

TEST(OutputDialogsRender, EveryDialogInBothLanguages)
{
    for (int cn : { 0, 1 }) {
        // Declared before the dialogs of this pass, so it is destroyed after them and they live
        // wholly within its language setting.
        outtest::UiState ui(0, cn);
        const QString lang = cn ? QStringLiteral("-cn") : QStringLiteral("-en");

        CKTV_Data data;
        for (int i = 0; i < 8; ++i) {
            // Gives the eight outputs different limiter values: thresholds run from 0 to 420,
            // attacks from 20 to 160 and releases from 100 to 2200.
            data.GetOutData(i)->SetLimiterThreshold(60 * i);
            data.GetOutData(i)->SetLimiterAttack(20 + 20 * i);
            data.GetOutData(i)->SetLimiterRelease(100 + 300 * i);
        }
        data.GetOutData(2)->SetPolarity(1);

        CPhaseSettingDlg phase;
        // Index 2 is the output whose polarity was set to 1 just above, so the dialog starts from
        // a value that was changed.
        phase.SetChannel(2, data.GetOutData(2));
        phase.InitOnce();
        expectDrawn(phase, QStringLiteral("phase-dialog") + lang);

        CCurSYSDlg sys;
        sys.SetData(&data);
        sys.InitOnce();
        expectDrawn(sys, QStringLiteral("system-dialog") + lang);
        // The dialog's own picture is already taken, so enlarging one of its graphs here cannot
        // alter it. The file name has no language suffix, hence a single pass.
        if (cn == 0) {
            sys.Graph(3).resize(200, 200);
            sys.Graph(3).CalcPlotRect();
            sys.Graph(3).SetMode(CCOM_EXT_LIMStatic::kModeDraw);
            expectDrawn(sys.Graph(3), QStringLiteral("limiter-graph-large"));
        }

        CDelayDlg panel;
        panel.OnInitDialog();
        panel.SetCmButton(1);
        expectDrawn(panel, QStringLiteral("delay-unit-panel") + lang);

        CAll_Link_Dlg link;
        link.OnInitDialog();
        expectDrawn(link, QStringLiteral("lr-link-dialog") + lang);

        CReMap_Dlg remap;
        remap.OnInitDialog();
        expectDrawn(remap, QStringLiteral("map-reset-dialog") + lang);

        CChangeGroupNum group;
        group.m_enable = { 0, 1, 1, 0 };
        group.OnInitDialog();
        expectDrawn(group, QStringLiteral("join-group-dialog") + lang);

        if (cn == 0) {
            CCH_Link_Dlg ch;
            ch.m_pairIndex = 0;
            ch.OnInitDialog();
            expectDrawn(ch, QStringLiteral("channel-link-dialog"));
        }
    }
}

} // namespace
