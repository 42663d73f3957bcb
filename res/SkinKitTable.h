#pragma once
// The id table of the control kit's pictures (see SkinKit.cpp).

#include <QRect>

#include <array>

namespace res {
class Skin;
void registerKitTable(Skin& skin);
// The three sections of the phase dialog's pictures (1173, 1174): polarity, bass
// phase shift, phase equalisation; each rectangle is all its frame covers, in the
// dialog's pixels. The dialog centres each section's controls on it.
std::array<QRect, 3> phaseDialogSections();
// The screens no command opens (res/SkinKitScreens.cpp).
void registerKitScreens(Skin& skin);
} // namespace res
