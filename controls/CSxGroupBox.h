#pragma once
// A group box that paints itself: an etched (or raised, or single-line) frame
// drawn with two pens and a caption in its own font and colour set into the top
// line at the left, right or centre. The edges of its extended style (dialog
// frame, client edge, static edge) lie around the frame, which narrows for them.

#include "controls/CSxLogFont.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

class QPainter;

class CSxGroupBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlignLeft = 256;
    static constexpr int kAlignRight = 512;
    static constexpr int kAlignCentre = 768;
    static constexpr int kFrameEtched = 11;
    static constexpr int kFrameRaised = 12;
    static constexpr int kFrameSingle = 0x8000;
    // Button-style bits read at subclassing.
    static constexpr unsigned BS_LEFT = 0x100;
    static constexpr unsigned BS_RIGHT = 0x200;
    static constexpr unsigned BS_CENTER = 0x300;
    static constexpr unsigned BS_FLAT = 0x8000;
    // Extended-style bits read at subclassing: the edges, and the two bits that
    // suppress the caption.
    static constexpr unsigned WS_EX_DLGMODALFRAME = 0x1;
    static constexpr unsigned WS_EX_CLIENTEDGE = 0x200;
    static constexpr unsigned WS_EX_STATICEDGE = 0x20000;
    static constexpr unsigned kExNoCaption = 0x40 | 0x80;
    // The system's edge and border sizes.
    static constexpr int kEdgeWidth = 2;
    static constexpr int kBorderWidth = 1;

    explicit CSxGroupBox(QWidget* parent = nullptr, unsigned style = 0, unsigned exStyle = 0);

    void SetText(const QString& text, bool repaint = true);
    QString GetText() const { return m_caption; }
    void SetLineColors(const QColor& c1, const QColor& c2, bool redraw = true);
    void GetLineColors(QColor& c1, QColor& c2) const
    {
        c1 = m_line1;
        c2 = m_line2;
    }
    void SetTextColor(const QColor& colour, bool redraw = true);
    // Replaces the caption font; null: "MS Sans Serif" 8 points, normal weight.
    void SetFont(const CSxLogFont* font);
    void SetAlignment(int alignment);
    int Alignment() const { return m_alignment; }
    void SetTextOffset(int x, int y);
    void SetFrameStyle(int style);
    int FrameStyle() const { return m_frameStyle; }
    void SetLineWidth(int w)
    {
        m_lineWidth = w < 1 ? 1 : w;
        update();
    }
    void Refresh();

    // Where the caption gap runs on the top line, for the current size.
    struct Gap {
        int x1, x2, y;
    };
    Gap CaptionGap() const;
    // The rectangle the frame is drawn on: the whole control, narrowed for the
    // edges of the extended style.
    QRect FrameRect() const;
    QFont CaptionFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void subclass();
    void paintEdges(QPainter& painter) const;

    QColor m_line1;
    QColor m_line2;
    QColor m_sysShadow;
    QColor m_sysHighlight;
    bool m_suppressed = false;
    int m_lineWidth = 1;
    QColor m_captionColour { 0, 0, 0 };
    QFont m_font;
    QString m_caption;
    int m_alignment = kAlignLeft;
    int m_offsetX = 8;
    int m_offsetY = 0;
    int m_frameStyle = kFrameEtched;
    unsigned m_style = 0;
    unsigned m_exStyle = 0;
    QColor m_fill { 167, 198, 239 };
    bool m_fillOn = false;
};
