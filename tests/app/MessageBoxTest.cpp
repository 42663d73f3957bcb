// The program's message box: buttons, results, captions and time-outs by type and
// code in both languages, the framework road and the non-blocking notice sink.
#include "app/CMessageBox.h"
#include "app/CMsgBox.h"
#include "app/MessageBoxes.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Sets the program-wide language for one scope and puts the old value back even when a failed
// ASSERT leaves the test early. It must be made before the box whose texts depend on it.
class LanguageGuard {
public:
    explicit LanguageGuard(int chinese)
        : m_saved(g_chineseUi.load())
    {
        g_chineseUi = chinese;
    }
    ~LanguageGuard() { g_chineseUi = m_saved; }

private:
    int m_saved;
};

// Waits (at most 20 s) for the next modal message box and hands it to `act`.
void actOnNextBox(std::function<void(CMessageBox*)> act)
{
    // Kept on the heap because this function returns before the first poll. The one branch that
    // stops the timer also frees it; 2000 polls of 10 ms make the 20 seconds.
    auto* tries = new int(0);
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, act] {
        // Gives null both when nothing is modal and when the modal window is of another class;
        // either way the polling goes on.
        auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr || ++*tries > 2000) {
            // Stopped before `act` runs, because `act` may run events or arm another poll. The
            // timer is deleted later, as this code is running inside its own signal.
            poll->stop();
            poll->deleteLater();
            delete tries;
            if (box != nullptr)
                act(box);
        }
    });
    poll->start(10);
}

// Processes events until `done` holds or about two seconds pass.
bool waitFor(const std::function<bool()>& done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    // Waiting through the event loop lets timers and queued calls run; a plain sleep would hold
    // back the very thing waited for.
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more, so a condition that comes true during the last wait still counts.
    return done();
}

// The ways a box can end. Ok has a result of its own, while the other four must all give the
// case's cancelResult.
enum class Ending { Ok, Cancel, Escape, Close, Timeout };

struct ButtonCase {
    unsigned type;
    int chinese;
    bool okShown;
    bool cancelShown;
    const char* okText; // nullptr: not checked (hidden)
    const char* cancelText;
    // 0 where OK is hidden; it is never compared then.
    int okResult;
    int cancelResult; // Cancel, Esc, the close box and the time-out
};

// With OK as the only button even Esc gives IDOK, so cancelResult is not IDCANCEL everywhere. 0x34
// contains the bit of type 4, yet it shows OK and Cancel and not YES and NO: the type counts as a
// whole, icon bits included.
const ButtonCase kButtonCases[] = {
    { 0, 1, true, false, "确定", nullptr, plat::IDOK, plat::IDOK },
    { 0, 0, true, false, "OK", nullptr, plat::IDOK, plat::IDOK },
    { 1, 1, true, true, "确定", "取消", plat::IDOK, plat::IDCANCEL },
    { 1, 0, true, true, "OK", "Cancel", plat::IDOK, plat::IDCANCEL },
    { 4, 1, true, true, "是", "否", plat::IDYES, plat::IDNO },
    { 4, 0, true, true, "YES", "NO", plat::IDYES, plat::IDNO },
    { 6, 1, false, true, nullptr, "退出", 0, plat::IDCANCEL },
    { 6, 0, false, true, nullptr, "Quit", 0, plat::IDCANCEL },
    // Icon bits: both buttons with the template's texts.
    { 0x30, 1, true, true, "OK", "Cancel", plat::IDOK, plat::IDCANCEL },
    { 0x34, 0, true, true, "OK", "Cancel", plat::IDOK, plat::IDCANCEL },
};

// Shows a fresh box without a modal loop, ends it in the given way and returns its result.
int endBox(const ButtonCase& c, Ending how)
{
    // The last argument is a code that doubles as a time-out in milliseconds when positive. Only
    // the time-out ending passes 30; the others pass 0, so no timer can end the box ahead of the
    // click or key.
    CMessageBox box(QStringLiteral("text"), c.type, QStringLiteral("caption"), how == Ending::Timeout ? 30 : 0);
    box.show();
    EXPECT_TRUE(box.isVisible());
    switch (how) {
    case Ending::Ok:
        box.OkButton()->click();
        break;
    case Ending::Cancel:
        box.CancelButton()->click();
        break;
    case Ending::Escape:
        QTest::keyClick(&box, Qt::Key_Escape);
        break;
    case Ending::Close:
        box.close();
        break;
    case Ending::Timeout:
        // The outcome needs no check here: a box that is still open fails the visibility check
        // below.
        waitFor([&] { return !box.isVisible(); });
        break;
    }
    EXPECT_FALSE(box.isVisible());
    return box.Result();
}

} // namespace

TEST(MessageBox, ButtonSetsTextsAndResultsByTypeAndLanguage)
{
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " chinese " << c.chinese);
        LanguageGuard lang(c.chinese);
        {
            CMessageBox box(QStringLiteral("text"), c.type, QStringLiteral("caption"), 0);
            // isVisible() of a button is true only while its window is shown, so the box has to be
            // open before the buttons are compared.
            box.show();
            EXPECT_EQ(box.OkButton()->isVisible(), c.okShown);
            EXPECT_EQ(box.CancelButton()->isVisible(), c.cancelShown);
            if (c.okText != nullptr) {
                EXPECT_EQ(box.OkButton()->text(), u8(c.okText));
            }
            if (c.cancelText != nullptr) {
                EXPECT_EQ(box.CancelButton()->text(), u8(c.cancelText));
            }
            // A single button sits in the middle of the box, at its template height.
            QPushButton* single = !c.cancelShown ? box.OkButton() : (!c.okShown ? box.CancelButton() : nullptr);
            if (single != nullptr) {
                EXPECT_EQ(single->x(), (box.width() - single->width()) / 2);
                // When OK stands alone, the hidden Cancel button still supplies the template
                // height to compare with.
                EXPECT_EQ(single->y(), box.CancelButton()->y());
            }
            box.close();
        }
        // A hidden button has no click to test, but Esc, closing and the time-out are tried for
        // every type.
        if (c.okShown) {
            EXPECT_EQ(endBox(c, Ending::Ok), c.okResult);
        }
        if (c.cancelShown) {
            EXPECT_EQ(endBox(c, Ending::Cancel), c.cancelResult);
        }
        EXPECT_EQ(endBox(c, Ending::Escape), c.cancelResult);
        EXPECT_EQ(endBox(c, Ending::Close), c.cancelResult);
        EXPECT_EQ(endBox(c, Ending::Timeout), c.cancelResult);
    }
}

TEST(MessageBox, CaptionAndTimeOutByCode)
{
    struct Case {
        int code;
        int chinese;
        const char* caption;
        int timeoutMs;
    };
    // Codes -2 to -5 fix the caption's language whatever the program's own is: -2 gives Chinese
    // with the English interface, -3 English with the Chinese one. 2000 and 2001 follow the
    // interface. Other codes keep the given caption. Positive codes are also the time-out; zero
    // and negative ones set none.
    const Case cases[] = {
        { 0, 1, "given", 0 },
        { -2, 0, "提示", 0 },
        { -3, 1, "Prompting", 0 },
        { -4, 0, "警告", 0 },
        { -5, 1, "Warning", 0 },
        { 2000, 1, "提示", 2000 },
        { 2000, 0, "Prompting", 2000 },
        { 2001, 1, "警告", 2001 },
        { 2001, 0, "Warning", 2001 },
        { 5000, 1, "given", 5000 },
        { 1, 0, "given", 1 },
        { -1, 0, "given", 0 },
        { -100, 1, "given", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        LanguageGuard lang(c.chinese);
        CMessageBox box(QStringLiteral("text"), plat::MB_OK, QStringLiteral("given"), c.code);
        // Called directly, so caption and time-out can be read without showing the box or letting
        // its timer run out.
        box.OnInitDialog();
        EXPECT_EQ(box.windowTitle(), u8(c.caption));
        EXPECT_EQ(box.TimeoutMs(), c.timeoutMs);
        EXPECT_EQ(box.TextStatic()->text(), QStringLiteral("text"));
        EXPECT_TRUE(box.TextStatic()->alignment() & Qt::AlignHCenter);
    }
}

TEST(MessageBox, TimerEndsTheBoxWithTheCancelResult)
{
    LanguageGuard lang(0);
    // The two-second prompt box: its timer's expiry gives what Esc would.
    CMessageBox okBox(QStringLiteral("saved"), plat::MB_OK, QStringLiteral("x"), plat::kCodePromptTimed);
    okBox.show();
    EXPECT_EQ(okBox.windowTitle(), QStringLiteral("Prompting"));
    EXPECT_EQ(okBox.TimeoutMs(), 2000);
    // Calling the handler by hand stands in for the expiry and spares the test the two seconds.
    okBox.OnTimer(CMessageBox::kTimerId);
    EXPECT_FALSE(okBox.isVisible());
    EXPECT_EQ(okBox.Result(), plat::IDOK);

    // An unanswered question is answered No, through a real modal run.
    CMessageBox question(QStringLiteral("overwrite?"), plat::MB_YESNO, QStringLiteral("x"), 40);
    QElapsedTimer t;
    t.start();
    question.DoModal();
    EXPECT_EQ(question.Result(), plat::IDNO);
    // The lower bound sits below the 40 ms asked for because a coarse timer may fire a little
    // early; the wide upper bound leaves room for a slow machine.
    EXPECT_GE(t.elapsed(), 30);
    EXPECT_LT(t.elapsed(), 1500);

    // Another timer id is not the box's time-out.
    CMessageBox other(QStringLiteral("x"), plat::MB_YESNO, QStringLiteral("x"), 0);
    other.show();
    // The box was made with code 0 and has no time-out of its own; an id that is not its own must
    // leave it open and still answerable.
    other.OnTimer(CMsgBox::kTimerId);
    EXPECT_TRUE(other.isVisible());
    other.OkButton()->click();
    EXPECT_EQ(other.Result(), plat::IDYES);
}

TEST(MessageBox, ArmedLaterTakesTheApplicationTitle)
{
    LanguageGuard lang(1);
    CMessageBox box;
    box.SetMessage(QStringLiteral("later"), plat::MB_OKCANCEL, 123, 0);
    box.show();
    // This road takes no caption, so with code 0 the application's title is used.
    EXPECT_EQ(box.windowTitle(), u8(g_appTitle));
    EXPECT_EQ(box.TextStatic()->text(), QStringLiteral("later"));
    EXPECT_EQ(box.CancelButton()->text(), u8("取消"));
    box.close();
}

TEST(MessageBox, FrameworkRoadReturnsTheBoxResultNotTheEndCode)
{
    LanguageGuard lang(0);
    // No ends the dialog as rejected; the caller still reads IDNO.
    actOnNextBox([](CMessageBox* box) {
        // Runs from the poll timer inside the box's own event loop. It has to be armed before the
        // call that opens the box, since that call returns only once the box is closed.
        EXPECT_EQ(box->windowTitle(), u8(g_appTitle));
        box->CancelButton()->click();
    });
    EXPECT_EQ(DoMessageBox(QStringLiteral("delete?"), plat::MB_YESNO, 0), plat::IDNO);

    // ShowMessageBox ignores the caption it is given.
    actOnNextBox([](CMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), u8(g_appTitle));
        EXPECT_EQ(box->TextStatic()->text(), QStringLiteral("hello"));
        box->OkButton()->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "hello", "ignored caption", plat::MB_YESNO, 1, 0), plat::IDYES);

    actOnNextBox([](CMessageBox* box) {
        // The code still sets the caption on this road: -4 replaces the application title, and in
        // Chinese although the interface is English.
        EXPECT_EQ(box->windowTitle(), u8("警告"));
        box->OkButton()->click();
    });
    EXPECT_EQ(ShowMessageBox(nullptr, "careful", "ignored caption", plat::MB_OK, 0, -4), plat::IDOK);
}

TEST(MessageBox, NoticeFromAWorkerNeverWaitsForTheBox)
{
    LanguageGuard lang(0);
    // The sink has to be in place before the worker starts, or its requests would not reach the
    // message boxes.
    InstallMessageBoxSink();
    std::atomic<bool> returned { false };
    std::thread worker([&] {
        // As the I/O worker does: under the send lock, then at once onwards.
        std::lock_guard lock(g_sendLock);
        plat::requestNotice("first", plat::MB_OK, -3);
        plat::requestNotice("second", plat::MB_OK, -5);
        returned = true;
    });
    // This is the UI thread and it runs no events while it waits. If a request waited for its box
    // to be answered, worker and UI thread would block each other and the join would never return.
    worker.join();
    EXPECT_TRUE(returned);
    // Both requests are only queued so far, because no events have run since they were made.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The boxes come on the UI thread, one after the other, in the order asked.
    QStringList seen;
    // A named std::function, so that it can arm itself again for the second box. It captures
    // locals by reference, which holds because the wait below keeps this scope alive.
    std::function<void(CMessageBox*)> closeAndRecord = [&](CMessageBox* box) {
        seen << box->TextStatic()->text() + "|" + box->windowTitle();
        if (seen.size() == 1) {
            // The open box is no longer counted as pending; only the second one is.
            EXPECT_EQ(PendingMessageBoxes(), 1);
        }
        box->OkButton()->click();
        // Armed again only while a box is still due; a poll left over would seize a box of a later
        // test and use locals that are gone.
        if (seen.size() < 2)
            actOnNextBox(closeAndRecord);
    };
    actOnNextBox(closeAndRecord);
    EXPECT_TRUE(waitFor([&] { return seen.size() == 2; }, 4000));
    EXPECT_EQ(seen, (QStringList { "first|Prompting", "second|Warning" }));
    EXPECT_EQ(PendingMessageBoxes(), 0);
    RemoveMessageBoxSink();
}

TEST(MessageBox, HiddenWindowPressesEnterOnItsBox)
{
    QWidget view;
    CMsgBox msg;
    EXPECT_FALSE(msg.IsCreated());
    EXPECT_TRUE(msg.Create(&view));
    // A repeated Create succeeds as well and leaves the parent as it was.
    EXPECT_TRUE(msg.Create(&view));
    EXPECT_EQ(msg.parentWidget(), &view);
    EXPECT_EQ(msg.objectName(), QString::fromLatin1(CMsgBox::kWindowName));
    EXPECT_FALSE(msg.isVisible());

    // Enter ends a box through its default button.
    actOnNextBox([&](CMessageBox*) { msg.PressEnter(); });
    // Nothing clicks a button here: the answer IDYES comes from PressEnter alone, which shows that
    // YES is the default button.
    EXPECT_EQ(DoMessageBox(QStringLiteral("q"), plat::MB_YESNO, 0), plat::IDYES);
}
