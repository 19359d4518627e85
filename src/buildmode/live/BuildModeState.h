// The base of every build-mode state: the controller keeps them on a stack,
// the top one gets input, updates and the arc tool's button events, and its
// display queries decide what the screen shows. A state may hold an arc tool,
// the ring of buttons around what it edits.
#pragma once

#include "buildmode/live/BuildModeHistory.h"

#include <memory>

namespace qf {
class Timestep;
namespace debug {
class DebugGraphics;
}
} // namespace qf

namespace qf::app {

class BuildMode;
class BuildModeArcTool;
class ISceneGame;
class MapObject;
class ZebWorld;
struct GameInputEventArg;

class BuildModeState {
public:
    BuildModeState(BuildMode* buildMode, const char* name);
    virtual ~BuildModeState();
    BuildModeState(const BuildModeState&) = delete;
    BuildModeState& operator=(const BuildModeState&) = delete;

    virtual bool ShouldExitBuildModeOnBackButton() const { return true; }
    // True makes the controller pop and delete the state.
    virtual bool Update(const Timestep& timestep);
    // Hands the event to the scene's camera navigation.
    virtual void ProcessInput(int type, const GameInputEventArg& arg);
    virtual void OnAppSuspension() {}
    // The overlay shows exactly while no notification does and the state
    // shows it; the arc tool is told too.
    virtual void OnNotificationEvent(bool shown);
    virtual void OnExpose() {}
    virtual void OnUnexpose() {}
    virtual void OnHouseFloorChanged() {}
    // Hands the action to the controller's history, which performs it.
    virtual BuildModeHistory::Action* PushAction(BuildModeHistory::Action* action);
    // Opens an arc tool for this state below the HUD.
    virtual void TriggerArcTool();
    // Closes the arc tool; nothing without one.
    virtual void KillArcTool();
    virtual void OnArcToolCancel() {}
    virtual void OnArcToolConfirm() {}
    virtual void OnArcToolDragStart(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void OnArcToolInventory() {}
    virtual void OnArcToolRotate() {}
    virtual void OnArcToolSell() {}
    // Whether the catalogue's main panel, the phone catalogue list and the
    // tile overlay are shown, and whether choosing a category may change the
    // floor selection.
    virtual bool DisplayMainUI() const = 0;
    virtual bool DisplayMainUiIphone() const = 0;
    virtual bool DisplayOverlay() const = 0;
    virtual bool CategoriesControlFloorSelect() const = 0;
    // When true (and the exit check is not skipped) the screens refuse to
    // leave the state.
    virtual bool PreventExit() const { return false; }
    virtual void DebugDraw(debug::DebugGraphics& graphics) const { (void)graphics; }
    virtual void OnCreateArcTool() {}

    // True when the object must not be picked in build mode.
    bool ObjectFilter(MapObject* object) const;

    const std::shared_ptr<BuildModeArcTool>& GetArcTool() const { return m_ArcTool; }
    bool GetSkipExitCheck() const { return m_SkipExitCheck; }
    const char* GetName() const { return m_Name; }
    BuildMode* GetBuildMode() const { return m_BuildMode; }

protected:
    bool m_StrictInUse = true;
    bool m_SkipExitCheck = false;
    BuildMode* m_BuildMode;
    std::shared_ptr<BuildModeArcTool> m_ArcTool;
    ISceneGame* m_Scene;
    ZebWorld* m_World;
    const char* m_Name;
};

} // namespace qf::app
