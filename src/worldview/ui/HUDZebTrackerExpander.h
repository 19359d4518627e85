// The slide-out holder of the Zeb tracker on tablets: it shows once the
// tutorial makes the tracker available, and its expand button calls for
// attention while the whistle guide shows and the tracker is collapsed.
#pragma once

#include "toolkit/ExpandablePanel.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class UIButton;

class HUDZebTrackerExpander : public ExpandablePanel {
public:
    explicit HUDZebTrackerExpander(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~HUDZebTrackerExpander() override;

    void Init() override;
    // A goal change shows the expander when the tracker is available.
    bool OnEvent(const Event& event) override;
    void OnFlagsChanged() override;
    void CheckGuideExpandButton();

    const std::shared_ptr<UIButton>& GetExpandButton() const { return m_ExpandButton; }

private:
    std::shared_ptr<UIButton> m_ExpandButton;
};

} // namespace qf::app
