#pragma once
// A numeric field of a dialog takes the focus from its own press handler, which
// selects the whole text as a keyboard focus does, so a value typed after a click
// replaces the shown one instead of being put into it at the click.

#include <QLineEdit>

#include <initializer_list>

namespace fieldfocus {

inline void selectAllOnClick(std::initializer_list<QLineEdit*> fields)
{
    // With a click focus the toolkit would give the focus before the field sees the
    // press, and the press would then place the caret.
    for (QLineEdit* f : fields)
        f->setFocusPolicy(Qt::TabFocus);
}

} // namespace fieldfocus
