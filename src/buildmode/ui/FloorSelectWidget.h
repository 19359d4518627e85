// The floor selector: shows which storey of the house is displayed (counted
// from 1) and lets the player go up, go down or cycle through the storeys.
// It acts on the storey of the game scene's world; build mode only disables
// its buttons and asks it to refresh.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RefreshEvent;

class FloorSelectWidget : public LayoutWidget {
public:
    explicit FloorSelectWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~FloorSelectWidget() override;

    // Wires the buttons and shows the current storey.
    void Init() override;
    // A refresh request updates the widget; every event then goes on to the
    // widget base.
    bool OnEvent(const Event& event) override;
    // Visibility, storey text and buttons from the scene's world; false
    // always (the event is never consumed).
    virtual bool Refresh(const RefreshEvent& event);

    // One storey up or down, or the next storey round to the ground floor;
    // then the floor-change goals are checked and the widget refreshed.
    void GoUp();
    void GoDown();
    void ToggleFloor();

    // Whether the floor selector refuses a change of storey; build mode sets
    // it whenever the floor selection changes.
    static inline bool s_FloorSelectDisabled = false;

private:
    // The goal check and the refresh after a change of storey.
    void AfterFloorChange();
};

} // namespace qf::app
