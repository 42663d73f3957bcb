// The skin: every registered picture builds at its size, pictures are built once,
// an override folder replaces any id, and templates convert to pixels.
#include "res/Skin.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <vector>

using res::ResKind;
using res::Skin;

TEST(Skin, EveryRegisteredPictureBuildsAtItsSize)
{
    Skin& skin = Skin::instance();
    for (ResKind kind : { ResKind::Bitmap, ResKind::Png }) {
        for (int id : skin.ids(kind)) {
            const res::SkinEntry* e = skin.entry(id, kind);
            ASSERT_NE(e, nullptr);
            const QImage img = skin.image(id, kind);
            ASSERT_FALSE(img.isNull()) << id;
            EXPECT_EQ(img.size(), e->size) << "id " << id;
        }
    }
    EXPECT_GT(skin.ids(ResKind::Bitmap).size(), 300u);
}

TEST(Skin, SizesTheLayoutsDependOn)
{
    Skin& skin = Skin::instance();
    for (int id : { 1151, 1152 })
        EXPECT_EQ(skin.size(id), QSize(91, 210)) << id;
    for (int id : { 739, 1153, 1211, 1212 })
        EXPECT_EQ(skin.size(id), QSize(94, 203)) << id;
    for (int id : { 1135, 1136 })
        EXPECT_EQ(skin.size(id), QSize(1280, 466)) << id;
    for (int id : { 1190, 1191 })
        EXPECT_EQ(skin.size(id), QSize(240, 160)) << id;
    EXPECT_EQ(skin.size(968), QSize(46, 222));
    EXPECT_EQ(skin.size(873), QSize(93, 111));
    // The step button of the delay fields: five and a half zone widths.
    EXPECT_EQ(skin.size(804), QSize(110, 22));
    for (int id = 805; id <= 807; ++id)
        EXPECT_EQ(skin.size(id), skin.size(804));
    // Both languages of a picture have one size, so a language switch moves nothing.
    EXPECT_EQ(skin.size(4370), skin.size(4380));
    EXPECT_EQ(skin.size(1018), skin.size(1019));
    EXPECT_EQ(skin.entry(1018)->lang, res::SkinLang::Chinese);
    EXPECT_EQ(skin.entry(1019)->lang, res::SkinLang::English);
}

TEST(Skin, PicturesAreBuiltOnceAndUnknownIdsAreNull)
{
    Skin& skin = Skin::instance();
    skin.clearCache();
    const int before = skin.buildCount(281); // counted since the skin was made
    const QPixmap a = skin.pixmap(281);
    const int builds = skin.buildCount(281);
    for (int i = 0; i < 50; ++i)
        (void)skin.pixmap(281);
    EXPECT_EQ(skin.buildCount(281), builds);
    EXPECT_EQ(builds, before + 1);
    EXPECT_EQ(skin.pixmap(281).cacheKey(), a.cacheKey());
    EXPECT_TRUE(skin.pixmap(123456789).isNull());
    EXPECT_FALSE(skin.contains(123456789));
}

// Pictures drawn ahead on another thread (the first paint's backgrounds, text baked
// in) are the very pictures drawn on the spot; one replaced meanwhile is drawn anew.
TEST(Skin, APictureDrawnAheadIsTheSamePicture)
{
    Skin& skin = Skin::instance();
    const std::vector<int> ids = { 1208, 1209, 1018, 1019 };
    std::vector<QImage> onTheSpot;
    skin.clearCache();
    for (int id : ids)
        onTheSpot.push_back(skin.pixmap(id).toImage());
    skin.clearCache();
    skin.prebuild(ids);
    skin.prebuild(ids); // asking twice draws once
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int builds = skin.buildCount(ids[i]);
        EXPECT_EQ(skin.pixmap(ids[i]).toImage(), onTheSpot[i]) << ids[i];
        EXPECT_EQ(skin.buildCount(ids[i]), builds + 1) << ids[i];
    }

    res::SkinEntry e;
    e.id = 987651;
    e.size = QSize(6, 6);
    e.paint = [](QPainter& p, const res::SkinEntry& en) { p.fillRect(QRect(QPoint(0, 0), en.size), Qt::red); };
    skin.add(e);
    skin.prebuild({ e.id });
    e.paint = [](QPainter& p, const res::SkinEntry& en) { p.fillRect(QRect(QPoint(0, 0), en.size), Qt::blue); };
    skin.add(e);
    EXPECT_EQ(QColor(skin.pixmap(e.id).toImage().pixel(2, 2)), QColor(Qt::blue));
    skin.prebuild({ e.id });
    EXPECT_EQ(QColor(skin.image(e.id).pixel(2, 2)), QColor(Qt::blue));
}

// A plain panel is drawn from a narrow copy: the very pixels of the whole picture,
// for every such picture, without building it whole; an override file is drawn as is.
TEST(Skin, APlainPanelDrawsTheSamePixelsFromItsNarrowCopy)
{
    Skin& skin = Skin::instance();
    skin.clearCache();
    int panels = 0;
    for (int id : skin.ids()) {
        const res::SkinEntry* e = skin.entry(id);
        if (!e->rowUniform)
            continue;
        ++panels;
        QImage narrow(e->size + QSize(6, 4), QImage::Format_RGB32);
        narrow.fill(Qt::magenta);
        const int builds = skin.buildCount(id); // counted since the skin was made
        {
            QPainter p(&narrow);
            ASSERT_TRUE(skin.draw(p, QPoint(3, 2), id));
        }
        EXPECT_EQ(skin.buildCount(id), builds + 1) << id; // the narrow copy only
        QImage whole(narrow.size(), QImage::Format_RGB32);
        whole.fill(Qt::magenta);
        {
            QPainter p(&whole);
            p.drawPixmap(QPoint(3, 2), skin.pixmap(id));
        }
        EXPECT_EQ(narrow, whole) << "id " << id;
    }
    EXPECT_GE(panels, 4); // the view's and the output page's backgrounds at least
    for (int id : { 284, 285, 286, 287 })
        EXPECT_TRUE(skin.entry(id)->rowUniform) << id;
    EXPECT_FALSE(skin.entry(1209)->rowUniform); // its title breaks the rows
    QImage unknown(4, 4, QImage::Format_RGB32);
    QPainter up(&unknown);
    EXPECT_FALSE(skin.draw(up, QPoint(0, 0), 123456789));
    up.end();

    QTemporaryDir dir;
    QImage art(skin.size(286), QImage::Format_ARGB32);
    art.fill(QColor(10, 200, 30));
    ASSERT_TRUE(art.save(dir.filePath(QStringLiteral("286.png"))));
    const QString before = skin.overrideDir();
    skin.setOverrideDir(dir.path());
    QImage drawn(skin.size(286), QImage::Format_RGB32);
    {
        QPainter p(&drawn);
        ASSERT_TRUE(skin.draw(p, QPoint(0, 0), 286));
    }
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, 40)), QColor(10, 200, 30));
    skin.setOverrideDir(before);
}

TEST(Skin, AnotherFileRegistersItsOwnIdsAndFindsThemByRole)
{
    Skin& skin = Skin::instance();
    res::SkinEntry e;
    e.id = 987650;
    e.size = QSize(12, 8);
    e.role = QStringLiteral("test badge");
    e.state = res::SkinState::Hover;
    e.lang = res::SkinLang::English;
    e.paint = [](QPainter& p, const res::SkinEntry& en) { p.fillRect(QRect(QPoint(0, 0), en.size), Qt::red); };
    skin.add(e);
    EXPECT_EQ(skin.find(QStringLiteral("test badge"), res::SkinState::Hover, res::SkinLang::English), 987650);
    EXPECT_EQ(skin.find(QStringLiteral("test badge"), res::SkinState::Normal, res::SkinLang::English), -1);
    EXPECT_EQ(QColor(skin.image(987650).pixel(3, 3)), QColor(Qt::red));
    // The same id as a PNG image is a picture of its own.
    EXPECT_FALSE(skin.contains(987650, ResKind::Png));
}

TEST(Skin, AFolderOfPngFilesOverridesAnyId)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage art(91, 210, QImage::Format_ARGB32);
    art.fill(QColor(10, 200, 30));
    ASSERT_TRUE(art.save(dir.filePath(QStringLiteral("1152.png"))));
    // A broken file is ignored: the drawn picture stays.
    QFile broken(dir.filePath(QStringLiteral("1151.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a png");
    broken.close();

    Skin& skin = Skin::instance();
    const QString before = skin.overrideDir();
    skin.setOverrideDir(dir.path());
    EXPECT_EQ(QColor(skin.image(1152).pixel(40, 100)), QColor(10, 200, 30));
    EXPECT_EQ(skin.image(1151).size(), QSize(91, 210));
    EXPECT_NE(QColor(skin.image(1151).pixel(40, 100)), QColor(10, 200, 30));
    skin.setOverrideDir(before);
    EXPECT_NE(QColor(skin.image(1152).pixel(40, 100)), QColor(10, 200, 30));
}

// A screen with two device pixels per layout pixel gets pictures with twice the
// pixels over the same layout rectangle, drawn apart from (and without touching) the
// ratio-1 pictures; shrunk back they show the same picture.
TEST(Skin, PicturesAtRatioTwoCoverTheirLayoutWithTwiceThePixels)
{
    Skin& skin = Skin::instance();
    skin.clearCache();
    const QPixmap one = skin.pixmap(8720); // "PRESETS", baked in
    const int oneBuilds = skin.buildCount(8720);
    const int twoBuilds = skin.buildCount(8720, ResKind::Bitmap, 2.0);
    for (ResKind kind : { ResKind::Bitmap, ResKind::Png }) {
        for (int id : skin.ids(kind)) {
            const QImage img = skin.image(id, kind, 2.0);
            ASSERT_FALSE(img.isNull()) << id;
            EXPECT_EQ(img.size(), skin.size(id, kind) * 2) << "id " << id;
            EXPECT_EQ(img.devicePixelRatio(), 2.0) << id;
            EXPECT_EQ(img.deviceIndependentSize(), QSizeF(skin.size(id, kind))) << id;
        }
    }
    EXPECT_EQ(skin.pixmap(8720).cacheKey(), one.cacheKey());
    EXPECT_EQ(skin.buildCount(8720), oneBuilds);
    EXPECT_EQ(skin.buildCount(8720, ResKind::Bitmap, 2.0), twoBuilds + 1);

    // Same places: the ratio-2 picture brought down to layout pixels matches the ratio-1
    // picture best where it stands, not moved a layout pixel any way (words hinted at
    // twice the size run up to a pixel shorter or longer, so the match is not exact).
    const auto difference = [](const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                    + std::abs(qAlpha(p) - qAlpha(q));
            }
        return sum / (a.width() * a.height() * 4.0);
    };
    for (int id : { 8720, 8701, 1151, 358, 1186, 4946 }) {
        const QImage a = skin.image(id).convertToFormat(QImage::Format_ARGB32);
        const QImage two = skin.image(id, ResKind::Bitmap, 2.0);
        const auto moved = [&](int dx, int dy) {
            return two.copy(QRect(QPoint(2 * dx, 2 * dy), two.size()))
                .scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        };
        const double here = difference(a, moved(0, 0));
        EXPECT_LT(here, 14.0) << id;
        for (const QPoint d : { QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1) })
            EXPECT_LT(here, difference(a, moved(d.x(), d.y())))
                << id << " matches better moved by " << d.x() << "," << d.y();
    }

    // A plain panel on a ratio-2 target: its narrow copy at that ratio, the very
    // pixels of the whole ratio-2 picture.
    skin.clearCache();
    for (int id : { 284, 286 }) {
        const QSize size = skin.size(id);
        auto target = [&size] {
            QImage img(size * 2, QImage::Format_RGB32);
            img.setDevicePixelRatio(2.0);
            img.fill(Qt::magenta);
            return img;
        };
        const int builds = skin.buildCount(id, ResKind::Bitmap, 2.0);
        QImage narrow = target();
        {
            QPainter p(&narrow);
            ASSERT_TRUE(skin.draw(p, QPoint(0, 0), id));
        }
        EXPECT_EQ(skin.buildCount(id, ResKind::Bitmap, 2.0), builds + 1) << id; // the narrow copy only
        QImage whole = target();
        {
            QPainter p(&whole);
            p.drawPixmap(QPoint(0, 0), skin.pixmap(id, ResKind::Bitmap, 2.0));
        }
        EXPECT_EQ(narrow, whole) << id;
    }

    // An override file holds layout pixels: at ratio 2 it is enlarged, not drawn twice as large.
    QTemporaryDir dir;
    QImage art(skin.size(1152), QImage::Format_ARGB32);
    art.fill(QColor(10, 200, 30));
    art.setPixelColor(0, 0, QColor(200, 10, 30));
    ASSERT_TRUE(art.save(dir.filePath(QStringLiteral("1152.png"))));
    const QString before = skin.overrideDir();
    skin.setOverrideDir(dir.path());
    const QImage big = skin.image(1152, ResKind::Bitmap, 2.0);
    EXPECT_EQ(big.size(), art.size() * 2);
    EXPECT_EQ(big.devicePixelRatio(), 2.0);
    EXPECT_EQ(QColor(big.pixel(1, 1)), QColor(200, 10, 30));
    EXPECT_EQ(QColor(big.pixel(2, 2)), QColor(10, 200, 30));
    skin.setOverrideDir(before);
}

TEST(DialogUnits, ConvertsTemplateRectanglesAt96Dpi)
{
    // Arial 7 (Liberation Sans at 9 px): 5 x 10 base units.
    const res::DialogUnits arial7(QStringLiteral("Arial"), 7);
    EXPECT_EQ(arial7.baseX(), 5);
    EXPECT_EQ(arial7.baseY(), 10);
    EXPECT_EQ(arial7.size(40, 65), QSize(50, 81));
    EXPECT_EQ(arial7.rect(6, 11, 45, 10), QRect(8, 14, 56, 12));
    // Neighbours meet without a gap or overlap.
    EXPECT_EQ(arial7.rect(0, 0, 3, 3).right() + 1, arial7.rect(3, 0, 3, 3).left());
    EXPECT_EQ(res::mulDiv(7, 5, 4), 9);
    EXPECT_EQ(res::mulDiv(-7, 5, 4), -9);
    EXPECT_EQ(res::mulDiv(1, 1, 0), -1);
}

TEST(SkinFonts, TemplateFacesResolveToTheInstalledStandIns)
{
    EXPECT_EQ(res::substituteFace(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(res::substituteFace(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(res::substituteFace(QStringLiteral("宋体")), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(res::substituteFace(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
    const QFont f = res::skinFont(QStringLiteral("Arial"), -14, 700);
    EXPECT_EQ(f.pixelSize(), 14);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Liberation Sans"));
    res::installFontSubstitutions();
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
}

namespace {

// The height of the words baked into a picture: from the topmost to the lowest row
// with light ink, above `bottomSkip` rows at the foot (an underline, a frame).
int inkHeight(int id, int bottomSkip)
{
    const QImage img = res::Skin::instance().image(id);
    int top = -1, bottom = -1;
    for (int y = 2; y < img.height() - bottomSkip; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            if (qGray(img.pixel(x, y)) > 150 && qAlpha(img.pixel(x, y)) > 200) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? -1 : bottom - top + 1;
}

} // namespace

// Buttons that stand together bake their words at one size: the twelve curve
// toggles, the view's toggles of one language.
// Words of the same shape (capitals and figures, or the same script) then have the
// same ink height.
TEST(Skin, NeighbouringButtonsBakeTheirWordsAtOneSize)
{
    struct Family {
        const char* what;
        std::vector<int> ids;
        int bottomSkip;
        int tolerance; // Chinese glyphs differ by a pixel at one size
    };
    const Family families[] = {
        { "curve toggles", { 969, 972, 975, 978, 981, 984, 988, 990, 1193, 1196, 1199, 1202 }, 5, 0 },
        { "view toggles, Chinese", { 1011, 1138 }, 2, 1 },
        { "view toggles, English", { 1013, 1142 }, 2, 0 },
    };
    for (const Family& f : families) {
        const int first = inkHeight(f.ids.front(), f.bottomSkip);
        ASSERT_GT(first, 4) << f.what;
        for (int id : f.ids)
            EXPECT_NEAR(inkHeight(id, f.bottomSkip), first, f.tolerance) << f.what << " " << id;
    }
}
