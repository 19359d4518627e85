// The radial menu's town button: while the town map has rewards to collect
// it idles with its reward clip, and its reward icon cycles through the
// kinds waiting (revenue, construction coins, the party boat's gift) on each
// clip event of the button's animation.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new {
class Sprite;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RefreshEvent;

class RadialMenuGoToTown : public UIButton {
public:
    explicit RadialMenuGoToTown(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RadialMenuGoToTown() override;

    void Init() override;
    bool OnEvent(const Event& event) override;
    virtual bool OnRefresh(const RefreshEvent& event);
    // Shows the next group of waiting rewards on the icon.
    bool OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event) override;

    int GetRewardMask() const { return m_RewardMask; }
    const std::shared_ptr<scene2d_new::Sprite>& GetRewardIcon() const { return m_RewardIcon; }
    // The image the icon shows; empty while no reward group was found.
    const CString& GetRewardImage() const { return m_RewardImage; }

private:
    int m_RewardMask = 0;
    int m_Cycle = 0;
    std::shared_ptr<scene2d_new::Sprite> m_RewardIcon;
    CString m_RewardImage;
};

} // namespace qf::app
