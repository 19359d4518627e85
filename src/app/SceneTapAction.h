// The road of a finger on the game scene: gestures by scene state, the tap on
// the ground (a walk or the pool menu) or on an object (revenue, progress, a
// switch of the player, the circular context menu), and the context-menu
// layer's opening and closing.
#pragma once

#include "vectormath/Point3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace qf::app {

class ContextMenuLayer;
class MapObject;
class SaveGame;
class SceneGame;
class ZebObject;
struct GameInputEventArg;

// Holds the object in focus and the context menu's layer and state; reaches
// the scene through its public interface (which test scenes script) and the
// hooks it is lent. Run-loop thread only.
class SceneTapAction {
public:
    // What the scene lends: its save and its focus-object reset (a hook a
    // scene may script).
    struct Hooks {
        std::function<std::shared_ptr<SaveGame>()> m_Save;
        std::function<void()> m_ClearFocusObject;
    };
    SceneTapAction(SceneGame& scene, Hooks hooks);
    ~SceneTapAction();

    // A gesture the scene's own pointer handling has seen, by scene state.
    void ProcessInput(int32_t code, const GameInputEventArg& arg);
    void ProcessPointerTap(const GameInputEventArg& arg);
    // Cancels the drag's pointers in the shown town-map icon layer.
    void ProcessPointerDragStart(const GameInputEventArg& arg);
    // The rules for a tapped object, first match wins.
    void ProcessInputForMapObject(MapObject* object);
    void ShowContextMenu(MapObject* object);
    // Opens the prepared menu for the object (null for a spot), or closes
    // the layer when nothing was prepared.
    void InitContextMenuLayer(MapObject* object);
    // The context-menu layer's close handler.
    void OnContextMenuClose();
    MapObject* GetContextMenuObject() const { return m_ContextMenuObject; }
    // The object leaves the scene: an open menu may outlive it, but the
    // component stops pointing at it.
    void ForgetContextMenuObject(const MapObject* object)
    {
        if (object == m_ContextMenuObject)
            m_ContextMenuObject = nullptr;
    }
    bool IsContextMenuOpen() const { return m_ContextMenuOpen; }
    // The game layer's context-menu layer; null while there is none.
    ContextMenuLayer* GetContextMenuLayer();
    // Gives control to another person of the shown house for whom the
    // object offers actions; ids without a live person are skipped.
    void AttemptToSwitchToPlayerWithAvailableActions(MapObject* object);
    void DisplayContextMenuForPool(const Vectormath::Aos::Point3& position, ZebObject* zeb);

    MapObject* GetFocusObject() const { return m_FocusObject; }
    void SetFocusObject(MapObject* object) { m_FocusObject = object; }

private:
    SceneGame& m_Scene;
    Hooks m_Hooks;
    MapObject* m_FocusObject = nullptr;
    MapObject* m_ContextMenuObject = nullptr;
    bool m_ContextMenuOpen = false;
};

} // namespace qf::app
