// The application tests share one QApplication on the offscreen platform (also
// when the test list is read outside the test environment) and a configuration
// folder of their own, so no test reads or writes the user's settings.
#include "tests/app/HiDpiRender.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // A picture of the main window at the ratio the environment sets, for a test.
    if (argc == 3 && std::strcmp(argv[1], apptest::kRenderOption) == 0)
        return apptest::RenderMainWindow(QString::fromLocal8Bit(argv[2]));
    return RUN_ALL_TESTS();
}
