#pragma once
// A report-style list in which any cell can have its own text and background
// colour, and whose columns cannot be resized by dragging the header dividers.
// The colours are kept by row and column number beside the items, so after a row
// is deleted the entries of the following rows colour the rows that move up.

#include <QColor>
#include <QTreeWidget>
#include <QVector>

struct CellColor {
    int row = -1;
    int column = -1;
    QColor text;
    QColor background;
};

class CColorListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CColorListCtrl(QWidget* parent = nullptr);
    ~CColorListCtrl() override;

    void SetCellColor(int row, int column, const QColor& text, const QColor& background);
    int SetRowColor(int row, const QColor& text, const QColor& background);
    void ClearColors();
    void DeleteAllItemsAndColors();
    bool DeleteItem(int row);

    // Helpers in the list control's own terms.
    int InsertColumn(int column, const QString& heading, int width);
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    int GetItemCount() const { return topLevelItemCount(); }

    const QVector<CellColor>& Colors() const { return m_colors; }
    // The colours a cell is drawn in: the last matching entry wins.
    CellColor ColorsOf(int row, int column) const;

private:
    QVector<CellColor> m_colors;
};
