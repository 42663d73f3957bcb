/*
 * paintEvent draws the complete header itself: it picks one font for all headings, then walks the
 * sections in visual order and lays gradient and text into each, and last fills the strip on the
 * right. Headings and alignment codes are public lists looked up by logical index; a missing entry
 * gives an empty or centred heading. HeadingFont supplies the column widths and LargestFitting
 * does the search.
 */
#include "grid/CHeaderCtrlCl.h"

#include "controls/KitGlobals.h"
#include "controls/SkinFont.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    // Column widths are fixed: the dividers cannot be dragged.
    setSectionResizeMode(QHeaderView::Fixed);
    setStretchLastSection(false);
}

// With the default red of 180 and step 3, row 10 gives 150 and row 60 gives 0, where it stays. The
// upper bound matters for a negative step, which lightens downwards.
QColor CHeaderCtrlCl::GradientColour(int red, int green, int blue, int step, int row)
{
    const auto drop = [&](int c) { return std::clamp(c - step * row, 0, 255); };
    return QColor(drop(red), drop(green), drop(blue));
}

// A height of 25 at scale 1.5 is 37.5 and becomes 37.
int CHeaderCtrlCl::ScaledHeight(int baseHeight, float scale)
{
    return static_cast<int>(static_cast<float>(baseHeight) * scale);
}

Qt::Alignment CHeaderCtrlCl::AlignmentOfCode(QChar code)
{
    if (code == QLatin1Char('0'))
        return Qt::AlignLeft;
    if (code == QLatin1Char('2'))
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

QSize CHeaderCtrlCl::sizeHint() const
{
    // The scale is applied to the base class's hint on each call, so repeated calls do not
    // compound it.
    QSize s = QHeaderView::sizeHint();
    s.setHeight(ScaledHeight(s.height(), m_heightScale));
    return s;
}

void CHeaderCtrlCl::fillGradient(QPainter& p, int left, int right, int top, int bottom) const
{
    for (int y = top; y <= bottom; ++y) {
        p.setPen(GradientColour(m_red, m_green, m_blue, m_step, y - top));
        p.drawLine(left, y, right, y);
    }
}

QFont CHeaderCtrlCl::LargestFitting(
    const std::function<QFont(int height)>& fontOf, int largest, const QStringList& headings, const QList<int>& room)
{
    // Pairs without a counterpart in the other list are not checked, and with no pairs the largest
    // font is taken at once. Size 8 is returned unmeasured, so a heading may still be wider than
    // its column.
    for (int h = largest; h > 8; --h) {
        const QFont f = fontOf(h);
        const QFontMetrics fm(f);
        bool fits = true;
        for (qsizetype i = 0; i < headings.size() && i < room.size() && fits; ++i)
            fits = fm.horizontalAdvance(headings.at(i)) <= room.at(i);
        if (fits)
            return f;
    }
    return fontOf(8);
}

QFont CHeaderCtrlCl::HeadingFont() const
{
    // The shared Arial 16, or the largest size below it at which every heading fits
    // its column: the columns' widths are fixed and a cut heading reads as another word.
    const int weight = ctl::chineseUi() ? 700 : 400;
    QList<int> room;
    // A hidden column still adds an entry, because the position in `room` must equal the logical
    // index of its heading; its unlimited room keeps it from shrinking the font. A column 50 wide
    // leaves 44 for its text.
    for (int logical = 0; logical < count() && logical < m_headings.size(); ++logical)
        room.append(isSectionHidden(logical) ? std::numeric_limits<int>::max() : sectionSize(logical) - 2 * kTextInset);
    return LargestFitting([weight](int h) { return skinfont::arial(h, weight); }, kFontHeight, m_headings, room);
}

void CHeaderCtrlCl::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int top = 0;
    const int bottom = viewport()->height() - 1;
    const QFont font = HeadingFont();
    p.setFont(font);
    const int charHeight = QFontMetrics(font).height();
    // Stays -1 when no section is visible, so the closing strip then starts at 0 and spans the
    // full width.
    int rightmost = -1;
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        const int left = sectionViewportPosition(logical);
        const int right = left + sectionSize(logical) - 1;
        if (right < left)
            continue;
        rightmost = std::max(rightmost, right);
        // The gradient starts one pixel in and leaves the section's first pixel column uncovered.
        fillGradient(p, left + 1, right, top, bottom);
        QRect r(left, top, right - left + 1, bottom - top + 1);
        const QChar code = logical < m_alignCodes.size() ? m_alignCodes.at(logical) : QLatin1Char('1');
        const Qt::Alignment a = AlignmentOfCode(code);
        if (a & Qt::AlignLeft)
            r.setLeft(r.left() + kTextInset);
        else if (a & Qt::AlignRight)
            r.setRight(r.right() - kTextInset);
        // Centres the line by moving the top edge: 24 rows and a text height of 18 give an offset
        // of 3.
        r.setTop(r.top() + (r.height() - charHeight) / 2);
        p.setPen(m_textColor);
        const QString text = logical < m_headings.size() ? m_headings.at(logical) : QString();
        p.drawText(r, int(a | Qt::AlignTop | Qt::TextSingleLine), text);
    }
    // The strip right of the last heading gets the same gradient.
    if (rightmost + 1 <= viewport()->width() - 1)
        fillGradient(p, rightmost + 1, viewport()->width() - 1, top, bottom);
}
