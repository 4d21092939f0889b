#pragma once
#include "orvane/assets.h"

namespace orvane::assets {
// The folder of page scripts shared by the shells (bridge.js).
const Tree& bridgeTree();
}  // namespace orvane::assets
