// The fill of selected cells: the grid's highlight colour, chosen by the dialog,
// on the cells a real click selected.

#include "GridTestSupport.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage grabGrid(PresetList& p)
{
    GridWindow* w = p.grid.GetWindow();
    w->viewport()->repaint();
    return w->viewport()->grab().toImage();
}

// A pixel of the cell's fill: inside the cell, away from its text.
QPoint fillPoint(PresetList& p, int row, int col)
{
    QRect r;
    p.grid.GetCellRect(row, col, &r);
    return QPoint(r.left() + 3, r.top() + 3);
}

} // namespace

TEST(GridHighlight, ClickedRowIsFilledWithTheChosenColour)
{
    struct Case {
        const char* name;
        bool set;
        QColor expected;
    };
    const Case cases[] = {
        { "default system highlight", false, QColor(0, 120, 215) },
        { "preset dialog colour", true, QColor(51, 153, 255) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetList p;
        if (c.set)
            p.grid.SetHighlightColour(grid::RGB(51, 153, 255));
        GridWindow* w = p.grid.GetWindow();
        QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, p.centre(4, 1));
        pumpEvents();
        ASSERT_EQ(p.grid.GetFocusCell().row, 4);
        const QImage img = grabGrid(p);
        EXPECT_EQ(img.pixelColor(fillPoint(p, 4, 1)), c.expected);
        // The row selected before the click is plain again, the fixed column is not
        // highlighted.
        EXPECT_EQ(img.pixelColor(fillPoint(p, 1, 1)), QColor(255, 255, 255));
        EXPECT_NE(img.pixelColor(fillPoint(p, 4, 0)), c.expected);
        // The selected text stays readable: white on the fill.
        bool whiteText = false;
        QRect cell;
        p.grid.GetCellRect(4, 1, &cell);
        for (int x = cell.left() + 2; x < cell.right() - 2 && !whiteText; ++x)
            for (int y = cell.top() + 2; y < cell.bottom() - 2 && !whiteText; ++y)
                whiteText = img.pixelColor(x, y) == QColor(255, 255, 255);
        EXPECT_TRUE(whiteText);
        if (c.set) {
            QDir().mkpath(QStringLiteral("test-output/grid"));
            img.save(QStringLiteral("test-output/grid/highlight.png"));
        }
    }
}
