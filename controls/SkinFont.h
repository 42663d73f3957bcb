#pragma once
// Fonts of the skinned controls, made the way the device program asked the system
// for them: a font-creation height in pixels (the cell height when positive, the
// character height when negative), a weight and a face.

#include <QFont>
#include <QString>

namespace skinfont {

// Qt weight from a 100..900 font weight.
QFont::Weight weightFrom(int weight);
// A font of `height` (font-creation height) in the given face.
QFont make(const QString& face, int height, int weight, bool italic = false);
inline QFont arial(int height, int weight)
{
    return make(QStringLiteral("Arial"), height, weight);
}

} // namespace skinfont
