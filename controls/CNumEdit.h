#pragma once
// The numeric edit field of every page. It stores one raw integer with a range and
// shows it in a unit chosen by a mode (NumUnitModes); typed text is read back when
// the field loses the focus, and the owner is told by WM_COMMAND (id, handle) that
// the value may have changed. It drives the focus look of a buddy fader, is stepped
// by a CNumSpin, and in read-only use shows an embedded step button over its face.

#include "controls/CSpinBtn.h"
#include "controls/ControlMessages.h"
#include "controls/NumUnitModes.h"

#include <QColor>
#include <QLineEdit>

#include <memory>

class CBitmapSlider;
class CNumSpin;

namespace ctl {
// A window that owns mixer-column fields: they show white text only while its
// output is the current one.
class OutputColumn {
public:
    virtual ~OutputColumn() = default;
    virtual int outputChannelIndex() const = 0;
};
} // namespace ctl

class CNumEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kModeCount = ctl::NumUnitModes::kModeCount;
    static QColor highlightColour() { return QColor(137, 172, 209); }
    static QColor greyText() { return QColor(128, 128, 128); }

    explicit CNumEdit(QWidget* parent = nullptr, int controlId = -1);
    ~CNumEdit() override;

    void setMessageTarget(plat::MessageTarget* target) { m_notify.setMessageTarget(target); }

    void SetMode(int mode, const QString& suffix = QString());
    int GetMode() const { return m_mode; }
    void SetValue(int v);
    void SetRange(int min, int max);
    int GetRangeMin() const { return m_state.min; }
    int GetRangeMax() const { return m_state.max; }
    void SetScale(double scale) { m_state.scale = scale; }
    void SetOffset(double offset) { m_state.offset = offset; }
    void SetTemperature(int t);
    int GetValue();
    int GetDelayValue();
    // The raw value as stored, without reading pending text.
    int RawValue() const { return m_state.raw; }
    int GetModified() const { return m_modified ? 1 : 0; }
    void SetModified(int modified) { m_modified = modified != 0; }
    virtual int RefreshText();
    void UpdateOffText();
    void SetHighlight(bool on);
    bool IsHighlighted() const { return m_highlight; }
    void SetBuddySlider(CBitmapSlider* slider) { m_buddy = slider; }
    CBitmapSlider* GetBuddySlider() const { return m_buddy; }
    void CreateSpinButton(int controlId);
    CSpinBtn* SpinButton() { return m_spinBtn.get(); }
    void SetSpinTarget(int notifyId, CNumSpin* spin);
    void StepValue(int delta);
    virtual int ShowWindow(int command);
    virtual void EnableWindow(bool enable);
    virtual void SetReadOnly(bool readOnly);
    static double RoundTo(double x, int decimals) { return ctl::NumUnitModes::RoundTo(x, decimals); }

    // The colours the field paints with now (text, background; invalid = none).
    QColor TextColour() const;
    QColor BackgroundColour() const;
    void sendChangeNotification() { m_notify.sendCommand(); }
    // A left-button press on the field (also posted by the embedded step button):
    // notifies the owner, then takes the focus.
    void OnLeftButtonDown();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The colours are set when the field is polished too, so a page polished ahead
    // of its first showing does not set them all on that showing.
    bool event(QEvent* e) override;

private:
    void runFocusLossParser();
    void invalidateUnder();
    void applyColours();
    ctl::NumFieldState& state();

    ctl::ControlNotifier m_notify;
    CBitmapSlider* m_buddy = nullptr;
    // Most fields never get a step button: it is made by CreateSpinButton only, so a
    // page of fields does not build and keep a hidden widget for each of them.
    std::unique_ptr<CSpinBtn> m_spinBtn;
    int m_mode = 0;
    ctl::NumFieldState m_state;
    bool m_modified = false;
    bool m_userText = false; // the text is what the user typed, not a shown value
    bool m_notifyingCommit = false; // the owner is handling this field's commit
    bool m_highlight = false;
    bool m_shown = true;
};
