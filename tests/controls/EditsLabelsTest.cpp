// Name and password fields; text labels and the group box.
#include "controls/CChEnEdit.h"
#include "controls/CFontStatic.h"
#include "controls/CMuteStatic.h"
#include "controls/CPassWordEdit.h"
#include "controls/CSxGroupBox.h"
#include "controls/CTransparentStatic.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Sends each character as the text of a key event with key code 0, so a field sees only the text.
// This allows characters that have no key of their own, such as Chinese ones.
void typeText(QWidget* w, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        // A key carries a whole character, a surrogate pair included.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        // Skips the second half of a pair. In "A", emoji, "B" the emoji sits at 1 and 2: i goes
        // from 1 to 2 here and the loop moves it on to 3, the "B".
        i += n - 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
        QApplication::sendEvent(w, &release);
    }
}

// Goes through the clipboard and the key shortcut, so the field handles it as it would a user's
// paste. The previous clipboard content is lost.
void paste(QWidget* w, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// Draws the widget without showing it. The white fill matters because a new QImage has undefined
// pixels.
QImage render(QWidget& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w.render(&img);
    return img;
}

// A parent that paints a plain colour, to see what labels leave on it.
class Backdrop : public QWidget {
public:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(20, 40, 60)); }
};

// The match is exact, so even a slightly blended edge pixel counts. bottom() and right() of a
// QRect are the last row and column inside it, hence the <= in the loops.
int pixelsNotColour(const QImage& img, const QRect& area, const QColor& colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) != colour)
                ++n;
    return n;
}

} // namespace

TEST(ChEnEdit, DoubleByteCharactersStartOnEvenBytes)
{
    struct Case {
        const char* typed;
        const char* expected;
        int bytes;
    };
    // In GBK an ASCII letter takes one byte and a Chinese character two. In the first case the
    // character would start at byte 1, so a blank goes in: 1 + 1 + 2 = 4. In the fourth the second
    // one would start at byte 3, and the blank moves it to 4, which makes 6 in all.
    const Case cases[] = {
        { "A中", "A 中", 4 },
        { "AB中", "AB中", 4 },
        { "中文", "中文", 4 },
        { "中A文", "中A 文", 6 },
        { "abc", "abc", 3 },
    };
    for (const Case& c : cases) {
        CChEnEdit edit;
        edit.SetDbcsAlign(1);
        typeText(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit.text().toStdString(), c.expected) << c.typed;
        EXPECT_EQ(CChEnEdit::GbkLength(edit.text()), c.bytes) << c.typed;
    }
}

TEST(ChEnEdit, RefusesWhatGbkCannotHoldAndWhatDoesNotFit)
{
    CChEnEdit edit;
    edit.SetDbcsAlign(1);
    typeText(&edit,
        QString::fromUtf8("A\xF0\x9F\x98\x80"
                          "B")); // an emoji between two letters
    EXPECT_EQ(edit.text(), QStringLiteral("AB"));

    CChEnEdit off;
    off.SetDbcsAlign(0);
    typeText(&off, QString::fromUtf8("x中y"));
    EXPECT_EQ(off.text(), QStringLiteral("xy")) << "without alignment no double-byte character goes in";

    CChEnEdit limited;
    limited.SetDbcsAlign(1);
    // The twelve letters fill 12 bytes, an even number, so no blank is needed. The Chinese
    // character would bring it to 14 and is refused, while "M" still fits as byte 13.
    limited.SetByteLimit(13);
    typeText(&limited, QStringLiteral("ABCDEFGHIJKL"));
    typeText(&limited, QString::fromUtf8("中"));
    EXPECT_EQ(limited.text(), QStringLiteral("ABCDEFGHIJKL")) << "a character that does not fit whole stays out";
    typeText(&limited, QStringLiteral("M"));
    EXPECT_EQ(CChEnEdit::GbkLength(limited.text()), 13);

    CChEnEdit pasted;
    pasted.SetDbcsAlign(1);
    // The blank is inserted and the emoji dropped within one paste; the rest of the text still
    // goes in.
    paste(&pasted, QString::fromUtf8("A中\xF0\x9F\x98\x80"));
    EXPECT_EQ(pasted.text().toStdString(), "A 中") << "pasting follows the same rules";

    // Negative numbers need their own check because in C++ the remainder of -3 divided by 2 is -1,
    // not 1, so a test for 1 would miss it.
    EXPECT_TRUE(CChEnEdit::IsEven(-4));
    EXPECT_FALSE(CChEnEdit::IsEven(-3));
}

TEST(PassWordEdit, OnlyLettersAndDigits)
{
    CPassWordEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("ab-12 C"));
    EXPECT_EQ(edit.text(), QStringLiteral("ab12C"));
    // Backspace is neither letter nor digit, yet the filter has to let it through to the editing.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("ab12"));
    // An accented letter is refused along with the Chinese one, so being a letter in Unicode is
    // not enough.
    typeText(&edit, QString::fromUtf8("中é9"));
    EXPECT_EQ(edit.text(), QStringLiteral("ab129"));
    // Pasted text is filtered character by character, not refused as a whole: "x!y 2;" leaves
    // "xy2", added at the end.
    paste(&edit, QStringLiteral("x!y 2;"));
    EXPECT_EQ(edit.text(), QStringLiteral("ab129xy2"));
}

TEST(FontStatic, TextStyleWithTheSameColourChangesNothingVisible)
{
    CFontStatic label;
    label.SetTextStyle(QStringLiteral("Gain"), 14, QColor(0, 0, 0), 0x40);
    EXPECT_TRUE(label.IsCentred()) << "same colour as the default: no restyling";
    // The colour differs from the current one, so this time the style word takes effect.
    label.SetTextStyle(QStringLiteral("Gain"), 20, QColor(1, 2, 3), 0x21);
    EXPECT_TRUE(label.IsCentred());
    EXPECT_FALSE(label.IsBold());
    EXPECT_EQ(label.TextFlags() & (Qt::AlignHCenter | Qt::TextSingleLine), Qt::AlignHCenter | Qt::TextSingleLine);
    // The same colour again: height and text are taken over, but the 0x40 in the style word is
    // ignored and the label stays centred.
    label.SetTextStyle(QStringLiteral("Other"), 30, QColor(1, 2, 3), 0x40);
    EXPECT_TRUE(label.IsCentred()) << "colour unchanged: the style word is not applied";
    EXPECT_EQ(label.FontHeight(), 30);
    EXPECT_EQ(label.StoredText(), QStringLiteral("Other"));
    EXPECT_TRUE(label.GetWindowText().isEmpty()) << "the shown text is the window text";
    // A new colour once more, so the style word counts and the alignment changes to the right.
    label.SetTextStyle(QStringLiteral("x"), 14, QColor(9, 9, 9), 0x80);
    EXPECT_TRUE(label.IsRight());
}

TEST(FontStatic, BlinkAndStop)
{
    CFontStatic label;
    label.SetTextColor(QColor(10, 20, 30));
    label.StartBlink();
    // Blinking begins with red at once, before any timer step.
    EXPECT_EQ(label.CurrentTextColour(), QColor(255, 0, 0));
    // Called by hand, so the test does not wait for the timer.
    label.OnTimer();
    EXPECT_EQ(label.CurrentTextColour(), QColor(250, 250, 250));
    label.StopBlink();
    EXPECT_FALSE(label.IsBlinking());
    // The label's own colour has to survive the blinking, which only covers it for a while.
    EXPECT_EQ(label.CurrentTextColour(), QColor(10, 20, 30));
}

TEST(TransparentStatic, TextChangesLeaveNoTrace)
{
    Backdrop parent;
    parent.resize(200, 40);
    CTransparentStatic label(&parent);
    label.setGeometry(0, 0, 200, 40);
    label.SetTextColor(Qt::white);
    label.SetText(QStringLiteral("A much longer old text"));
    // Taken after the first text is set, so the comparison shows only what the repeated call adds.
    const int changes = label.WindowTextChanges();
    label.SetText(QStringLiteral("A much longer old text"));
    EXPECT_EQ(label.WindowTextChanges(), changes) << "the remembered text is not set again";
    label.SetText(QStringLiteral("Hi"));
    const QImage img = render(parent);
    // The old text was long enough to reach into this strip, x from 60 to 199, and "Hi" is not.
    // Any pixel that differs from the backdrop is left over from it.
    EXPECT_EQ(pixelsNotColour(img, QRect(60, 0, 140, 40), QColor(20, 40, 60)), 0);
    // Makes sure that the new text was drawn at all; without this an empty label would pass the
    // check above.
    EXPECT_GT(pixelsNotColour(img, QRect(0, 0, 30, 40), QColor(20, 40, 60)), 0);
}

TEST(MuteStatic, StatesShowTheirTextsAndColours)
{
    CMuteStatic mute;
    mute.resize(40, 20);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("On"));
    EXPECT_EQ(mute.ShownBackground(), QColor(100, 105, 109));
    mute.SetState(0);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("OFF"));
    EXPECT_EQ(mute.ShownTextColour(), QColor(255, 0, 0));
    // A pixel near the corner, away from the text, so it gives the background colour.
    EXPECT_EQ(render(mute).pixelColor(1, 1), QColor(200, 201, 205));
    mute.SetTexts(QStringLiteral("Y"), QStringLiteral("N"));
    // The label is still in state 0, so this checks that the text for off is back; the one for on
    // is not looked at.
    mute.ResetTexts(3);
    EXPECT_EQ(mute.ShownText(), QStringLiteral("OFF"));
}

TEST(SxGroupBox, CaptionGapAndDisabledLook)
{
    CSxGroupBox right(nullptr, CSxGroupBox::BS_RIGHT);
    right.resize(200, 80);
    right.SetText(QStringLiteral("Firmware"), false);
    EXPECT_EQ(right.Alignment(), CSxGroupBox::kAlignRight);
    // The gap ends 8 pixels before the right edge, at 192, mirroring the 8 on the left below.
    EXPECT_EQ(right.CaptionGap().x2, 200 - 8);

    CSxGroupBox empty;
    empty.resize(200, 80);
    EXPECT_EQ(empty.CaptionGap().x1, 8);
    EXPECT_EQ(empty.CaptionGap().x1, empty.CaptionGap().x2) << "an empty caption leaves no gap";
    // A number outside the known alignments leaves the box left-aligned; likewise the unknown
    // frame style below leaves it etched.
    empty.SetAlignment(5);
    EXPECT_EQ(empty.Alignment(), CSxGroupBox::kAlignLeft);
    empty.SetFrameStyle(99);
    EXPECT_EQ(empty.FrameStyle(), CSxGroupBox::kFrameEtched);

    CSxGroupBox box;
    box.resize(200, 80);
    box.SetText(QStringLiteral("Upgrade"), false);
    box.SetTextColor(QColor(200, 0, 0));
    // Blue and green lines have no red in them, so they cannot be mistaken for the red caption in
    // the count below.
    box.SetLineColors(QColor(0, 0, 255), QColor(0, 255, 0));
    const CSxGroupBox::Gap g = box.CaptionGap();
    // A strip 12 pixels high around the line the caption sits on, from g.y - 6 to g.y + 5, and as
    // wide as the gap.
    const QRect captionArea(g.x1, g.y - 6, g.x2 - g.x1, 12);
    // Counts clearly red pixels. The limits leave room for softened letter edges, which are not
    // exactly the caption's colour.
    auto reddish = [](const QImage& img, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixelColor(x, y).red() > 120 && img.pixelColor(x, y).green() < 100)
                    ++n;
        return n;
    };
    const QImage enabled = render(box);
    EXPECT_GT(reddish(enabled, captionArea), 0);
    EXPECT_EQ(enabled.pixelColor(0, 40), QColor(0, 0, 255)) << "left line in line colour 1";
    box.setEnabled(false);
    const QImage disabled = render(box);
    EXPECT_EQ(reddish(disabled, captionArea), 0) << "a disabled box shows its caption grey, not in its colour";
    // Counts mid-grey pixels: red from 121 to 199 and blue within 9 of it, which allows for
    // softened letter edges.
    auto greyInk = [](const QImage& img, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 0 && std::abs(c.red() - 160) < 40 && std::abs(c.red() - c.blue()) < 10)
                    ++n;
            }
        return n;
    };
    // The disabled frame is grey as well, so the strip is narrowed by 2 pixels on each side to
    // keep the line ends beside the gap out of the count.
    EXPECT_GT(greyInk(disabled, captionArea.adjusted(2, 0, -2, 0)), 0) << "the caption stays readable";
    EXPECT_EQ(disabled.pixelColor(0, 40), QColor(160, 160, 160)) << "and the system shadow colour";
}

// The edges of the extended style lie around the frame: the frame narrows for the
// dialog frame, the client edge and the static edge, and the edges are painted in
// the room it leaves.
TEST(SxGroupBox, TheFrameNarrowsForTheEdgesOfTheExtendedStyle)
{
    using G = CSxGroupBox;
    struct Case {
        unsigned exStyle;
        QRect frame; // of a 200 x 80 box
        // The outermost column, halfway down. Without an edge this is the frame's own line; with
        // one it is the edge's colour.
        QColor outerPixel; // at (0, 40)
    };
    // A QRect made from two points includes both corners. With both styles the left and top insets
    // add up, 3 + 2 = 5 and 4 + 3 = 7, but the right one is 6 and not 4 + 3.
    const Case cases[] = {
        { 0, QRect(0, 0, 200, 80), QColor(0, 0, 255) },
        { G::WS_EX_DLGMODALFRAME, QRect(QPoint(3, 4), QPoint(195, 75)), QColor(227, 227, 227) },
        { G::WS_EX_CLIENTEDGE, QRect(QPoint(2, 3), QPoint(196, 76)), QColor(160, 160, 160) },
        { G::WS_EX_STATICEDGE, QRect(QPoint(1, 2), QPoint(197, 77)), QColor(160, 160, 160) },
        { G::WS_EX_DLGMODALFRAME | G::WS_EX_CLIENTEDGE, QRect(QPoint(5, 7), QPoint(193, 72)), QColor(227, 227, 227) },
    };
    for (const Case& c : cases) {
        // Adds the style number to any failure below, as the loop runs the same checks for each
        // case.
        SCOPED_TRACE(c.exStyle);
        CSxGroupBox box(nullptr, 0, c.exStyle);
        box.resize(200, 80);
        box.SetText(QStringLiteral("Upgrade"), false);
        box.SetLineColors(QColor(0, 0, 255), QColor(0, 255, 0));
        EXPECT_EQ(box.FrameRect(), c.frame);
        // The caption gap is measured from the frame and not from the widget: with the dialog
        // frame it starts at 3 + 8 = 11.
        EXPECT_EQ(box.CaptionGap().x1, c.frame.left() + 8);
        const QImage img = render(box);
        EXPECT_EQ(img.pixelColor(0, 40), c.outerPixel);
        // The etched frame: line colour 1 on the frame's left and bottom, line
        // colour 2 just inside the left one.
        EXPECT_EQ(img.pixelColor(c.frame.left(), 40), QColor(0, 0, 255));
        EXPECT_EQ(img.pixelColor(c.frame.left() + 1, 40), QColor(0, 255, 0));
        // Line colour 1 is expected one row above the frame's last row. At x = 100 the point is
        // well clear of the corners.
        EXPECT_EQ(img.pixelColor(100, c.frame.bottom() - 1), QColor(0, 0, 255));

        CSxGroupBox right(nullptr, G::BS_RIGHT, c.exStyle);
        right.resize(200, 80);
        right.SetText(QStringLiteral("Firmware"), false);
        // right() is the last column inside, so adding 1 gives the edge. For the plain box this is
        // 199 + 1 - 8 = 192, the same value as in the test above.
        EXPECT_EQ(right.CaptionGap().x2, c.frame.right() + 1 - 8);
    }
}
