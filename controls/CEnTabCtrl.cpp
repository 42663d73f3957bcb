/*
 * Paints tabs in shades that depend on the shared look flags and on whether a tab is selected.
 * DrawItem fills a tab and writes its text, DrawItemBorder adds the edges and DrawMainBorder draws
 * a raised frame, each deriving its shades from GetTabColor. DrawItem also records the tab it
 * paints, and GetTabColor reads that record to recognise the spacer, so the record must be set
 * before the colour is asked for.
 */
#include "controls/CEnTabCtrl.h"

#include "controls/SkinFont.h"
#include "controls/SystemColours.h"

#include <QPainter>

#include <algorithm>

int g_tabLookFlags = 0;

namespace {

int g_screenDepth = 32;

constexpr int kFontHeight = 20;
constexpr int kMaxTabText = 99;
constexpr int kImageWidth = 19; // image of the tab plus its gap
constexpr int kEllipsisHeight = 20;
const QColor kBackTabColour(127, 168, 222);
const QColor kSpacerColour(227, 228, 238);

// Integer blend for one gradient row: from 200 to 100 over a height of 20, row 10 gives 150.
// Height must not be zero; the caller's loop does not run for an empty height.
int lerp(int from, int to, int y, int height)
{
    return from + (to - from) * y / height;
}

} // namespace

CEnTabCtrl::CEnTabCtrl(QWidget* parent)
    : CBaseTabCtrl(kStyleSystem, parent)
{
    // The face the control asks for does not exist; the system gives the Swiss
    // family's standard face, which is Arial.
    m_font = skinfont::make(QStringLiteral("Arial"), kFontHeight, 400);
    // The flags are read here once, so owner drawing is switched on only for controls built after
    // EnableCustomLook has set them.
    if (g_tabLookFlags)
        SetOwnerDrawFixed(true);
}

void CEnTabCtrl::EnableCustomLook(bool enable, int flags)
{
    // Only stores the flags; nothing is repainted here.
    g_tabLookFlags = enable ? flags : 0;
}

void CEnTabCtrl::SetScreenDepth(int bits)
{
    g_screenDepth = bits;
}

QColor CEnTabCtrl::DarkenColor(const QColor& colour, float factor)
{
    // The clamp keeps a factor above 1 from brightening. Fractions are cut off: 168 at 0.9 becomes
    // 151.
    factor = std::clamp(factor, 0.0f, 1.0f);
    return QColor(static_cast<int>(colour.red() * factor), static_cast<int>(colour.green() * factor),
        static_cast<int>(colour.blue() * factor));
}

QColor CEnTabCtrl::LightenColor(const QColor& colour, float factor)
{
    // A factor below 1 leaves the colour unchanged, and a channel stops at 255: 200 at 1.5 would
    // be 300. A zero channel stays zero whatever the factor.
    factor = std::max(factor, 1.0f);
    auto up = [factor](int c) { return std::min(static_cast<int>(c * factor), 255); };
    return QColor(up(colour.red()), up(colour.green()), up(colour.blue()));
}

QSize CEnTabCtrl::GetEllipsisTextExtent(QString& text, const QFontMetrics& fm, int width)
{
    text = fm.elidedText(text, Qt::ElideRight, width);
    return QSize(fm.horizontalAdvance(text), std::min(fm.height(), kEllipsisHeight));
}

QColor CEnTabCtrl::GetTabColor(bool selected)
{
    const QColor face = sysc::buttonFace();
    const bool colour = g_tabLookFlags & ETC_COLOR;
    if (selected && (g_tabLookFlags & ETC_SELECTION))
        return colour ? LightenColor(QColor(0, 0, 0), 1.9f) : LightenColor(face, 1.4f);
    if (selected)
        return face;
    // An unselected tab gets its own shade when back tabs are asked for or the look is not flat;
    // otherwise it takes the background colour and blends in.
    if ((g_tabLookFlags & ETC_BACKTABS) || !(g_tabLookFlags & ETC_FLAT)) {
        if (colour)
            return m_tabBeingDrawn == kSpacerTab ? kSpacerColour : DarkenColor(kBackTabColour, 0.9f);
        return DarkenColor(face, 0.9f);
    }
    return BkgndColor();
}

QColor CEnTabCtrl::GetTabTextColor(bool selected)
{
    return selected ? DarkenColor(QColor(255, 0, 0), 0.9f) : DarkenColor(QColor(255, 255, 255), 0.9f);
}

void CEnTabCtrl::DrawItem(const TabDrawItem& item)
{
    QPainter& p = *item.painter;
    const bool selected = item.selected;
    // Must come before GetTabColor, which looks at this index for the spacer colour.
    m_tabBeingDrawn = item.item;
    const QColor t = GetTabColor(selected);

    QRect r = item.rect.adjusted(0, 0, 0, selected ? -1 : 2);
    if ((g_tabLookFlags & ETC_GRADIENT) && g_screenDepth > 15) {
        QColor e;
        if (selected)
            e = sysc::buttonFace();
        else {
            const QColor bk = (g_tabLookFlags & ETC_COLOR) ? BkgndColor() : sysc::buttonFace();
            e = DarkenColor(bk, 0.7f);
        }
        const int height = r.height();
        // Bands are two rows high. The first has exactly the tab colour, and the last stops short
        // of the end colour: with height 20 it starts at row 18, nine tenths of the way.
        for (int y = 0; y < height; y += 2) {
            const QColor band(lerp(t.red(), e.red(), y, height), lerp(t.green(), e.green(), y, height),
                lerp(t.blue(), e.blue(), y, height));
            p.fillRect(QRect(r.left(), r.top() + y, r.width(), 2), band);
        }
    } else {
        p.fillRect(r, t);
    }

    r.adjust(3, selected ? 4 : 3, 0, 0);
    QString text = GetItemText(item.item).left(kMaxTabText);
    // With the 3 pixels taken on the left above, this centres the text between equal margins.
    r.adjust(0, 0, -3, 0);
    p.save();
    p.setFont(m_font);
    const QFontMetrics fm(m_font);
    // Called for its effect on the text, which it shortens in place; the returned size is not
    // needed.
    GetEllipsisTextExtent(text, fm, r.width());
    p.setPen(GetTabTextColor(selected));
    p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    p.restore();
}

void CEnTabCtrl::DrawItemBorder(const TabDrawItem& item)
{
    QPainter& p = *item.painter;
    const bool selected = item.selected;
    const QColor t = GetTabColor(selected);
    const QColor light = LightenColor(t, 1.5f);
    const QColor dark = DarkenColor(t, 0.75f);
    QRect r = item.rect;

    // Without back tabs an unselected tab gets only dark dividers, and the left one lies in the 6
    // pixels before the tab's own rectangle.
    if (!selected && !(g_tabLookFlags & ETC_BACKTABS)) {
        p.fillRect(QRect(r.left() - 6, r.top(), 6, r.height()), dark);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
        return;
    }
    r.adjust(0, 0, 0, selected ? -1 : 1);
    const int index = item.item;
    if (index == kSpacerTab)
        return;
    // Edges depend on the tab's position: 0 and 4 are dark on all three sides, 9 has light left
    // and top edges and no right one, and the others are light on the left and top and dark on the
    // right.
    if (index == 0 || index == 4) {
        p.fillRect(QRect(r.left(), r.top(), 4, r.height()), dark);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), dark);
        p.fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), dark);
    } else if (index == 9) {
        p.fillRect(QRect(r.left(), r.top(), 3, r.height()), light);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    } else {
        p.fillRect(QRect(r.left(), r.top(), 4, r.height()), light);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
        p.fillRect(QRect(r.right() - 3, r.top(), 4, r.height()), dark);
    }
}

void CEnTabCtrl::DrawMainBorder(const TabDrawItem& item)
{
    QPainter& p = *item.painter;
    const QColor t = GetTabColor(false);
    const QRect r = item.rect;
    // A 3-D rectangle: light top and left, dark bottom and right.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), LightenColor(t, 1.5f));
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), LightenColor(t, 1.5f));
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), DarkenColor(t, 0.75f));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), DarkenColor(t, 0.75f));
}
