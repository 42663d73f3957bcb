// The layout check on small windows with one fault each (and their sound twins):
// each kind of fault is found, from what the controls paint, and nothing is found
// where nothing is wrong.
#include "tests/app/LayoutProbe.h"

#include "controls/CMemDC.h"
#include "controls/CaptionFit.h"
#include "res/Skin.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// Paints what it is told to, as an owner-drawn control does.
class Drawn : public QWidget {
public:
    // Called inside paintEvent, so the painter it gets is valid only during the call. Left empty,
    // the control paints nothing.
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (paint)
            paint(p);
    }
};

// The window belongs to `root`, and the returned pointer is only borrowed. Controls given this
// parent die with the window, which is why the cases create them with a bare `new`.
QWidget* frame(std::unique_ptr<QWidget>& root, QSize size = QSize(300, 200))
{
    root = std::make_unique<QWidget>();
    // With no title bar asked for, these windows leave the caption out of play; the one case about
    // captions builds its window without this flag.
    root->setWindowFlag(Qt::FramelessWindowHint);
    root->resize(size);
    return root.get();
}

QFont font12()
{
    // The size is given in pixels, not points, so text widths do not shift with the screen's
    // resolution and the tight rectangles below keep their meaning.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(12);
    return f;
}

// Both ids go into the one shared skin, and nothing here takes them out again, so they must differ
// from each other and from the ids of other pictures.
constexpr int kWordsPicture = 990001; // a test picture with a word in it
constexpr int kGroundPicture = 990002; // a window's ground, framed, with a title

// A window 31 px wider than its ground picture, as a caption widens one.
Drawn* grownWindow(std::unique_ptr<QWidget>& root, const std::function<void(QPainter&, Drawn&, const QPixmap&)>& paint)
{
    res::SkinEntry e;
    e.id = kGroundPicture;
    e.size = QSize(240, 160);
    e.state = res::SkinState::Background;
    e.paint = [](QPainter& p, const res::SkinEntry&) {
        p.fillRect(QRect(0, 0, 240, 160), QColor(40, 44, 52));
        p.setPen(QColor(90, 100, 120));
        // A one pixel pen draws the right and bottom edges at x + width and y + height, so 239 by
        // 159 puts the frame on the last pixels of the 240 by 160 picture.
        p.drawRect(QRect(0, 0, 239, 159));
        p.setFont(font12());
        p.drawText(QRect(0, 0, 240, 20), Qt::AlignCenter, QStringLiteral("INPUT SETTINGS"));
    };
    res::Skin::instance().add(e);
    auto* d = new Drawn;
    root.reset(d);
    d->setWindowFlag(Qt::FramelessWindowHint);
    d->resize(271, 160);
    // The lambda is stored in the window it captures, so `d` is valid whenever it runs. The
    // caller's `paint` is captured by value because it is gone by the time the window is shown.
    d->paint = [d, paint](QPainter& p) { paint(p, *d, res::skinPixmap(kGroundPicture)); };
    return d;
}

struct Case {
    const char* name;
    std::function<void(std::unique_ptr<QWidget>&)> build;
    // Searched for in the joined report of all findings, so it may be any stretch of one finding's
    // line.
    const char* found; // part of the finding, "" when none is expected
    layoutprobe::CheckOptions options {};
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutProbeFaults : public ::testing::TestWithParam<Case> { };

// Each case builds its window, which is then shown and checked. A case with an empty `found`
// allows no finding at all; the others need their phrase somewhere in the report, and further
// findings do not fail them.
TEST_P(LayoutProbeFaults, FindsWhatIsWrongAndNothingElse)
{
    const Case& c = GetParam();
    std::unique_ptr<QWidget> root;
    c.build(root);
    root->show();
    // Delivers the pending show, layout and paint events, so the check sees the controls in their
    // final places.
    QApplication::processEvents();
    const auto findings = layoutprobe::check(root.get(), c.options);
    const QString report = layoutprobe::describe(findings);
    if (std::string(c.found).empty())
        EXPECT_TRUE(findings.empty()) << report.toStdString();
    else
        EXPECT_TRUE(report.contains(QString::fromUtf8(c.found))) << "expected \"" << c.found << "\" in:\n"
                                                                 << report.toStdString();
}

std::vector<Case> cases()
{
    // Each name becomes part of a test's name, so it must be unique and hold only letters, digits
    // or underscores.
    std::vector<Case> out;
    out.push_back({ "LabelTooNarrow",
        [](auto& root) {
            auto* l = new QLabel(QStringLiteral("Release time"), frame(root));
            l->setFont(font12());
            l->setGeometry(10, 10, 40, 20);
        },
        "is cut by" });
    out.push_back({ "LabelThatFits",
        [](auto& root) {
            // The same text and font as the case before, with 120 px instead of 40. The options
            // are positional: meant overlaps, scrolling lists, slack, faces. Naming the face also
            // proves that the font really resolves to it.
            auto* l = new QLabel(QStringLiteral("Release time"), frame(root));
            l->setFont(font12());
            l->setGeometry(10, 10, 120, 20);
        },
        "", { {}, {}, 1.0, { QStringLiteral("Liberation Sans") } } });
    out.push_back({ "TextInAnotherFace",
        [](auto& root) {
            auto* l = new QLabel(QStringLiteral("Release time"), frame(root));
            QFont f(QStringLiteral("DejaVu Serif"));
            f.setPixelSize(12);
            l->setFont(f);
            // Wide enough for the text, so that the face is the only thing left to find.
            l->setGeometry(10, 10, 160, 20);
        },
        "is drawn in", { {}, {}, 1.0, { QStringLiteral("Liberation Sans") } } });
    out.push_back({ "LineLowerThanItsLetters",
        [](auto& root) {
            auto* l = new QLabel(QStringLiteral("Channel"), frame(root));
            l->setFont(font12());
            // 6 px of height cannot hold the letters of a 12 px font, though the width is ample.
            l->setGeometry(10, 10, 120, 6);
        },
        "is cut by" });
    out.push_back({ "ButtonsOnEachOther",
        [](auto& root) {
            // The buttons span x 10 to 69 and 50 to 109, y 10 to 33 and 20 to 43, so they share an
            // area of 20 by 14 px.
            QWidget* f = frame(root);
            (new QPushButton(QStringLiteral("A"), f))->setGeometry(10, 10, 60, 24);
            (new QPushButton(QStringLiteral("B"), f))->setGeometry(50, 20, 60, 24);
        },
        "lies on QPushButton" });
    out.push_back({ "ButtonsMeantOnEachOther",
        [](auto& root) {
            QWidget* f = frame(root);
            (new QPushButton(QStringLiteral("A"), f))->setGeometry(10, 10, 60, 24);
            (new QPushButton(QStringLiteral("B"), f))->setGeometry(50, 20, 60, 24);
        },
        "", { { { QStringLiteral("QPushButton"), QStringLiteral("QPushButton") } }, {}, 1.0 } });
    out.push_back({ "GroupBoxAroundItsControls",
        [](auto& root) {
            QWidget* f = frame(root);
            // The button below is a sibling of the group box, not its child, so the pair does get
            // compared. The box spans 5 to 204 by 5 to 84 and holds the button whole, which makes
            // it a frame.
            auto* g = new QGroupBox(QStringLiteral("File"), f);
            g->setGeometry(5, 5, 200, 80);
            (new QPushButton(QStringLiteral("Browse"), f))->setGeometry(20, 30, 80, 24);
        },
        "" });
    // The button ends at x 330 and y 204 in a window of 300 by 200, so it passes both edges.
    out.push_back({ "ControlRunsPastItsWindow",
        [](auto& root) { (new QPushButton(QStringLiteral("Quit"), frame(root)))->setGeometry(250, 180, 80, 24); },
        "runs past its parent" });
    out.push_back({ "OwnerDrawnTitleUnderAControl",
        [](auto& root) {
            auto* d = new Drawn;
            root.reset(d);
            d->setWindowFlag(Qt::FramelessWindowHint);
            d->resize(300, 100);
            // The title is painted by the parent itself and centred about x 85, y 20; the child
            // button covers x 70 to 109, y 14 to 29, and so hides part of it.
            d->paint = [](QPainter& p) {
                p.setFont(font12());
                p.drawText(QRect(10, 10, 150, 20), Qt::AlignCenter, QStringLiteral("Polarity"));
            };
            (new QPushButton(QStringLiteral("180"), d))->setGeometry(70, 14, 40, 16);
        },
        "text \"Polarity\"" });
    out.push_back({ "OwnerDrawnTextsRunTogether",
        [](auto& root) {
            auto* d = new Drawn;
            root.reset(d);
            d->setWindowFlag(Qt::FramelessWindowHint);
            d->resize(300, 100);
            d->paint = [](QPainter& p) {
                p.setFont(font12());
                // "Threshold" starts at x 10 and is wider than 30 px in this font, so it reaches
                // into the text starting at x 40. The baselines differ by 2 px, so equal baselines
                // cannot be a condition for the finding.
                p.drawText(QPointF(10, 30), QStringLiteral("Threshold"));
                p.drawText(QPointF(40, 32), QStringLiteral("-30dB"));
            };
        },
        "run together" });
    out.push_back({ "TextThroughAnOffScreenBuffer",
        [](auto& root) {
            auto* d = new Drawn;
            root.reset(d);
            d->setWindowFlag(Qt::FramelessWindowHint);
            d->resize(60, 30);
            d->paint = [d](QPainter& p) {
                // The text is drawn through the buffer rather than straight on `p`, and it must
                // still be reported as too wide for the 60 px window.
                CMemDC mem(&p, d->rect());
                mem->setFont(font12());
                mem->drawText(d->rect(), Qt::AlignCenter, QStringLiteral("-30.0dBu clipped"));
            };
        },
        "text \"-30.0dBu clipped\"" });
    out.push_back({ "WordsOfAPictureUnderAControl",
        [](auto& root) {
            res::SkinEntry e;
            e.id = kWordsPicture;
            e.size = QSize(200, 40);
            e.paint = [](QPainter& p, const res::SkinEntry&) {
                p.setFont(font12());
                p.drawText(QRect(0, 0, 200, 40), Qt::AlignCenter, QStringLiteral("Bass Phase Shift"));
            };
            res::Skin::instance().add(e);
            auto* d = new Drawn;
            root.reset(d);
            d->setWindowFlag(Qt::FramelessWindowHint);
            d->resize(300, 100);
            // Drawn at 20,10, the picture has its words centred about x 120, y 30, under the
            // button at x 110 to 149, y 20 to 39. The words are known only from the skin entry's
            // painting, since the control itself draws just a pixmap.
            d->paint = [](QPainter& p) { p.drawPixmap(20, 10, res::skinPixmap(kWordsPicture)); };
            (new QPushButton(QStringLiteral("0"), d))->setGeometry(110, 20, 40, 20);
        },
        "text \"Bass Phase Shift\"" });
    // Thirty rows cannot fit in 80 px. Two cases share this list, so only the options decide
    // whether the cut rows are a fault.
    const auto longList = [](auto& root) {
        auto* list = new QListWidget(frame(root));
        list->setGeometry(10, 10, 200, 80);
        for (int i = 0; i < 30; ++i)
            list->addItem(QStringLiteral("item %1").arg(i));
    };
    out.push_back({ "ListThatMustShowAll", longList, "is cut by" });
    out.push_back({ "ListMeantToScroll", longList, "", { {}, { QStringLiteral("QListWidget") }, 1.0 } });
    out.push_back({ "CaptionWiderThanItsTitleBar",
        [](auto& root) {
            // Built without frame() because this case needs a window with a title bar; the fixed
            // width of 236 px is too small for the caption.
            root = std::make_unique<QWidget>();
            root->setWindowTitle(QStringLiteral("Please enter the preset name"));
            root->setFixedSize(236, 89);
        },
        "caption \"Please enter the preset name\"" });
    out.push_back({ "WindowGrownPastItsGroundShowsBands",
        [](auto& root) {
            grownWindow(root, [](QPainter& p, Drawn& d, const QPixmap& ground) {
                p.fillRect(d.rect(), QColor(90, 100, 120));
                // Integer division gives (271 - 240) / 2 = 15, so the picture covers x 15 to 254
                // and leaves bands of 15 and 16 px. The fill beneath does not count as cover; only
                // pictures do.
                p.drawPixmap((d.width() - ground.width()) / 2, 0, ground);
            });
        },
        "its skin pictures leave 0,0 15x160, 255,0 16x160 unpainted" });
    out.push_back({ "WindowGrownPastItsGroundPaintedEdgeToEdge",
        [](auto& root) {
            // The same window and picture as the case before; only the way the ground is painted
            // differs.
            grownWindow(
                root, [](QPainter& p, Drawn& d, const QPixmap& ground) { captionfit::PaintBackground(p, &d, ground); });
        },
        "" });
    return out;
}

// cases() runs when the tests are registered, before any test body. It must therefore only store
// lambdas and leave the making of widgets to `build`.
INSTANTIATE_TEST_SUITE_P(Fixtures, LayoutProbeFaults, ::testing::ValuesIn(cases()),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

} // namespace
