#include "res/SkinKitTable.h"

#include "res/Skin.h"

namespace res {

void registerKitTable(Skin& /*skin*/) {}

} // namespace res
