/*
 * Sizes the logical page for a grid printout and deals the normal rows out to pages by their
 * heights.
 */
#include "grid/GridPrintLayout.h"

namespace gridprint {

PageGeometry ComputePageGeometry(int totalColumnWidth, int fixedRowsHeight, QSize charSize, QSize paperSize)
{
    PageGeometry g;
    const int width = totalColumnWidth + 2 * kSideMarginChars * charSize.width();
    // The product is taken in 64 bits before dividing, so wide grids don't overflow: width 1000 on
    // 2100 x 2970 paper gives 1414.
    const int height = paperSize.width() > 0
                           ? int((long long)width * paperSize.height() / paperSize.width())
                           : 0;
    g.logical = QSize(width, height);
    g.pageHeight = height - fixedRowsHeight - kReservedLines * charSize.height();
    return g;
}

std::vector<PageRows> PaginateRows(const std::vector<int>& rowHeights, int pageHeight)
{
    std::vector<PageRows> pages;
    PageRows page;
    int used = 0;
    for (int i = 0; i < int(rowHeights.size()); ++i) {
        const int h = rowHeights[std::size_t(i)];
        // Heights 40, 50, 30 on a page of 100 give {0,2} and {2,1}. Without the count test, an
        // oversized row would leave an empty page before it.
        if (page.count > 0 && used + h > pageHeight) {
            pages.push_back(page);
            page = PageRows{i, 0};
            used = 0;
        }
        if (page.count == 0)
            page.first = i;
        ++page.count;
        used += h;
    }
    if (page.count > 0 || pages.empty())
        pages.push_back(page);
    return pages;
}

} // namespace gridprint
