#pragma once
// A label drawn without background in its own colour and the window's font, laid
// out by its static style. Whenever its text changes the parent repaints under
// it, so a longer old text leaves no trace.

#include "controls/StaticTextStyle.h"

#include <QColor>
#include <QString>
#include <QWidget>

class CTransparentStatic : public QWidget {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget* parent = nullptr, unsigned style = 0);
    ~CTransparentStatic() override = default;

    void SetTextColor(const QColor& colour);
    // Sets the window text only when it differs from the remembered text.
    virtual void SetText(const QString& text);
    // Any route that sets the text: the parent repaints under the label.
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_windowText; }
    void SetStyle(unsigned style)
    {
        m_style = style;
        update();
    }
    unsigned Style() const { return m_style; }
    QColor TextColour() const { return m_textColour; }
    // How often the window text was set (for owners that watch for churn).
    int WindowTextChanges() const { return m_windowTextChanges; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_textColour { 0, 0, 0 };
    QString m_remembered;
    QString m_windowText;
    unsigned m_style = 0;
    int m_windowTextChanges = 0;
};
