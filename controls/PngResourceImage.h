#pragma once
// One PNG image of the skin, with its alpha, held for a PNG button.

#include <QImage>

class PngResourceImage {
public:
    // Loads the PNG picture `id` of the skin at a device pixel ratio; false (and
    // empty) when it is missing.
    bool Load(int id, qreal ratio = 1.0);
    // The size the picture covers on the layout.
    QSize LayoutSize() const { return m_image.deviceIndependentSize().toSize(); }
    const QImage& GetBitmap() const { return m_image; }
    bool IsLoaded() const { return !m_image.isNull(); }
    void Free() { m_image = QImage(); }
    int Id() const { return m_id; }

private:
    QImage m_image;
    int m_id = 0;
};
