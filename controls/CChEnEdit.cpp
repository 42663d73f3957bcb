/*
 * A line edit that rules its text by GBK byte count, where ASCII takes one byte and a Chinese
 * character two. Typed keys, pastes and input method commits are led to InsertTyped, which tests
 * one character at a time, inserts those that pass and returns whether it refused any. A refusal
 * does not stop the loop, so later characters can still go in.
 */
#include "controls/CChEnEdit.h"

#include "platform/Gbk.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

CChEnEdit::CChEnEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAcceptDrops(false); // dropped text would bypass the rules
}

int CChEnEdit::GbkLength(const QString& text)
{
    // Gives -1 for text that GBK cannot express, which InsertTyped uses to refuse a character.
    const auto gbk = plat::utf8ToGbk(text.toStdString());
    return gbk ? static_cast<int>(gbk->size()) : -1;
}

bool CChEnEdit::InsertTyped(const QString& text)
{
    bool refused = false;
    for (const QChar* it = text.begin(); it != text.end(); ++it) {
        QString ch(*it);
        // A surrogate pair is joined and judged as one character; the halves mean nothing alone.
        if (it->isHighSurrogate() && it + 1 != text.end())
            ch += *++it;
        if (ch.at(0).isSurrogate() && ch.size() != 2) {
            refused = true; // half a character
            continue;
        }
        if (ch.at(0).unicode() < 0x20 || ch.at(0).unicode() == 0x7F) {
            refused = true; // control characters have no place in a name
            continue;
        }
        const int bytes = GbkLength(ch);
        if (bytes < 0) {
            refused = true;
            continue;
        }
        QString insertion = ch;
        if (bytes == 2) {
            if (!m_align) {
                refused = true; // without alignment, double-byte characters stay out
                continue;
            }
            // The parity is that of the whole text left once the selection is replaced, wherever
            // the cursor stands. With "abc" (3 bytes) a Chinese character goes in with a space
            // before it, making 6.
            QString rest = this->text();
            if (hasSelectedText())
                rest.remove(selectionStart(), selectedText().size());
            if (!IsEven(GbkLength(rest)))
                insertion.prepend(QLatin1Char(' '));
        }
        if (m_byteLimit > 0) {
            QString after = this->text();
            if (hasSelectedText())
                after.remove(selectionStart(), selectedText().size());
            // The padding space counts too: "abc" plus a padded Chinese character needs a limit of
            // 6 and is refused at 5. A limit of 0 or less means none.
            if (GbkLength(after) + GbkLength(insertion) > m_byteLimit) {
                refused = true;
                continue;
            }
        }
        insert(insertion);
    }
    return refused;
}

void CChEnEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        InsertTyped(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool printable = !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
    if (printable) {
        InsertTyped(text);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CChEnEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Commit strings from an input method carry the Chinese characters; run them
    // through the same rules as typed keys.
    const QString commit = event->commitString();
    if (commit.isEmpty() || event->replacementLength() != 0) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // The base class gets the composition without the commit string; otherwise the text would go
    // in twice, once unfiltered.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&rest);
    InsertTyped(commit);
    event->accept();
}

void CChEnEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_align) {
        // Setting the text again clears the modified state and tells the owner.
        const QString current = text();
        setText(current);
        setModified(false);
        // setText with unchanged text emits nothing, so the signal is raised by hand. It also
        // moves the cursor to the end and drops the undo history.
        emit textChanged(current);
    }
}

void CChEnEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // The menu's paste would bypass the filter; route it through it.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            // The built-in handler must go first, or one click would paste twice.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this, [this] { InsertTyped(QApplication::clipboard()->text()); });
        }
    }
    menu->exec(event->globalPos());
    // The caller owns the standard menu, and exec() returns only once it has closed.
    delete menu;
}
