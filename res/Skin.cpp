#include "res/Skin.h"

#include "res/SkinFonts.h"
#include "res/SkinPaint.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace res {

Skin& Skin::instance()
{
    static Skin skin;
    return skin;
}

Skin::Skin()
{
    installFontSubstitutions();
    m_overrideDir = qEnvironmentVariable("DSP_SKIN_DIR");
    registerKitSkin(*this);
    registerControls2Skin(*this);
}

void Skin::add(SkinEntry e)
{
    std::lock_guard lock(m_mutex);
    const Key k = key(e.id, e.kind);
    m_images.erase(k);
    m_pixmaps.erase(k);
    m_prebuilt.erase(k);
    m_narrow.erase(k);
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

QImage buildPicture(const SkinEntry& e, const QString& overrideDir)
{
    if (!overrideDir.isEmpty()) {
        const QString path = overridePath(e, overrideDir);
        if (QFileInfo::exists(path)) {
            QImage img(path);
            if (!img.isNull())
                return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    QImage img(e.size.isValid() && !e.size.isEmpty() ? e.size : QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (e.paint)
        e.paint(p, e);
    else if (e.state == SkinState::Background)
        paint::panel(p, QRect(QPoint(0, 0), img.size()), e.text, e.lang);
    else {
        paint::buttonFace(p, QRect(QPoint(0, 0), img.size()), e.state, e.accent);
        if (!e.text.isEmpty())
            paint::caption(p, QRect(QPoint(0, 0), img.size()), e.text, e.lang, paint::textNormal());
    }
    p.end();
    return img;
}

} // namespace

QImage Skin::build(const SkinEntry& e) const { return buildPicture(e, m_overrideDir); }

void Skin::prebuild(const std::vector<int>& ids, ResKind kind)
{
    std::lock_guard lock(m_mutex);
    for (int id : ids) {
        const Key k = key(id, kind);
        auto it = m_entries.find(k);
        if (it == m_entries.end() || m_pixmaps.count(k) != 0 || m_images.count(k) != 0 || m_prebuilt.count(k) != 0)
            continue;
        // A plain panel is drawn from its narrow copy, made in no time when needed.
        if (it->second.rowUniform && narrow(k) != nullptr)
            continue;
        // The thread works on copies: entries and the folder may change meanwhile
        // (add and the cache calls drop what it drew).
        m_prebuilt[k] = std::async(std::launch::async,
            [e = it->second, dir = m_overrideDir] { return buildPicture(e, dir); });
    }
}

QImage Skin::image(int id, ResKind kind)
{
    std::lock_guard lock(m_mutex);
    const Key k = key(id, kind);
    auto cached = m_images.find(k);
    if (cached != m_images.end())
        return cached->second;
    auto it = m_entries.find(k);
    if (it == m_entries.end())
        return QImage();
    // A picture asked for as a pixmap first already holds the pixels.
    auto pm = m_pixmaps.find(k);
    if (pm != m_pixmaps.end()) {
        QImage img = pm->second.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_images[k] = img;
        return img;
    }
    QImage img;
    if (auto pre = m_prebuilt.find(k); pre != m_prebuilt.end()) {
        img = pre->second.get();
        m_prebuilt.erase(pre);
    } else {
        img = build(it->second);
    }
    ++m_builds[k];
    m_images[k] = img;
    return img;
}

QPixmap Skin::pixmap(int id, ResKind kind)
{
    std::lock_guard lock(m_mutex);
    const Key k = key(id, kind);
    auto cached = m_pixmaps.find(k);
    if (cached != m_pixmaps.end())
        return cached->second;
    QPixmap pm;
    auto img = m_images.find(k);
    if (img != m_images.end()) {
        pm = QPixmap::fromImage(img->second);
    } else {
        auto it = m_entries.find(k);
        if (it == m_entries.end())
            return QPixmap();
        // Built for the pixmap alone: the pixmap takes over the pixels, so the cache
        // does not hold every window-sized background twice.
        QImage built;
        if (auto pre = m_prebuilt.find(k); pre != m_prebuilt.end()) {
            built = pre->second.get();
            m_prebuilt.erase(pre);
        } else {
            built = build(it->second);
        }
        ++m_builds[k];
        pm = QPixmap::fromImage(std::move(built));
    }
    if (pm.isNull())
        return QPixmap();
    m_pixmaps[k] = pm;
    return pm;
}

namespace {

// Middle columns of a narrow copy (all alike; the drawing repeats them).
constexpr int kUniformMiddle = 8;

} // namespace

const Skin::Narrow* Skin::narrow(const Key& k)
{
    if (auto it = m_narrow.find(k); it != m_narrow.end())
        return &it->second;
    auto it = m_entries.find(k);
    if (it == m_entries.end() || !it->second.rowUniform || it->second.size.width() <= 2 * kUniformEdge + kUniformMiddle)
        return nullptr;
    if (!m_overrideDir.isEmpty() && QFileInfo::exists(overridePath(it->second, m_overrideDir)))
        return nullptr;
    // The same painter at a width that keeps both ends and a few middle columns.
    SkinEntry slim = it->second;
    const QSize whole = slim.size;
    slim.size.setWidth(2 * kUniformEdge + kUniformMiddle);
    const QImage built = build(slim);
    ++m_builds[k];
    Narrow n;
    n.size = whole;
    n.left = QPixmap::fromImage(built.copy(0, 0, kUniformEdge, whole.height()));
    n.middle = QPixmap::fromImage(built.copy(kUniformEdge, 0, kUniformMiddle, whole.height()));
    n.right = QPixmap::fromImage(built.copy(kUniformEdge + kUniformMiddle, 0, kUniformEdge, whole.height()));
    return &m_narrow.emplace(k, std::move(n)).first->second;
}

bool Skin::draw(QPainter& p, QPoint at, int id, ResKind kind)
{
    std::lock_guard lock(m_mutex);
    const Key k = key(id, kind);
    // A picture already held whole (asked for as a pixmap) is drawn as it is.
    if (m_pixmaps.count(k) == 0) {
        if (const Narrow* n = narrow(k)) {
            const int w = n->size.width();
            p.drawPixmap(at, n->left);
            p.drawTiledPixmap(QRect(at.x() + kUniformEdge, at.y(), w - 2 * kUniformEdge, n->size.height()), n->middle);
            p.drawPixmap(QPoint(at.x() + w - kUniformEdge, at.y()), n->right);
            return true;
        }
    }
    const QPixmap pm = pixmap(id, kind);
    if (pm.isNull())
        return false;
    p.drawPixmap(at, pm);
    return true;
}

int Skin::find(const QString& role, SkinState state, SkinLang lang, ResKind kind) const
{
    std::lock_guard lock(m_mutex);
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

int Skin::buildCount(int id, ResKind kind) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_builds.find(key(id, kind));
    return it == m_builds.end() ? 0 : it->second;
}

} // namespace res
