#include "pages/output/TextFit.h"

#include "controls/CNumEdit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace textfit {

namespace {
constexpr int kLineEditMargin = 2; // the line edit's own clearance on each side
}

int fieldTextWidth(const QLineEdit& field)
{
    const QMargins m = field.textMargins();
    return field.contentsRect().width() - m.left() - m.right() - 2 * kLineEditMargin;
}

QFont fitted(const QFont& base, const QStringList& texts, int width, int minPixels)
{
    QFont f = base;
    int px = base.pixelSize() > 0 ? base.pixelSize() : QFontMetrics(base).height();
    auto fits = [&texts, width](const QFont& font) {
        const QFontMetrics fm(font);
        return std::all_of(
            texts.begin(), texts.end(), [&](const QString& t) { return fm.horizontalAdvance(t) <= width; });
    };
    f.setPixelSize(px);
    while (px > minPixels && !fits(f)) {
        --px;
        f.setPixelSize(px);
    }
    return f;
}

QStringList fieldTexts(QLineEdit& field, int min, int max)
{
    QStringList texts;
    auto* num = dynamic_cast<CNumEdit*>(&field);
    if (num == nullptr) {
        texts << field.text();
        return texts;
    }
    const int keep = num->RawValue();
    const int keepMin = num->GetRangeMin(), keepMax = num->GetRangeMax();
    const QString keepText = num->text();
    const bool modified = num->GetModified() != 0;
    num->SetRange(min, max);
    auto add = [&](int v) {
        num->SetValue(v);
        if (!texts.contains(num->text()))
            texts << num->text();
    };
    // The faces' digits all have one width, so past the first values (where the
    // modes change their format) a value's width changes only with its number of
    // digits: the values round each power of ten stand for the rest.
    constexpr int kEveryValue = 500;
    for (int v = min; v <= max && v <= min + kEveryValue; ++v)
        add(v);
    for (long long p10 = 10; p10 / 10 <= max; p10 *= 10)
        for (long long v : { p10 - 1, p10, p10 + 1 })
            if (v > min + kEveryValue && v <= max)
                add(static_cast<int>(v));
    add(max);
    num->SetRange(keepMin, keepMax);
    num->SetValue(keep);
    num->setText(keepText);
    num->SetModified(modified ? 1 : 0);
    return texts;
}

void fitField(QLineEdit& field, const QFont& base, const QStringList& texts)
{
    field.setFont(fitted(base, texts, fieldTextWidth(field)));
}

void captionWithCloseOnly(QWidget& dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
}

} // namespace textfit
