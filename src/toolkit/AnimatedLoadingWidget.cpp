// The loading wave.
#include "toolkit/AnimatedLoadingWidget.h"

#include "qf/Timestep.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/Primitive.h"

#include <cmath>
#include <cstdio>

namespace qf::app {

// Fades a row of sprites in a loop from one clock. The clock starts negative, which makes the
// first update collect the sprites by name; that and later updates then advance it and set the
// alpha of each sprite from its place in the row.
AnimatedLoadingWidget::AnimatedLoadingWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

AnimatedLoadingWidget::~AnimatedLoadingWidget() = default;

void AnimatedLoadingWidget::OnUpdate(const Timestep& timestep)
{
    if (m_Time < 0.0f) {
        FillSpriteList();
        m_Time = 0.0f;
    }
    UpdateGraphic(timestep);
    LayoutWidget::OnUpdate(timestep);
}

void AnimatedLoadingWidget::FillSpriteList()
{
    m_Sprites.clear();
    for (int number = 1;; ++number) {
        char name[32];
        std::snprintf(name, sizeof(name), "%02d_FADELOOP", number);
        std::shared_ptr<scene2d_new::Primitive> sprite = GetCastNodeNoCreate<scene2d_new::Primitive>(name);
        if (!sprite)
            break;
        m_Sprites.push_back(std::move(sprite));
    }
}

void AnimatedLoadingWidget::UpdateGraphic(const Timestep& timestep)
{
    m_Time += static_cast<float>(timestep.GetMilliseconds()) * 0.001f;
    const float fraction = m_Time - std::floor(m_Time);
    const float count = static_cast<float>(m_Sprites.size());
    for (size_t i = 0; i < m_Sprites.size(); ++i) {
        // With four sprites and fraction 0.25, the first gets 3/4 - 0.25 = 0.5, alpha 127. The
        // last gets 0 - 0.25, wrapped to 0.75, alpha 191. With no sprites the loop, and so the
        // division, is skipped.
        float value = (count - 1.0f - static_cast<float>(i)) / count - fraction;
        if (value < 0.0f)
            value += 1.0f;
        m_Sprites[i]->SetColor(Color(255, 255, 255, static_cast<uint8_t>(static_cast<int>(value * 255.0f))));
    }
}

} // namespace qf::app
