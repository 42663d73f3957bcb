/*
 * Declares a label whose whole look follows from one state flag. The setters fill the on and off
 * members, and the Shown methods choose between them, so paintEvent and outside callers get the
 * same answer.
 */
#pragma once
// A two-state label: "On" or "OFF" on the state's colours in a heavy Arial.

#include <QColor>
#include <QString>
#include <QWidget>

class CMuteStatic : public QWidget {
    Q_OBJECT
public:
    explicit CMuteStatic(QWidget* parent = nullptr);

    void SetTextColors(const QColor& on, const QColor& off);
    void SetBkColors(const QColor& on, const QColor& off);
    void SetTexts(const QString& on, const QString& off);
    void SetState(int on);
    int GetState() const { return m_state; }
    void SetFontStyle(int height, int weight);
    void ResetTexts(int mode);

    // Chosen on each call and not cached, so a new state or text counts immediately.
    QString ShownText() const { return m_state ? m_onText : m_offText; }
    QColor ShownBackground() const { return m_state ? m_onBk : m_offBk; }
    QColor ShownTextColour() const { return m_state ? m_onTextColour : m_offTextColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_onBk { 100, 105, 109 };
    QColor m_offBk { 200, 201, 205 };
    QColor m_onTextColour { 255, 255, 255 };
    QColor m_offTextColour { 255, 0, 0 };
    QString m_onText = QStringLiteral("On");
    QString m_offText = QStringLiteral("OFF");
    // A new label starts in the on state: "On" in white on the dark grey of m_onBk.
    int m_state = 1;
    int m_height = 16;
    int m_weight = 900;
    int m_resetMode = 0;
};
