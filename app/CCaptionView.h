#pragma once
// The start screen: a background picture and two skinned buttons that open work
// mode 1 or 2 by sending the main window its command. Nothing in the running
// program shows it; the main frame's start-screen command would.

#include "platform/Messages.h"

#include <QPixmap>
#include <QWidget>

class CxSkinButton;

class CCaptionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 227;
    static constexpr int kWidthDlu = 471;
    static constexpr int kHeightDlu = 237;
    static constexpr int kFontPoints = 10;
    static constexpr int kIdMode1 = 1781;
    static constexpr int kIdMode2 = 1837;
    static constexpr int kMode1X = 346, kMode1Y = 133, kMode1W = 46, kMode1H = 17;
    static constexpr int kMode2X = 170, kMode2Y = 133, kMode2W = 50, kMode2H = 17;
    static constexpr unsigned kCmdOpenWorkMode1 = 8000;
    static constexpr unsigned kCmdOpenWorkMode2 = 8001;

    // `mainWindow` receives the mode commands (may be null: the buttons do nothing).
    explicit CCaptionView(plat::MessageTarget* mainWindow, QWidget* parent = nullptr);

    CxSkinButton* Mode1Button() const { return m_mode1; }
    CxSkinButton* Mode2Button() const { return m_mode2; }
    const QPixmap& Background() const { return m_background; }

    void OnMode1Clicked();
    void OnMode2Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    plat::MessageTarget* m_mainWindow = nullptr;
    CxSkinButton* m_mode1 = nullptr;
    CxSkinButton* m_mode2 = nullptr;
    QPixmap m_background;
};
