// Words baked into the main window's small faces, measured on the pictures: the top
// bar's menu buttons at one size, the lamp toggles' words clear of their lamps, and the
// Chinese words of the tiny faces as large as the English ones and inside their faces.
#include "res/Skin.h"
#include "res/SkinPaint.h"

#include <QFontMetrics>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

namespace {

using res::SkinLang;

QImage picture(int id)
{
    return res::Skin::instance().image(id).convertToFormat(QImage::Format_ARGB32);
}

// The picture of an entry drawn again by the skin without its words: the bare face.
QImage bareFace(int id)
{
    constexpr int kBareIds = 990000;
    res::Skin& skin = res::Skin::instance();
    res::SkinEntry bare = *skin.entry(id);
    bare.id = kBareIds + id;
    bare.text.clear();
    skin.add(bare);
    return picture(bare.id);
}

int difference(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

// Every pixel the words changed on their face (letters, their edges and shadow), or
// only those they made lighter: the letters without their shadow.
QRect wordsBox(int id, bool lettersOnly = false)
{
    const QImage with = picture(id), without = bareFace(id);
    QRect box;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y), b = without.pixel(x, y);
            if (difference(a, b) > 8 && (!lettersOnly || qGray(a) > qGray(b)))
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The size of the skin's caption face at which the words of `id` are as wide as their
// ink on the picture.
int sizeOfWords(int id)
{
    const res::SkinEntry* e = res::Skin::instance().entry(id);
    const int width = wordsBox(id).width();
    int best = 0, bestMiss = 1 << 20;
    for (int px = 6; px <= 20; ++px) {
        const QFontMetrics metrics(res::paint::captionFont(e->lang, px, true));
        const int miss = std::abs(metrics.tightBoundingRect(e->text).width() - width);
        if (miss < bestMiss) {
            best = px;
            bestMiss = miss;
        }
    }
    return best;
}

// Empty columns between a lamp's rim and the words, on the rows through the lamp's
// middle (where its rim reaches furthest right): the rim is where the bare face's row
// stops being the lamp and becomes the plain face (the colour most of the row has).
int lampGap(int id)
{
    const QImage bare = bareFace(id);
    const int wordsLeft = wordsBox(id).left();
    int rim = -1;
    for (int y = bare.height() / 2 - 1; y <= bare.height() / 2 + 1; ++y) {
        std::map<QRgb, int> counts;
        for (int x = 0; x < bare.width(); ++x)
            ++counts[bare.pixel(x, y)];
        const QRgb face = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
        for (int x = 2; x < wordsLeft; ++x)
            if (difference(bare.pixel(x, y), face) > 12)
                rim = std::max(rim, x);
    }
    return wordsLeft - rim - 1;
}

} // namespace

// PRESETS and SETTINGS (and their Chinese pair) stand side by side in the top bar: one
// face at one size and weight. Both words of a language share the one size in every
// state; the grey faces show it (the blue ones tint the letters' edges).
TEST(SkinCaptions, TheMenuButtonsOfTheTopBarSpeakAtOneSize)
{
    struct Pair {
        int presets, settings;
    };
    for (const Pair& p : { Pair { 8730, 8731 }, Pair { 8710, 8711 } }) {
        const res::SkinEntry* a = res::Skin::instance().entry(p.presets);
        const res::SkinEntry* b = res::Skin::instance().entry(p.settings);
        ASSERT_EQ(a->lang, b->lang);
        EXPECT_EQ(sizeOfWords(p.presets), sizeOfWords(p.settings))
            << a->text.toStdString() << " and " << b->text.toStdString();
        EXPECT_EQ(wordsBox(p.presets).height(), wordsBox(p.settings).height()) << a->text.toStdString();
    }
}

// The lamp toggles keep their words clear of the lamp: at least two empty columns
// between the lamp's rim and the first letter, in both languages, lamp lit or not.
TEST(SkinCaptions, LampWordsKeepClearOfTheirLamps)
{
    for (int id : { 1142, 1143, 1144, 1145, // L/R LINK
             1129, 1131, 1210, // LOCK, LOCKED
             1013, 1015, 1017, // MIXER
             1138, 1140, 1011, 1012, 1125, 1127, // 左右联调, 混音, 锁定, 已锁定
             1180, 1186, 4370, 4373, 4380, 4383 }) // the strip's phase button and the polarity pictures
        EXPECT_GE(lampGap(id), 2) << id << " " << res::Skin::instance().entry(id)->text.toStdString();
}

// The Chinese words of the main window's smallest faces (the delay units, the
// all-bypass button, the strip's phase button) are as large as the face leaves room
// for, which is no smaller than the English words of the same face get (MS and CM 8
// pixels, Restore and Bypass 9, 0° 8), and inside the face. Two ideographs are as wide
// as two of their sizes.
TEST(SkinCaptions, ChineseWordsOfSmallFacesAreAsLargeAsTheEnglishOnes)
{
    struct Case {
        int id;
        int minSize;
    };
    const Case cases[] = {
        { 4330, 8 }, // 毫秒: two ideographs across a 20-pixel face
        { 4333, 8 }, // 厘米
        { 4338, 8 }, // 英寸, selected
        { 7002, 11 }, // 恢复, on a 17-pixel face
        { 7000, 11 }, // 直通
        { 1180, 9 }, // 正相, the strip's phase button, 14 pixels high
        { 4380, 9 }, // 正相, polarity
        { 4383, 9 }, // 反相
    };
    for (const Case& c : cases) {
        const res::SkinEntry* e = res::Skin::instance().entry(c.id);
        ASSERT_EQ(e->lang, SkinLang::Chinese);
        ASSERT_EQ(e->text.size(), 2);
        const QRect letters = wordsBox(c.id, true);
        EXPECT_GE((letters.width() + 1) / 2, c.minSize) << e->text.toStdString();
        EXPECT_TRUE(QRect(QPoint(1, 1), e->size - QSize(2, 2)).contains(wordsBox(c.id))) << e->text.toStdString();
    }
}
