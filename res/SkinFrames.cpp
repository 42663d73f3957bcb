/*
 * Describes the start screen's background and mode-button faces as SkinEntry records and adds them
 * to the shared Skin. registerFramesSkin() builds the background entry itself and leaves the six
 * button faces to addButton(), one per state of each mode. Both painters read size and words from
 * the entry they are handed, so a single paintButton() serves each mode and state.
 */
#include "res/SkinFrames.h"

#include "res/DialogUnits.h"
#include "res/Skin.h"

#include <QLinearGradient>
#include <QPainter>

#include <mutex>

namespace res {

namespace {

// The start screen's template: 471 x 237 dialog units of Arial 10.
constexpr int kTemplateWidthDlu = 471;
// These two are dialog units and pass through DialogUnits before use, while the button width and
// height below are plain pixels.
constexpr int kTemplateHeightDlu = 237;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 28;

void paintBackground(QPainter& p, const SkinEntry& e)
{
    const QRect r(QPoint(0, 0), e.size);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(28, 34, 44));
    g.setColorAt(1.0, QColor(10, 12, 16));
    p.fillRect(r, g);
    p.setPen(QColor(70, 150, 210));
    // drawRect() covers one pixel more than the rectangle's size, hence 7 against 6: on a
    // 100-pixel width the outline runs from 6 to 93, leaving six pixels free at each side.
    p.drawRect(r.adjusted(6, 6, -7, -7));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(220, 226, 235));
    p.drawText(QRect(0, 70, r.width(), 60), Qt::AlignCenter, e.text);
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(150, 160, 175));
    p.drawText(QRect(0, 130, r.width(), 30), Qt::AlignCenter, QStringLiteral("Choose a work mode"));
}

void paintButton(QPainter& p, const SkinEntry& e)
{
    const QRect r(QPoint(0, 0), e.size);
    QColor top(60, 70, 86), bottom(34, 40, 50), border(90, 104, 124), text(220, 226, 235);
    // Pressed turns the gradient upside down so the face looks sunk in; Hover keeps the gradient
    // and changes only border and words.
    if (e.state == SkinState::Pressed) {
        std::swap(top, bottom);
        text = QColor(255, 255, 255);
    } else if (e.state == SkinState::Hover) {
        border = QColor(70, 150, 210);
        text = QColor(120, 200, 255);
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(g);
    p.setPen(border);
    // The half-pixel inset puts the one-pixel border on pixel centres, so antialiasing does not
    // smear its straight edges over two pixels.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(text);
    p.drawText(r, Qt::AlignCenter, e.text);
}

void addButton(Skin& skin, int id, SkinState state, const QString& text)
{
    SkinEntry e;
    e.id = id;
    e.size = QSize(kButtonWidth, kButtonHeight);
    e.role = QStringLiteral("start screen mode button");
    e.state = state;
    e.lang = SkinLang::English;
    e.text = text;
    e.paint = paintButton;
    skin.add(e);
}

} // namespace

void registerFramesSkin()
{
    // If the lambda throws, the flag stays unset and the next call runs it again from the start.
    static std::once_flag once;
    std::call_once(once, [] {
        Skin& skin = Skin::instance();
        SkinEntry bg;
        bg.id = kStartBackground;
        bg.size = DialogUnits(QStringLiteral("Arial"), 10).size(kTemplateWidthDlu, kTemplateHeightDlu);
        bg.role = QStringLiteral("start screen background");
        bg.state = SkinState::Background;
        bg.text = QStringLiteral("RQ-TVN540");
        bg.paint = paintBackground;
        skin.add(bg);
        addButton(skin, kStartMode1Normal, SkinState::Normal, QStringLiteral("MODE 1"));
        addButton(skin, kStartMode1Down, SkinState::Pressed, QStringLiteral("MODE 1"));
        addButton(skin, kStartMode1Over, SkinState::Hover, QStringLiteral("MODE 1"));
        addButton(skin, kStartMode2Normal, SkinState::Normal, QStringLiteral("MODE 2"));
        addButton(skin, kStartMode2Down, SkinState::Pressed, QStringLiteral("MODE 2"));
        addButton(skin, kStartMode2Over, SkinState::Hover, QStringLiteral("MODE 2"));
    });
}

} // namespace res
