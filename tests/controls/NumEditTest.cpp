// The numeric field as a window: the modified mark, what its owner hears and in
// which order, colours, and the embedded step button.
#include "CaretClick.h"
#include "controls/CBitmapSlider.h"
#include "controls/CNumEdit.h"
#include "controls/KitGlobals.h"
#include "platform/RecordingTarget.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The field's id, which its owner gets back as wParam in each notification.
constexpr int kFieldId = 4002;

// What the owner would read from the field at the moment a WM_COMMAND arrives. The -1 defaults
// mark entries that were pushed only to be counted.
struct Seen {
    QString text;
    int modifiedBefore = -1;
    int value = -1;
};

class NumEditFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctl::overrideChineseUi(0);
        // The parent widget owns the field and deletes it, so the raw pointer needs no cleanup.
        field = new CNumEdit(&parent, kFieldId);
        field->setGeometry(10, 10, 80, 20);
        field->setMessageTarget(&target);
        // The output level: 0..600 shown as value x 0.1 - 60 dB.
        field->SetRange(0, 600);
        field->SetScale(0.1);
        field->SetOffset(60.0);
        field->SetMode(23, QString());
        field->SetValue(300);
        // The handler runs inside the field's own send, which lets a test see the state in the
        // middle of a commit. Text and mark are copied before GetValue is called, so that reading
        // the value cannot change what is recorded.
        target.setHandler([this](const plat::Message& m) -> plat::LParam {
            if (m.msg == plat::WM_COMMAND) {
                Seen s;
                s.text = field->text();
                s.modifiedBefore = field->GetModified();
                s.value = field->GetValue();
                seen.push_back(s);
            }
            return 0;
        });
    }
    // TearDown also runs after a failed ASSERT, so the language override never reaches the next
    // test.
    void TearDown() override { ctl::overrideChineseUi(-1); }

    // Selecting everything first makes the keys replace the text instead of adding to it. Nothing
    // is committed: the field stays marked until it loses the focus or GetDelayValue is called.
    void type(const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // A field as a page sets it up, showing `value`.
    struct Setup {
        int mode;
        int min, max;
        double scale, offset;
        const char* suffix;
        int value;
    };
    // The value has to come last. SetRange drops the raw value to the new minimum, and SetValue
    // refuses numbers outside the current range: 1000 would be ignored while the range is still 0
    // to 600.
    void setUp(const Setup& f)
    {
        field->SetRange(f.min, f.max);
        field->SetScale(f.scale);
        field->SetOffset(f.offset);
        field->SetMode(f.mode, QString::fromLatin1(f.suffix));
        field->SetValue(f.value);
    }
    // Sends the event without moving any focus, so the commit can be tested on a window that was
    // never shown.
    void leave()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }

    QWidget parent;
    CNumEdit* field = nullptr;
    plat::RecordingTarget target;
    std::vector<Seen> seen;
};

} // namespace

// The order under test is: typing sets the mark, focus loss parses and reformats the text, the
// owner is told, and only then is the mark cleared.
TEST_F(NumEditFixture, TypingMarksTheFieldAndLeavingReformatsBeforeTheOwnerReads)
{
    EXPECT_EQ(field->text(), "-30.0dB");
    EXPECT_EQ(field->GetModified(), 0);
    type("-47.1");
    EXPECT_EQ(field->GetModified(), 1);
    // Keystrokes alone must not reach the owner, or it would act on half-typed numbers.
    EXPECT_TRUE(target.messages().empty());

    leave();
    ASSERT_EQ(seen.size(), 1u);
    // The owner's handler runs inside the send: the text is already the formatted
    // value, the mark is still set, and GetValue reads the fresh text quietly.
    EXPECT_EQ(seen[0].text, "-47.1dB");
    EXPECT_EQ(seen[0].modifiedBefore, 1);
    // The typed text is turned back into a raw value: (-47.1 + 60) / 0.1 = 129.
    EXPECT_EQ(seen[0].value, 129);
    EXPECT_EQ(field->GetModified(), 0);
    const auto m = target.last(plat::WM_COMMAND);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->wParam, static_cast<plat::WParam>(kFieldId));
    EXPECT_EQ(m->lParam, ctl::handleOf(field));
}

TEST_F(NumEditFixture, AClickNotifiesAndLeavingWithoutTypingSendsNothing)
{
    field->SetMode(0, QStringLiteral("MS"));
    field->SetRange(0, 960);
    field->SetValue(480);
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 1u);
    leave();
    // Still the one message from the click. Without the mark, focus loss has nothing to commit.
    EXPECT_EQ(target.count(plat::WM_COMMAND), 1u);
    EXPECT_EQ(field->RawValue(), 480);
}

TEST_F(NumEditFixture, ProgramSetValuesRespectTheRangeAndNeverMarkTheField)
{
    field->SetValue(601);
    // 601 is one past the maximum and is refused outright, not clamped to 600, so the old value
    // stays. The same holds for -1 at the lower end.
    EXPECT_EQ(field->RawValue(), 300);
    EXPECT_EQ(field->text(), "-30.0dB");
    field->SetValue(-1);
    EXPECT_EQ(field->RawValue(), 300);

    field->SetRange(100, 500);
    // A new range sets the value to its minimum, even though 300 lies inside 100 to 500. After the
    // refresh 100 shows as 100 x 0.1 - 60 = -50.0 dB.
    EXPECT_EQ(field->RawValue(), 100);
    EXPECT_EQ(field->text(), "-30.0dB"); // the text waits for the next refresh
    field->RefreshText();
    EXPECT_EQ(field->text(), "-50.0dB");

    // Text the program sets is not parsed by GetValue.
    field->setText(QStringLiteral("-10.0dB"));
    EXPECT_EQ(field->GetModified(), 0);
    // Only marked text is parsed. Reading "-10.0dB" would have given (-10 + 60) / 0.1 = 500; the
    // stored 100 shows that it was left alone.
    EXPECT_EQ(field->GetValue(), 100);
}

TEST_F(NumEditFixture, DelayValueRunsTheFocusLossParserAndKeepsTheMark)
{
    field->SetMode(0, QStringLiteral("MS"));
    field->SetRange(0, 960);
    field->SetValue(0);
    type("0.104");
    // 480 steps show as 10.000 ms, so one millisecond is 48 steps and 0.104 x 48 = 4.992 rounds to
    // 5. The call commits without any focus loss: the text gains its unit and the owner is told
    // once.
    EXPECT_EQ(field->GetDelayValue(), 5);
    EXPECT_EQ(field->text(), "0.104MS");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].value, 5);
}

TEST_F(NumEditFixture, OwnerReadingTheDelayDuringTheCommitGetsItOnce)
{
    field->SetMode(0, QStringLiteral("MS"));
    field->SetRange(0, 960);
    field->SetValue(0);
    int readBack = -1;
    // Replaces the fixture's handler with one that calls back into the field. The mark is still
    // set at this point, so without a guard GetDelayValue would commit again, notify again and
    // recurse.
    target.setHandler([&](const plat::Message& m) -> plat::LParam {
        if (m.msg == plat::WM_COMMAND) {
            readBack = field->GetDelayValue();
            seen.push_back({});
        }
        return 0;
    });
    type("0.104");
    leave();
    EXPECT_EQ(readBack, 5);
    EXPECT_EQ(seen.size(), 1u) << "reading the value back must not commit again";
}

// Text that gives no number ("abc" in a frequency field used to set 20 Hz) is
// refused: the field shows its value again, keeps it, and its owner hears nothing.
TEST_F(NumEditFixture, TextWithoutANumberIsRefusedAndTheValueKept)
{
    struct Case {
        Setup field;
        // An empty string here only skips the comparison with a fixed text; the text read from the
        // field must still come back unchanged.
        const char* shown;
        const char* typed; // empty: the text is deleted
    };
    const Case cases[] = {
        { { 8, 20, 20000, 0, 0, "", 1000 }, "1000Hz", "abc" },
        { { 4, 20, 20000, 0, 0, "", 1000 }, "1000", "Hz" },
        { { 23, 0, 600, 0.1, 60.0, "", 300 }, "-30.0dB", "abc" },
        { { 0, 0, 960, 0, 0, "MS", 480 }, "10.000MS", "ms" },
        { { 11, 0, 295, 0, 0, "", 100 }, "", "" },
        { { 34, 20, 200, 1.0, 20.0, "", 110 }, "180°", "-" },
    };
    for (const Case& c : cases) {
        // Each case runs twice, because a GetValue on unparsable text in mid-edit must neither
        // alter the text nor spoil the refusal that follows.
        for (bool readWhileTyping : { false, true }) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(c.field.mode) + " typed '" + c.typed + "'"
                + (readWhileTyping ? " read while typing" : ""));
            setUp(c.field);
            const QString shown = field->text();
            if (*c.shown != '\0') {
                // The degree sign takes two bytes in UTF-8, so this text cannot be read as
                // Latin-1.
                EXPECT_EQ(shown, QString::fromUtf8(c.shown));
            }
            // Drops what earlier passes recorded, so the final check for no messages speaks for
            // this pass alone.
            target.clear();
            seen.clear();
            field->selectAll();
            // Typing an empty string would send no key at all. Backspace on the selected text is a
            // real edit and sets the mark.
            if (*c.typed == '\0')
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString::fromLatin1(c.typed));
            // Without the mark, leaving the field would parse nothing and every check below would
            // pass without testing the refusal.
            ASSERT_EQ(field->GetModified(), 1);
            if (readWhileTyping) {
                // The owner reads the value while the text is still the user's.
                EXPECT_EQ(field->GetValue(), c.field.value);
                EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
            }
            leave();
            EXPECT_EQ(field->RawValue(), c.field.value);
            EXPECT_EQ(field->text(), shown);
            EXPECT_EQ(field->GetModified(), 0);
            // GetDelayValue commits a field that is still marked, so this call, followed by the
            // message check, also shows that the refusal left nothing pending.
            EXPECT_EQ(field->GetDelayValue(), c.field.value);
            EXPECT_TRUE(target.messages().empty());
        }
    }
}

TEST_F(NumEditFixture, DoubleByteCharactersCannotBeTyped)
{
    const QString before = field->text();
    field->selectAll();
    // The event is built by hand because QTest types Latin-1 characters only. Since the whole text
    // is selected, an accepted character would have replaced it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("中"));
    QApplication::sendEvent(field, &press);
    EXPECT_EQ(field->text(), before);
    EXPECT_EQ(field->GetModified(), 0);
}

TEST_F(NumEditFixture, OffWordFollowsTheLanguage)
{
    field->SetRange(0, 80);
    field->SetScale(1.0);
    field->SetOffset(120.0);
    field->SetMode(23, QStringLiteral("dBu"));
    field->SetValue(20);
    // The raw 20 stands for 20 x 1.0 - 120 = -100, and the field shows the off word in place of
    // that number.
    EXPECT_EQ(field->text(), "OFF");
    ctl::overrideChineseUi(1);
    field->UpdateOffText();
    EXPECT_EQ(field->text(), "关闭");
    ctl::overrideChineseUi(0);
    field->UpdateOffText();
    EXPECT_EQ(field->text(), "OFF");
    // Delay fields are formatted again in the new language.
    field->SetRange(0, 960);
    field->SetMode(0, QStringLiteral("MS"));
    field->SetValue(480);
    ctl::overrideChineseUi(1);
    field->UpdateOffText();
    // The unit follows the language, not the suffix given to SetMode, which is still "MS"; the
    // number stays 480 / 48 = 10.000.
    EXPECT_EQ(field->text(), "10.000毫秒");
}

namespace {
// A parent that is both a widget and an output column, which is how a field inside it can learn
// which output it belongs to.
class MixerColumn : public QWidget, public ctl::OutputColumn {
public:
    int output = 3;
    int outputChannelIndex() const override { return output; }
};
} // namespace

TEST(NumEditColours, MixerFieldsAreGreyOutsideTheCurrentOutputOnly)
{
    // Parents are declared before the fields on them, so the fields are destroyed first and no
    // parent deletes a stack object.
    MixerColumn column;
    CNumEdit mixer(&column, 2818);
    QWidget strip;
    CNumEdit sameIdElsewhere(&strip, 2818);
    CNumEdit plain(&column, 5000);

    // The column belongs to output 3, so with 0 current its mixer field turns grey. The two others
    // isolate the conditions: one has the id but no output column as parent, the other has the
    // column but a different id.
    ctl::overrideCurrentOutput(0);
    EXPECT_EQ(mixer.TextColour(), CNumEdit::greyText());
    EXPECT_EQ(sameIdElsewhere.TextColour(), QColor(Qt::white));
    EXPECT_EQ(plain.TextColour(), QColor(Qt::white));
    ctl::overrideCurrentOutput(3);
    EXPECT_EQ(mixer.TextColour(), QColor(Qt::white));

    mixer.SetHighlight(true);
    EXPECT_EQ(mixer.TextColour(), QColor(Qt::black));
    EXPECT_EQ(mixer.BackgroundColour(), CNumEdit::highlightColour());
    // With this id the highlight changes nothing: the text stays white, and the invalid colour
    // means that no background is set.
    CNumEdit threshold(&column, 28180);
    threshold.SetHighlight(true);
    EXPECT_EQ(threshold.TextColour(), QColor(Qt::white));
    EXPECT_FALSE(threshold.BackgroundColour().isValid());
    ctl::overrideCurrentOutput(-1);
}

TEST_F(NumEditFixture, StepButtonShowsTheFieldTextOnlyWhileReadOnly)
{
    field->CreateSpinButton(4016);
    field->SpinButton()->SetBitmaps(804, 805, 806, 807);
    field->SetReadOnly(true);
    EXPECT_FALSE(field->SpinButton()->isHidden());
    EXPECT_EQ(field->SpinButton()->Caption(), field->text());
    field->SetValue(400);
    // The caption must follow a value set while the button covers the field: 400 x 0.1 - 60 =
    // -20.0 dB.
    EXPECT_EQ(field->SpinButton()->Caption(), "-20.0dB");
    field->SetReadOnly(false);
    EXPECT_TRUE(field->SpinButton()->isHidden());
}

TEST_F(NumEditFixture, FocusDrivesTheBuddyFaderLook)
{
    CBitmapSlider fader(&parent, 4004);
    // The two are linked in both directions, but only the field gets focus events here; the fader
    // must take on and drop its focused look through the link.
    field->SetBuddySlider(&fader);
    fader.SetBuddyEdit(field);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &in);
    EXPECT_TRUE(field->IsHighlighted());
    EXPECT_TRUE(fader.IsFocusLook());
    leave();
    EXPECT_FALSE(field->IsHighlighted());
    EXPECT_FALSE(fader.IsFocusLook());
}

TEST_F(NumEditFixture, AFirstClickSelectsTheValueAndASecondPlacesTheCaret)
{
    QLineEdit elsewhere(&parent); // holds the focus before the click
    elsewhere.setGeometry(10, 40, 80, 20);
    parent.resize(120, 70);
    parent.show();
    parent.activateWindow();
    // Real focus changes need an active window. Without one the first click could not take the
    // focus, and the selection checks would mean nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    elsewhere.setFocus();
    const QPoint middle(field->width() / 2, field->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(field->selectedText(), "-30.0dB");
    // One pixel from the left edge lies before the first character, so the caret goes to position
    // 0. The field already has the focus, so this click must drop the selection instead of
    // renewing it.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, middle.y()));
    EXPECT_TRUE(field->selectedText().isEmpty());
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_EQ(target.count(plat::WM_COMMAND), 2u); // every press notifies the owner
}

namespace {

// The pages move the focus on Enter; the field reads its text when it loses it.
class EnterMovesTheFocus : public QObject {
public:
    explicit EnterMovesTheFocus(QWidget* next)
        : m_next(next)
    {
    }
    // setFocus delivers the focus loss at once, so the field has parsed or refused its text before
    // the key itself reaches it. Returning false lets the key go on to the field. The type is
    // tested first because the cast is only valid for key events.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
            m_next->setFocus(Qt::TabFocusReason);
        return false;
    }

private:
    QWidget* m_next;
};

} // namespace

// A second click in the focused field puts the caret inside the value, and "abc"
// typed there makes a number with something else in it ("28abc.85" in a Q field).
// Enter refuses it like "abc": the field shows its value again, keeps it, and its
// owner hears nothing, in every mode that reads text and in both languages.
TEST_F(NumEditFixture, MixedTextIsRefusedInEveryFieldAndMode)
{
    const Setup cases[] = {
        { 0, 0, 960, 0, 0, "MS", 480 },
        { 1, 0, 960, 0, 0, "CM", 480 },
        { 2, 0, 960, 0, 0, "INCH", 480 },
        { 3, 0, 100, 0.5, 0, "", 80 },
        { 4, 20, 20000, 0, 0, "", 1000 },
        { 5, 0, 100, 0, 0, "", 20 },
        { 6, 0, 100, 0, 0, "ms", 50 },
        { 7, 0, 100, 0.01, 0, "", 50 },
        { 8, 20, 20000, 0, 0, "", 1000 },
        { 9, 20, 20000, 0, 0, "", 1000 },
        { 10, 80, 320, 0.1, 20.0, "", 235 },
        { 11, 0, 295, 0, 0, "", 0 },
        { 13, 0, 100, 1.0, 0, "", 50 },
        { 14, 0, 1000, 0, 0, "s", 250 },
        { 15, 0, 100, 0, 0, "", 50 },
        { 16, 0, 20000, 0, 0, "", 1000 },
        { 17, 0, 20000, 0, 0, "", 1000 },
        { 18, 0, 20000, 0, 0, "", 1000 },
        { 19, 0, 960, 0, 0, "MS", 480 },
        { 20, 1, 65535, 1.0, 1.0, "", 8080 },
        { 21, 0, 1000, 0, 0, "", 250 },
        { 22, 0, 100, 0, 0, "", 25 },
        { 23, 0, 600, 0.1, 60.0, "", 300 },
        { 23, 0, 80, 1.0, 120.0, "dBu", 50 },
        { 24, 0, 600, 0.1, 30.0, "", 300 },
        { 25, 0, 66, 1.0, 60.0, "", 50 },
        { 26, 0, 120, 1.0, 120.0, "", 100 },
        { 27, 0, 100, 1.0, 0, "", 50 },
        { 28, 20, 1000, 0, 0, "", 500 },
        { 29, 5000, 20000, 0, 0, "", 10000 },
        { 30, 0, 420, 0.1, 30.0, "", 300 },
        { 32, 0, 420, 0.1, 30.0, "", 300 },
        { 33, 0, 100, 1.0, 0, "", 50 },
        { 34, 20, 200, 1.0, 20.0, "", 110 },
        { 38, 0, 100, 1.0, 100.0, "dB", 60 },
    };
    QLineEdit elsewhere(&parent);
    elsewhere.setGeometry(10, 40, 80, 20);
    parent.resize(120, 70);
    parent.show();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    EnterMovesTheFocus enter(&elsewhere);
    field->installEventFilter(&enter);
    const QPoint middle(field->width() / 2, field->height() / 2);
    for (int chinese : { 0, 1 }) {
        // The language changes before setUp formats the value, so the text each case starts from
        // is already in that language.
        ctl::overrideChineseUi(chinese);
        for (const Setup& c : cases) {
            setUp(c);
            const QString shown = field->text();
            SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " showing '" + shown.toStdString() + "'"
                + (chinese ? " in Chinese" : ""));
            // Takes the focus away from the field so that the next click is a true focus gain and
            // selects the value. It comes before the clearing, so nothing it might send is
            // counted.
            elsewhere.setFocus();
            target.clear();
            seen.clear();
            QTest::mouseClick(field, Qt::LeftButton, {}, middle); // takes the focus, selects the value
            ctltest::clickCaretTo(*field, 2); // a second click: the caret after two characters
            QTest::keyClicks(field, QStringLiteral("abc"));
            // For "-30.0dB" the text is now "-3abc0.0dB". A caret in another place would test a
            // different mixture, so a mismatch ends the test. Plain strings are compared because
            // they print readably on failure.
            ASSERT_EQ(
                field->text().toStdString(), (shown.left(2) + QStringLiteral("abc") + shown.mid(2)).toStdString());
            // Each press notifies the owner, so the count is taken after both clicks and anything
            // above it must come from Enter.
            const std::size_t clicks = target.count(plat::WM_COMMAND);
            QTest::keyClick(field, Qt::Key_Return);
            // Confirms that Enter really moved the focus, since it is the focus loss that makes
            // the field judge its text.
            ASSERT_FALSE(field->hasFocus());
            EXPECT_EQ(field->text().toStdString(), shown.toStdString());
            EXPECT_EQ(field->RawValue(), c.value);
            EXPECT_EQ(target.count(plat::WM_COMMAND), clicks) << "nothing sent after the clicks";
            EXPECT_EQ(field->GetValue(), c.value);
        }
    }
    field->removeEventFilter(&enter);
}
