#pragma once
// A button whose look comes from a skin: normal, down, over, disabled and focus
// pictures drawn at their size, stretched or tiled, and an optional mask picture
// that gives the button its shape. Push button, check box or radio button by its
// template style; it keeps the check mark itself. Without a skin it shows the
// button face with its caption.
//
// Press-and-hold repetition (WM_USER+300 every 200 ms) goes only to the control
// channel and the autoRepeated signal; the main view uses the same number for a
// message of its own.

#include "controls/ControlMessages.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QTimer>

class CxSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Push = 0, CheckBox = 2, Radio = 4 };
    static constexpr int kRepeatTimer = 6;
    static constexpr int kRepeatPeriodMs = 200;
    static constexpr int kModeAtSize = 0;
    static constexpr int kModeStretch = 1;
    static constexpr int kModeTile = 2;

    explicit CxSkinButton(QWidget* parent = nullptr, Kind kind = Kind::Push);
    ~CxSkinButton() override;

    void SetSkin(int normal, int down, int over, int disabled, int focus, int mask, int drawMode = kModeStretch,
        int border = 1, int focusMargin = 0);
    QColor SetTextColor(const QColor& colour);
    void SetToolTipText(const QString& text);
    void SetToolTipColors(const QColor& text, const QColor& background);
    void SetAutoRepeat(int value);
    void ResetState();
    void CancelPress();
    // The group of a radio button among its siblings (dialog groups).
    void SetGroup(int group) { m_group = group; }
    int Group() const { return m_group; }

    // The button class's set-check and get-check messages.
    void SetCheck(int check);
    int GetCheck() const { return m_check; }
    // WM_USER+16 from a radio button of the group that became checked.
    void OnUncheckGroup();

    void setRepeatTarget(plat::MessageTarget* t) { m_repeatTarget = t; }
    void setMessageTarget(plat::MessageTarget* t) { m_notifier.setMessageTarget(t); }

    Kind GetKind() const { return m_kind; }
    int DrawMode() const { return m_drawMode; }
    int FocusMargin() const { return m_focusMargin; }
    bool IsHover() const { return m_hover; }
    bool IsPressed() const { return m_pressed; }
    // Which skin picture the current state shows (ButtonFace: none, the plain face).
    enum class Face { ButtonFace, Normal, Down, Over, Disabled, Focus };
    Face ChosenFace() const;
    QColor CaptionColour() const;
    QFont CaptionFont() const { return m_font; }
    QRegion ShapeRegion() const { return m_region; }
    // The region of the pixels of `mask` that are not white.
    static QRegion RegionFromMask(const QImage& mask);

signals:
    void autoRepeated(int controlId, int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void drawSkin(QPainter& p, const QImage& img, const QRect& r) const;
    void drawEdge(QPainter& p, const QRect& r, bool raised) const;
    void onRepeat();

    bool m_hasHand = false;
    int m_check = 0;
    Kind m_kind;
    bool m_hover = false;
    bool m_pressed = false;
    QImage m_normal, m_down, m_disabled, m_mask, m_over, m_focus;
    int m_focusMargin = 0;
    QColor m_normalColour { 0, 0, 0 };
    QColor m_hoverColour { 255, 0, 0 };
    QColor m_tipText, m_tipBackground;
    bool m_hasTip = false;
    QRegion m_region;
    bool m_border = false;
    int m_drawMode = kModeStretch;
    QFont m_font;
    bool m_autoRepeat = false;
    int m_repeatValue = 0;
    int m_group = 0;
    QTimer m_repeatTimer;
    ctl::ControlNotifier m_notifier { this };
    plat::MessageTarget* m_repeatTarget = nullptr;
};
