#pragma once
// A report list that draws its own rows: every cell's background and text colour
// comes from per-column and per-cell records, the text alignment from the
// header's per-column code, the row height is fixed, and the header paints its
// headings over a gradient. Columns cannot be resized, and Tab, the navigation
// keys other than Page Up, and Delete do nothing in the list.

#include "grid/CHeaderCtrlCl.h"

#include <QColor>
#include <QTreeWidget>

#include <list>

class CListCtrlCl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kFontHeight = 16;
    static constexpr int kLabelWiden = 2; // column 0's fill reaches 2 pixels further left
    static constexpr int kMaxCellText = 255;

    explicit CListCtrlCl(QWidget* parent = nullptr);
    ~CListCtrlCl() override;

    // Appends the heading and its alignment code to the header, then inserts the
    // column; the column's index.
    int InsertColumn(int column, const QString& heading, int format, int width, int subItem = -1);
    bool ClearColumnNames();
    void SetHeaderBkColor(int red, int green, int blue, int step);
    void SetHeaderHeight(float scale);
    void SetHeaderTextColor(const QColor& colour);
    bool SetTextColor(const QColor& colour);
    void SetRowHeight(int height);
    int GetRowHeight() const { return m_rowHeight; }
    void SetColumnBkColor(int column, const QColor& colour);
    void SetColumnTextColor(int column, const QColor& colour);
    void SetRowBkColor(int row, const QColor& colour);
    void SetRowTextColor(int row, const QColor& colour);
    void SetOnlyCellBkColor(int column, int row, const QColor& colour);
    void SetOnlyCellTextColor(int column, int row, const QColor& colour);
    bool GetColumnBkColor(int column, QColor& colour) const;
    bool GetColumnTextColor(int column, QColor& colour) const;
    bool GetCellBkColor(int column, int row, QColor& colour) const;
    bool GetCellTextColor(int column, int row, QColor& colour) const;

    // Rows and cells in the list control's own terms.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return topLevelItemCount(); }

    // The item height the view asks for: the row height when one is set.
    void MeasureItem(int& itemHeight) const;
    // Tab, Page Down, End, Home, the arrows and Delete do nothing in the list.
    static bool SwallowsKey(int key);

    // What a cell is drawn with: the fill and the text colour.
    struct CellLook {
        QColor background;
        QColor text;
    };
    CellLook ResolveCellLook(int row, int column, bool selected) const;

    // Draws one cell of a row (the delegate calls it for every visible cell).
    void DrawItem(class QPainter& p, const QRect& labelRect, int row, int column, bool selected) const;

    CHeaderCtrlCl& Header() { return *m_header; }
    const CHeaderCtrlCl& Header() const { return *m_header; }

    struct ColourRecord {
        int row = 0;
        int column = 0;
        QColor colour;
    };

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool findColumn(const std::list<ColourRecord>& records, int column, QColor& colour);
    static bool findCell(const std::list<ColourRecord>& records, int column, int row, QColor& colour);

    CHeaderCtrlCl* m_header = nullptr;
    int m_rowHeight = 0;
    std::list<ColourRecord> m_columnBk;
    std::list<ColourRecord> m_columnText;
    std::list<ColourRecord> m_cellBk;
    std::list<ColourRecord> m_cellText;
    QColor m_textColor = QColor(0, 0, 0);
};
