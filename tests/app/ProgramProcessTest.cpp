// The installed program as a user starts it: its own process on the offscreen
// platform with a private settings folder, ended by the desktop's terminate signal.

#include "platform/Settings.h"
#include "tests/support/FakeDevice.h"
#include "tests/support/FakeTcpServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

TEST(ProgramProcessTest, StartsInTheLocalesLanguageWritesItsSettingsAndEndsCleanly)
{
    struct Case {
        const char* locale;
        const char* language;
    };
    for (const Case& c : { Case { "zh_CN.UTF-8", "Chinese" }, Case { "en_US.UTF-8", "English" } }) {
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        const std::string settingsPath = config.path().toStdString() + "/dsp-tuner/settings.ini";
        {
            // The device address is loopback's; nothing listens on the port.
            plat::Settings settings(settingsPath);
            settings.writeString("Net", "DeviceIp", "127.0.0.1");
            settings.writeString("Net", "DevicePort", "9");
        }
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.locale));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DSP_TUNER_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000)) << c.locale;
        // The first showing stores the language it chose; the in-use key is the last
        // setting it makes.
        plat::Settings settings(settingsPath);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && program.state() == QProcess::Running && !settings.keyExists("USB"))
            QThread::msleep(20);
        EXPECT_TRUE(settings.keyExists("USB")) << c.locale;
        EXPECT_EQ(settings.readString("DspMcu", "Language", std::string()), c.language) << c.locale;
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(10000)) << c.locale;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.locale;
        EXPECT_EQ(program.exitCode(), 0) << c.locale;
        EXPECT_TRUE(settings.valueNames("USB").empty()) << c.locale;
    }
}

TEST(ProgramProcessTest, TerminatedWhileReadingADeviceItEndsAndLeavesNoWindowBehind)
{
    // The fake amplifier on loopback answers slowly, so the connect read (with its
    // data-transmission window) is still under way when the program is told to end.
    dsptest::FakeDevice device;
    device.setAnswerDelay(std::chrono::milliseconds(30));
    dsptest::FakeTcpServer server(device);
    ASSERT_TRUE(server.start(0));
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const std::string settingsPath = config.path().toStdString() + "/dsp-tuner/settings.ini";
    {
        plat::Settings settings(settingsPath);
        settings.writeString("Net", "DeviceIp", "127.0.0.1");
        settings.writeString("Net", "DevicePort", std::to_string(server.port()));
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(DSP_TUNER_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Well into the read: the version was asked and a few blocks went out.
    if (!device.waitForRequests(12, std::chrono::seconds(15))) {
        program.kill();
        program.waitForFinished(5000);
        GTEST_SKIP() << "this machine's ping does not answer for 127.0.0.1";
    }
    program.terminate();
    const bool ended = program.waitForFinished(10000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "the program kept running after its main window closed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    server.stop();
}

} // namespace
