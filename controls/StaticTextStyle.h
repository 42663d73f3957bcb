#pragma once
// The static-text style bits that decide how a label lays out its text, and their
// translation to Qt's text flags. Labels keep the style word of their template.

#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace sstyle {

constexpr unsigned SS_CENTER = 0x1;
constexpr unsigned SS_RIGHT = 0x2;
constexpr unsigned SS_NOPREFIX = 0x80;
constexpr unsigned SS_NOTIFY = 0x100;
constexpr unsigned SS_CENTERIMAGE = 0x200;
constexpr unsigned SS_ENDELLIPSIS = 0x4000;
constexpr unsigned SS_PATHELLIPSIS = 0x8000;
constexpr unsigned SS_WORDELLIPSIS = 0xC000;
constexpr unsigned kEllipsisMask = 0xC000;
// Styles that rule out word wrapping: centre-image, the ellipses and the
// low-bit types that are not plain text.
constexpr unsigned kNoWordBreakMask = 0xC20C;

enum class Ellipsis { None, End, Word, Path };

struct TextLayout {
    int flags = 0; // Qt::AlignmentFlag | Qt::TextFlag
    Ellipsis ellipsis = Ellipsis::None;
};

inline TextLayout layoutFor(unsigned style)
{
    TextLayout t;
    int h = Qt::AlignLeft;
    if (style & SS_RIGHT)
        h = Qt::AlignRight;
    if (style & SS_CENTER)
        h = Qt::AlignHCenter;
    t.flags = h;
    if (style & SS_CENTERIMAGE)
        t.flags |= Qt::AlignVCenter | Qt::TextSingleLine;
    else
        t.flags |= Qt::AlignTop;
    if (!(style & SS_NOPREFIX))
        t.flags |= Qt::TextShowMnemonic;
    const unsigned ell = style & kEllipsisMask;
    if (ell == SS_WORDELLIPSIS)
        t.ellipsis = Ellipsis::Word;
    else if (ell == SS_ENDELLIPSIS)
        t.ellipsis = Ellipsis::End;
    else if (ell == SS_PATHELLIPSIS)
        t.ellipsis = Ellipsis::Path;
    if (!(style & kNoWordBreakMask))
        t.flags |= Qt::TextWordWrap;
    return t;
}

// The text as it is drawn into `rect`: shortened with an ellipsis when the style
// asks for one and it does not fit.
inline QString shownText(const QString& text, const TextLayout& layout, const QFontMetrics& fm, const QRect& rect)
{
    switch (layout.ellipsis) {
    case Ellipsis::None:
        return text;
    case Ellipsis::End:
    case Ellipsis::Word:
        return fm.elidedText(text, Qt::ElideRight, rect.width());
    case Ellipsis::Path:
        return fm.elidedText(text, Qt::ElideMiddle, rect.width());
    }
    return text;
}

} // namespace sstyle
