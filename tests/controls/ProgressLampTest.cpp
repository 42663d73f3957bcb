// Progress bar, level lamp and link label.
#include "controls/CGradientProgressCtrl.h"
#include "controls/CSLamp.h"
#include "controls/CShow_Link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// The widget is drawn without being shown. No equality check below expects magenta, so a pixel the
// widget leaves unpainted fails such a check instead of passing by chance.
QImage render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    w.render(&img);
    return img;
}

// Handling one event can post another, hence the five passes. Each returns once the queue is empty
// or after about 20 ms, so a drain takes around 100 ms at most unless a single handler runs
// longer.
void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(GradientProgress, PercentTextFollowsTheFormats)
{
    struct Case {
        int lower, upper, pos;
        const char* text;
    };
    // The percentage counts from the lower bound: 10..20 at 15 gives 5 / 10 = 50.00, and 0..7 at 3
    // gives 3 / 7 = 42.857, rounded to 42.86. The two ends differ: a full bar drops the decimals
    // and an empty one has no text.
    const Case cases[] = {
        { 0, 7, 7, "100 %" },
        { 0, 7, 3, "42.86 %" },
        { 0, 100, 0, "" },
        { 0, 100, 1, "1.00 %" },
        { 10, 20, 15, "50.00 %" },
    };
    for (const Case& c : cases) {
        CGradientProgressCtrl bar;
        bar.resize(200, 20);
        bar.SetShowPercent(true);
        // The range goes in first, because SetRange moves the position to the lower bound and
        // would undo an earlier SetPos.
        bar.SetRange(c.lower, c.upper);
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.PercentText().toStdString(), c.text) << c.lower << ".." << c.upper << " at " << c.pos;
    }
}

TEST(GradientProgress, RangeAndPositionRules)
{
    CGradientProgressCtrl bar;
    bar.SetRange(0, 50);
    bar.SetPos(80);
    EXPECT_EQ(bar.GetPos(), 50) << "clamped to the upper bound";
    bar.SetPos(-5);
    EXPECT_EQ(bar.GetPos(), -5) << "no lower limit";
    bar.SetRange(5, 60);
    EXPECT_EQ(bar.GetPos(), 5) << "SetRange moves the position to the lower bound";
    EXPECT_EQ(bar.GetUpper(), 60);
    // The position is 5 after SetRange, so one step of 7 gives 12.
    bar.SetStep(7);
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 12);
}

TEST(GradientProgress, BandsAndEmptyBar)
{
    CGradientProgressCtrl bar;
    bar.resize(255, 10);
    // Red to blue changes two components by 255, which matches the 255 bands. In the next case no
    // component differs, and the expected 30 is the largest component of (10, 20, 30).
    EXPECT_EQ(bar.BandCount(), 255) << "red to blue";
    bar.SetStartColor(QColor(10, 20, 30));
    bar.SetEndColor(QColor(10, 20, 30));
    EXPECT_EQ(bar.BandCount(), 30) << "equal colours step through their own components";
    bar.SetStartColor(Qt::black);
    bar.SetEndColor(Qt::black);
    EXPECT_EQ(bar.BandCount(), 255) << "black to black";

    CGradientProgressCtrl empty;
    empty.resize(100, 10);
    empty.SetBackgroundColor(QColor(128, 128, 128));
    empty.SetPos(0);
    const QImage img = render(empty);
    // Steps of 9 run from 0 to 99, so both edge columns are among the samples.
    for (int x = 0; x < 100; x += 9)
        EXPECT_EQ(img.pixelColor(x, 5), QColor(128, 128, 128)) << "position 0 shows only the background";
}

TEST(GradientProgress, FilledPartEndsOnABandBoundary)
{
    // 200 px red to blue: 255 bands of 0.784 px. At 50 % the exact extent is
    // 100 px; the band that reaches past it is drawn whole, the rest is background.
    CGradientProgressCtrl bar;
    bar.resize(200, 12);
    bar.SetBackgroundColor(QColor(0, 255, 0));
    bar.SetPos(50);
    EXPECT_EQ(bar.FilledExtent(), 100);
    const QImage img = render(bar);
    EXPECT_GE(img.pixelColor(0, 6).red(), 253) << "the bar starts at the start colour";
    EXPECT_LE(img.pixelColor(0, 6).blue(), 2);
    EXPECT_NE(img.pixelColor(99, 6), QColor(0, 255, 0));
    // Counting from 0, band 127 runs from 99.6 to 100.4 px and is the last one drawn at 50 %.
    // Column 102 is clear of it even after rounding.
    EXPECT_EQ(img.pixelColor(102, 6), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(199, 6), QColor(0, 255, 0));
    // Column 98 lies in band 124, where blue is near 124 and red near 131. The limits leave more
    // than 20 levels for rounding.
    const QColor mid = img.pixelColor(98, 6);
    EXPECT_GT(mid.blue(), 100);
    EXPECT_LT(mid.red(), 155);

    bar.SetPos(100);
    const QImage full = render(bar);
    // Column 199 lies in band 253 of 0 to 254, just short of pure blue, hence limits of 2 and 253
    // rather than an exact colour.
    const QColor last = full.pixelColor(199, 6);
    EXPECT_LE(last.red(), 2);
    EXPECT_GE(last.blue(), 253) << "a full bar ends near the end colour";
}

TEST(GradientProgress, PercentTextStaysReadableOnTheFillAndOffIt)
{
    // The text straddles the end of the fill: on the bands it is light, on the
    // light background it keeps its own (black) colour.
    CGradientProgressCtrl bar;
    bar.resize(240, 20);
    bar.SetBackgroundColor(QColor(230, 230, 230));
    bar.SetShowPercent(true);
    bar.SetPos(50);
    const QImage img = render(bar);
    const int fill = bar.FilledExtent();
    int lightOnFill = 0, darkOffFill = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // A band mixes only red and blue, so its lightness stays below 128 and cannot count as
            // light text; the background, at 230, cannot count as dark. The 2 px margin on each
            // side of the fill's end leaves out the band that reaches past it.
            const QColor c = img.pixelColor(x, y);
            if (x < fill - 2 && c.lightness() > 200)
                ++lightOnFill;
            if (x > fill + 2 && c.lightness() < 60)
                ++darkOffFill;
        }
    EXPECT_GT(lightOnFill, 5) << "no light text on the fill";
    EXPECT_GT(darkOffFill, 5) << "no dark text off the fill";
}

TEST(GradientProgress, SetPosFromAnotherThreadOnlyPosts)
{
    auto bar = std::make_unique<CGradientProgressCtrl>();
    bar->resize(300, 16);
    bar->SetRange(0, 1000);
    // The port is held apart from the bar, since it is still used below after the bar is
    // destroyed.
    auto port = bar->port();
    std::atomic<bool> done { false };
    std::thread worker([&] {
        for (int i = 1; i <= 1000; ++i)
            port->SetPos(i);
        done = true;
    });
    QElapsedTimer t;
    t.start();
    // The main thread handles repaint requests while the worker reports. The 5 s limit only ends
    // this loop; the join still waits for the worker to finish.
    while (!done && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    // A request from the worker's last calls may still be queued. It has to be handled before the
    // count is read, or the next SetPos would find it pending and add nothing.
    drainEvents();
    EXPECT_EQ(bar->GetPos(), 1000);
    EXPECT_GE(bar->PostedRepaints(), 1);
    EXPECT_LE(bar->PostedRepaints(), 1000) << "repaint requests are coalesced, never painted on the worker";
    const int posted = bar->PostedRepaints();
    bar->SetPos(10);
    bar->SetPos(20);
    EXPECT_EQ(bar->PostedRepaints(), posted + 1) << "one request while one is pending";
    drainEvents();
    EXPECT_EQ(bar->GetPos(), 20);

    // The bar goes away while a thread keeps reporting through the port: the
    // positions are dropped, nothing touches the freed window.
    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 };
    std::thread late([&] {
        for (int i = 0; i < 100000 && !stop; ++i) {
            port->SetPos(i % 1000);
            ++calls;
        }
    });
    // Waiting for 200 calls makes sure the thread is really reporting before the bar is destroyed.
    while (calls < 200)
        std::this_thread::yield();
    bar.reset();
    stop = true;
    late.join();
    EXPECT_FALSE(port->Attached());
    port->SetPos(5); // still harmless
    drainEvents();
}

TEST(GradientProgress, PostPosThroughASharedPointerThatMayBeStale)
{
    // The transfer and firmware code keep the bar in a shared pointer that the
    // dialog clears when it closes; a thread may still hold the old value.
    auto* bar = new CGradientProgressCtrl;
    bar->SetRange(0, 10);
    void* shared = bar;
    bool posted = false;
    std::thread t([&] { posted = CGradientProgressCtrl::PostPos(shared, 4); });
    t.join();
    EXPECT_TRUE(posted);
    // No events were processed since the call, so the position has to be stored by PostPos itself,
    // not by a handler that runs later.
    EXPECT_EQ(bar->GetPos(), 4);
    delete bar;
    // The variable still holds the old address, but the object is freed. The refusal has to come
    // from the address alone, without reading through it.
    std::thread late([&] { posted = CGradientProgressCtrl::PostPos(shared, 6); });
    late.join();
    EXPECT_FALSE(posted) << "a bar that is gone is left alone";
    EXPECT_FALSE(CGradientProgressCtrl::PostPos(nullptr, 1));
    drainEvents();
}

TEST(LevelLamp, SetLevelLightsCells)
{
    struct Case {
        unsigned char level;
        const char* lit; // twelve cells, '1' lit
    };
    // The low four bits count the green cells from the left, 0 to 9. Bits 0x40, 0x20 and 0x10 each
    // light one of the last three cells, in that order, so 0x79 is nine green cells plus all
    // three.
    const Case cases[] = {
        { 0x09, "111111111000" },
        { 0x79, "111111111111" },
        { 0x00, "000000000000" },
        { 0x03, "111000000000" },
        { 0x40, "000000000100" },
        { 0x20, "000000000010" },
        { 0x10, "000000000001" },
    };
    for (const Case& c : cases) {
        CSLamp lamp;
        lamp.resize(130, 10);
        lamp.Clear();
        lamp.SetLevel(c.level);
        std::string got;
        for (int i = 0; i < CSLamp::kCells; ++i)
            got += lamp.IsLit(i) ? '1' : '0';
        EXPECT_EQ(got, c.lit) << "level 0x" << std::hex << int(c.level);
    }
}

TEST(LevelLamp, CountsAboveNineKeepTheGreenCellsAndRepaintsOnlyOnChange)
{
    CSLamp lamp;
    lamp.resize(130, 10);
    // Five lit cells can be told apart from both none and all nine, the results if the next call
    // cleared or filled the row.
    lamp.SetLevel(0x05);
    lamp.SetLevel(0x0C); // not a level: green cells stay, peak bits cleared
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(lamp.IsLit(i), i < 5) << i;

    lamp.SetLevel(0x09);
    const int before = lamp.RepaintRequests();
    lamp.SetLevel(0x00);
    EXPECT_EQ(lamp.RepaintRequests(), before + 1);
    lamp.SetLevel(0x00);
    EXPECT_EQ(lamp.RepaintRequests(), before + 1) << "no change, no repaint";
}

TEST(LevelLamp, CellGeometryAndColours)
{
    CSLamp lamp;
    lamp.resize(130, 10);
    // Qt holds back the resize event of a widget that is not shown, so the layout is run by hand
    // before the cell width is read.
    lamp.Layout();
    EXPECT_EQ(lamp.CellWidth(), 10);
    lamp.SetLevel(0x79);
    const QImage img = render(lamp);
    // Cell i spans x = 11 i .. 11 i + 9; the gap column shows the background.
    EXPECT_EQ(img.pixelColor(5, 5), QColor(0, 200, 51));
    EXPECT_EQ(img.pixelColor(10, 5), CSLamp::Background());
    EXPECT_EQ(img.pixelColor(9 * 11 + 4, 5), QColor(255, 204, 74));
    EXPECT_EQ(img.pixelColor(10 * 11 + 4, 5), QColor(255, 127, 39));
    EXPECT_EQ(img.pixelColor(11 * 11 + 4, 5), QColor(237, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 0), CSLamp::Background()) << "cells are shrunk by a pixel at the top";
    lamp.SetLevel(0x00);
    EXPECT_EQ(render(lamp).pixelColor(5, 5), CSLamp::UnlitColour());
}

TEST(LinkLabel, BlinkAlternatesAndStopRestores)
{
    CShow_Link label;
    label.resize(120, 20);
    label.SetText(QStringLiteral("USB"));
    EXPECT_EQ(label.CurrentTextColour(), QColor(250, 250, 250));
    label.StartBlink();
    EXPECT_EQ(label.CurrentTextColour(), QColor(250, 250, 250)) << "phase 0: second text colour";
    // The handler is called directly, and no event loop runs in this test, so each call is exactly
    // one phase change.
    label.OnTimer();
    EXPECT_EQ(label.CurrentTextColour(), QColor(255, 0, 0)) << "phase 1: blink colour";
    label.OnTimer();
    EXPECT_EQ(label.CurrentTextColour(), QColor(250, 250, 250));
    // The colour is changed during the blink, so StopBlink has to bring back the current text
    // colour, not one saved at StartBlink.
    label.SetTextColor(QColor(1, 2, 3));
    label.StopBlink();
    EXPECT_FALSE(label.IsBlinking());
    EXPECT_EQ(label.CurrentTextColour(), QColor(1, 2, 3));
    const QImage img = render(label);
    EXPECT_EQ(img.pixelColor(1, 1), QColor(76, 76, 76));
}
