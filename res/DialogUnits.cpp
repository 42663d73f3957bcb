#include "res/DialogUnits.h"

#include "res/SkinFonts.h"

#include <QFontMetrics>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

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

namespace {

struct BaseUnits {
    int x = 1;
    int y = 1;
};

BaseUnits measureBaseUnits(const QString& face, int pointSize)
{
    const QFontMetrics fm(templateFont(face, pointSize));
    const int extent = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits b { (extent / 26 + 1) / 2, fm.height() };
    if (b.x <= 0)
        b.x = 1;
    if (b.y <= 0)
        b.y = 1;
    return b;
}

} // namespace

DialogUnits::DialogUnits(const QString& face, int pointSize)
{
    // Every dialog and many controls measure the same few template fonts; shaping the
    // alphabet once per font keeps building a page from measuring it hundreds of times.
    static std::mutex mutex;
    static std::map<std::pair<QString, int>, BaseUnits> measured;
    BaseUnits b;
    {
        std::lock_guard lock(mutex);
        auto it = measured.find({ face, pointSize });
        if (it == measured.end())
            it = measured.emplace(std::make_pair(face, pointSize), measureBaseUnits(face, pointSize)).first;
        b = it->second;
    }
    m_baseX = b.x;
    m_baseY = b.y;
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
