#pragma once
// A popup menu whose items can be drawn by the program in two colours (a
// selected and a plain look). Menus are loaded by resource id from a small table
// that other files can extend.

#include <QColor>
#include <QList>
#include <QMenu>
#include <QString>

class CColorMenu : public QMenu {
    Q_OBJECT
public:
    struct Item {
        int command = 0;
        QString chinese;
        QString english; // empty: the menu has only the one text
    };
    static constexpr int kItemWidth = 150;
    static constexpr int kMenuBarHeight = 20; // the system menu-bar height at 96 DPI

    explicit CColorMenu(QWidget* parent = nullptr);

    // Fills the menu from a registered menu resource; false when the id is unknown.
    bool LoadMenu(int id, bool chinese = true);
    static void RegisterMenu(int id, QList<Item> items);

    // Items drawn by the program (off: the style draws them).
    void SetOwnerDraw(bool on) { m_ownerDraw = on; }
    bool OwnerDraw() const { return m_ownerDraw; }

    QSize MeasureItem() const { return { kItemWidth, kMenuBarHeight }; }
    static void DrawItem(QPainter& painter, const QRect& rect, bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_ownerDraw = false;
};
