/*
 * Renders widgets into a paint engine that draws nothing and records texts and pictures, then
 * judges a window's layout from those records. check() tests the window caption and starts walk(),
 * which renders one control at a time without its children, checks the texts, ground pictures and
 * child geometry, and goes down into the visible children. Texts that belong to skin pictures come
 * from a shared table keyed by picture cache key and rebuilt when the skin's generation changes.
 * Findings gather in one list that is passed down the walk. dump() and describe() turn the records
 * and findings into readable text.
 */
#include "tests/app/LayoutProbe.h"

#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextItem>
#include <QWidget>

#include "res/Skin.h"
#include "res/SkinPaint.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace layoutprobe {

namespace {

// Declared ahead because BakedTexts needs it, while its body needs TextDevice, whose recorder in
// turn uses BakedTexts.
std::vector<DrawnText> paintedTexts(QSize size, const std::function<void(QPainter&)>& paint);

// Texts baked into the skin's pictures, by the cache key of the picture, in the
// picture's coordinates. A control that draws such a picture draws its words.
// Also which pictures are grounds (of a window, page or panel).
class BakedTexts {
public:
    static BakedTexts& instance()
    {
        static BakedTexts b;
        return b;
    }
    // The pointer leads into the table and goes stale at the next rebuild, so use it before
    // another lookup. Null means that no words were recorded for the picture.
    const std::vector<DrawnText>* find(qint64 key)
    {
        refresh();
        const auto it = m_texts.find(key);
        return it == m_texts.end() ? nullptr : &it->second;
    }
    bool isGround(qint64 key)
    {
        refresh();
        return m_grounds.count(key) != 0;
    }

private:
    // Runs before every lookup, because a new skin generation can give the same pictures other
    // cache keys and other words.
    void refresh()
    {
        res::Skin& skin = res::Skin::instance();
        if (m_generation != skin.generation())
            rebuild(skin);
    }

    // Replays each skin entry's drawing into a recorder and files the words under the cache keys
    // of the finished pictures. Old entries go first, so keys from an earlier generation cannot
    // linger.
    void rebuild(res::Skin& skin)
    {
        m_texts.clear();
        m_grounds.clear();
        for (res::ResKind kind : { res::ResKind::Bitmap, res::ResKind::Png }) {
            for (int id : skin.ids(kind)) {
                const res::SkinEntry* e = skin.entry(id, kind);
                if (e == nullptr)
                    continue;
                // A copy, so nothing below depends on the pointer staying good while pixmap() and
                // image() are called.
                const res::SkinEntry entry = *e;
                if (entry.state == res::SkinState::Background) {
                    // A control may draw either form, and each has its own cache key: drawPixmap()
                    // reports one and drawImage() the other. Both must lead to the same answer.
                    m_grounds.insert(skin.pixmap(id, kind).cacheKey());
                    m_grounds.insert(skin.image(id, kind).cacheKey());
                }
                // An entry without a usable size is still drawn, on a single pixel, so that its
                // words are not lost.
                const QSize size = entry.size.isValid() && !entry.size.isEmpty() ? entry.size : QSize(1, 1);
                // The same drawing as the skin's own, into the recorder.
                std::vector<DrawnText> texts = paintedTexts(size, [&](QPainter& p) {
                    const QRect all(QPoint(0, 0), size);
                    // The order matters: an entry's own paint function wins, then a background is
                    // drawn as a panel, and whatever is left is drawn as a button face with its
                    // caption.
                    if (entry.paint)
                        entry.paint(p, entry);
                    else if (entry.state == res::SkinState::Background)
                        res::paint::panel(p, all, entry.text, entry.lang);
                    else {
                        res::paint::buttonFace(p, all, entry.state, entry.accent);
                        if (!entry.text.isEmpty())
                            res::paint::caption(p, all, entry.text, entry.lang, res::paint::textNormal());
                    }
                });
                if (texts.empty())
                    continue;
                m_texts[skin.pixmap(id, kind).cacheKey()] = texts;
                m_texts[skin.image(id, kind).cacheKey()] = texts;
            }
        }
        // Building the pictures may have moved the generation.
        m_generation = skin.generation();
    }

    std::unordered_map<qint64, std::vector<DrawnText>> m_texts;
    std::unordered_set<qint64> m_grounds;
    // The skin generation both tables were built from; -1 stands for not built yet.
    int m_generation = -1;
};

// A paint engine that draws nothing and keeps the texts.
class TextRecorder : public QPaintEngine {
public:
    // Claiming all features lets QPainter hand texts and pictures over as they are, instead of
    // emulating them with other primitives that would hide them from the recorder.
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    // Must return true, or QPainter::begin() fails and nothing is recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { picture(r, pm.cacheKey(), sr); }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        picture(r, image.cacheKey(), sr);
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath&) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        QPainter* painter = this->painter();
        // Blank runs leave no ink, so they can be neither cut nor covered.
        if (painter == nullptr || item.text().trimmed().isEmpty())
            return;
        const QTransform toDevice = painter->deviceTransform();
        // Across: the advance, as the layout of the control reckons it. Up and
        // down: the ink, so that a font's generous line height does not count as
        // a cut text while a text drawn into a strip lower than its letters does.
        const QFontMetricsF fm(item.font());
        // The ink rectangle is relative to the baseline, and p.y() is the baseline. With the
        // baseline at 20, an ink top of -9 and a height of 11, the text reaches from 11 to 22.
        const QRectF ink = fm.tightBoundingRect(item.text());
        const QRectF logical(p.x(), p.y() + ink.top(), item.width(), ink.height());
        // Stored in device coordinates with the clip in force at this moment, since the painter's
        // state may change before the next text. QFontInfo gives the family really used, which can
        // differ from the one the control asked for.
        texts.push_back({ item.text(), toDevice.mapRect(logical), currentClip(), QFontInfo(item.font()).family() });
    }

    void setBounds(const QRectF& r) { m_bounds = r; }
    void setLookInPictures(bool on) { m_lookInPictures = on; }

    std::vector<DrawnText> texts;
    // Where a picture landed, in device coordinates and already cut to the clip, with the cache
    // key that identifies it.
    struct Picture {
        QRectF rect;
        qint64 key;
    };
    std::vector<Picture> pictures;

private:
    // The visible rectangle in device coordinates: the device bounds, cut by the painter's clip
    // and by the system clip. An irregular clip counts as its bounding rectangle. It uses the
    // painter unchecked, so callers test that first.
    QRectF currentClip() const
    {
        QPainter* painter = this->painter();
        QRectF clip = m_bounds;
        if (painter->hasClipping())
            clip = clip.intersected(painter->deviceTransform().mapRect(painter->clipBoundingRect()));
        // An empty region means that no system clip is set, not that everything is hidden.
        const QRegion system = systemClip();
        if (!system.isEmpty())
            clip = clip.intersected(QRectF(system.boundingRect()));
        return clip;
    }

    // Here r is the target in the painter's coordinates and sr the part of the picture shown. An
    // empty sr is turned away because its width and height are divisors below.
    void picture(const QRectF& r, qint64 key, const QRectF& sr)
    {
        QPainter* painter = this->painter();
        if (painter == nullptr || sr.width() <= 0 || sr.height() <= 0)
            return;
        // Recorded even when words are not looked up, because checkGround() needs the area and not
        // the words.
        pictures.push_back({ currentClip().intersected(painter->deviceTransform().mapRect(r)), key });
        if (!m_lookInPictures)
            return;
        const std::vector<DrawnText>* baked = BakedTexts::instance().find(key);
        if (baked == nullptr)
            return;
        // The step written last applies first: shift the source piece to the origin, scale it,
        // then move it to the target. With sr at x 10 and 20 wide, and r at x 100 and 40 wide, a
        // word at x 15 lands at (15 - 10) * 2 + 100 = 110.
        QTransform fromPicture;
        fromPicture.translate(r.x(), r.y());
        fromPicture.scale(r.width() / sr.width(), r.height() / sr.height());
        fromPicture.translate(-sr.x(), -sr.y());
        const QTransform toDevice = fromPicture * painter->deviceTransform();
        const QRectF shown = currentClip().intersected(painter->deviceTransform().mapRect(r));
        for (const DrawnText& t : *baked) {
            // A piece of a picture shows the words in that piece only.
            if (!t.extent.intersects(sr))
                continue;
            // The clip the word had inside the picture is carried over too, so a caption already
            // cut in the skin's own drawing still shows as cut here.
            texts.push_back(
                { t.text, toDevice.mapRect(t.extent), shown.intersected(toDevice.mapRect(t.clip)), t.face });
        }
    }

    QRectF m_bounds;
    bool m_lookInPictures = true;
};

// A paint device of a given size whose only output is what its recorder keeps. One device serves
// one rendering, as the recorder does not clear its lists in begin().
class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(QSize size, bool lookInPictures = true)
        : m_size(size)
    {
        m_engine.setBounds(QRectF(QPointF(0, 0), QSizeF(size)));
        m_engine.setLookInPictures(lookInPictures);
    }
    ~TextDevice() override
    {
        // The engine must not outlive a painter that is still open on it.
        Q_ASSERT(!m_engine.isActive());
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Returns a copy, so the texts outlive the device.
    std::vector<DrawnText> texts() const { return m_engine.texts; }
    const std::vector<TextRecorder::Picture>& pictures() const { return m_engine.pictures; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // 96 dots to 25.4 mm, in whole numbers: 100 px gives 100 * 254 / 960 = 26 mm, rounded
            // down. It must agree with the 96 dpi reported below.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 1 << 24;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            // A ratio of 1 keeps recorded coordinates equal to widget pixels, which the checks
            // compare directly with widget geometry.
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    QSize m_size;
    // Mutable because paintEngine() is const in QPaintDevice yet has to give out an engine that
    // can be written to.
    mutable TextRecorder m_engine;
};

// Pictures are not looked into here. rebuild() calls this before it has stored the new generation,
// so a lookup from inside would start the rebuild again without end.
std::vector<DrawnText> paintedTexts(QSize size, const std::function<void(QPainter&)>& paint)
{
    TextDevice device(size, false);
    QPainter p(&device);
    paint(p);
    // The painter must be closed before the device goes, as the device's destructor asserts.
    p.end();
    return device.texts();
}

// One picture a control drew, in the control's own coordinates.
struct DrawnPicture {
    QRectF rect; // where it landed, within the painter's clip
    bool ground; // a skin picture that is the ground of a window, page or panel
};

// What one rendering yields, in the control's own coordinates: texts without their embossed twins,
// and the pictures in drawing order.
struct Painted {
    std::vector<DrawnText> texts;
    std::vector<DrawnPicture> pictures;
};

// Everything `w` alone paints, in one rendering.
Painted painted(QWidget* w)
{
    // A control without area shows nothing, so no painter is opened for it.
    if (w->width() <= 0 || w->height() <= 0)
        return {};
    TextDevice device(w->size());
    // DrawChildren is left out on purpose: each child is rendered by its own call, so a text is
    // charged to the control that draws it. The zero offset makes device coordinates equal to the
    // control's.
    w->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    Painted out;
    // Captions drawn twice for an embossed look count once.
    for (const DrawnText& t : device.texts()) {
        // Compared only with the texts already kept. The same caption at x 10, 12 and 14 on one
        // line keeps the first, drops the second, and keeps the third because it is 4 px from the
        // first.
        const bool twin = std::any_of(out.texts.begin(), out.texts.end(), [&](const DrawnText& o) {
            return o.text == t.text && std::abs(o.extent.x() - t.extent.x()) <= 2
                && std::abs(o.extent.y() - t.extent.y()) <= 2;
        });
        if (!twin)
            out.texts.push_back(t);
    }
    for (const TextRecorder::Picture& pic : device.pictures())
        out.pictures.push_back({ pic.rect, BakedTexts::instance().isGround(pic.key) });
    return out;
}

// Class name plus object name, as in QLabel#title, or the class name alone when no object name is
// set. The patterns in CheckOptions are compared with this form.
QString nameOf(const QWidget* w)
{
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        s += QLatin1Char('#') + w->objectName();
    return s;
}

// Names from just below the window down to w, joined by slashes. The window is left out of the
// path unless w is the window itself.
QString pathOf(const QWidget* w, const QWidget* window)
{
    QStringList parts;
    for (const QWidget* p = w; p != nullptr && p != window; p = p->parentWidget())
        parts.prepend(nameOf(p));
    return parts.isEmpty() ? nameOf(window) : parts.join(QLatin1Char('/'));
}

// A pattern with '#' must equal the full name; any other must equal the exact class name, so
// naming a base class does not cover the classes derived from it.
bool matches(const QString& pattern, const QWidget* w)
{
    if (pattern.contains(QLatin1Char('#')))
        return pattern == nameOf(w);
    return pattern == QLatin1String(w->metaObject()->className());
}

// The order of the two names in an allowed overlap does not matter.
bool meant(const CheckOptions& o, const QWidget* a, const QWidget* b)
{
    for (const MeantOverlap& m : o.meantOverlaps)
        if ((matches(m.first, a) && matches(m.second, b)) || (matches(m.first, b) && matches(m.second, a)))
            return true;
    return false;
}

// Scroll areas move their content under a viewport, and their parts (viewport,
// bars, headers, corner) are placed by the area itself.
bool placedByItsParent(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (parent == nullptr)
        return false;
    if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr)
        return true;
    // A viewport is the area's child, so what it holds has the area as grandparent.
    const QWidget* grand = parent->parentWidget();
    if (grand != nullptr && qobject_cast<const QAbstractScrollArea*>(grand) != nullptr)
        return true; // content of a viewport or of a bar container
    return false;
}

bool isFrame(const QWidget* w)
{
    if (qobject_cast<const QGroupBox*>(w) != nullptr)
        return true;
    // Also accepts classes that are not derived from QGroupBox but carry GroupBox in their name.
    return QString::fromLatin1(w->metaObject()->className()).contains(QLatin1String("GroupBox"));
}

// Pixels of a title bar that are not the caption's: the window icon and the
// iconify, maximise and close buttons with their gaps, and the label's own
// margins (measured: a 184-px caption is cut below a 298-px window).
constexpr double kTitleBarReserve = 114;

// Rounds to whole pixels for the message only. Rectangles that differ by a fraction can therefore
// read the same in a finding.
QString rectText(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x(), 0, 'f', 0).arg(r.y(), 0, 'f', 0).arg(r.width(), 0, 'f', 0).arg(r.height(), 0, 'f', 0);
}

// The controls painted over `w`: its own children and the siblings stacked above
// it, in `w`'s coordinates.
std::vector<std::pair<QWidget*, QRect>> coveringControls(QWidget* w)
{
    std::vector<std::pair<QWidget*, QRect>> out;
    // isVisibleTo() asks whether a control would show if its parent did, so this also works on a
    // window that has not been shown.
    for (QObject* obj : w->children()) {
        auto* kid = qobject_cast<QWidget*>(obj);
        if (kid != nullptr && !kid->isWindow() && kid->isVisibleTo(w))
            out.push_back({ kid, kid->geometry() });
    }
    QWidget* parent = w->parentWidget();
    if (parent == nullptr || w->isWindow())
        return out;
    const QObjectList& siblings = parent->children();
    // Qt keeps children in stacking order, bottom first, so only those after w can cover it.
    for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
        auto* sib = qobject_cast<QWidget*>(siblings[i]);
        // Both positions are relative to the parent: with w at 10,10 and the sibling at 50,10, the
        // result is at 40,0.
        if (sib != nullptr && !sib->isWindow() && sib->isVisibleTo(parent))
            out.push_back({ sib, sib->geometry().translated(-w->pos()) });
    }
    return out;
}

// The overlap must exceed the slack both ways. With a slack of 1, a strip 50 px long and 1 px high
// does not count.
bool crosses(const QRectF& a, const QRectF& b, double slack)
{
    const QRectF both = a.intersected(b);
    return both.width() > slack && both.height() > slack;
}

// The list whose view `w` is, when that list's content is meant to scroll (a
// header scrolls with the list it heads).
const QAbstractScrollArea* scrollingListOf(const QWidget* w, const CheckOptions& o)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    if (area == nullptr || area->viewport() != w)
        return nullptr;
    // Climbs only through directly nested scroll areas. A header view is such an area inside its
    // list, so naming the list covers the header as well.
    for (const QWidget* a = area; a != nullptr; a = a->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(a) == nullptr)
            break;
        for (const QString& name : o.scrollingLists)
            if (matches(name, a))
                return area;
    }
    return nullptr;
}

void checkTexts(QWidget* w, const std::vector<DrawnText>& texts, const QWidget* window, const CheckOptions& o,
    std::vector<Finding>& out)
{
    const bool scrolls = scrollingListOf(w, o) != nullptr;
    const QRectF view(QPointF(0, 0), QSizeF(w->size()));
    // Content that scrolls may pass under its neighbours, so covering controls are not looked for
    // there.
    const auto covering = scrolls ? std::vector<std::pair<QWidget*, QRect>>() : coveringControls(w);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DrawnText& t = texts[i];
        const QRectF& e = t.extent;
        // In a scrolling list the view's edges cut whatever lies past them.
        QRectF c = t.clip;
        if (scrolls) {
            constexpr double kFar = 1e6;
            // Only clip edges within 1 px of the view's edge are moved out of reach. In a view 200
            // wide, a cell clipped to 0..120 gets an open left side but keeps 120 on the right, so
            // a text ending at 150 is still reported.
            if (c.left() <= view.left() + 1)
                c.setLeft(-kFar);
            if (c.top() <= view.top() + 1)
                c.setTop(-kFar);
            if (c.right() >= view.right() - 1)
                c.setRight(kFar);
            if (c.bottom() >= view.bottom() - 1)
                c.setBottom(kFar);
        }
        const bool across = e.left() < c.left() - o.slack || e.right() > c.right() + o.slack;
        const bool upDown = e.top() < c.top() - o.slack || e.bottom() > c.bottom() + o.slack;
        if (across || upDown)
            out.push_back({ pathOf(w, window),
                QStringLiteral("text \"%1\" (%2) is cut by %3").arg(t.text, rectText(e), rectText(c)) });
        // An empty list of faces turns this check off.
        if (!o.faces.isEmpty() && !o.faces.contains(t.face))
            out.push_back({ pathOf(w, window), QStringLiteral("text \"%1\" is drawn in %2").arg(t.text, t.face) });
        // U+2026 is the ellipsis Qt puts in when it elides a text. A text written with that
        // character is reported too; three separate dots are not.
        if (t.text.contains(QChar(0x2026)))
            out.push_back({ pathOf(w, window), QStringLiteral("text \"%1\" is shortened").arg(t.text) });
        for (const auto& [other, r] : covering)
            if (crosses(e, r, o.slack) && !meant(o, w, other))
                out.push_back({ pathOf(w, window),
                    QStringLiteral("text \"%1\" (%2) lies under %3 (%4)").arg(t.text, rectText(e), nameOf(other), rectText(r)) });
        // Starting at i + 1 looks at each pair once. Overlapping texts with equal wording are let
        // pass.
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (crosses(e, texts[j].extent, o.slack) && t.text != texts[j].text)
                out.push_back({ pathOf(w, window),
                    QStringLiteral("texts \"%1\" and \"%2\" run together (%3 and %4)").arg(t.text, texts[j].text, rectText(e), rectText(texts[j].extent)) });
    }
}

void checkSiblings(QWidget* parent, const QWidget* window, const CheckOptions& o, std::vector<Finding>& out)
{
    std::vector<QWidget*> kids;
    for (QObject* obj : parent->children()) {
        auto* w = qobject_cast<QWidget*>(obj);
        // Hidden controls take no room, child windows have a place of their own, and parts of a
        // scroll area may rightly lie outside their parent.
        if (w == nullptr || w->isWindow() || !w->isVisibleTo(parent) || placedByItsParent(w))
            continue;
        kids.push_back(w);
        const QRect r = w->geometry();
        if (!parent->rect().contains(r) && !meant(o, w, parent))
            out.push_back({ pathOf(w, window),
                QStringLiteral("%1 runs past its parent (%2)").arg(rectText(r), rectText(parent->rect())) });
    }
    for (std::size_t i = 0; i < kids.size(); ++i) {
        for (std::size_t j = i + 1; j < kids.size(); ++j) {
            const QRect a = kids[i]->geometry();
            const QRect b = kids[j]->geometry();
            const QRect both = a.intersected(b);
            // Sharing one pixel row or column is allowed. A control at x 0 and 100 wide may have a
            // neighbour at x 99, but one at x 98 overlaps by 2 and is reported if their rows
            // overlap as well.
            if (both.width() <= 1 || both.height() <= 1)
                continue;
            // A group box is often a sibling of the controls it surrounds. It is excused only when
            // it holds the other completely; one that sticks out over the frame's edge is
            // reported.
            if ((a.contains(b) && isFrame(kids[i])) || (b.contains(a) && isFrame(kids[j])))
                continue;
            if (meant(o, kids[i], kids[j]))
                continue;
            out.push_back({ pathOf(kids[i], window),
                QStringLiteral("lies on %1 (%2 and %3)").arg(nameOf(kids[j]), rectText(a), rectText(b)) });
        }
    }
}

// A control that lays a ground picture of the skin is painted by its pictures
// from edge to edge: one grown past its picture must not show bands of plain
// colour (or nothing) beside it.
void checkGround(
    QWidget* w, const std::vector<DrawnPicture>& pictures, const QWidget* window, std::vector<Finding>& out)
{
    // Controls without a ground picture may leave parts plain, so they are passed over.
    if (std::none_of(pictures.begin(), pictures.end(), [](const DrawnPicture& p) { return p.ground; }))
        return;
    QRegion bare(w->rect());
    // All pictures count as cover, not only the grounds. toAlignedRect() rounds outwards, so a
    // picture that ends at 99.5 covers the whole last pixel and leaves no false sliver.
    for (const DrawnPicture& p : pictures)
        bare -= QRegion(p.rect.toAlignedRect());
    if (bare.isEmpty())
        return;
    QStringList parts;
    // The region comes apart into rectangles: a picture 280 wide in a control of 300x50 leaves
    // 280,0 20x50.
    for (const QRect& r : bare)
        parts << rectText(r);
    out.push_back({ pathOf(w, window),
        QStringLiteral("its skin pictures leave %1 unpainted (it is %2)")
            .arg(parts.join(QStringLiteral(", ")), rectText(w->rect())) });
}

void walk(QWidget* w, const QWidget* window, const CheckOptions& o, std::vector<Finding>& out)
{
    const Painted p = painted(w);
    checkTexts(w, p.texts, window, o, out);
    checkGround(w, p.pictures, window, out);
    checkSiblings(w, window, o, out);
    // A hidden child is skipped together with everything below it. Child windows are left to a
    // check() call of their own.
    for (QObject* obj : w->children()) {
        auto* kid = qobject_cast<QWidget*>(obj);
        if (kid != nullptr && !kid->isWindow() && kid->isVisibleTo(w))
            walk(kid, window, o, out);
    }
}

} // namespace

std::vector<DrawnText> drawnTexts(QWidget* w)
{
    return painted(w).texts;
}

std::vector<Finding> check(QWidget* window, const CheckOptions& options)
{
    std::vector<Finding> out;
    // Only a framed window with a title has a caption to check. A frameless window, or a widget
    // inside another, goes straight to the walk.
    if (window->isWindow() && !(window->windowFlags() & Qt::FramelessWindowHint) && !window->windowTitle().isEmpty()) {
        // The desktop's title bar: its bold 8-point face, and room for the icon
        // and the buttons beside the caption.
        const QFont titleFont(QStringLiteral("Sans"), 8, QFont::Bold);
        const double need = QFontMetricsF(titleFont).horizontalAdvance(window->windowTitle()) + kTitleBarReserve;
        // A caption that fits exactly passes: 184 px of text plus the reserve of 114 needs 298,
        // which a window 298 wide provides.
        if (need > window->width())
            out.push_back({ nameOf(window),
                QStringLiteral("caption \"%1\" needs %2 px of title bar, the window is %3 wide")
                    .arg(window->windowTitle())
                    .arg(need, 0, 'f', 0)
                    .arg(window->width()) });
    }
    walk(window, window, options, out);
    return out;
}

// One line for each control and one for each of its texts, indented two spaces per level. Unlike
// walk(), it goes into hidden children as well and marks them. In a window that is not shown,
// every line says hidden, since isVisible() depends on the ancestors too.
QString dump(QWidget* w, int depth)
{
    QString s = QString(depth * 2, QLatin1Char(' ')) + nameOf(w) + QLatin1Char(' ') + rectText(w->geometry())
        + (w->isVisible() ? QString() : QStringLiteral(" hidden")) + QLatin1Char('\n');
    for (const DrawnText& t : drawnTexts(w))
        s += QString(depth * 2 + 2, QLatin1Char(' ')) + QStringLiteral("\"%1\" %2 in %3\n").arg(t.text, rectText(t.extent), rectText(t.clip));
    for (QObject* obj : w->children())
        if (auto* kid = qobject_cast<QWidget*>(obj); kid != nullptr && !kid->isWindow())
            s += dump(kid, depth + 1);
    return s;
}

// No findings give an empty string, and there is no newline after the last one.
QString describe(const std::vector<Finding>& findings)
{
    QStringList lines;
    for (const Finding& f : findings)
        lines << f.where + QStringLiteral(": ") + f.what;
    return lines.join(QLatin1Char('\n'));
}

} // namespace layoutprobe
