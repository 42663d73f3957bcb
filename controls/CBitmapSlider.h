#pragma once
// The skinned fader of every page: a channel picture and a thumb picture (each
// optionally transparent through the colour of a key pixel, each optionally with an
// "active" twin), moved by drag, click, arrow and page keys and the wheel. It
// reports its position (not its value) to its owner: WM_USER+9425 while a drag
// moves it and on focus, WM_USER+9426 when a move is settled.

#include "controls/ControlMessages.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class CNumEdit;

class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    // Colour marker: take the transparent colour from the pixel at (x, y).
    static constexpr unsigned kColourFromPixel = 0xFF000000u;
    static constexpr int kDefaultPage = 13;
    static constexpr int kMoveTimerMs = 50; // timer 5
    static constexpr int kWheelNotch = 120;

    explicit CBitmapSlider(QWidget* parent = nullptr, int controlId = -1);
    ~CBitmapSlider() override;

    void setMessageTarget(plat::MessageTarget* target) { m_notify.setMessageTarget(target); }

    // Range and position. The minimum is always 0.
    void SetRange(int min, int max, bool redraw = false);
    void SetRangeMax(int max, bool redraw = false);
    int GetRangeMax() const { return m_max; }
    int GetRangeMin() const { return m_min; }
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    void SetPageSize(int page) { m_page = page; }
    // Value by the value mode; SetValue does not clamp.
    void SetValue(int value);
    int GetValue() const;
    void SetValueMode(int mode) { m_valueMode = mode; }
    int GetValueMode() const { return m_valueMode; }
    // Positions of the frequency grid (modes 1 and 2).
    void SetFrequency(double hz);

    void SetVertical(bool vertical = true);
    bool IsVertical() const { return m_vertical; }
    void SetMargin(int left, int top, int right, int bottom);
    void SetMarginLeft(int m);
    void SetMarginTop(int m);
    void SetMarginRight(int m);
    void SetMarginBottom(int m);
    void SetHoverNotify(bool on) { m_hoverNotify = on; }
    void SetBuddyEdit(CNumEdit* edit) { m_buddy = edit; }
    CNumEdit* GetBuddyEdit() const { return m_buddy; }
    void SetFocused(bool on);
    bool IsFocusLook() const { return m_focusLook; }
    void Enable(bool on = true);
    bool IsEnabledFader() const { return m_enabled; }
    void DrawFocusRect(bool on) { m_drawFocusRect = on; }
    void SetUseHandCursor(bool on);
    // The static control's notify style: a left click also sends WM_COMMAND.
    void SetNotify(bool on) { m_notifyClicks = on; }
    // WM_USER+201: take the keyboard focus with the focus look.
    void TakeFocus();

    // Pictures by resource id; return false when a picture cannot be had.
    bool SetBitmapChannel(int channelId, int activeId = 0, bool transparent = false, unsigned colour = kColourFromPixel,
        int x = 0, int y = 0);
    bool SetBitmapThumb(int thumbId, int activeId = 0, bool transparent = false, unsigned colour = kColourFromPixel,
        int x = 0, int y = 0);
    bool SetThumbMaskBitmap(int id);
    int ThumbBitmapId() const { return m_thumbId; }
    // The pictures as drawn: faders that show the same ones share them.
    const QPixmap& ChannelPicture() const { return m_channel; }
    const QPixmap& ThumbPicture() const { return m_thumb; }

    // Geometry along the axis.
    int TrackLength() const;
    int PosToPixel(int pos) const;
    int PixelToPos(int pixel) const;
    QRect ThumbRect() const;
    bool IsDragging() const { return m_dragging; }

    // Timer 5 tick: reports a moved drag (public so tests can step time).
    void OnMoveTimer();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int nearMargin() const { return m_vertical ? m_marginTop : m_marginLeft; }
    int farMargin() const { return m_vertical ? m_marginBottom : m_marginRight; }
    int halfThumb() const { return (m_vertical ? m_thumbH : m_thumbW) / 2; }
    int extent() const { return m_vertical ? m_height : m_width; }
    int clampCoordinate(int c) const;
    int axisOf(const QPoint& p) const { return m_vertical ? p.y() : p.x(); }
    void stepToward(int coordinate);
    void postMoved();
    void refreshSize();
    static QImage keyed(const QImage& img, unsigned colour, int x, int y);
    static QPixmap sliderPicture(int id, bool transparent, unsigned colour, int x, int y, QSize size, qreal ratio);
    // The size a picture covers on the layout (its pixels over its device pixel ratio).
    static QSize layoutSize(const QPixmap& pm);
    static QSize layoutSize(const QImage& img);

    ctl::ControlNotifier m_notify;
    CNumEdit* m_buddy = nullptr;
    int m_valueMode = 0;
    bool m_useHandCursor = true;
    bool m_hoverNotify = false;
    QPoint m_lastMouse { -1, -1 };
    int m_max = 100;
    int m_min = 0;
    int m_pos = 0;
    int m_page = kDefaultPage;
    int m_width = 0;
    int m_height = 0;
    int m_thumbW = 0;
    int m_thumbH = 0;
    int m_marginLeft = 0;
    int m_marginRight = 0;
    int m_marginTop = 0;
    int m_marginBottom = 0;
    int m_dragOffset = 0;
    bool m_moved = false;
    bool m_vertical = true;
    bool m_channelTransparent = false;
    bool m_thumbTransparent = false;
    bool m_dragging = false;
    bool m_focusLook = false;
    bool m_drawFocusRect = true;
    bool m_enabled = true;
    bool m_notifyClicks = false;
    int m_wheelRest = 0;
    // Pictures, ready to draw (transparent pixels already cleared), at the device
    // pixel ratio the fader had when they were set.
    QPixmap m_channel, m_channelActive, m_thumb, m_thumbActive, m_thumbDisabled;
    int m_channelId = 0;
    int m_thumbId = -1;
    QTimer m_moveTimer;
};
