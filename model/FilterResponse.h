#pragma once
// Magnitude responses of the display curves: biquad sections evaluated on the
// 241-point grid at the display sample rate. Nothing here is sent to the device.

#include "model/DataDefine.h"

#include <array>

namespace filterresp {

constexpr double kSampleRate = 96000.0;
constexpr double kNyquistHz = kSampleRate / 2.0;
// Point angle w = f * kPointAngleScale; design angle w0 = fc * kDesignAngleScale.
constexpr double kPointAngleScale = 6.2831852 / kSampleRate;
constexpr double kDesignAngleScale = 6.544985e-05;
constexpr double kZeroA0 = 1e-10;
constexpr int kMaxSections = 4;
constexpr int kCrossoverRows = 8;

using Response = std::array<double, kCurvePoints>;

struct Biquad {
    double a0 = 1, a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;
};

// Sum of the sections' dB values at every grid point (identity sections may be
// left out by the caller).
void EvaluateSections(const Biquad* sections, int count, Response& out);
// dB of one section at one angle (for checks; the grid uses cached trigonometry).
double SectionDb(const Biquad& s, double w);

Biquad PeakingSection(double centreHz, double gainDb, double bandwidthOct);
// kind 1 low shelf, 2 high shelf; slope 0 or 1.
Biquad ShelfSection(int kind, int slope, double hz, double gainDb);

// Coefficient row of a crossover filter, or -1 when slope, slope set or family has
// no defined response.
int CrossoverRow(bool highPass, int slopeSet, int slope, int family);
// Fills up to four sections for a crossover filter; returns how many are used.
int HighPassSections(int row, int family, double hz, Biquad* out);
int LowPassSections(int row, int family, double hz, Biquad* out);

} // namespace filterresp
