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
    for (int v = min; v <= max; ++v) {
        num->SetValue(v);
        if (!texts.contains(num->text()))
            texts << num->text();
    }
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
