// A desktop scaled 2x: the main window keeps its layout, and the skin's pictures are
// drawn with the screen's pixels, so the captions baked into them are as sharp as the
// texts the fields draw. The window is drawn by two processes of the test program,
// one at ratio 1 and one at ratio 2 (the ratio is fixed when the application starts).

#include "tests/app/HiDpiRender.h"

#include "tests/app/ProgramRig.h"

#include "controls/CXPButton.h"
#include "model/Globals.h"
#include "pages/output/COutRoute_Dlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace apptest {

using namespace std::chrono_literals;

namespace {

QString outputFolder(const QString& sub)
{
    return QDir::current().filePath(QStringLiteral("test-output/hidpi/") + sub);
}

struct Render {
    QImage en, cn;
    std::map<std::string, QRect> captions;
};

// The main window drawn by the test program started again at `ratio`.
Render renderAt(const QString& ratio)
{
    const QString folder = outputFolder(QStringLiteral("ratio-") + ratio);
    QDir(folder).removeRecursively();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), ratio);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kRenderOption), folder });
    Render r;
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        ADD_FAILURE() << "the picture at ratio " << ratio.toStdString() << " was not drawn: exit " << child.exitCode();
        child.kill();
        child.waitForFinished(5000);
        return r;
    }
    r.en = QImage(QDir(folder).filePath(QStringLiteral("main-window-en.png"))).convertToFormat(QImage::Format_RGB32);
    r.cn = QImage(QDir(folder).filePath(QStringLiteral("main-window-cn.png"))).convertToFormat(QImage::Format_RGB32);
    QFile file(QDir(folder).filePath(QStringLiteral("captions.txt")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (f.size() == 5)
                r.captions[f[0].toStdString()] = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        }
    }
    return r;
}

int luma(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The colour of a square of `side` layout pixels at (x, y), averaged over the
// picture's pixels (`scale` of them per layout pixel).
std::array<double, 3> meanColour(const QImage& img, int scale, int x, int y, int side)
{
    std::array<double, 3> sum {};
    int n = 0;
    for (int py = y * scale; py < std::min(img.height(), (y + side) * scale); ++py)
        for (int px = x * scale; px < std::min(img.width(), (x + side) * scale); ++px) {
            const QRgb c = img.pixel(px, py);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
            ++n;
        }
    for (double& s : sum)
        s /= std::max(1, n);
    return sum;
}

// How far the squares of the two pictures differ in colour, largest channel first:
// the share of squares that differ by more than `limit`.
double shareOfMovedSquares(const QImage& one, const QImage& two, int side, double limit)
{
    int moved = 0, total = 0;
    for (int y = 0; y + side <= one.height(); y += side)
        for (int x = 0; x + side <= one.width(); x += side) {
            const auto a = meanColour(one, 1, x, y, side);
            const auto b = meanColour(two, 2, x, y, side);
            double d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(a[c] - b[c]));
            if (d > limit)
                ++moved;
            ++total;
        }
    return total ? double(moved) / total : 1.0;
}

// Detail inside the 2 x 2 blocks of a picture at ratio 2 over `r` (layout pixels):
// the mean spread of each block's brightness. A picture drawn at ratio 1 and enlarged
// has none (each block one pixel, repeated) or little (smoothed); one drawn with the
// screen's pixels has the detail of its glyphs' edges.
double blockDetail(const QImage& img, const QRect& r)
{
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const int a = luma(img.pixel(2 * x, 2 * y)), b = luma(img.pixel(2 * x + 1, 2 * y));
            const int c = luma(img.pixel(2 * x, 2 * y + 1)), d = luma(img.pixel(2 * x + 1, 2 * y + 1));
            sum += std::max({ a, b, c, d }) - std::min({ a, b, c, d });
            ++n;
        }
    return n ? sum / n : 0.0;
}

// The mean brightness step between neighbours in a picture at ratio 1 over `r`: how
// much there is to be sharp about.
double edgeContrast(const QImage& img, const QRect& r)
{
    double sum = 0;
    int n = 0;
    for (int y = r.top(); y < r.bottom(); ++y)
        for (int x = r.left(); x < r.right(); ++x) {
            const int l = luma(img.pixel(x, y));
            sum += std::abs(luma(img.pixel(x + 1, y)) - l) + std::abs(luma(img.pixel(x, y + 1)) - l);
            ++n;
        }
    return n ? sum / n : 0.0;
}

TEST(HiDpiRender, SkinPicturesAtRatioTwoKeepTheirPlacesAndSharpCaptions)
{
    const Render one = renderAt(QStringLiteral("1"));
    const Render two = renderAt(QStringLiteral("2"));
    ASSERT_FALSE(one.en.isNull());
    ASSERT_FALSE(two.en.isNull());
    ASSERT_EQ(one.captions.size(), 4u);
    EXPECT_EQ(two.captions, one.captions); // the same layout
    for (const auto& [lang, a, b] : { std::tuple { "en", one.en, two.en }, std::tuple { "cn", one.cn, two.cn } }) {
        SCOPED_TRACE(lang);
        ASSERT_EQ(b.size(), a.size() * 2);
        // Everything at its place: squares of 8 layout pixels keep their colour (the
        // glyphs drawn with more pixels change a square's colour by a few steps).
        EXPECT_LE(shareOfMovedSquares(a, b, 8, 24.0), 0.002);
        const QImage smoothed = a.scaled(a.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const auto& [name, rect] : one.captions) {
            SCOPED_TRACE(name);
            const QRect inside = rect.adjusted(3, 3, -3, -3);
            // Captions drawn with the screen's pixels have edges one device pixel
            // wide: their 2 x 2 blocks hold well over a third of the edges' contrast,
            // where ratio 1 enlarged holds none (repeated pixels) or about a quarter
            // (smoothed).
            const double contrast = edgeContrast(a, inside);
            ASSERT_GT(contrast, 10.0); // there are words to look at
            EXPECT_GE(blockDetail(b, inside), 0.42 * contrast);
            EXPECT_LT(blockDetail(smoothed, inside), 0.42 * contrast);
        }
    }
}

} // namespace

} // namespace apptest
