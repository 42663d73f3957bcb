#pragma once
// Small helpers of the output dialog tests: synchronised-device state, a field
// commit as the user makes it, and the folder the render tests write to.

#include "controls/CNumEdit.h"
#include "controls/ControlMessages.h"
#include "model/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QString>
#include <QWidget>

namespace outtest {

// g_deviceSynced and g_chineseUi for one test, restored afterwards.
class UiState {
public:
    UiState(int synced, int chinese)
        : m_synced(g_deviceSynced.load())
        , m_chinese(g_chineseUi.load())
    {
        g_deviceSynced = synced;
        g_chineseUi = chinese;
    }
    ~UiState()
    {
        g_deviceSynced = m_synced;
        g_chineseUi = m_chinese;
    }

private:
    int m_synced;
    int m_chinese;
};

// Types `text` into the field and commits it by taking the focus away, as the user does.
inline void commitText(CNumEdit& field, const QString& text)
{
    field.setText(text);
    field.SetModified(1);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&field, &out);
}

inline void command(plat::MessageTarget& dlg, int id)
{
    dlg.send(plat::WM_COMMAND, ctl::makeWParam(static_cast<unsigned>(id), 0));
}

inline QString outputDir()
{
    QString root = qEnvironmentVariable("DSP_TEST_OUTPUT");
    if (root.isEmpty())
        root = QStringLiteral("test-output");
    const QString dir = root + QStringLiteral("/pages-output");
    QDir().mkpath(dir);
    return dir;
}

inline bool savePng(QWidget& w, const QString& name)
{
    w.ensurePolished();
    return w.grab().save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace outtest
