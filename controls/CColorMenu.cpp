/*
 * Fills a popup menu from a table of item lists keyed by menu id and paints it either through the
 * style or in two flat looks. LoadMenu turns an entry into actions that carry their command number
 * as data. The table is shared by all menus, and a change made by RegisterMenu reaches a menu only
 * at its next LoadMenu.
 */
#include "controls/CColorMenu.h"

#include "controls/SystemColours.h"

#include <QMap>
#include <QPaintEvent>
#include <QPainter>

namespace {

constexpr int kLinkGroupMenu = 962;

QMap<int, QList<CColorMenu::Item>>& menus()
{
    // Built on the first call, so other files can register menus even from their static
    // initialisers.
    static QMap<int, QList<CColorMenu::Item>> table {
        { kLinkGroupMenu,
            { { 32771, QStringLiteral("生成新联调组"), {} }, { 32772, QStringLiteral("加入已有联调组"), {} },
                { 32773, QStringLiteral("退出联调组"), {} }, { 32774, QStringLiteral("撤销联调组"), {} } } },
    };
    return table;
}

} // namespace

CColorMenu::CColorMenu(QWidget* parent)
    : QMenu(parent)
{
}

void CColorMenu::RegisterMenu(int id, QList<Item> items)
{
    menus()[id] = std::move(items);
}

bool CColorMenu::LoadMenu(int id, bool chinese)
{
    const auto it = menus().constFind(id);
    if (it == menus().constEnd())
        return false;
    // Cleared only after the lookup, so an unknown id leaves the menu as it was.
    clear();
    for (const Item& item : *it) {
        QAction* action = addAction(chinese || item.english.isEmpty() ? item.chinese : item.english);
        action->setData(item.command);
    }
    return true;
}

void CColorMenu::DrawItem(QPainter& painter, const QRect& rect, bool selected)
{
    painter.save();
    if (selected) {
        painter.setBrush(QColor(182, 189, 210));
        painter.setPen(QPen(QColor(10, 36, 106), 1));
        painter.setBackground(QColor(182, 189, 210));
        // A rectangle drawn with a pen: the frame lies on the item's edge pixels.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    } else {
        painter.fillRect(rect, sysc::menu());
    }
    painter.restore();
}

void CColorMenu::paintEvent(QPaintEvent* event)
{
    if (!m_ownerDraw) {
        QMenu::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), sysc::menu());
    for (QAction* action : actions())
        DrawItem(painter, actionGeometry(action), action == activeAction());
}
