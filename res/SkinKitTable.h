#pragma once
// The id table of the control kit's pictures (see SkinKit.cpp).

namespace res {
class Skin;
void registerKitTable(Skin& skin);
// The screens no command opens (res/SkinKitScreens.cpp).
void registerKitScreens(Skin& skin);
} // namespace res
