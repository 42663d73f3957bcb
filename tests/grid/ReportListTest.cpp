// The owner-drawn report list: colour records and their order, the painted cells
// and header gradient, header height scale, row height, and the swallowed keys.

#include "grid/CListCtrlCl.h"
#include "grid/ListCtrlFormat.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Exercises the report list through a real widget. The fixture builds three columns and twenty
// rows; a test then sets colours, header or row height and checks either the values the list
// resolves or the pixels it paints. ResolveCellLook gives a cell's colours without painting, while
// cellPixel shows the list and reads a grabbed image, so precedence and painting are checked
// apart. The gradient test needs no fixture, because it only calls static functions.
const QColor kRed(200, 0, 0);
const QColor kGreen(0, 160, 0);
const QColor kBlue(0, 0, 220);
const QColor kGrey(90, 90, 90);

class ReportList : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.resize(400, 300);
        list.InsertColumn(0, QStringLiteral("Name"), listfmt::LVCFMT_LEFT, 120);
        list.InsertColumn(1, QStringLiteral("Value"), listfmt::LVCFMT_CENTER, 100);
        list.InsertColumn(2, QStringLiteral("Unit"), listfmt::LVCFMT_RIGHT, 100);
        // Text goes into columns 0 and 1 only, so column 2 stays blank in all twenty rows.
        for (int r = 0; r < 20; ++r) {
            list.InsertItem(r, QStringLiteral("row%1").arg(r));
            list.SetItemText(r, 1, QString::number(r));
        }
    }

    // Showing the list and running the event loop settles the layout before visualRect is asked.
    // That rectangle is in viewport coordinates, so the viewport is grabbed and not the whole
    // widget. The row must be scrolled into view, or the point falls outside the image.
    QColor cellPixel(int row, int column)
    {
        list.show();
        QApplication::processEvents();
        const QRect rect = list.visualRect(list.model()->index(row, column));
        const QImage img = list.viewport()->grab().toImage();
        // Bottom-right corner of the cell: clear of the text.
        return img.pixelColor(rect.right() - 2, rect.bottom() - 1);
    }

    CListCtrlCl list;
};

TEST_F(ReportList, CellColoursFollowRecordOrderAndPrecedence)
{
    const QColor base = list.palette().color(QPalette::Base);
    auto look = list.ResolveCellLook(3, 1, false);
    EXPECT_EQ(look.background, base);
    EXPECT_EQ(look.text, QColor(0, 0, 0));

    list.SetColumnBkColor(1, kRed);
    list.SetColumnBkColor(1, kGreen); // the first record for a column wins
    list.SetTextColor(kGrey);
    EXPECT_EQ(list.ResolveCellLook(3, 1, false).background, kRed);
    // Column 1 has no text record yet, so the list-wide grey applies.
    EXPECT_EQ(list.ResolveCellLook(3, 1, false).text, kGrey);
    EXPECT_EQ(list.ResolveCellLook(3, 0, false).background, base);

    // The setters take column then row, the reverse of ResolveCellLook, so (1, 3) here and (3, 1)
    // there are the same cell.
    list.SetOnlyCellBkColor(1, 3, kBlue);
    list.SetColumnTextColor(1, kGreen);
    list.SetOnlyCellTextColor(1, 3, kRed);
    look = list.ResolveCellLook(3, 1, false);
    EXPECT_EQ(look.background, kBlue); // cell over column over list
    EXPECT_EQ(look.text, kRed);
    EXPECT_EQ(list.ResolveCellLook(4, 1, false).text, kGreen);

    // Selected: the highlight fills, the text keeps its configured colour.
    look = list.ResolveCellLook(3, 1, true);
    EXPECT_EQ(look.background, list.palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(look.text, kRed);

    // Only one cell keeps a background record.
    list.SetOnlyCellBkColor(2, 5, kGreen);
    QColor c;
    // The getter looks at cell records only: column 1 still has its red column record, yet the
    // answer is false.
    EXPECT_FALSE(list.GetCellBkColor(1, 3, c));
    ASSERT_TRUE(list.GetCellBkColor(2, 5, c));
    EXPECT_EQ(c, kGreen);

    // A row record covers every column the header has.
    list.SetRowBkColor(7, kGrey);
    for (int col = 0; col < 3; ++col)
        EXPECT_TRUE(list.GetCellBkColor(col, 7, c)) << col;
}

TEST_F(ReportList, PaintedCellsShowTheirColours)
{
    list.SetColumnBkColor(2, kGreen);
    list.SetOnlyCellBkColor(1, 2, kBlue);
    // Row 2 holds three cases side by side: a cell record, a column record and no record, which
    // falls back to the palette.
    EXPECT_EQ(cellPixel(2, 1), kBlue);
    EXPECT_EQ(cellPixel(2, 2), kGreen);
    EXPECT_EQ(cellPixel(2, 0), list.palette().color(QPalette::Base));
}

TEST_F(ReportList, ColumnsKeepHeadingsAndAlignmentCodes)
{
    // One digit per column in insertion order: left is 0, centre 1, right 2.
    EXPECT_EQ(list.Header().m_alignCodes, QStringLiteral("012"));
    EXPECT_EQ(list.Header().m_headings, (QStringList { "Name", "Value", "Unit" }));
    list.InsertColumn(3, QStringLiteral("Odd"), 3, 50); // not a known format: centred
    EXPECT_EQ(list.Header().m_alignCodes, QStringLiteral("0121"));
    EXPECT_TRUE(list.ClearColumnNames());
    EXPECT_TRUE(list.Header().m_headings.isEmpty());
    // Clearing drops the heading texts only; all four alignment codes stay.
    EXPECT_EQ(list.Header().m_alignCodes.size(), 4);
    EXPECT_EQ(list.Header().sectionResizeMode(0), QHeaderView::Fixed);
}

TEST(ReportHeader, GradientDropsByTheStepAndStopsAtZero)
{
    EXPECT_EQ(CHeaderCtrlCl::GradientColour(180, 179, 179, 3, 0), QColor(180, 179, 179));
    // Each channel loses step times line: 3 x 19 = 57, so 180 becomes 123 and 179 becomes 122.
    EXPECT_EQ(CHeaderCtrlCl::GradientColour(180, 179, 179, 3, 19), QColor(123, 122, 122));
    EXPECT_EQ(CHeaderCtrlCl::GradientColour(10, 5, 200, 3, 4), QColor(0, 0, 188));
    EXPECT_EQ(CHeaderCtrlCl::ScaledHeight(20, 1.5f), 30);
    // 20 x 1.49 is 29.8, which is cut to 29 and not rounded up.
    EXPECT_EQ(CHeaderCtrlCl::ScaledHeight(20, 1.49f), 29);
    EXPECT_EQ(CHeaderCtrlCl::ScaledHeight(20, 1.0f), 20);
}

TEST_F(ReportList, HeaderPaintsTheGradientAndScalesItsHeight)
{
    // The unscaled height depends on font and style, so it is measured and not written as a
    // number.
    const int base = list.Header().sizeHint().height();
    list.SetHeaderHeight(1.5f);
    EXPECT_EQ(list.Header().sizeHint().height(), int(float(base) * 1.5f));
    list.SetHeaderBkColor(200, 100, 50, 2);
    list.show();
    QApplication::processEvents();
    const QImage img = list.Header().viewport()->grab().toImage();
    EXPECT_EQ(img.pixelColor(60, 0), QColor(200, 100, 50));
    EXPECT_EQ(img.pixelColor(60, 5), QColor(190, 90, 40));
    // The strip right of the last column too.
    EXPECT_EQ(img.pixelColor(img.width() - 3, 5), QColor(190, 90, 40));
}

TEST_F(ReportList, RowHeightSetsEveryRow)
{
    list.show();
    QApplication::processEvents();
    const int own = list.visualItemRect(list.topLevelItem(0)).height();
    EXPECT_GT(own, 0);
    list.SetRowHeight(25);
    QApplication::processEvents();
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(0)).height(), 25);
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(5)).height(), 25);
    // Zero is no height of its own: it gives the rows back the height measured at the start.
    list.SetRowHeight(0);
    QApplication::processEvents();
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(0)).height(), own);
}

TEST_F(ReportList, NavigationKeysExceptPageUpDoNothing)
{
    list.show();
    QApplication::processEvents();
    // Row 10 has neighbours on both sides, so a move up or down would show.
    list.setCurrentItem(list.topLevelItem(10));
    for (int key : { Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Right,
             Qt::Key_Delete, Qt::Key_Tab }) {
        QTest::keyClick(&list, Qt::Key(key));
        EXPECT_EQ(list.indexOfTopLevelItem(list.currentItem()), 10) << key;
    }
    EXPECT_EQ(list.GetItemCount(), 20);
    QTest::keyClick(&list, Qt::Key_PageUp);
    // How far a page reaches depends on the row height, so only the direction is checked.
    EXPECT_LT(list.indexOfTopLevelItem(list.currentItem()), 10);
}

} // namespace
