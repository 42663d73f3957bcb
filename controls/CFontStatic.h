#pragma once
// A label in Arial of its own height and colour, left, centred or right on one
// line, over the skinned background (it paints no background unless a fill colour
// is set), optionally blinking red and white.
//
// The label draws its window text. SetTextStyle keeps a text of its own apart
// from that and never changes what is shown.

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

class CFontStatic : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBlinkTimer = 1001;
    static constexpr int kBlinkPeriodMs = 1000;
    // Style word bits.
    static constexpr unsigned kStyleNormalWeight = 0x01;
    static constexpr unsigned kStyleCentre = 0x20;
    static constexpr unsigned kStyleLeft = 0x40;
    static constexpr unsigned kStyleRight = 0x80;

    explicit CFontStatic(QWidget* parent = nullptr);

    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_windowText; }

    void SetTextStyle(const QString& text, int height, const QColor& colour, unsigned style);
    void SetText(const QString& text);
    void SetTextColor(const QColor& colour);
    void SetBkColor(const QColor& colour);
    void SetFontHeight(int height);
    void SetLeftAlign(int on) { m_left = on != 0; }
    void SetRightAlign(int on) { m_right = on != 0; }
    void SetWordWrap(bool on)
    {
        m_wordWrap = on;
        update();
    }
    void SetNumberFormat(int a, int b, int offset, const QString& suffix);
    void SetNumber(int value);
    void StartBlink();
    void StopBlink();
    void InvalidateParentArea();

    // State, for the owner and for tests.
    QString StoredText() const { return m_storedText; }
    QColor TextColour() const { return m_textColour; }
    int FontHeight() const { return m_height; }
    bool IsCentred() const { return m_centre; }
    bool IsLeft() const { return m_left; }
    bool IsRight() const { return m_right; }
    bool IsBold() const { return m_bold; }
    bool IsBlinking() const { return m_blinking; }
    // The colour the text is drawn in now (blinking included).
    QColor CurrentTextColour() const;
    // Qt alignment and text flags of the current layout.
    int TextFlags() const;
    void OnTimer();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStyle(unsigned style);

    bool m_bold = true;
    bool m_styleFlags[4] = { false, false, false, false };
    bool m_fill = false;
    bool m_centre = true;
    bool m_left = false;
    bool m_right = false;
    QString m_storedText = QStringLiteral("Arial");
    QString m_windowText;
    QColor m_textColour { 0, 0, 0 };
    QColor m_background;
    int m_height = 14;
    int m_numberA = 0;
    int m_numberB = 0;
    int m_numberOffset = 0;
    QString m_numberSuffix;
    bool m_blinking = false;
    int m_phase = 0;
    bool m_wordWrap = false;
    QTimer m_timer;
};
