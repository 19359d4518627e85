// A screen's view from its layout by name, at the size the overlay gives it
// (an empty view where the layouts have none of that name).
#pragma once

#include "viewkit/View.h"

#include <memory>

namespace zorb {

std::shared_ptr<qf::ui::View> LoadKOTANScreenLayout(const char* name);

} // namespace zorb
