/*
 * Maps resource ids to pictures, draws them on demand and keeps the results apart for each pixel
 * ratio. A request tries the cached pixmaps and images, then a picture started by prebuild, and
 * after that buildPicture, which prefers an override file to the entry's painter. For row-uniform
 * entries draw goes through a three-part narrow copy instead. One recursive mutex guards the maps,
 * since draw calls pixmap while holding it. Replacing an entry, clearing the cache or changing the
 * folder drops pictures and raises the generation.
 */
#include "res/Skin.h"

#include "res/SkinFonts.h"
#include "res/SkinPaint.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QtMath>

namespace res {

Skin& Skin::instance()
{
    // Initialising a local static is thread-safe, so simultaneous first calls construct one skin.
    static Skin skin;
    return skin;
}

Skin::Skin()
{
    installFontSubstitutions();
    m_overrideDir = qEnvironmentVariable("DSP_SKIN_DIR");
    // The groups are handed this object because instance() must not be entered again while its
    // static is still being constructed.
    registerKitSkin(*this);
    registerControls2Skin(*this);
    registerIconSkin(*this);
}

Skin::PictureKey Skin::pictureKey(int id, ResKind kind, qreal ratio)
{
    // Hundredths make nearby ratios share a picture: 1.333 becomes 133 and is then built at 1.33.
    // The minimum of 1 keeps a zero ratio from giving an empty picture.
    return { key(id, kind), std::max(1, qRound(ratio * 100.0)) };
}

namespace {

template <typename Map, typename K> void eraseEntry(Map& map, const K& k)
{
    for (auto it = map.begin(); it != map.end();)
        it = it->first.entry == k ? map.erase(it) : std::next(it);
}

} // namespace

void Skin::dropPictures(const Key& k)
{
    eraseEntry(m_images, k);
    eraseEntry(m_pixmaps, k);
    // Dropping a future from std::async waits for its thread, so this can block until an
    // unfinished drawing is done. The build counts are left alone.
    eraseEntry(m_prebuilt, k);
    eraseEntry(m_narrow, k);
}

void Skin::add(SkinEntry e)
{
    std::lock_guard lock(m_mutex);
    // Taken before the entry is moved from below.
    const Key k = key(e.id, e.kind);
    dropPictures(k);
    m_entries[k] = std::move(e);
    ++m_generation;
}

bool Skin::contains(int id, ResKind kind) const
{
    std::lock_guard lock(m_mutex);
    return m_entries.count(key(id, kind)) != 0;
}

const SkinEntry* Skin::entry(int id, ResKind kind) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(key(id, kind));
    // Map nodes stay put when other ids are added, so the pointer outlives the lock.
    return it == m_entries.end() ? nullptr : &it->second;
}

QSize Skin::size(int id, ResKind kind) const
{
    const SkinEntry* e = entry(id, kind);
    return e ? e->size : QSize();
}

namespace {

QString overridePath(const SkinEntry& e, const QString& overrideDir)
{
    const QString name = (e.kind == ResKind::Png ? QStringLiteral("png-%1.png") : QStringLiteral("%1.png")).arg(e.id);
    return QDir(overrideDir).filePath(name);
}

// A free function without access to the Skin, so a prebuild thread can run it without the mutex.
QImage buildPicture(const SkinEntry& e, const QString& overrideDir, qreal ratio)
{
    const bool scaled = ratio != 1.0;
    if (!overrideDir.isEmpty()) {
        const QString path = overridePath(e, overrideDir);
        if (QFileInfo::exists(path)) {
            QImage img(path);
            // An unreadable file falls through to the painter. At ratio 1 a readable one keeps its
            // own size, even where that differs from the entry's.
            if (!img.isNull()) {
                img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                if (!scaled)
                    return img;
                // A file holds the layout's pixels: enlarged as the screen would.
                img = img.scaled(qCeil(img.width() * ratio), qCeil(img.height() * ratio), Qt::IgnoreAspectRatio,
                    Qt::FastTransformation);
                img.setDevicePixelRatio(ratio);
                return img;
            }
        }
    }
    // An entry without a usable size still gets one pixel, so the painter has a target to open.
    const QSize size = e.size.isValid() && !e.size.isEmpty() ? e.size : QSize(1, 1);
    QImage img(scaled ? QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)) : size,
        QImage::Format_ARGB32_Premultiplied);
    // The painter then works in layout pixels: the entry's painter draws as at ratio 1.
    if (scaled)
        img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRect whole(QPoint(0, 0), size);
    if (e.paint)
        e.paint(p, e);
    else if (e.state == SkinState::Background)
        paint::panel(p, whole, e.text, e.lang);
    else {
        paint::buttonFace(p, whole, e.state, e.accent);
        if (!e.text.isEmpty())
            paint::caption(p, whole, e.text, e.lang, paint::textNormal());
    }
    // The painter has to let go of the image before it is returned.
    p.end();
    return img;
}

} // namespace

QImage Skin::build(const SkinEntry& e, qreal ratio) const
{
    return buildPicture(e, m_overrideDir, ratio);
}

void Skin::prebuild(const std::vector<int>& ids, ResKind kind, qreal ratio)
{
    std::lock_guard lock(m_mutex);
    for (int id : ids) {
        const PictureKey k = pictureKey(id, kind, ratio);
        auto it = m_entries.find(k.entry);
        // Starting a second task for a key would overwrite the pending future, and that assignment
        // would wait for the first drawing.
        if (it == m_entries.end() || m_pixmaps.count(k) != 0 || m_images.count(k) != 0 || m_prebuilt.count(k) != 0)
            continue;
        // A plain panel is drawn from its narrow copy, made in no time when needed.
        if (it->second.rowUniform && narrow(k) != nullptr)
            continue;
        // The thread works on copies: entries and the folder may change meanwhile
        // (add and the cache calls drop what it drew).
        m_prebuilt[k] = std::async(std::launch::async,
            [e = it->second, dir = m_overrideDir, r = ratioOf(k)] { return buildPicture(e, dir, r); });
    }
}

QImage Skin::image(int id, ResKind kind, qreal ratio)
{
    std::lock_guard lock(m_mutex);
    const PictureKey k = pictureKey(id, kind, ratio);
    auto cached = m_images.find(k);
    if (cached != m_images.end())
        return cached->second;
    auto it = m_entries.find(k.entry);
    if (it == m_entries.end())
        return QImage();
    // A picture asked for as a pixmap first already holds the pixels.
    auto pm = m_pixmaps.find(k);
    if (pm != m_pixmaps.end()) {
        // The pixmap's own format may differ, so it is converted to the one built pictures have.
        // Nothing is drawn, so the build count stays.
        QImage img = pm->second.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_images[k] = img;
        return img;
    }
    QImage img;
    if (auto pre = m_prebuilt.find(k); pre != m_prebuilt.end()) {
        // Waits if the thread is still drawing. A future gives its result once, so the entry is
        // erased right after.
        img = pre->second.get();
        m_prebuilt.erase(pre);
    } else {
        img = build(it->second, ratioOf(k));
    }
    // Prebuilt pictures are counted when taken, so one that is dropped unused does not show in
    // buildCount.
    ++m_builds[k];
    m_images[k] = img;
    return img;
}

QPixmap Skin::pixmap(int id, ResKind kind, qreal ratio)
{
    std::lock_guard lock(m_mutex);
    const PictureKey k = pictureKey(id, kind, ratio);
    auto cached = m_pixmaps.find(k);
    if (cached != m_pixmaps.end())
        return cached->second;
    QPixmap pm;
    auto img = m_images.find(k);
    if (img != m_images.end()) {
        pm = QPixmap::fromImage(img->second);
    } else {
        auto it = m_entries.find(k.entry);
        if (it == m_entries.end())
            return QPixmap();
        // Built for the pixmap alone: the pixmap takes over the pixels, so the cache
        // does not hold every window-sized background twice.
        QImage built;
        if (auto pre = m_prebuilt.find(k); pre != m_prebuilt.end()) {
            built = pre->second.get();
            m_prebuilt.erase(pre);
        } else {
            built = build(it->second, ratioOf(k));
        }
        ++m_builds[k];
        pm = QPixmap::fromImage(std::move(built));
    }
    // A null pixmap is not cached, so the next request tries again.
    if (pm.isNull())
        return QPixmap();
    m_pixmaps[k] = pm;
    return pm;
}

namespace {

// Middle columns of a narrow copy (all alike; the drawing repeats them).
constexpr int kUniformMiddle = 8;

} // namespace

const Skin::Narrow* Skin::narrow(const PictureKey& k)
{
    if (auto it = m_narrow.find(k); it != m_narrow.end())
        return &it->second;
    auto it = m_entries.find(k.entry);
    // The narrow copy is 2 * 16 + 8 = 40 columns wide; a picture no wider than that would gain
    // nothing.
    if (it == m_entries.end() || !it->second.rowUniform || it->second.size.width() <= 2 * kUniformEdge + kUniformMiddle)
        return nullptr;
    // Checked just when no copy is cached, so a file put in the folder later is noticed after the
    // cache is cleared.
    if (!m_overrideDir.isEmpty() && QFileInfo::exists(overridePath(it->second, m_overrideDir)))
        return nullptr;
    // The same painter at a width that keeps both ends and a few middle columns.
    SkinEntry slim = it->second;
    const QSize whole = slim.size;
    // The painter sees 40 columns as the full width; the real size was saved above for draw.
    slim.size.setWidth(2 * kUniformEdge + kUniformMiddle);
    const qreal ratio = ratioOf(k);
    const QImage built = build(slim, ratio);
    ++m_builds[k];
    // The three parts cut in the picture's own pixels, which are layout pixels times the ratio.
    auto columns = [&built, ratio](int x, int w) {
        if (ratio == 1.0)
            return QPixmap::fromImage(built.copy(x, 0, w, built.height()));
        // At ratio 1.5 the 60 pixel columns are cut as 24 from 0, 12 from 24 and 24 from 36.
        QImage part = built.copy(qRound(x * ratio), 0, qRound(w * ratio), built.height());
        part.setDevicePixelRatio(ratio);
        return QPixmap::fromImage(part);
    };
    Narrow n;
    n.size = whole;
    n.left = columns(0, kUniformEdge);
    n.middle = columns(kUniformEdge, kUniformMiddle);
    n.right = columns(kUniformEdge + kUniformMiddle, kUniformEdge);
    return &m_narrow.emplace(k, std::move(n)).first->second;
}

bool Skin::draw(QPainter& p, QPoint at, int id, ResKind kind)
{
    // Held to the end, because the narrow copy is used through a pointer that another thread's
    // clearCache would invalidate.
    std::lock_guard lock(m_mutex);
    const qreal ratio = p.device() != nullptr ? p.device()->devicePixelRatio() : 1.0;
    const PictureKey k = pictureKey(id, kind, ratio);
    // A picture already held whole (asked for as a pixmap) is drawn as it is.
    if (m_pixmaps.count(k) == 0) {
        if (const Narrow* n = narrow(k)) {
            const int w = n->size.width();
            p.drawPixmap(at, n->left);
            // The middle fills what the two ends leave: 800 wide at x = 10 is tiled from 26 for
            // 768 columns, and the right end starts at 794.
            p.drawTiledPixmap(QRect(at.x() + kUniformEdge, at.y(), w - 2 * kUniformEdge, n->size.height()), n->middle);
            p.drawPixmap(QPoint(at.x() + w - kUniformEdge, at.y()), n->right);
            return true;
        }
    }
    const QPixmap pm = pixmap(id, kind, ratio);
    if (pm.isNull())
        return false;
    p.drawPixmap(at, pm);
    return true;
}

int Skin::find(const QString& role, SkinState state, SkinLang lang, ResKind kind) const
{
    std::lock_guard lock(m_mutex);
    // The map is ordered by kind and then id, so the first match is the lowest id.
    for (const auto& [k, e] : m_entries)
        if (k.first == static_cast<int>(kind) && e.role == role && e.state == state && e.lang == lang)
            return e.id;
    return -1;
}

std::vector<int> Skin::ids(ResKind kind) const
{
    std::lock_guard lock(m_mutex);
    std::vector<int> out;
    for (const auto& [k, e] : m_entries)
        if (k.first == static_cast<int>(kind))
            out.push_back(e.id);
    return out;
}

void Skin::setOverrideDir(const QString& dir)
{
    std::lock_guard lock(m_mutex);
    m_overrideDir = dir;
    m_images.clear();
    m_pixmaps.clear();
    // Like dropPictures, this waits for drawings still running; their results, made with the old
    // folder, are thrown away.
    m_prebuilt.clear();
    m_narrow.clear();
    ++m_generation;
}

QString Skin::overrideDir() const
{
    std::lock_guard lock(m_mutex);
    return m_overrideDir;
}

void Skin::clearCache()
{
    std::lock_guard lock(m_mutex);
    // The build counts survive, so a picture drawn again after clearing counts as a further build.
    m_images.clear();
    m_pixmaps.clear();
    m_prebuilt.clear();
    m_narrow.clear();
    ++m_generation;
}

int Skin::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

int Skin::buildCount(int id, ResKind kind, qreal ratio) const
{
    std::lock_guard lock(m_mutex);
    // Looked up by the rounded ratio, so 1.0 and 1.004 report the same count.
    auto it = m_builds.find(pictureKey(id, kind, ratio));
    return it == m_builds.end() ? 0 : it->second;
}

} // namespace res
