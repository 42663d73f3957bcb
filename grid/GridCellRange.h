/*
 * Both types are plain values that check nothing, so callers must keep the bounds in order.
 */
#pragma once
// The address of a grid cell and a rectangle of cells (bounds inclusive).

#include <algorithm>

struct GridCellId {
    // A default id has -1 in both fields and equals any other default id.
    int row = -1;
    int col = -1;
    GridCellId() = default;
    GridCellId(int r, int c) : row(r), col(c) {}
    bool operator==(const GridCellId& o) const { return row == o.row && col == o.col; }
    bool operator!=(const GridCellId& o) const { return !(*this == o); }
};

class GridCellRange {
public:
    GridCellRange() = default;
    GridCellRange(int minRow, int minCol, int maxRow, int maxCol) { Set(minRow, minCol, maxRow, maxCol); }

    // Bounds are stored as given; a reversed pair is not swapped and makes a range that contains
    // no cell.
    void Set(int minRow, int minCol, int maxRow, int maxCol)
    {
        m_minRow = minRow;
        m_minCol = minCol;
        m_maxRow = maxRow;
        m_maxCol = maxCol;
    }
    int GetMinRow() const { return m_minRow; }
    int GetMinCol() const { return m_minCol; }
    int GetMaxRow() const { return m_maxRow; }
    int GetMaxCol() const { return m_maxCol; }
    void SetMinRow(int v) { m_minRow = v; }
    void SetMinCol(int v) { m_minCol = v; }
    void SetMaxRow(int v) { m_maxRow = v; }
    void SetMaxCol(int v) { m_maxCol = v; }

    GridCellId GetTopLeft() const { return {m_minRow, m_minCol}; }
    // No validity test: an empty range gives a meaningless count.
    int Count() const { return (m_maxRow - m_minRow + 1) * (m_maxCol - m_minCol + 1); }
    bool InRange(int row, int col) const
    {
        return row >= m_minRow && row <= m_maxRow && col >= m_minCol && col <= m_maxCol;
    }
    // Empty (min above max) when the two do not overlap.
    GridCellRange Intersect(const GridCellRange& o) const
    {
        // Rows 0-4, columns 0-4 with rows 3-9, columns 2-3 give rows 3-4, columns 2-3, which is 4
        // cells. Rows 0-1 with rows 3-5 give a minimum of 3 and a maximum of 1, which InRange
        // rejects for every cell.
        return {std::max(m_minRow, o.m_minRow), std::max(m_minCol, o.m_minCol), std::min(m_maxRow, o.m_maxRow),
                std::min(m_maxCol, o.m_maxCol)};
    }
    bool operator==(const GridCellRange&) const = default;

private:
    // A default range is not empty by these rules: it holds the single cell (-1, -1), and Count
    // gives 1.
    int m_minRow = -1;
    int m_minCol = -1;
    int m_maxRow = -1;
    int m_maxCol = -1;
};
