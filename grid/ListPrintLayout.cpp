/*
 * Does the sums for printing a list: rows per page, page count, column positions, page order and
 * the texts shown along the way. RowsPerPage yields the figure that PageCount and PageRows take,
 * and both must get the same one for the pages to cover all rows. Pages count from 1, rows from 0.
 * Out-of-range page sizes and page numbers are pulled to the nearest usable value instead of being
 * reported.
 */
#include "grid/ListPrintLayout.h"

#include <algorithm>
#include <cstdlib>

namespace listprint {

int RowsPerPage(int freeHeight, int lineHeight)
{
    // The added 1 also keeps the divisor above zero. Free height 400 with line height 19 gives 400
    // / 20 - 1 = 19 rows.
    const int pitch = std::max(lineHeight, 0) + 1;
    const int rows = std::max(freeHeight, 0) / pitch - 1;
    return std::max(rows, 1);
}

int PageCount(int rows, int rowsPerPage)
{
    const int perPage = std::max(rowsPerPage, 1);
    if (rows <= 0)
        return 1;
    // Rounds up: 41 rows at 20 a page give 60 / 20 = 3.
    return (rows + perPage - 1) / perPage;
}

std::vector<int> ColumnPositions(const std::vector<int>& widths, int printableWidth)
{
    std::vector<int> pos(widths.size() + 1, 0);
    long long total = 0;
    for (int w : widths)
        total += std::max(w, 0);
    const auto n = static_cast<long long>(widths.size());
    long long running = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        // Scaling the running sum, not each width, keeps rounding errors from adding up: widths
        // 100, 50, 50 over 1000 give 0, 500, 750, 1000. Negative widths count as zero.
        running += std::max(widths[i], 0);
        pos[i + 1] = total > 0
            ? static_cast<int>(static_cast<double>(running) * printableWidth / static_cast<double>(total))
            : static_cast<int>(static_cast<long long>(i + 1) * printableWidth / n);
    }
    return pos;
}

RowSpan PageRows(int page, int rowsPerPage)
{
    const int perPage = std::max(rowsPerPage, 1);
    const int p = std::max(page, 1);
    // Page 2 at 20 rows is 20 to 40. The end can lie past the last row, since the row count is not
    // known here, so callers must limit it.
    return { (p - 1) * perPage, p * perPage };
}

PageRange ChoosePages(int from, int to, int minPage, int maxPage)
{
    const int lo = std::min(minPage, maxPage);
    const int hi = std::max(minPage, maxPage);
    PageRange r;
    r.start = from <= 0 ? lo : std::clamp(from, lo, hi);
    r.last = to <= 0 ? hi : std::clamp(to, lo, hi);
    // From 5 to 2 within pages 1 to 10 gives step -1 and count 4: pages 5, 4, 3, 2.
    r.step = r.last < r.start ? -1 : 1;
    r.count = std::abs(r.last - r.start) + 1;
    return r;
}

QString FormatPageNumber(const QString& format, int page, int pages)
{
    QString out;
    int filled = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar n = format.at(i + 1);
            if (n == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            // A third %d, or a form such as %5d, falls through and is copied as written.
            if (n == QLatin1Char('d') && filled < 2) {
                out += QString::number(filled == 0 ? page : pages);
                ++filled;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

ProgressTexts Progress(int pagesDone, int pages, long long averageMsPerPage)
{
    ProgressTexts t;
    const int total = std::max(pages, 1);
    t.percent = QStringLiteral("%1 %").arg(pagesDone * 100 / total);
    const long long seconds = static_cast<long long>(total - pagesDone + 1) * averageMsPerPage / 1000;
    if (seconds > 60)
        t.remaining = QStringLiteral("%1 minuti, %2 secondi").arg(seconds / 60).arg(seconds % 60);
    else if (total > 1)
        t.remaining = seconds > 0 ? QStringLiteral("%1 secondi").arg(seconds) : QStringLiteral("??");
    return t;
}

} // namespace listprint
