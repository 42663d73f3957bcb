#include "app/KWM471App.h"
#include "res/SkinFonts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Every window is laid out for 96 pixels per inch: no scaling by the screen.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
    // The font configuration sets itself up while Qt starts.
    res::startFontConfigWarmUp();
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("dsp-tuner"));
    CKWM471App program;
    switch (program.InitInstance(QApplication::arguments())) {
    case CKWM471App::Start::RegistrationDone:
        return 0;
    case CKWM471App::Start::Failed:
        return 1;
    case CKWM471App::Start::Run:
        break;
    }
    const int code = QApplication::exec();
    program.ExitInstance();
    return code;
}
