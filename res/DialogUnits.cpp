#include "res/DialogUnits.h"

#include "res/SkinFonts.h"

#include <QFontMetrics>

#include <cstdlib>

namespace res {

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long num = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    const long long q = (num >= 0) == (c > 0) ? (std::llabs(num) + half) / std::llabs(c)
                                              : -((std::llabs(num) + half) / std::llabs(c));
    return static_cast<int>(q);
}

DialogUnits::DialogUnits(const QString& face, int pointSize)
{
    const QFontMetrics fm(templateFont(face, pointSize));
    const int extent = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseX = (extent / 26 + 1) / 2;
    m_baseY = fm.height();
    if (m_baseX <= 0)
        m_baseX = 1;
    if (m_baseY <= 0)
        m_baseY = 1;
}

int DialogUnits::x(int dlu) const
{
    return mulDiv(dlu, m_baseX, 4);
}
int DialogUnits::y(int dlu) const
{
    return mulDiv(dlu, m_baseY, 8);
}

QRect DialogUnits::rect(int left, int top, int width, int height) const
{
    // Edges are scaled, not the size, so neighbouring controls meet exactly.
    const int l = x(left), t = y(top);
    return QRect(QPoint(l, t), QPoint(x(left + width) - 1, y(top + height) - 1));
}

} // namespace res
