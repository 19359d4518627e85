// The icon of a career or shift on a sprite of the careers' screens, looked
// up among the loaded texture packs.
#pragma once

#include "qf/String.h"

#include <memory>

namespace qf::scene2d_new {
class Sprite;
}

namespace qf::app {

class CareerIcon {
public:
    // Shows the image of `path` on the sprite when a loaded pack has it;
    // true when it did.
    static bool Set(const std::shared_ptr<scene2d_new::Sprite>& sprite, const CString& path);
};

} // namespace qf::app
