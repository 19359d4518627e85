// The icon of a career or shift on a sprite of the careers' screens: looked
// up among the loaded texture packs when it is set, and again when the packs
// change, since a screen is often set up before its packs are loaded.
#pragma once

#include "qf/String.h"

#include <memory>

namespace qf {
class Event;
}

namespace qf::scene2d_new {
class Sprite;
}

namespace qf::app {

class CareerIcon {
public:
    // Shows the image of `path` on the sprite when a loaded pack has it;
    // true when it did. The path is kept for later packs.
    bool Set(const std::shared_ptr<scene2d_new::Sprite>& sprite, const CString& path);
    // On a change of the texture packs, looks the kept path up in them;
    // true when the sprite got its image.
    bool OnEvent(const Event& event);
    const CString& GetPath() const { return m_Path; }

private:
    std::shared_ptr<scene2d_new::Sprite> m_Sprite;
    CString m_Path;
};

} // namespace qf::app
