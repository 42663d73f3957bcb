#pragma once
// An off-screen buffer for flicker-free painting: drawing goes into a pixmap the
// size of the rectangle, in the target's coordinates, and the whole rectangle is
// copied to the target in one transfer when the buffer is destroyed (or blit() is
// called). When the target is a printer it draws straight into the target.

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <memory>

class CMemDC {
public:
    // rect empty: the target's clip region's bounds (or the whole device).
    // copyBackground: start transparent so the target's pixels show through
    // (the parent's background under a child widget); otherwise fill with `background`.
    CMemDC(QPainter* target, const QRect& rect = QRect(), bool copyBackground = false,
        const QColor& background = Qt::black);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QPainter* painter() { return m_direct ? m_target : m_painter.get(); }
    QPainter* operator->() { return painter(); }
    const QRect& rect() const { return m_rect; }
    bool drawsOffScreen() const { return !m_direct; }
    // True when `target` records what is drawn (a picture, SVG or a program's
    // own engine) instead of showing pixels: such targets get the drawing itself,
    // so whoever reads them sees the texts and shapes, not one copied picture.
    static bool DrawsRecorded(const QPainter* target);
    // Copies the buffer to the target now; later drawing is lost.
    void blit();

private:
    QPainter* m_target;
    QRect m_rect;
    bool m_direct = false;
    bool m_done = false;
    QPixmap m_buffer;
    std::unique_ptr<QPainter> m_painter;
};
