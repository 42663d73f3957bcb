// The preset lock: the scramble undone for a device preset, the lock state after a
// file load, the lock, unlock and reset commands, and the six-character prompt.

#include "app/PresetLock.h"
#include "RecordingPresetOps.h"
#include "app/CEncryption.h"
#include "app/CUnEncryption.h"
#include "link/OutputScramble.h"
#include "model/Globals.h"
#include "model/InitAllData.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class RecordingLockView : public LockView {
public:
    void HideLockedPanels() override
    {
        calls.push_back("hide");
        panelsShown = false;
    }
    void ShowPanels() override
    {
        calls.push_back("show");
        panelsShown = true;
    }
    void SetLockButtonCheck(int check) override { lockChecked = check; }
    void SetLockButtonVisible(bool visible) override { lockVisible = visible; }
    void RefreshAllPanels() override { calls.push_back("refresh all"); }
    void RefreshPanels() override { calls.push_back("refresh"); }
    void LoadModelFromImage() override { calls.push_back("load model"); }
    void Redraw() override { }

    std::vector<std::string> calls;
    bool panelsShown = true;
    int lockChecked = 0;
    bool lockVisible = false;
};

// Any non-zero mask would do for the tests. XOR with the same value scrambles and unscrambles, so
// the expected bytes can be computed with it too.
constexpr std::uint8_t kMask = 0x5A;

struct LockFixture : ::testing::Test {
    RecordingLockView view;
    RecordingPresetOps ops;
    RecordingBoxes boxes;
    // Built from view and ops, so it must be declared after them: members are constructed in the
    // order of declaration.
    PresetLock lock { view, ops };
    // What the next prompt returns. The callback reads it at the time of the call, so a test can
    // change it between two button presses.
    PresetLock::PromptResult answer;
    // The mode of each prompt in order: 0 when locking, 1 when unlocking.
    std::vector<int> promptModes;

    void SetUp() override
    {
        g_chineseUi = 0;
        g_presetLocked = 0;
        g_unlockPending = 0;
        g_presetPassword.clear();
        g_enteredPassword.clear();
        // Neighbouring bytes differ by 7 (modulo 256), so a shifted or partly processed block
        // cannot look right by chance.
        for (int i = 0; i < kParamImageSize; ++i)
            g_deviceImage.data()[i] = std::uint8_t(i * 7);
        // The callback captures this fixture, which owns the lock as well, so the pointer stays
        // valid as long as the callback can be called.
        lock.SetPrompt([this](int mode) {
            promptModes.push_back(mode);
            return answer;
        });
    }
    // The lock state is global and outlives the fixture. Clearing it keeps a locked preset from
    // reaching the next test.
    void TearDown() override
    {
        g_presetLocked = 0;
        g_unlockPending = 0;
        g_presetPassword.clear();
        g_enteredPassword.clear();
    }
};

} // namespace

TEST_F(LockFixture, AnUnlockedDevicePresetStaysAsReceived)
{
    // Starts with the flag set, to show that the marker 0x20 clears it and that the flag does not
    // merely keep its old value.
    g_presetLocked = 1;
    g_deviceImage.data()[PresetLock::kMarkerOffset] = 0x20;
    const ParamImage before = g_deviceImage;
    PresetLock::UnscrambleLockedPreset(kMask);
    EXPECT_EQ(std::memcmp(before.data(), g_deviceImage.data(), kParamImageSize), 0);
    EXPECT_EQ(g_presetLocked.load(), 0);
}

TEST_F(LockFixture, ALockedDevicePresetIsUnscrambledAndItsPasswordTaken)
{
    const char* password = " ab 1 "; // outer blanks are part of it
    std::uint8_t* image = g_deviceImage.data();
    image[PresetLock::kMarkerOffset] = 0x21;
    // Stores the password as it arrives from the device. A blank, 0x20, becomes 0x20 ^ 0x5A =
    // 0x7A, and the same XOR turns it back.
    for (int i = 0; i < 6; ++i)
        image[PresetLock::kPasswordOffset + i] = std::uint8_t(password[i] ^ kMask);
    const ParamImage before = g_deviceImage;
    PresetLock::UnscrambleLockedPreset(kMask);
    EXPECT_EQ(g_presetLocked.load(), 1);
    EXPECT_EQ(g_presetPassword, password);
    for (int j = 0; j < kOutputs; ++j) {
        const int base = ImageOutputOffset(j);
        for (int b = 0; b < kOutputBlockSize; ++b) {
            // Everything the frames scrambled, the names in the last item of outputs
            // 2-12 and the password of output 1 included; the marker is sent in clear.
            const bool marker = base + b == PresetLock::kMarkerOffset;
            const std::uint8_t expect = marker ? before.data()[base + b] : std::uint8_t(before.data()[base + b] ^ kMask);
            ASSERT_EQ(g_deviceImage.data()[base + b], expect) << "output " << j << " byte " << b;
        }
    }
    // Compares just the bytes in front of the first output block, which must stay as received.
    EXPECT_EQ(std::memcmp(before.data(), g_deviceImage.data(), kOutputBlockOffset), 0); // nothing before the outputs
    // The password then matches what the prompt is given.
    answer = { plat::IDOK, QString::fromUtf8(password), false };
    // The argument is the button's check state: 1 means locked, so the press asks to unlock. The
    // blanks must match as well, or a message box would appear.
    lock.OnLockButton(1);
    EXPECT_EQ(g_presetLocked.load(), 0);
    EXPECT_EQ(g_unlockPending.load(), 1);
    EXPECT_TRUE(boxes.calls.empty());
}

TEST_F(LockFixture, FileLoadAppliesTheLockStateBothWays)
{
    g_presetLocked = 1;
    // For a file load the password stands in the image in clear, and ApplyLockState copies it into
    // g_presetPassword without any unscrambling.
    std::memcpy(g_deviceImage.data() + PresetLock::kPasswordOffset, "Zx9Zx9", 6);
    lock.ApplyLockState();
    EXPECT_FALSE(view.panelsShown);
    EXPECT_EQ(view.lockChecked, 1);
    EXPECT_TRUE(view.lockVisible); // the way to the unlock prompt
    EXPECT_EQ(g_presetPassword, "Zx9Zx9");
    // The panels are hidden before the refresh, so the refresh already works with the locked view.
    EXPECT_EQ(view.calls, (std::vector<std::string> { "hide", "refresh all" }));

    g_presetLocked = 0;
    view.calls.clear();
    // The opposite direction must undo all of it: the panels come back, and the lock button is
    // unchecked and hidden.
    lock.ApplyLockState();
    EXPECT_TRUE(view.panelsShown);
    EXPECT_EQ(view.lockChecked, 0);
    EXPECT_FALSE(view.lockVisible);
}

TEST_F(LockFixture, LockSendsScrambledAndUnlockNeedsTheExactPassword)
{
    // Cancelling the prompt while locking leaves the preset unlocked and sends nothing.
    answer = { plat::IDCANCEL, QString(), false };
    lock.OnLockButton(0);
    EXPECT_EQ(g_presetLocked.load(), 0);
    EXPECT_TRUE(ops.calls.empty());

    answer = { plat::IDOK, QStringLiteral("abc123"), false };
    lock.OnLockButton(0);
    EXPECT_EQ(promptModes, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(g_presetLocked.load(), 1);
    EXPECT_EQ(g_presetPassword, "abc123");
    EXPECT_EQ(ops.calls, std::vector<std::string> { "send 0 1" });
    EXPECT_FALSE(view.panelsShown);
    EXPECT_EQ(view.lockChecked, 1);

    // Differs from the real password in the last character only. The preset must stay locked, one
    // message box appears and nothing is sent.
    answer = { plat::IDOK, QStringLiteral("abc124"), false };
    ops.calls.clear();
    lock.OnLockButton(1);
    EXPECT_EQ(promptModes.back(), 1);
    EXPECT_EQ(g_presetLocked.load(), 1);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(
        boxes.calls[0].text, QStringLiteral("Password and enter the password to encrypt the file does not match!"));
    EXPECT_EQ(boxes.calls[0].code, 2000);
    EXPECT_TRUE(ops.calls.empty());

    answer = { plat::IDOK, QStringLiteral("abc123"), false };
    lock.OnLockButton(1);
    EXPECT_EQ(g_presetLocked.load(), 0);
    // An unlock by password leaves g_unlockPending set and sends the preset once more. The reset
    // below ends with that flag at 0.
    EXPECT_EQ(g_unlockPending.load(), 1);
    EXPECT_EQ(ops.calls, std::vector<std::string> { "send 0 1" });
    EXPECT_TRUE(view.panelsShown);
    EXPECT_EQ(view.lockChecked, 0);
}

TEST_F(LockFixture, ResetRestoresTheDefaultOutputsWithoutAPassword)
{
    g_presetLocked = 1;
    g_presetPassword = "secret";
    // The third field is the reset request. It arrives together with IDCANCEL, so it must be
    // looked at before the answer is treated as a plain cancel.
    answer = { plat::IDCANCEL, QString(), true };
    lock.OnLockButton(1);
    EXPECT_EQ(g_presetLocked.load(), 0);
    EXPECT_EQ(g_unlockPending.load(), 0);
    // A reset gives up the locked content: each of the output blocks must equal its default record
    // again.
    for (int j = 0; j < kOutputs; ++j) {
        auto rec = g_defaultOutputRecords[std::size_t(j)];
        // Only the filter fix-up may differ from the record (it leaves these defaults alone).
        EXPECT_EQ(std::memcmp(g_imageOutputs[j], rec.data(), kOutputBlockSize), 0) << j;
    }
    // The model is loaded from the restored image before the panels are refreshed, and they are
    // shown last. Another order could display the old values.
    EXPECT_EQ(view.calls, (std::vector<std::string> { "load model", "refresh", "refresh all", "show" }));
    EXPECT_EQ(ops.calls, std::vector<std::string> { "send 0 1" });

    // Cancel without reset changes nothing.
    g_presetLocked = 1;
    ops.calls.clear();
    answer = { plat::IDCANCEL, QString(), false };
    lock.OnLockButton(1);
    EXPECT_EQ(g_presetLocked.load(), 1);
    EXPECT_TRUE(ops.calls.empty());
}

TEST(UnEncryption, PromptTakesSixCharactersOnly)
{
    RecordingBoxes boxes;
    g_chineseUi = 0;
    // The dialog depends on the lock flag: while a preset is locked the second button means reset,
    // otherwise it is a plain cancel.
    g_presetLocked = 1;
    CUnEncryption prompt;
    prompt.SetMode(CUnEncryption::ModeUnlock);
    prompt.show();
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Prompted"));
    EXPECT_EQ(prompt.OkButton()->text(), QStringLiteral("Unlock"));
    EXPECT_EQ(prompt.SecondButton()->text(), QStringLiteral("reset"));
    EXPECT_EQ(prompt.PasswordEdit()->echoMode(), QLineEdit::Password);
    // Five characters are one too few. OK must then show the message, clear the field and keep the
    // dialog open.
    QTest::keyClicks(prompt.PasswordEdit(), QStringLiteral("abcde"));
    prompt.OkButton()->click();
    EXPECT_TRUE(prompt.isVisible()); // stays open
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(
        boxes.calls[0].text, QStringLiteral("The password length is incorrect, Please enter a 6-digit password!"));
    EXPECT_EQ(boxes.calls[0].code, 2000);
    EXPECT_TRUE(prompt.PasswordEdit()->text().isEmpty());
    // Seven characters are typed and the last one is dropped. Blanks and signs are accepted,
    // although the message speaks of digits.
    QTest::keyClicks(prompt.PasswordEdit(), QStringLiteral(" x-1 ?7"));
    EXPECT_EQ(prompt.PasswordEdit()->text(), QStringLiteral(" x-1 ?"));
    prompt.OkButton()->click();
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.result(), plat::IDOK);
    EXPECT_EQ(prompt.Text(), QStringLiteral(" x-1 ?"));

    CUnEncryption second;
    second.SetMode(CUnEncryption::ModeUnlock);
    second.show();
    // Reset closes the dialog with IDCANCEL as well, so the caller can tell it from a cancel only
    // by ResetRequested.
    second.SecondButton()->click();
    EXPECT_TRUE(second.ResetRequested());
    EXPECT_EQ(second.result(), plat::IDCANCEL);

    CUnEncryption escaped;
    escaped.SetMode(CUnEncryption::ModeUnlock);
    escaped.show();
    // Escape gives the same result code as reset but must not count as a reset request.
    QTest::keyClick(&escaped, Qt::Key_Escape);
    EXPECT_FALSE(escaped.ResetRequested());
    EXPECT_EQ(escaped.result(), plat::IDCANCEL);

    g_presetLocked = 0;
    g_chineseUi = 1;
    CUnEncryption locking;
    locking.show();
    // The language is switched back before the captions are read. They stay Chinese, so they were
    // chosen by the time the dialog was shown.
    g_chineseUi = 0;
    EXPECT_EQ(locking.OkButton()->text(), QStringLiteral("确定"));
    EXPECT_EQ(locking.SecondButton()->text(), QStringLiteral("取消"));
    locking.SecondButton()->click();
    EXPECT_FALSE(locking.ResetRequested()); // nothing to reset while unlocked
}

TEST(Encryption, PaintsThePictureOfTheLanguage)
{
    g_chineseUi = 1;
    CEncryption page;
    EXPECT_EQ(page.CurrentPicture().size(), QSize(1280, 466));
    // The key identifies the pixel data of a Qt picture, so two pictures can be told apart without
    // comparing pixels.
    const qint64 cn = page.CurrentPicture().cacheKey();
    g_chineseUi = 0;
    // The page is not rebuilt after the switch, so CurrentPicture has to look at the language on
    // each call.
    EXPECT_NE(page.CurrentPicture().cacheKey(), cn);
}
