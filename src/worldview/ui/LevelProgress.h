// LevelProgress: the HUD's level and experience bar, from the world view. So
// far it is made from its layout entity; the HUD work fills it in.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class LevelProgress : public LayoutWidget {
public:
    explicit LevelProgress(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LevelProgress() override;

    // Draws the player's eye to the experience bar; the HUD work builds it.
    virtual void PlayXPAttention() {}
};

} // namespace qf::app
