#pragma once
// The connection label of the main view: a flat grey box with a centred text that
// can blink red while the program looks for a device.

#include <QColor>
#include <QFont>
#include <QTimer>
#include <QWidget>

class CShow_Link : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBlinkTimer = 1000;
    static constexpr int kBlinkPeriodMs = 1001;

    explicit CShow_Link(QWidget* parent = nullptr);

    void StartBlink();
    void StopBlink();
    void SetText(const QString& text);
    QString GetText() const { return m_text; }
    void SetFont(const QFont& font);
    void SetTextColor(const QColor& colour)
    {
        m_textColour = colour;
        update();
    }
    void SetBkColor(const QColor& colour)
    {
        m_background = colour;
        update();
    }

    bool IsBlinking() const { return m_blinking; }
    int BlinkPhase() const { return m_phase; }
    // The colour the text is drawn in now.
    QColor CurrentTextColour() const;
    // One blink step, as the timer does it.
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_textColour { 250, 250, 250 };
    QColor m_secondTextColour { 250, 250, 250 };
    QColor m_blinkColour { 255, 0, 0 };
    QColor m_background { 76, 76, 76 };
    QFont m_font;
    bool m_hasFont = false;
    bool m_blinking = false;
    int m_phase = 0;
    QTimer m_timer;
};
