#pragma once
// Twelve-cell level lamp for one signal-level byte: nine green cells counted by
// the low four bits, then yellow, orange and red cells for the three peak bits.

#include <QColor>
#include <QRect>
#include <QWidget>

#include <array>

class CSLamp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCells = 12;

    explicit CSLamp(QWidget* parent = nullptr);

    // Measures the cells from the client area: width / 13 each, full height.
    void Layout();
    // Lights the cells of `level` and repaints only when a cell changed.
    void SetLevel(unsigned char level);
    void Clear();

    bool IsLit(int cell) const { return m_shown.at(static_cast<std::size_t>(cell)); }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    // How often SetLevel or Clear asked for a repaint.
    int RepaintRequests() const { return m_repaintRequests; }

    static QColor LitColour(int cell);
    static QColor UnlitColour() { return QColor(102, 102, 102); }
    static QColor Background() { return QColor(127, 127, 127); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawCells(QPainter& painter);

    std::array<bool, kCells> m_lit {};
    std::array<bool, kCells> m_shown {};
    bool m_changed = true;
    QRect m_client;
    QRect m_cell;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_repaintRequests = 0;
};
