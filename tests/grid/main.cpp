// Grid tests run with a QApplication (offscreen under CTest) and a private
// settings folder, so no desktop setting leaks in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("DSP Tuner"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
