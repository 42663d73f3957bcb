#pragma once
// A curve display of 640 x 220 over a fresh data set, showing output 0 in the output
// view, with a recording owner; the globals it changes are put back afterwards.

#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/output/CFStatic.h"
#include "platform/RecordingTarget.h"

#include <QDir>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace curvetest {

// Client 640 x 220: plot 40..630 across, 10..200 down (590 x 190).
constexpr int kWidth = 640;
constexpr int kHeight = 220;

// GDI rectangles exclude their right and bottom edges.
inline QRect toQRect(const curve::Rect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

inline bool isGreen(QRgb c)
{
    return qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 80;
}
inline bool isRed(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
}
inline bool isWhite(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

// Pixels of a rectangle that are drawn in `pred`'s colour.
inline int countIn(const QImage& img, const curve::Rect& r, const std::function<bool(QRgb)>& pred)
{
    int n = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, img.height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, img.width()); ++x)
            n += pred(img.pixel(x, y)) ? 1 : 0;
    return n;
}

struct CurveDisplay : ::testing::Test {
    CKTV_Data data;
    CFStatic display;
    plat::RecordingTarget owner;
    std::array<int, kOutputs> savedShow = g_showCurve;
    int savedLine = g_lineSetting;
    int savedMode = g_workMode;
    int savedCn = g_chineseUi;

    CurveDisplay()
    {
        display.resize(kWidth, kHeight);
        display.SetOwnerWnd(&owner);
        display.AttachData(&data, CFStatic::kAttachOutput);
        display.SelectOutput(0);
        display.SetMode(CFStatic::kModeOutput);
    }
    ~CurveDisplay() override
    {
        g_showCurve = savedShow;
        g_lineSetting = savedLine;
        g_workMode = savedMode;
        g_chineseUi = savedCn;
    }
    QImage image() const { return display.ViewImage().toImage(); }
    void save(const QString& name) const
    {
        QDir().mkpath(QStringLiteral("test-output"));
        image().save(QStringLiteral("test-output/") + name + QStringLiteral(".png"));
    }
    static bool isGrey(QRgb c)
    {
        return qRed(c) > 80 && qRed(c) < 130 && std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8;
    }
    // The topmost green pixel in column x (-1 when none).
    int greenTop(const QImage& img, int x) const
    {
        for (int y = display.PlotRect().top; y < display.PlotRect().bottom; ++y)
            if (isGreen(img.pixel(x, y)))
                return y;
        return -1;
    }
    // The band labels stand on the curve and hide it under their figures: the
    // topmost green pixel of the column nearest x that shows the curve.
    int greenTopNear(const QImage& img, int x) const
    {
        for (int d = 0; d <= 8; ++d)
            for (int c : { x - d, x + d })
                if (const int y = greenTop(img, c); y >= 0)
                    return y;
        return -1;
    }
    // A band is switched on by the page once its gain leaves 0 dB.
    void peak(int band, int hz, double dB, int output = 0)
    {
        CFilter* f = data.GetOutData(output)->GetBand(band);
        f->SetFreq(hz, 1);
        f->SetGain(dB);
        f->SetBandOff(0);
    }
};

} // namespace curvetest
