#pragma once
// The page arithmetic of grid printing, apart from any printer: how wide and
// high the logical page is, how much of it the rows get, and which rows go on
// which page.

#include <QSize>

#include <vector>

namespace gridprint {

// Margins, header, gap and footer in units of the printer font's average
// character size (cx, cy).
constexpr int kSideMarginChars = 4;  // each side
constexpr int kHeaderLines = 2;
constexpr int kGapLines = 1;
constexpr int kFooterLines = 2;
// Header + gap + footer + the spare line under the rows.
constexpr int kReservedLines = 6;

struct PageGeometry {
    QSize logical;      // the logical page: grid width + margins, paper's aspect ratio
    int pageHeight = 0; // height left for normal rows
};

// The whole grid width plus both margins fits the paper width whatever its pixels.
PageGeometry ComputePageGeometry(int totalColumnWidth, int fixedRowsHeight, QSize charSize, QSize paperSize);

struct PageRows {
    int first = 0; // index into the normal rows
    int count = 0;
};

// Rows in order, as many per page as fit; a row taller than a page gets a page of
// its own (it is printed cut at the page's foot), so every row is printed once.
std::vector<PageRows> PaginateRows(const std::vector<int>& rowHeights, int pageHeight);

} // namespace gridprint
