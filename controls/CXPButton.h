#pragma once
// The two-state bitmap button of the pages: one picture triple (normal, hover,
// pressed) for the on state and one for the off state. The owner sets the state;
// a click does not toggle it. The button draws no caption of its own.
//
// Press-and-hold repetition (WM_USER+301 every 80 ms) is delivered only to the
// control channel (an explicit repeat target, or the parent's ControlHost) and as
// the autoRepeated signal, never to a parent that is itself a message target: the
// main view uses the same number for a message of its own.

#include "controls/ControlMessages.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include "controls/CFontStatic.h"

class CXPButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRepeatTimer = 7;
    static constexpr int kRepeatPeriodMs = 80;

    explicit CXPButton(QWidget* parent = nullptr);

    void SetBitmaps(int onNormal, int onHover, int onPressed, int offNormal, int offHover, int offPressed);
    void SetCheck(int on);
    int GetCheck() const { return m_on; }
    void SetHoverNotify(bool on) { m_hoverNotify = on; }

    void SetAutoRepeat(bool on) { m_autoRepeat = on; }
    void SetHoverSound(bool on) { m_hoverSound = on; }
    bool GetHoverSound() const { return m_hoverSound; }
    void SetSound(bool on, const QString& name);
    void SetOverlayLabel(CFontStatic* label);
    void SetAlternateBitmaps(int off, int on);
    void SetAlternate(bool on);
    bool GetAlternate() const { return m_alternate; }
    void SetDisabledBitmaps(int on, int off);
    void SetDisabled(bool on);
    void SetHandCursor(bool on);
    void SetTextColor(const QColor& c)
    {
        m_textColour = c;
        refresh();
    }
    void SetCheckedTextColor(const QColor& c)
    {
        m_secondColour = c;
        refresh();
    }
    void SetHoverTextColor(const QColor& c)
    {
        m_hoverColour = c;
        refresh();
    }
    QColor GetTextColor() const { return m_textColour; }
    QColor GetCheckedTextColor() const { return m_secondColour; }
    QColor GetHoverTextColor() const { return m_hoverColour; }
    bool GetHover() const { return m_hover; }
    int GetRepeatCount() const { return m_repeatCount; }
    bool IsPressed() const { return m_pressed; }

    // Where the notifications go (default: the parent's receiver).
    void setMessageTarget(plat::MessageTarget* t) { m_notifier.setMessageTarget(t); }
    // Where the repeat messages go; default: the parent's ControlHost only.
    void setRepeatTarget(plat::MessageTarget* t) { m_repeatTarget = t; }

    // The bitmap id the current state asks for (0: none) and the one on screen.
    int ChosenBitmap() const;
    int ShownBitmap() const { return m_shown; }

    // Mouse state changes as the window system reports them.
    void OnMouseEnter(const QPoint& pos, ctl::WParam keyFlags);
    void OnMouseLeave();
    void OnRepeatTimer();

signals:
    void autoRepeated(int controlId, int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void onClicked();

    QColor m_textColour { 0, 0, 0 };
    QColor m_secondColour { 255, 0, 0 };
    QColor m_hoverColour { 255, 0, 0 };
    int m_off[3] = { 0, 0, 0 };
    int m_onIds[3] = { 0, 0, 0 };
    int m_disabledOn = 0;
    int m_disabledOff = 0;
    int m_alternateOff = 0;
    int m_alternateOn = 0;
    bool m_hoverSound = false;
    int m_on = 1;
    bool m_alternate = false;
    QFont m_font;
    bool m_handCursor = true;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_clickSound = false;
    QString m_soundName;
    bool m_disabled = false;
    bool m_autoRepeat = false;
    int m_repeatCount = 0;
    QPointer<CFontStatic> m_overlay;
    bool m_hoverNotify = false;
    QPoint m_lastPoint { -1, -1 };
    int m_shown = 0;
    QTimer m_repeatTimer;
    ctl::ControlNotifier m_notifier { this };
    plat::MessageTarget* m_repeatTarget = nullptr;
};
