#pragma once
// The hand cursor of the controls of this kit. A control shows it only when it
// exists; otherwise the pointer stays the arrow (never a blank pointer).

#include <QCursor>

#include <functional>
#include <optional>

class QWidget;

namespace ctlcursor {

using Provider = std::function<std::optional<QCursor>()>;

// The program's hand cursor, or nothing when it cannot be had.
std::optional<QCursor> handCursor();
// Replaces where the cursor comes from (empty: back to the default).
void setProvider(Provider provider);
// Shows the hand over `w` when it exists, else the arrow; returns whether the hand
// is shown.
bool applyHandCursor(QWidget* w, bool wanted = true);

} // namespace ctlcursor
