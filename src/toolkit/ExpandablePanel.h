// A panel that slides open and closed. A word of flags decides: the low byte
// holds reasons to be open (the user, a timer, an owner's own), the bits above
// reasons to stay closed whatever else says. Every change drives a widget
// transition controller between COLLAPSED and EXPANDED with the clip EXPAND,
// plays a slide sound when it starts moving and tells the owner.
#pragma once

#include "toolkit/LayoutWidget.h"
#include "toolkit/WidgetTransitionController.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class ExpandablePanel : public LayoutWidget {
public:
    // Expand reasons and the collapse reason the HUD uses.
    static constexpr int32_t kFlagUserExpanded = 1;
    static constexpr int32_t kFlagTimedExpanded = 2;
    static constexpr int32_t kExpandFlags = 0xFF;
    static constexpr int32_t kFlagForceCollapsed = 256;

    explicit ExpandablePanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ExpandablePanel() override;

    // Binds BTN_EXPAND to toggling and BTN_COLLAPSE to clearing the expand
    // reasons, and sets the transitions up.
    void Init() override;
    // Runs the timed expansion after the base update.
    void OnUpdate(const Timestep& timestep) override;
    // A collapsed panel keeps a plain refresh from its children.
    bool SendEventToChildren(const Event& event) override;

    // COLLAPSED to EXPANDED and back with EXPAND.
    virtual void SetupTransitions();
    // Moves the panel to where the flags say, then calls the owner back.
    virtual void OnFlagsChanged();

    // Each re-evaluates the panel when it changed the word.
    void SetFlags(int32_t mask);
    void UnsetFlags(int32_t mask);
    void ClearExpandFlags();
    // The user reason alone; a timed reason is dropped.
    void TriggerUserExpanded();
    // Open for `milliseconds`; 0 or less opens until the reason is cleared.
    void ExpandForDuration(int32_t milliseconds);
    void ForceCollapse(bool collapse, int32_t mask);
    // Opens with the user reason, or closes by clearing every expand reason;
    // the owner is called back once more in any case.
    void ToggleExpandState();

    // At least one expand reason and no collapse reason.
    bool IsExpanded() const;
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetExpandTimeLeft() const { return m_ExpandTimeLeft; }
    bool IsExpandTimerActive() const { return m_ExpandTimerActive; }
    WidgetTransitionController& GetTransitionController() { return m_TransitionController; }

    std::function<void()> m_OnFlagsChanged;

protected:
    uint32_t m_Flags = 0;
    WidgetTransitionController m_TransitionController;
    int32_t m_ExpandTimeLeft = 0;
    bool m_ExpandTimerActive = false;

private:
    // Stores the word and notifies when it changed.
    void ChangeFlags(uint32_t flags);
};

} // namespace qf::app
