// The more-games panel's pictures: PNG files in the panel's bundle folder,
// named as the screens ask for them ("topbar.png").
#pragma once

#include <memory>
#include <string>

namespace qf::ui {
class Image;
}

namespace zorb {

// Null when the bundle has no such picture (or it cannot be decoded): the
// view that wanted it shows nothing there.
std::shared_ptr<qf::ui::Image> PVQPanelImage(const std::string& name);

} // namespace zorb
