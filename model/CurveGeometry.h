#pragma once
// Pixel geometry of the curve display as the data objects keep it. The plot area
// starts at (40, 10) of the display; every stored x has 40 and every y has 10 added.

namespace curve {

constexpr int kPlotLeft = 40;
constexpr int kPlotTop = 10;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    Point centre() const { return { (left + right) / 2, (top + bottom) / 2 }; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace curve
