// The save prompt, the warning dialog, the version dialog and the about box:
// their texts in both languages and what each button answers.
#include "app/CAboutDlg.h"
#include "app/CSaveData_Dlg.h"
#include "app/CVersionDlg.h"
#include "app/CWarnDlg.h"
#include "controls/CHyLink.h"
#include "controls/CTransparentStatic.h"
#include "model/Globals.h"
#include "platform/UserNotice.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Shows each small dialog without a modal loop, presses its buttons from the test, and checks its
// texts, its visibility and the code it ends with. The dialogs take their language from the global
// g_chineseUi, which a guard sets before each dialog is built, and the version dialog takes the
// device text from a global buffer that a helper fills. Chinese literals are UTF-8 and go through
// this conversion before they are compared with widget texts.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Sets the interface language for one scope and puts the earlier value back at its end, even if an
// assertion leaves the test early. Declare it before the dialog, so that the language is set when
// the dialog is built and still holds when it is destroyed.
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

// Zeroes the whole buffer first, so a short text leaves nothing of a longer one behind it. The
// length is passed separately because the bytes may contain a zero, and the copy is cut at the
// buffer size without adding a terminator.
void setDeviceVersion(const char* bytes, std::size_t n)
{
    std::lock_guard lock(g_sendLock);
    std::memset(g_deviceVersion, 0, kDeviceVersionSize);
    std::memcpy(g_deviceVersion, bytes, std::min<std::size_t>(n, kDeviceVersionSize));
}

} // namespace

TEST(SavePrompt, TextsByLanguage)
{
    struct Case {
        int chinese;
        const char *caption, *text, *yes, *no, *cancel;
    };
    const Case cases[] = {
        { 1, "提示", "是否保存当前场景文件?", "是", "否", "取消" },
        { 0, "Prompting", "Whether to save the current Presets file?", "YES", "NO", "Cancel" },
    };
    for (const Case& c : cases) {
        LanguageGuard lang(c.chinese);
        CSaveData_Dlg dlg;
        // The title is fixed until the dialog is shown; showing it puts in the caption and texts
        // of the current language.
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("KWM471-Exiting Application"));
        dlg.show();
        // The answer is 1 while no button has been pressed.
        EXPECT_EQ(dlg.Result(), 1);
        EXPECT_EQ(dlg.windowTitle(), u8(c.caption));
        EXPECT_EQ(dlg.TextStatic()->text(), u8(c.text));
        EXPECT_EQ(dlg.YesButton()->text(), u8(c.yes));
        EXPECT_EQ(dlg.NoButton()->text(), u8(c.no));
        EXPECT_EQ(dlg.CancelButton()->text(), u8(c.cancel));
        EXPECT_EQ(dlg.NoButton()->objectName(), QStringLiteral("2790"));
        dlg.close();
    }
}

// Two codes are checked: Result() is the message-box style answer, and result() is Qt's own end
// code. Only Result() tells No from Cancel, since both end as Rejected.
TEST(SavePrompt, ResultCodeIsWhatTheCallerReads)
{
    enum class How { Yes, No, Cancel, Escape, Close };
    struct Case {
        How how;
        int result;
        int endCode;
    };
    const Case cases[] = {
        { How::Yes, plat::IDYES, QDialog::Accepted },
        // No ends the dialog as cancelled, yet answers IDNO.
        { How::No, plat::IDNO, QDialog::Rejected },
        { How::Cancel, plat::IDCANCEL, QDialog::Rejected },
        { How::Escape, plat::IDCANCEL, QDialog::Rejected },
        { How::Close, plat::IDCANCEL, QDialog::Rejected },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        CSaveData_Dlg dlg;
        // show() returns at once, so the test can press the buttons itself; exec() would block
        // here until the dialog was closed.
        dlg.show();
        switch (c.how) {
        case How::Yes:
            dlg.YesButton()->click();
            break;
        case How::No:
            dlg.NoButton()->click();
            break;
        case How::Cancel:
            dlg.CancelButton()->click();
            break;
        case How::Escape:
            QTest::keyClick(&dlg, Qt::Key_Escape);
            break;
        case How::Close:
            dlg.close();
            break;
        }
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.Result(), c.result);
        EXPECT_EQ(dlg.result(), c.endCode);
    }
}

TEST(WarnDialog, ShowsItsMessageUnderASingleQuitButton)
{
    for (int chinese : { 1, 0 }) {
        LanguageGuard lang(chinese);
        CWarnDlg dlg;
        // The message is set before the dialog is shown and must survive the showing. It is
        // displayed as given in both languages; only the button text is translated.
        dlg.SetMessageText(u8("设备未连接"));
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("KWM471 Software"));
        EXPECT_EQ(dlg.TextStatic()->GetWindowText(), u8("设备未连接"));
        EXPECT_EQ(dlg.OkButton()->text(), chinese ? u8("退出") : QStringLiteral("Quit"));
        dlg.OkButton()->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST(VersionDialog, ShowsBothVersionsAndKeepsTheExtrasHidden)
{
    struct Case {
        int chinese;
        const char *caption, *help, *quit, *device, *software;
    };
    const Case cases[] = {
        { 1, "关于", "帮助", "退出", "设备版本 ", "软件版本 PQDX-FV1.00" },
        { 0, "About", "Help", "Quit", "Device version ", "Software version PQDX-FV1.00" },
    };
    // Twelve bytes with one blank before and two after the version; the line must show "DSP-V2.05"
    // without them.
    setDeviceVersion(" DSP-V2.05  ", 12);
    for (const Case& c : cases) {
        LanguageGuard lang(c.chinese);
        // Set again on each pass, because showing the dialog resets it to 0 and the second pass
        // would otherwise prove nothing.
        g_firmwareMode = 1;
        CVersionDlg dlg;
        dlg.show();
        EXPECT_EQ(g_firmwareMode.load(), 0);
        EXPECT_EQ(dlg.windowTitle(), u8(c.caption));
        EXPECT_EQ(dlg.HelpButton()->text(), u8(c.help));
        EXPECT_FALSE(dlg.HelpButton()->isVisible());
        EXPECT_EQ(dlg.QuitButton()->text(), u8(c.quit));
        EXPECT_EQ(dlg.DeviceVersionStatic()->GetWindowText(), u8(c.device) + "DSP-V2.05");
        EXPECT_EQ(dlg.SoftwareVersionStatic()->GetWindowText(), u8(c.software));
        EXPECT_TRUE(dlg.UnusedStatic()->GetWindowText().isEmpty());
        EXPECT_FALSE(dlg.Hyperlink()->isVisible());
        EXPECT_EQ(dlg.Hyperlink()->objectName(), QStringLiteral("1895"));
        EXPECT_FALSE(dlg.Picture()->pixmap().isNull());
        // The hidden Help button does nothing.
        dlg.HelpButton()->click();
        // click() works on an enabled button even while it is hidden, so the press does reach the
        // button and must leave the dialog open.
        EXPECT_TRUE(dlg.isVisible());
        dlg.QuitButton()->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

TEST(VersionDialog, DeviceLineFromWhateverTheDeviceLeft)
{
    LanguageGuard lang(0);
    struct Case {
        const char* bytes;
        std::size_t n;
        const char* shown;
    };
    // Only the device's part is trimmed: twelve blanks leave the label with its own trailing
    // space. Text ends at the first zero byte, so the seven bytes of "V1\0junk" show as "V1".
    const Case cases[] = {
        { "", 0, "Device version " }, // no device has answered
        { "            ", 12, "Device version " }, // blanked by a rejected device
        { "ABCDEFGHIJKL", 12, "Device version ABCDEFGHIJK" }, // no terminator: 11 characters
        { "V1\0junk", 7, "Device version V1" },
    };
    for (const Case& c : cases) {
        setDeviceVersion(c.bytes, c.n);
        EXPECT_EQ(CVersionDlg::DeviceVersionLine(), QString::fromLatin1(c.shown));
    }
    // Empties the shared buffer so that the last case's text doesn't reach later tests.
    setDeviceVersion("", 0);
}

TEST(AboutBox, CaptionAndVersionLine)
{
    for (int chinese : { 1, 0 }) {
        LanguageGuard lang(chinese);
        CAboutDlg dlg;
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), chinese ? u8("帮助") : QStringLiteral("About"));
        // The version line is the same in both languages; only the caption changes.
        EXPECT_EQ(dlg.VersionStatic()->text(), QStringLiteral("TB-417 Version 1.0"));
        dlg.OkButton()->click();
        EXPECT_FALSE(dlg.isVisible());
    }
}
