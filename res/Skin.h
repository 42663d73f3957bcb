#pragma once
// The skin: every bitmap and PNG image the windows ask for by resource id. Each id
// has an entry (size, role, state, language of baked-in text) and a painter that
// draws the picture with QPainter the first time it is asked for; the result is
// cached, so a control that paints a hundred times a second never redraws its art.
// A folder of PNG files overrides any id: $DSP_SKIN_DIR/<id>.png for bitmaps and
// $DSP_SKIN_DIR/png-<id>.png for PNG images (some ids exist as both kinds).
//
// Sizes are in the layout's pixels. On a screen that shows two device pixels per
// layout pixel (a desktop scaled 2x), a window asks for its pictures at that ratio:
// the painter then draws them with twice the detail into a picture that still covers
// the same layout rectangle, so baked captions stay sharp. Each ratio is drawn and
// cached apart, and only when asked for; ratio 1 is drawn exactly as it always was.
//
// Pictures are registered in groups, one registration function per skin source file
// (listed at the end of this header); Skin calls every group once, on first use.
// A group may replace an entry of an earlier group by adding the same id again.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <vector>

class QPainter;

namespace res {

enum class ResKind { Bitmap, Png };

// Language of text baked into a picture (Any: the picture has no words).
enum class SkinLang { Any, Chinese, English };

// The visual state a picture stands for. The windows choose pictures by id; the
// state is what the id means, kept so the painters and the review renderer know.
enum class SkinState {
    Normal,
    Hover,
    Pressed,
    Checked,
    CheckedHover,
    CheckedPressed,
    Disabled,
    DisabledChecked,
    Highlight,
    Active, // fader thumb or channel while focused / dragged
    Mask, // a picture used only for its transparent-colour shape
    Background, // panels, pages, strips
    ZoneNone, // step button: pointer over no zone
    ZoneMinus,
    ZoneMiddle,
    ZonePlus,
};

struct SkinEntry;
// Draws the picture of `e` into `p`; the target is e.size (in layout pixels, whatever
// the ratio), cleared to transparent.
using SkinPainter = std::function<void(QPainter& p, const SkinEntry& e)>;

struct SkinEntry {
    ResKind kind = ResKind::Bitmap;
    int id = 0;
    QSize size;
    QString role; // what the picture shows, e.g. "strip mute button"
    SkinState state = SkinState::Normal;
    SkinLang lang = SkinLang::Any;
    QString text; // words baked into the picture (in `lang`), may be empty
    QColor accent; // family colour the painter may use; invalid = skin default
    SkinPainter paint; // empty: a neutral face of the state
    // The columns between the first and the last kUniformEdge ones are all alike (a
    // plain panel): draw() keeps a narrow copy and repeats its middle column, so a
    // window-sized background costs kilobytes, not megabytes.
    bool rowUniform = false;
};

// Columns at each side of a row-uniform picture that are kept as drawn.
constexpr int kUniformEdge = 16;

class Skin {
public:
    static Skin& instance();

    // Adds or replaces the entry of (e.kind, e.id) and drops its cached picture.
    void add(SkinEntry e);
    bool contains(int id, ResKind kind = ResKind::Bitmap) const;
    // Null when the id is unknown. The pointer stays valid until the entry is replaced.
    const SkinEntry* entry(int id, ResKind kind = ResKind::Bitmap) const;
    // The picture of an id, built once and reused; a null pixmap when the id is
    // unknown (callers then fall back to a plain face, as for a missing resource).
    // Pixmaps need the GUI thread; image() may be used anywhere. `ratio` is the
    // device pixel ratio of the target: the picture has size() * ratio pixels and
    // carries the ratio, so it is drawn over size() layout pixels.
    QPixmap pixmap(int id, ResKind kind = ResKind::Bitmap, qreal ratio = 1.0);
    QImage image(int id, ResKind kind = ResKind::Bitmap, qreal ratio = 1.0);
    // Draws the picture of an id with its top left at `at`, at the ratio of the
    // painter's device: the same pixels as drawPixmap(at, pixmap(id, kind, ratio)),
    // but a row-uniform picture (without an override file) is drawn from its narrow
    // copy and never built whole. False for an unknown id.
    bool draw(QPainter& p, QPoint at, int id, ResKind kind = ResKind::Bitmap);
    QSize size(int id, ResKind kind = ResKind::Bitmap) const;
    // The first id whose role, state and language match (Any matches only Any); -1 if none.
    int find(const QString& role, SkinState state, SkinLang lang = SkinLang::Any, ResKind kind = ResKind::Bitmap) const;
    std::vector<int> ids(ResKind kind = ResKind::Bitmap) const;

    // Folder of override PNGs; the default is $DSP_SKIN_DIR (empty: none). Clears the cache.
    void setOverrideDir(const QString& dir);
    QString overrideDir() const;
    void clearCache();
    // Starts drawing the pictures of `ids` on another thread, for a pixmap() that
    // will ask for them soon (the start-up's first paint); pixmap() then takes the
    // drawn picture, waiting for it if need be. Ids already built or unknown are
    // skipped, and row-uniform ones get their narrow copy at once instead.
    void prebuild(const std::vector<int>& ids, ResKind kind = ResKind::Bitmap, qreal ratio = 1.0);
    // How often the picture of an id was built at a ratio (drawn or read from the
    // override folder).
    int buildCount(int id, ResKind kind = ResKind::Bitmap, qreal ratio = 1.0) const;
    // Changes whenever a picture may have changed (an entry replaced, the cache cleared,
    // another override folder), so pictures derived from the skin know to derive again.
    int generation() const;

private:
    Skin();
    using Key = std::pair<int, int>; // kind, id
    static Key key(int id, ResKind kind) { return { static_cast<int>(kind), id }; }
    // A picture of an id at a device pixel ratio (in hundredths).
    struct PictureKey {
        Key entry;
        int ratio = 100;
        auto operator<=>(const PictureKey&) const = default;
    };
    static PictureKey pictureKey(int id, ResKind kind, qreal ratio);
    static qreal ratioOf(const PictureKey& k) { return k.ratio / 100.0; }
    QImage build(const SkinEntry& e, qreal ratio) const;
    // Drops the cached pictures of one entry at every ratio. Caller holds m_mutex.
    void dropPictures(const Key& k);

    mutable std::recursive_mutex m_mutex;
    std::map<Key, SkinEntry> m_entries;
    std::map<PictureKey, QImage> m_images;
    std::map<PictureKey, QPixmap> m_pixmaps;
    std::map<PictureKey, int> m_builds;
    std::map<PictureKey, std::future<QImage>> m_prebuilt; // drawing on another thread
    // Row-uniform pictures: both ends as drawn and one middle column, repeated.
    struct Narrow {
        QPixmap left, middle, right;
        QSize size;
    };
    // The narrow copy of a row-uniform entry; null when the entry is not one or a
    // file of the override folder stands in for it. Caller holds m_mutex.
    const Narrow* narrow(const PictureKey& k);
    std::map<PictureKey, Narrow> m_narrow;
    QString m_overrideDir;
    int m_generation = 0;
};

// Shorthands on the shared skin.
inline QPixmap skinPixmap(int id, qreal ratio = 1.0)
{
    return Skin::instance().pixmap(id, ResKind::Bitmap, ratio);
}
inline QPixmap skinPng(int id, qreal ratio = 1.0)
{
    return Skin::instance().pixmap(id, ResKind::Png, ratio);
}

// Registration groups, one per skin source file. Add a line here for a new file.
void registerKitSkin(Skin& skin); // res/SkinKit.cpp: buttons, faders, fields, spins, strips
void registerControls2Skin(Skin& skin); // res/SkinControls2.cpp: combo, tabs, PNG/XP/skin buttons, lamps...
void registerIconSkin(Skin& skin); // res/AppIcon.cpp: the program's icon as the about box shows it

} // namespace res
