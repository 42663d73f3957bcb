#pragma once
// A static text that behaves like a hyperlink: hand cursor, red while the mouse
// is over it, and a click opens its own text in the web browser. Only http and
// https addresses are opened; any other text (a file, a program, a script scheme)
// is ignored, since the text could come from elsewhere than the program.

#include "controls/StaticTextStyle.h"

#include <QColor>
#include <QUrl>
#include <QWidget>

#include <functional>

class CHyLink : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<bool(const QUrl&)>;

    explicit CHyLink(QWidget* parent = nullptr, unsigned style = 0);

    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    void SetStyle(unsigned style)
    {
        m_style = style;
        update();
    }
    // Replaces what opens the link (default: the desktop's URL handler).
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

    bool IsHover() const { return m_hover; }
    QColor CurrentTextColour() const { return m_hover ? m_hoverColour : m_normalColour; }
    // The address a click would open; empty when the text is not an http(s) link.
    static QUrl LinkTarget(const QString& text);
    // What a click does; returns whether a link was opened.
    bool OpenLink();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHover(bool on);

    QString m_text;
    unsigned m_style = 0;
    bool m_hover = false;
    bool m_pressed = false;
    QColor m_normalColour { 0, 0, 0 };
    QColor m_hoverColour { 255, 0, 0 };
    QColor m_background { 229, 229, 229 };
    Opener m_opener;
};
