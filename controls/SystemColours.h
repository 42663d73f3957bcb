#pragma once
// The classic system colours the skinned controls fall back to (button face,
// shadows, window and text colours). Fixed values keep every machine and every
// test picture alike, whatever desktop theme runs.

#include <QColor>

namespace sysc {

inline QColor buttonFace()
{
    return QColor(240, 240, 240);
}
inline QColor buttonShadow()
{
    return QColor(160, 160, 160);
}
inline QColor buttonHighlight()
{
    return QColor(255, 255, 255);
}
inline QColor buttonLight()
{
    return QColor(227, 227, 227);
}
inline QColor darkShadow()
{
    return QColor(105, 105, 105);
}
inline QColor windowText()
{
    return QColor(0, 0, 0);
}
inline QColor window()
{
    return QColor(255, 255, 255);
}
inline QColor grayText()
{
    return QColor(109, 109, 109);
}
inline QColor menu()
{
    return QColor(240, 240, 240);
}

} // namespace sysc
