// The idle selection state at the bottom of every build-mode stack: a tap on
// a selectable object starts placing it, drags move the camera, and a press
// that begins on the build-mode screen is not the world's.
#pragma once

#include "buildmode/live/BuildModeState.h"

#include <functional>

namespace qf::app {

struct Tile;

class StateBase : public BuildModeState {
public:
    // Makes the state for a picked object in place of the placement state
    // (a test installs one; without one a StatePlacement is pushed).
    using PlacementFactory = std::function<BuildModeState*(BuildMode*, MapObject*)>;

    StateBase(BuildMode* buildMode, const char* name);

    void ProcessInput(int type, const GameInputEventArg& arg) override;
    bool DisplayMainUI() const override { return true; }
    bool DisplayMainUiIphone() const override { return true; }
    bool DisplayOverlay() const override { return false; }
    bool CategoriesControlFloorSelect() const override { return true; }

    // True (reject) for an object out of view or filtered by the controller.
    bool SelectObjectFilter(MapObject* object) const;
    // Pushes a placement state for the object, unless it is a sink or basin
    // before the hand-washing goal is done.
    void OnObjectSelected(MapObject* object, const Tile& tile);

    static void SetPlacementFactory(PlacementFactory factory) { s_PlacementFactory = std::move(factory); }

    bool IsPressed() const { return m_Pressed; }
    bool IsDragged() const { return m_Dragged; }

protected:
    // Whether a tap picks without asking the screen and the camera first.
    virtual bool PicksWithoutChecks() const { return false; }

    bool m_Pressed = false;
    bool m_Dragged = false;

private:
    static inline PlacementFactory s_PlacementFactory;
};

} // namespace qf::app
