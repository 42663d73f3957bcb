#pragma once
// The channel curve toggles beside the output page's curve display: twelve
// buttons, one per output. A pressed button makes the curve display draw that
// output's equaliser curve in grey under the current one. The flags live in
// g_showCurve, which this strip alone writes; the buttons show them because no one
// else changes them.
//
// The owner page is told to refresh its output channel (select the current output
// on the display again and reload) when another output's flag changes; the page
// sets that call right after it creates the strip.

#include "controls/CBitButton.h"
#include "platform/Messages.h"

#include <QWidget>

#include <array>
#include <functional>

class CChangnal_Line : public QWidget, public plat::MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 967;
    static constexpr int kBackgroundBitmap = 968;
    static constexpr int kOutputs = 12;
    // Where the output page puts the strip, in pixels.
    static constexpr int kPageX = 1223;
    static constexpr int kPageY = 20;
    static constexpr int kPageWidth = 46;
    static constexpr int kPageHeight = 222;
    // Template 967 (dialog units): one column at x = 2, every button 16 x 9.
    static constexpr int kButtonX = 2;
    static constexpr int kButtonWidth = 16;
    static constexpr int kButtonHeight = 9;

    struct ToggleButton {
        int control;
        int templateY;
        int normal;
        int hover;
        int pressed;
    };
    // Output k (0..11) from the top of the column.
    static const std::array<ToggleButton, kOutputs> kButtons;

    explicit CChangnal_Line(QWidget* parent = nullptr);

    // The owner page's RefreshOutputChannel.
    void SetOwnerPage(std::function<void()> refreshOutputChannel) { m_refresh = std::move(refreshOutputChannel); }
    // Puts the strip where the output page shows it and shows it.
    void PlaceOnPage();

    bool OnInitDialog();
    // Toggle of output k: flips g_showCurve[k] and the button's check; another
    // output than the current one makes the owner page refresh.
    void OnToggleChannel(int k);
    void OnToggleChannel1() { OnToggleChannel(0); }

    CBitButton* Button(int k) const;
    // Output 0..11 of a control id, -1 for none of the strip's.
    static int OutputOfControl(int control);

    // The buttons report here (WM_COMMAND with their control id).
    void post(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;
    plat::LParam send(unsigned msg, plat::WParam wParam = 0, plat::LParam lParam = 0) override;

protected:
    void paintEvent(QPaintEvent* e) override;
    // Enter and Esc do not close the strip.
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::array<CBitButton*, kOutputs> m_buttons {};
    std::function<void()> m_refresh;
};
