/*
 * Turns the face names a window asks for into installed families and builds pixel-sized fonts from
 * them, and can set up the font configuration library on a helper thread. Both templateFont and
 * applicationFont end in skinFont, which asks substituteFace for the family. The name mapping
 * stands twice, in substituteFace and in Qt's substitution table, so a change to one belongs in
 * the other. The warm-up pair shares one thread object under one mutex.
 */
#include "res/SkinFonts.h"

#include <QGuiApplication>
#include <QStringList>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace res {

QString substituteFace(const QString& face)
{
    // A blank name is empty after trimming and takes the sans face.
    const QString f = face.trimmed();
    if (f.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0 || f.isEmpty())
        return QString::fromLatin1(kSansFace);
    if (f.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(kSerifFace);
    if (f == QStringLiteral("宋体") || f == QStringLiteral("黑体") || f == QStringLiteral("微软雅黑")
        || f.compare(QLatin1String("SimSun"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("SimHei"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("Microsoft YaHei"), Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(kChineseFace);
    return f;
}

void installFontSubstitutions()
{
    static std::once_flag once;
    // A thread that arrives during the first run waits here until the table is filled.
    std::call_once(once, [] {
        const QString chinese = QString::fromLatin1(kChineseFace);
        for (const char* face : { "Arial", "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Tahoma", "System" })
            QFont::insertSubstitutions(QString::fromLatin1(face), { QString::fromLatin1(kSansFace), chinese });
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"), { QString::fromLatin1(kSerifFace), chinese });
        for (const QString& face : { QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("微软雅黑"),
                 QStringLiteral("SimSun"), QStringLiteral("SimHei"), QStringLiteral("Microsoft YaHei") })
            QFont::insertSubstitution(face, chinese);
    });
}

QFont skinFont(const QString& face, int pixelHeight, int weight, bool italic)
{
    QFont f;
    f.setFamilies({ substituteFace(face), QString::fromLatin1(kChineseFace) });
    // Qt refuses a pixel size below 1, so 0 becomes 1; -12 and 12 both give 12.
    f.setPixelSize(std::max(1, std::abs(pixelHeight)));
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont templateFont(const QString& face, int pointSize, int weight)
{
    // Points to pixels at 96 DPI, rounded as the dialog manager does (-MulDiv(pt, 96, 72)).
    const int px = static_cast<int>(std::lround(pointSize * 96.0 / 72.0));
    // For example, 8 points come to 10.67 and give 11 pixels.
    return skinFont(face, px, weight);
}

QFont applicationFont()
{
    return skinFont(QStringLiteral("Arial"), 12);
}

void installApplicationFont()
{
    installFontSubstitutions();
    QGuiApplication::setFont(applicationFont());
}

namespace {

std::mutex g_warmUpMutex;
// Joined at the latest when the program ends (a start that stops before any window).
struct WarmUpThread {
    std::thread thread;
    // Destroying a thread that is still joinable would terminate the program.
    ~WarmUpThread()
    {
        if (thread.joinable())
            thread.join();
    }
};
WarmUpThread g_warmUp;

} // namespace

void startFontConfigWarmUp()
{
    std::lock_guard lock(g_warmUpMutex);
    // A thread stays joinable after its work ends, until it is joined, so a repeated start does
    // nothing before finishFontConfigWarmUp.
    if (g_warmUp.thread.joinable())
        return;
    g_warmUp.thread = std::thread([] {
        // The library Qt's fonts already use; its first user pays for the set-up.
        void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using Init = int (*)();
        // The dlclose below drops only this reference; the set-up outlasts it while another user
        // keeps the library loaded.
        if (auto init = reinterpret_cast<Init>(::dlsym(library, "FcInit")))
            init();
        ::dlclose(library);
    });
}

void finishFontConfigWarmUp()
{
    // Held through the join, so a second caller also waits for the end; the helper never takes
    // this mutex, so it cannot deadlock.
    std::lock_guard lock(g_warmUpMutex);
    if (g_warmUp.thread.joinable())
        g_warmUp.thread.join();
}

} // namespace res
