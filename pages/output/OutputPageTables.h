#pragma once
// Fixed tables of the output page: the speaker-position buttons with their icons,
// the crossover list texts, the keyboard field order and the label colours.

#include <QColor>

#include <array>

namespace outpage {

struct PositionButton {
    int id; // control id of the button
    int image; // first of the normal, hover, pressed PNG images
};
// By speaker position code 0..24 (0 has no button).
inline constexpr std::array<PositionButton, 25> kPositionButtons { {
    { 0, 0 },
    { 4605, 7100 },
    { 4604, 7103 },
    { 4603, 7106 },
    { 4606, 7103 },
    { 4607, 7103 },
    { 4608, 7103 },
    { 4611, 7110 },
    { 4610, 7113 },
    { 4609, 7116 },
    { 4612, 7113 },
    { 4613, 7113 },
    { 4614, 7113 },
    { 4616, 7100 },
    { 4615, 7106 },
    { 4619, 7106 },
    { 4618, 7110 },
    { 4617, 7116 },
    { 4620, 7116 },
    { 4601, 7120 },
    { 4600, 7123 },
    { 4602, 7123 },
    { 4621, 585 },
    { 4622, 588 },
    { 4623, 582 },
} };

// The position code of a button id, 0 for none.
inline int CodeOfPositionButton(int id)
{
    for (int code = 1; code < static_cast<int>(kPositionButtons.size()); ++code)
        if (kPositionButtons[code].id == id)
            return code;
    return 0;
}

inline constexpr const char* kFamilyNamesEn[3] = { "Link_Ril", "Butter_W", "Bessel" };
inline constexpr const char* kFamilyNamesCn[3] = { "宁克-锐", "巴特沃斯", "贝塞尔" };
inline constexpr const char* kSlopeNames[8]
    = { "6dB/Oct", "12dB/Oct", "18dB/Oct", "24dB/Oct", "30dB/Oct", "36dB/Oct", "42dB/Oct", "48dB/Oct" };

inline const QColor kLabelGrey(178, 177, 176);
inline const QColor kLabelRed(255, 0, 0);

} // namespace outpage
