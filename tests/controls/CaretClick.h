#pragma once
// A click into a focused text field that puts the caret where a user aims it.

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace ctltest {

// Clicks the focused field where the caret lands after `position` characters.
inline void clickCaretTo(QLineEdit& edit, int position)
{
    const int y = edit.height() / 2;
    int x = 0;
    while (x < edit.width() && edit.cursorPositionAt(QPoint(x, y)) < position)
        ++x;
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(x, y));
    ASSERT_EQ(edit.cursorPosition(), position);
}

} // namespace ctltest
