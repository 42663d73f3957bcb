#pragma once
// One PNG image of the skin, with its alpha, held for a PNG button.

#include <QImage>

class PngResourceImage {
public:
    // Loads the PNG picture `id` of the skin; false (and empty) when it is missing.
    bool Load(int id);
    const QImage& GetBitmap() const { return m_image; }
    bool IsLoaded() const { return !m_image.isNull(); }
    void Free() { m_image = QImage(); }
    int Id() const { return m_id; }

private:
    QImage m_image;
    int m_id = 0;
};
