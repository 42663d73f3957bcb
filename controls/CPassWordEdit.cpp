/*
 * Lets only ASCII letters and digits into a line edit. Typed keys, the paste shortcut and the
 * context menu's paste meet in InsertTyped, which drops the rest, while drops and input methods
 * are turned off. A new way of entering text needs the same detour.
 */
#include "controls/CPassWordEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

CPassWordEdit::CPassWordEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Input methods would deliver composed text around the key filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // QLineEdit would insert dropped text itself, past InsertTyped.
    setAcceptDrops(false);
}

bool CPassWordEdit::IsAccepted(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

void CPassWordEdit::InsertTyped(const QString& text)
{
    QString accepted;
    for (QChar ch : text)
        if (IsAccepted(ch))
            accepted += ch;
    // insert() replaces the selection even with empty text, so input with nothing accepted must
    // not reach it. Pasting "a-b 1" inserts "ab1".
    if (!accepted.isEmpty())
        insert(accepted);
}

void CPassWordEdit::keyPressEvent(QKeyEvent* event)
{
    // Tested first: with Ctrl held the key does not count as typed, and the base class would paste
    // unfiltered.
    if (event->matches(QKeySequence::Paste)) {
        InsertTyped(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool typed = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
    if (typed) {
        InsertTyped(text);
        event->accept();
        return;
    }
    // Backspace, cursor keys and the like.
    QLineEdit::keyPressEvent(event);
}

void CPassWordEdit::inputMethodEvent(QInputMethodEvent* event)
{
    event->ignore();
}

void CPassWordEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            // The stock paste handler is cut off first, or it would insert the unfiltered text as
            // well.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { InsertTyped(QApplication::clipboard()->text()); });
        }
    }
    menu->exec(event->globalPos());
    delete menu;
}
