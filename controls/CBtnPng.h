#pragma once
// A button painted from PNG images with alpha: what lies behind the button shows
// through the transparent parts. Each state has its image (a state without one
// shows the state rendered before it), a second set can serve while the user
// interface is Chinese, and the owner keeps a tag and the check state.
//
// The background is not baked into the state pictures: the parent paints under
// the button at every repaint, so a language switch that changes the picture
// under the button shows at once.

#include "controls/ControlMessages.h"
#include "controls/PngResourceImage.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <array>
#include <optional>

class CBtnPng : public QAbstractButton {
    Q_OBJECT
public:
    // Image slots, in the order their pictures are rendered.
    enum Slot {
        Normal,
        Hover,
        Pressed,
        CheckedNormal,
        CheckedHover,
        CheckedPressed,
        DisabledUnchecked,
        DisabledChecked,
        CnNormal,
        CnHover,
        CnPressed,
        CnCheckedNormal,
        CnCheckedHover,
        CnCheckedPressed,
        SlotCount
    };
    enum class Kind { OwnerDrawn = 0, CheckBox = 2, Radio = 4 };
    static constexpr int kHoverDelayMs = 1;

    explicit CBtnPng(QWidget* parent = nullptr, Kind kind = Kind::OwnerDrawn);
    ~CBtnPng() override;

    void LoadImages(int normal, int hover, int pressed);
    void LoadCheckedImages(int normal, int hover, int pressed);
    void LoadTwoImages(int first, int second);
    void LoadChineseImages(int normal, int hover, int pressed, int checkedNormal, int checkedHover, int checkedPressed);
    void SetCheck(int check);
    int GetCheck() const { return m_check; }
    void SetTag(int tag) { m_tag = tag; }
    int GetTag() const { return m_tag; }
    void SetHover(bool on);
    bool GetHover() const { return m_hover; }
    void SetLinkedButtons(CBtnPng* first, CBtnPng* second);
    void SetHoverNotify(bool on) { m_hoverNotify = on; }
    // Rotate/flip type 0..7: quarter turns (type mod 4), then a horizontal flip (4..7).
    void SetRotateFlip(int type);
    void Redraw() { update(); }
    virtual void ShowWindow(bool show);
    void SetHandCursor(bool on);

    void setMessageTarget(plat::MessageTarget* t) { m_notifier.setMessageTarget(t); }

    bool HasChineseSet() const { return m_chineseSet; }
    QSize ImageSize() const { return m_imageSize; }
    // The slot the current state shows, and the slot whose image it really draws
    // (a state without an image shows the one rendered before it); nullopt when
    // nothing is drawn.
    Slot ShownSlot() const;
    std::optional<Slot> ResolvedSlot(Slot slot) const;
    // The picture of a slot as painted over the background (transparent here).
    QImage StateImage(Slot slot) const;
    bool IsPressed() const { return m_pressed; }

    // The system's hover notice (after the hover time).
    void OnMouseHover();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void load(Slot slot, int id);
    void takeSizeFrom(Slot slot);
    void dropCache();

    std::array<PngResourceImage, SlotCount> m_images;
    std::array<bool, SlotCount> m_present {};
    mutable std::array<QImage, SlotCount> m_cache;
    bool m_hover = false;
    bool m_pressed = false;
    int m_check = 0;
    Kind m_kind;
    bool m_handCursor = true;
    bool m_chineseSet = false;
    QSize m_imageSize;
    int m_rotateFlip = 0;
    bool m_hoverNotify = false;
    QPoint m_lastPoint { -1, -1 };
    int m_tag = -1;
    QPointer<CBtnPng> m_linked[2];
    QTimer m_hoverTimer;
    ctl::ControlNotifier m_notifier { this };
};
