/*
 * Gives widgets a numeric id and finds who receives their reports. The id is kept in a dynamic
 * property of the widget itself. The notifier looks up its receiver on each call, so a host
 * installed after the control was built is still found. Without a receiver a post is dropped and a
 * send returns 0.
 */
#include "controls/ControlMessages.h"

#include <QVariant>

#include <algorithm>

namespace ctl {

namespace {
constexpr const char* kIdProperty = "dspControlId";
}

bool isMixerLevelFieldId(int id)
{
    return std::find(std::begin(kMixerLevelFieldIds), std::end(kMixerLevelFieldIds), id)
        != std::end(kMixerLevelFieldIds);
}

void setControlId(QWidget* w, int id)
{
    if (w)
        w->setProperty(kIdProperty, id);
}

int controlId(const QWidget* w)
{
    if (!w)
        return -1;
    const QVariant v = w->property(kIdProperty);
    return v.isValid() ? v.toInt() : -1;
}

ControlHost::ControlHost(Handler handler, QWidget* parent)
    : plat::QtMessageTarget(std::move(handler), parent)
{
    setObjectName(QStringLiteral("dspControlHost"));
}

ControlHost* ControlHost::install(QWidget* parent, Handler handler)
{
    // The old host goes first: both carry the same object name, and of() must find just one.
    if (ControlHost* old = of(parent))
        delete old;
    return new ControlHost(std::move(handler), parent);
}

ControlHost* ControlHost::of(const QWidget* parent)
{
    if (!parent)
        return nullptr;
    return parent->findChild<ControlHost*>(QStringLiteral("dspControlHost"), Qt::FindDirectChildrenOnly);
}

plat::MessageTarget* parentTargetOf(const QWidget* control)
{
    if (!control)
        return nullptr;
    QWidget* parent = control->parentWidget();
    if (!parent)
        return nullptr;
    if (auto* t = dynamic_cast<plat::MessageTarget*>(parent))
        return t;
    return ControlHost::of(parent);
}

plat::MessageTarget* ControlNotifier::target() const
{
    return m_target ? m_target : parentTargetOf(m_control);
}

void ControlNotifier::post(unsigned msg, WParam wParam, LParam lParam) const
{
    if (plat::MessageTarget* t = target())
        t->post(msg, wParam, lParam);
}

LParam ControlNotifier::send(unsigned msg, WParam wParam, LParam lParam) const
{
    if (plat::MessageTarget* t = target())
        return t->send(msg, wParam, lParam);
    return 0;
}

void ControlNotifier::sendCommand(unsigned code) const
{
    // An id of 2830 with code 0 gives wParam 2830. A control without an id sends 65535 in the low
    // word, as -1 is cut to 16 bits.
    send(plat::WM_COMMAND, makeWParam(static_cast<unsigned>(controlId(m_control)), code), handleOf(m_control));
}

} // namespace ctl
