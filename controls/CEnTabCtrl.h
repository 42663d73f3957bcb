#pragma once
// The main view's tab control: flat tabs with colour gradients, a highlighted
// current tab and tab 3 as a plain spacer, governed by one set of look flags that
// every instance shares.

#include "controls/CBaseTabCtrl.h"

#include <QFont>

// Look flags shared by every CEnTabCtrl.
extern int g_tabLookFlags;

class CEnTabCtrl : public CBaseTabCtrl {
    Q_OBJECT
public:
    static constexpr int ETC_FLAT = 0x01;
    static constexpr int ETC_COLOR = 0x02;
    static constexpr int ETC_SELECTION = 0x04;
    static constexpr int ETC_GRADIENT = 0x08;
    static constexpr int ETC_BACKTABS = 0x10;

    explicit CEnTabCtrl(QWidget* parent = nullptr);

    static void EnableCustomLook(bool enable, int flags);
    // Screen colour depth the gradients need (more than 15 bits); tests lower it.
    static void SetScreenDepth(int bits);

    static QColor DarkenColor(const QColor& colour, float factor);
    static QColor LightenColor(const QColor& colour, float factor);
    // Shortens `text` with an end ellipsis to fit `width`; returns its extent.
    static QSize GetEllipsisTextExtent(QString& text, const QFontMetrics& fm, int width);

    void DrawItem(const TabDrawItem& item) override;
    void DrawMainBorder(const TabDrawItem& item) override;
    void DrawItemBorder(const TabDrawItem& item) override;
    QColor GetTabColor(bool selected) override;
    QColor GetTabTextColor(bool selected) override;

    int TabBeingDrawn() const { return m_tabBeingDrawn; }
    QFont TabFont() const { return m_font; }

private:
    QFont m_font;
    int m_tabBeingDrawn = kSpacerTab;
};
