#pragma once
// The standard skinned push button: painted entirely from pictures, one per state,
// with an optional caption drawn over it in a colour and font per state, a check
// state kept by the button itself, hover tracking and the hand cursor. The link
// button of an output strip (control 2830) also reports single, double and right
// clicks to its owner with WM_USER+220.

#include "controls/ControlMessages.h"
#include "controls/WinStyles.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QTimer>

class CBitButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Kind { KindOwnerDraw = 0, KindCheckBox = 2, KindRadio = 4 };
    static constexpr int kLinkClickTimerMs = 200; // timer 501

    // `style`: the template button's style (BS_*); check boxes and radio buttons
    // keep the plain look and their own check handling.
    explicit CBitButton(QWidget* parent = nullptr, int controlId = -1, unsigned style = winstyle::BS_PUSHBUTTON);
    ~CBitButton() override;

    void setMessageTarget(plat::MessageTarget* target) { m_notify.setMessageTarget(target); }
    int GetKind() const { return m_kind; }

    void SetBitmaps(
        int normal, int hover, int pressed, int checkedNormal = 0, int checkedHover = 0, int checkedPressed = 0);
    void SetCheckedBitmaps(int id);
    void SetDisabledBitmaps(int unchecked, int checked);
    void SetHighlightBitmaps(int unchecked, int checked);
    void SetTextColors(const QColor& normal, const QColor& hover, const QColor& pressed, const QColor& checkedNormal,
        const QColor& checkedHover, const QColor& checkedPressed);
    void SetFonts(const QFont* normal, const QFont* hover, const QFont* pressed, const QFont* checkedNormal = nullptr,
        const QFont* checkedHover = nullptr, const QFont* checkedPressed = nullptr);
    void SetDisabledTextColor(const QColor& c);
    void SetDisabledFont(const QFont* f);
    void SetDisabledTextFormat(unsigned dtFlags);
    void SetDisabledTextIndent(int pixels);
    void SetTextOffset(bool on, int pixels);
    void SetHoverNotify(bool on) { m_hoverNotify = on; }
    void SetTag(int tag) { m_tag = tag; }
    int GetTag() const { return m_tag; }
    void SetLinkedButtons(CBitButton* first, CBitButton* second);
    void SetHighlight(bool on);
    void SetCheck(int check);
    int GetCheck() const { return m_check; }
    void SetHover(bool on);
    bool IsHover() const { return m_hover; }
    bool IsPressedFlag() const { return m_pressedFlag; }
    void SetUseHandCursor(bool on);
    virtual void ShowWindow(int command);

    // The picture id the button shows in its present state (0: none, plain face).
    int CurrentBitmapId() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    struct StateLook {
        int bitmap = 0;
        const QFont* font = nullptr;
        QColor colour;
    };
    StateLook currentLook() const;
    void syncSize();
    void redraw() { update(); }
    void onClicked();
    void paintSystemKind(QPainter& p);

    ctl::ControlNotifier m_notify;
    int m_kind = KindOwnerDraw;
    // Unchecked: normal, hover, pressed, highlight; checked the same.
    int m_bmp[4] = { 0, 0, 0, 0 };
    int m_bmpChecked[4] = { 0, 0, 0, 0 };
    QColor m_colours[3];
    QColor m_coloursChecked[3];
    const QFont* m_fonts[3] = { nullptr, nullptr, nullptr };
    const QFont* m_fontsChecked[3] = { nullptr, nullptr, nullptr };
    int m_check = 0;
    const QFont* m_disabledFont = nullptr;
    int m_disabledChecked = 0;
    int m_disabledUnchecked = 0;
    QColor m_disabledColour;
    unsigned m_disabledFormat = winstyle::DT_CENTER;
    bool m_hover = false;
    bool m_highlight = false;
    bool m_pressedFlag = false;
    unsigned m_alignment = winstyle::DT_CENTER;
    bool m_topOffsetMode = false;
    int m_topOffset = 4;
    bool m_handCursor = true;
    int m_disabledIndent = 0;
    int m_tag = -1;
    bool m_hoverNotify = false;
    QPoint m_lastMouse { -1, -1 };
    CBitButton* m_linked[2] = { nullptr, nullptr };
    QTimer m_linkClickTimer;
    // The stretched copy of the shown picture, kept until the picture or size changes.
    mutable int m_cachedId = 0;
    mutable QPixmap m_cached;
};
