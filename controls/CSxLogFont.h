#pragma once
// A font description laid out like the system's logical-font record: height in
// tenths of a point for point-size fonts, weight, italic and face name.

#include <QFont>
#include <QString>

struct CSxLogFont {
    static constexpr int kFaceChars = 31;

    CSxLogFont(int pointTenths, int weight, bool italic, const QString& face)
        : height(pointTenths)
        , weight(weight)
        , italic(italic)
        , faceName(face.left(kFaceChars))
    {
    }

    int height = 0; // tenths of a point
    int weight = 0;
    bool italic = false;
    QString faceName;
    int outPrecision = 3;
    int clipPrecision = 2;
    int quality = 2;

    // The font at 96 pixels per inch.
    QFont toFont() const;
};
