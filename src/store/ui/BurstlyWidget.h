// The base of the ad widgets: a layout widget that owns one ad view and
// decides update by update whether its ad may be on screen, only while the
// widget is really visible: its layer in the stack (or its dialog the one
// displayed), no fade running or covering, no overlay asking ads to hide,
// it and its ancestors enabled and shown. A change of mind takes effect on
// the second update that agrees; layer removal and the hide event act at
// once. The kinds decide which view to make and where the ad goes.
#pragma once

#include "qf/scene2dnew/Widget.h"

#include <memory>

namespace qf::burstly {
class IBurstlyView;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class BurstlyWidget : public scene2d_new::layouts::Widget {
public:
    explicit BurstlyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Ends the view: off the platform's view stack, hidden and destroyed.
    ~BurstlyWidget() override;

    // Makes the view; the widget stays invisible until its ad shows.
    void Init() override;
    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;

    bool ShouldAdShow();
    const std::shared_ptr<burstly::IBurstlyView>& GetView() const { return m_View; }
    bool IsAdShown() const { return m_Shown; }

protected:
    virtual std::shared_ptr<burstly::IBurstlyView> CreateBurstlyView() = 0;
    // Places the native ad before it is shown.
    virtual void InitialiseAdPlacement() = 0;
    virtual void UpdateBounds() {}

private:
    void OnLayerInsert();
    void OnLayerRemove();
    void OnForceHide();
    void OnAllowUnhide();
    void HideNow();

    bool m_Inserted = false;
    bool m_ForceHidden = false;
    bool m_Shown = false;
    bool m_LastWanted = false;
    std::shared_ptr<burstly::IBurstlyView> m_View;
};

} // namespace qf::app
