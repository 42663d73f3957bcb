#pragma once
// A splash picture read from a bitmap file, centred on the screen, that goes away
// after a given time, a key or a click. Start-up only passes it the command line's
// show-splash switch; nothing in the running program shows it.

#include "platform/Messages.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerId = 1;
    // Messages that end the splash.
    static constexpr unsigned kWmKeyDown = 0x0100;
    static constexpr unsigned kWmSysKeyDown = 0x0104;
    static constexpr unsigned kWmLButtonDown = 0x0201;
    static constexpr unsigned kWmRButtonDown = 0x0204;
    static constexpr unsigned kWmMButtonDown = 0x0207;
    static constexpr unsigned kWmNcLButtonDown = 0x00A1;
    static constexpr unsigned kWmNcRButtonDown = 0x00A4;
    static constexpr unsigned kWmNcMButtonDown = 0x00A7;

    ~CSplashWnd() override;

    static void EnableSplash(bool enable);
    static bool IsEnabled();
    // The splash being shown, or null.
    static CSplashWnd* Instance();
    static bool ShowSplash(int milliseconds, const QString& bitmapFile, QWidget* parent);
    // A key-down or button-down message ends the splash and is swallowed (true).
    static bool PreTranslateAppMessage(const plat::Message& message);
    // Loads another picture into the splash being shown; false when it cannot be read.
    static bool LoadBitmapFile(const QString& file);

    void HideSplash();
    const QImage& Bitmap() const { return m_bitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit CSplashWnd(QWidget* parent);

    QImage m_bitmap;
    QTimer m_timer;
    QPointer<QWidget> m_owner;
};
