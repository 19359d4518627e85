// LevelProgress: the HUD's level and experience bar, from the world view. So
// far it is made from its layout entity and counts the attention it was asked
// to draw to the experience; its subsystem fills it in.
#pragma once

#include "LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class LevelProgress : public LayoutWidget {
public:
    explicit LevelProgress(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~LevelProgress() override;

    // Draws the player's eye to the experience bar.
    void PlayXPAttention() { ++m_XPAttentionCount; }
    int GetXPAttentionCount() const { return m_XPAttentionCount; }

private:
    int m_XPAttentionCount = 0;
};

} // namespace qf::app
