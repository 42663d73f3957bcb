// One QApplication for the whole run, on the offscreen platform, with a private
// settings folder so no test reads or writes the user's configuration.
#include "res/SkinFonts.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // The windows look as in the program: its one face for every unstyled text.
    res::installApplicationFont();
    return RUN_ALL_TESTS();
}
