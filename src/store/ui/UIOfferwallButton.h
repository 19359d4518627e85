// The offer wall's button: each click opens the ad network's offer wall
// (one view per button, made on the first click) with the selection sound,
// and tells telemetry where in the game it was opened from (the layout's
// "TelemetryContext", else the button's name).
#pragma once

#include "store/ui/BurstlyViewManager.h"
#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class UIOfferwallButton : public UIButton {
public:
    explicit UIOfferwallButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Ends the wall's view.
    ~UIOfferwallButton() override;

    void Init() override;
    void ShowOfferwall();

    const BurstlyViewManager& GetViewManager() const { return m_ViewManager; }

private:
    BurstlyViewManager m_ViewManager;
};

} // namespace qf::app
