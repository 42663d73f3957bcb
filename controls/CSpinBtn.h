#pragma once
// A bitmap button split into three zones: minus on the left, a middle zone that
// shows a caption (the owning field's text), plus on the right. While the pointer
// is held on minus or plus it steps a bound CNumSpin every 100 ms.

#include "controls/ControlMessages.h"

#include <QColor>
#include <QRect>
#include <QTimer>
#include <QWidget>

class CNumSpin;

struct SpinZoneRects {
    QRect minus;
    QRect middle;
    QRect plus;
};

class CSpinBtn : public QWidget {
    Q_OBJECT
public:
    enum Zone { ZoneNone = 0, ZoneMinus = 1, ZoneMiddle = 2, ZonePlus = 3 };
    static constexpr int kRepeatMs = 100; // repeat timer 2
    static constexpr int kPressHoverMs = 1000; // hover time asked for on a press
    static constexpr int kMoveHoverMs = 1; // hover time asked for on a move
    static constexpr int kWheelLimit = 120;

    explicit CSpinBtn(QWidget* parent = nullptr, int controlId = -1);

    void SetBitmaps(int none, int minus, int middle, int plus);
    void SetDisabledBitmap(int id)
    {
        m_disabledId = id;
        update();
    }
    void SetActive(bool on);
    bool IsActive() const { return m_active; }
    void SetTarget(int notifyId, CNumSpin* spin);
    void SetCaption(const QString& text);
    QString Caption() const { return m_caption; }
    void SetCaptionColours(const QColor& normal, const QColor& disabled);

    const SpinZoneRects& Zones() const { return m_zones; }
    int CurrentZone() const { return m_zone; }
    int ZoneAt(const QPoint& p) const;
    int BitmapOfZone(int zone) const;
    bool IsPressed() const { return m_pressed; }

    // The hover notification and the repeat timer (public so tests can drive time).
    void OnHover();
    void OnRepeatTimer();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void computeZones();
    void step();
    void setZone(int zone);

    int m_noneId = 0, m_minusId = 0, m_middleId = 0, m_plusId = 0, m_disabledId = 0;
    QColor m_captionColour { 255, 255, 255 };
    QColor m_disabledColour { 155, 155, 155 };
    QString m_caption;
    bool m_focused = false;
    bool m_active = false;
    bool m_pressed = false;
    SpinZoneRects m_zones;
    int m_zone = ZoneNone;
    int m_notifyId = 0;
    CNumSpin* m_target = nullptr;
    bool m_targetSet = false;
    int m_wheel = 0;
    QTimer m_hoverTimer;
    QTimer m_repeatTimer;
};
