// Pictures of the first set of controls: bitmap buttons, faders, numeric fields and
// spins, and the strips they sit on.
#include "res/Skin.h"

#include "res/SkinKitTable.h"

namespace res {

void registerKitSkin(Skin& skin)
{
    registerKitTable(skin);
    registerKitScreens(skin);
}

} // namespace res
