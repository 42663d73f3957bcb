// The main window drawn by a process of the test program at the ratio its environment
// sets (see HiDpiRender.h).

#include "tests/app/HiDpiRender.h"

#include "tests/app/ProgramRig.h"

#include "app/CMainFrame.h"
#include "controls/CXPButton.h"
#include "model/Globals.h"
#include "pages/output/COutRoute_Dlg.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace apptest {

using namespace std::chrono_literals;

// Each failure has its own exit code, so the parent's report tells the step: 3 the rig did not
// start, 4 no folder, 5 a picture was not saved, 6 the captions file did not open.
int RenderMainWindow(const QString& folder)
{
    RigOptions o;
    o.usbDevice = false;
    ProgramRig rig(o);
    if (!rig.start())
        return 3;
    rig.run(50ms);
    if (!QDir().mkpath(folder))
        return 4;
    for (int chinese : { 0, 1 }) {
        // The language flag is set before the view applies it, and the rig then runs briefly
        // before the picture is taken.
        g_chineseUi = chinese;
        rig.view().ApplyLanguage();
        rig.run(20ms);
        const QString name = chinese ? QStringLiteral("main-window-cn.png") : QStringLiteral("main-window-en.png");
        if (!rig.app.MainFrame()->grab().save(QDir(folder).filePath(name)))
            return 5;
    }
    QFile file(QDir(folder).filePath(QStringLiteral("captions.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 6;
    QTextStream out(&file);
    const QWidget* frame = rig.app.MainFrame();
    auto place = [&out, frame](const char* name, const QWidget* w) {
        // Mapping to the main window gives layout pixels, which stay the same at either ratio. The
        // reader splits at spaces and wants five fields, so a name must not contain a space.
        const QPoint at = w->mapTo(frame, QPoint(0, 0));
        out << name << ' ' << at.x() << ' ' << at.y() << ' ' << w->width() << ' ' << w->height() << '\n';
    };
    place("presets", rig.view().XPButton(CKWM471View::kIdPresetMenu));
    place("settings", rig.view().XPButton(CKWM471View::kIdSettingsMenu));
    place("ch1", &rig.view().Strip(0)->SelectButton());
    place("phase", &rig.view().Strip(0)->PhaseButton());
    out.flush();
    rig.stop();
    return 0;
}

} // namespace apptest
