// The program's icon: the windows carry it, the about box shows it, and the desktop
// gets it from the installed icon files that its desktop entry names.

#include "tests/app/ProgramRig.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "res/AppIcon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QImage unpremultiplied(const QImage& img)
{
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    out.setDevicePixelRatio(1.0);
    return out;
}

QImage drawn(int side)
{
    return unpremultiplied(res::appIconImage(side));
}

TEST(ProgramIcon, EveryWindowAndTheAboutBoxCarryIt)
{
    apptest::RigOptions o;
    o.usbDevice = false;
    apptest::ProgramRig rig(o);
    ASSERT_TRUE(rig.start());
    rig.run(20ms);
    // The desktop asks for the sizes it shows: each is the drawing at that size.
    for (int side : { 16, 32, 48, 128 }) {
        const QIcon icon = rig.app.MainFrame()->windowIcon();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(unpremultiplied(icon.pixmap(QSize(side, side), 1.0).toImage()), drawn(side)) << side;
    }
    CAboutDlg about;
    about.show();
    EXPECT_FALSE(about.windowIcon().isNull());
    EXPECT_EQ(unpremultiplied(about.IconStatic()->pixmap().toImage()), drawn(32));
    // The whole picture shows: the control is not narrower than the icon's drawn part.
    const QRect label = about.IconStatic()->rect();
    EXPECT_GE(label.width(), 30);
    EXPECT_GE(label.height(), 30);
    about.close();
    rig.stop();
}

TEST(DesktopEntry, NamesTheInstalledIconAndPassesTheValidator)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    ASSERT_EQ(apptest::installComponent(prefix.path(), QStringLiteral("desktop")), "");
    const QDir share(QDir(prefix.path()).filePath(QStringLiteral("share")));
    const QString entry = share.filePath(QStringLiteral("applications/dsp-tuner.desktop"));
    ASSERT_TRUE(QFile::exists(entry));

    // Not a hint either: every remark of the validator is printed, and none may be.
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), { entry });
    ASSERT_TRUE(validate.waitForStarted(10000)) << "desktop-file-validate is missing (scripts/setup.sh)";
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(validate.readAll()).trimmed(), QString());

    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch named
        = QRegularExpression(QStringLiteral("^Icon=(.*)$"), QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(named.hasMatch());
    const QString icon = named.captured(1).trimmed();
    ASSERT_EQ(icon, QStringLiteral("dsp-tuner"));
    for (int side : { 16, 24, 32, 48, 64, 128, 256 }) {
        const QString path = share.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(side).arg(icon));
        const QImage png(path);
        ASSERT_FALSE(png.isNull()) << path.toStdString();
        EXPECT_EQ(unpremultiplied(png), drawn(side)) << side;
    }
}

} // namespace
