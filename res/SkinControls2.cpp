// Pictures of the second set of controls (combo and drop list, tabs, PNG, XP and
// skin buttons, lamps, progress bars, labels). Filled in by that kit's own files.
#include "res/Skin.h"

namespace res {

void registerControls2Skin(Skin& /*skin*/) {}

} // namespace res
