// A busy indicator: its numbered sprites ("01_FADELOOP", "02_FADELOOP", ...)
// fade in a wave that goes round once a second.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>
#include <vector>

namespace qf::scene2d_new {
class Primitive;
}

namespace qf::app {

class AnimatedLoadingWidget : public LayoutWidget {
public:
    explicit AnimatedLoadingWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~AnimatedLoadingWidget() override;

    // The first update finds the sprites; every update moves the wave.
    void OnUpdate(const Timestep& timestep) override;
    // The numbered sprites from 1 up to the first number missing.
    void FillSpriteList();
    void UpdateGraphic(const Timestep& timestep);

    const std::vector<std::shared_ptr<scene2d_new::Primitive>>& GetSprites() const { return m_Sprites; }
    float GetTime() const { return m_Time; }

private:
    std::vector<std::shared_ptr<scene2d_new::Primitive>> m_Sprites;
    float m_Time = -1.0f;
};

} // namespace qf::app
