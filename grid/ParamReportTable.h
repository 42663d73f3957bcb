#pragma once
// The contents of the parameter report, apart from any window: the row names, the
// column headings and the value texts of the data set, one column per channel
// block. Every row carries the texts its name stands for in every block that has
// such a value; a block without one leaves the cell empty.

#include <QString>
#include <QStringList>

#include <vector>

class CKTV_Data;

namespace paramreport {

constexpr int kRows = 174;
constexpr int kBandsShown = 31;
constexpr int kRowsPerBand = 5; // type, gain, frequency, Q, blank
// Rows after the bands.
constexpr int kRowHighPassType = 155;
constexpr int kRowHighPassFreq = 156;
constexpr int kRowHighPassSlope = 157;
constexpr int kRowLowPassType = 159;
constexpr int kRowLowPassFreq = 160;
constexpr int kRowLowPassSlope = 161;
constexpr int kRowPolarity = 163;
constexpr int kRowDelay = 164;
constexpr int kRowGain = 165;
constexpr int kRowSourceLeft = 166;
constexpr int kRowSourceRight = 167;
constexpr int kRowMute = 168;
constexpr int kRowThreshold = 170;
constexpr int kRowAttack = 171;
constexpr int kRowRelease = 172;

// Columns: the names, then the blocks.
constexpr int kColumnNames = 0;
constexpr int kColumnMic = 1;
constexpr int kColumnMusic = 2; // 2..5
constexpr int kColumnEffect = 6;
constexpr int kColumnOutput = 7; // 7..18
constexpr int kColumns = 19;
constexpr int kNamesWidth = 110;
constexpr int kValueWidth = 80;

inline int bandRow(int band, int field)
{
    return band * kRowsPerBand + field;
}

QStringList RowNames(bool chinese);
QStringList ColumnHeadings(bool chinese);

// The value texts, [row][column]; column 0 holds the row names.
using Table = std::vector<QStringList>;
Table BuildTable(CKTV_Data& data, bool chinese);

} // namespace paramreport
