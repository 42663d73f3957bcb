#pragma once
// The page arithmetic of list printing, apart from any printer: how many rows a
// page holds, how many pages a list needs, where the columns fall across the
// printable width, and how page-number texts are filled.

#include <QString>

#include <vector>

namespace listprint {

// Rows a page holds below the headings and above the footer: the free height in
// lines of (line height + 1) less one spare line. Never below 1: a page too small
// for one row still prints one row, cut at the foot, so a job always ends.
int RowsPerPage(int freeHeight, int lineHeight);

// Pages a list needs: whole pages and one for the rest, and one page for a list
// that fits none (the headings are printed then).
int PageCount(int rows, int rowsPerPage);

// Running x positions of the columns (one more than the widths, the first 0),
// scaled so that the last one lands on `printableWidth`. Widths that add up to
// nothing share the width evenly.
std::vector<int> ColumnPositions(const std::vector<int>& widths, int printableWidth);

// First and one-past-last row index of `page` (1-based).
struct RowSpan {
    int first = 0;
    int end = 0;
};
RowSpan PageRows(int page, int rowsPerPage);

// The pages a job prints: the chosen range limited to the job's pages, in the
// chosen direction; `from`/`to` of 0 mean "all".
struct PageRange {
    int start = 1;
    int last = 1; // inclusive
    int step = 1; // +1, or -1 for a range chosen backwards
    int count = 1;
};
PageRange ChoosePages(int from, int to, int minPage, int maxPage);

// Fills a page-number format: the first %d takes `page`, the second `pages`,
// "%%" is a percent sign; anything else stands as written. No printf: the
// format is a caller's text.
QString FormatPageNumber(const QString& format, int page, int pages);

// The progress texts of a running job: "%d %%" and the time still to go.
struct ProgressTexts {
    QString percent;
    QString remaining;
};
ProgressTexts Progress(int pagesDone, int pages, long long averageMsPerPage);

} // namespace listprint
