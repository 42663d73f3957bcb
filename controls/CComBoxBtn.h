#pragma once
// A skinned button that works as a drop-down list: it shows the current item as
// its caption on a state picture; a click drops a popup with an owner-drawn list,
// and a pick sets the caption and posts WM_USER+802 (notify id, index) to the
// parent. The mouse wheel steps through the items without opening the list.

#include "controls/ControlMessages.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class CDropBtnWnd;
class CDropBtnList;

class CComBoxBtn : public QWidget {
    Q_OBJECT
public:
    static constexpr int LB_ERR = -1;
    static constexpr int kMaxPopupHeight = 130;
    static constexpr int kWheelNotch = 120;
    static constexpr int kSourceTypeListId = 2821; // shows the alert colour while the source is highlighted

    explicit CComBoxBtn(QWidget* parent = nullptr);
    ~CComBoxBtn() override;

    bool Create(void* ownerData, int notifyId);
    void SetBitmaps(int normal, int hover);
    void SetDisabledBitmap(int id);
    int AddString(const QString& text);
    void ResetContent();
    int GetCurSel() const;
    int GetCount() const;
    QString GetItemText(int index) const;
    void SetCurSel(int index);
    void SetHoverNotify(bool on) { m_hoverNotify = on; }
    void SetShowNullWhenDisabled(bool on)
    {
        m_showNull = on;
        update();
    }
    virtual void EnableWindow(bool enable);
    void SetAlert(bool on)
    {
        m_alert = on;
        update();
    }
    void SetTextColors(const QColor& normal, const QColor& hover)
    {
        m_normalColour = normal;
        m_hoverColour = hover;
        update();
    }

    void setMessageTarget(plat::MessageTarget* t) { m_notifier.setMessageTarget(t); }

    // The popup, its list and what they would show.
    CDropBtnWnd* Popup() const { return m_popup.get(); }
    CDropBtnList* List() const;
    bool IsDroppedDown() const;
    void ShowDropDown();
    void HideDropDown();
    // Where the popup goes for a button at `button` (screen coordinates) in
    // `workArea`: below the button overlapping its bottom edge by a pixel, or above
    // it when it would leave the work area. The list height is `listHeight`; the
    // popup adds a one-pixel border on every side.
    static QRect PopupRect(const QRect& button, const QRect& workArea, int popupWidth, int listHeight);
    int ListHeight() const;
    // Replaces the screen's work area (tests).
    void SetWorkArea(const std::optional<QRect>& area) { m_workArea = area; }

    // What the caption reads now and in which colour.
    QString Caption() const;
    QColor CaptionColour() const;
    int CurrentBitmap() const;
    bool IsHover() const { return m_hover; }
    int WheelAccumulator() const { return m_wheel; }
    void* OwnerData() const { return m_ownerData; }
    int NotifyId() const { return m_notifyId; }

    // One wheel turn of `delta` (120 per notch, positive away from the user).
    void OnWheel(int delta);
    // What the popup's pick does here.
    void OnPicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList m_items;
    int m_cur = LB_ERR;
    QString m_caption;
    int m_normalBitmap = 0;
    int m_hoverBitmap = 0;
    int m_disabledBitmap = 0;
    QColor m_normalColour { 255, 255, 255 };
    QColor m_hoverColour { 255, 255, 255 };
    QColor m_alertColour { 255, 0, 0 };
    QColor m_disabledColour { 155, 155, 155 };
    QFont m_normalFont;
    QFont m_hoverFont;
    bool m_alert = false;
    bool m_hover = false;
    bool m_handCursor = true;
    std::unique_ptr<CDropBtnWnd> m_popup;
    int m_popupWidth = 0;
    void* m_ownerData = nullptr;
    int m_notifyId = 0;
    int m_wheel = 0;
    bool m_hoverNotify = false;
    QPoint m_lastPoint { -1, -1 };
    bool m_showNull = false;
    std::optional<QRect> m_workArea;
    ctl::ControlNotifier m_notifier { this };
};
