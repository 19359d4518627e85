// The game's root layer as code below the notification screens reaches it:
// its game-mode bit sets and the events it hands its interface layers. The
// root layer implements it and registers itself while it lives.
#pragma once

#include <cstdint>
#include <memory>

namespace qf {
class Event;
}

namespace qf {
class Layer;
}

namespace qf::app {

class HUDLayer;
class TownMapIconLayer;

class IGameLayer {
public:
    // A rectangle of the screen in points: the empty screen space it hands
    // out, and where a context menu opens. The empty space always starts at
    // the screen's origin, so its right and bottom are its width and height.
    struct Bounds {
        int32_t m_Left = 0;
        int32_t m_Top = 0;
        int32_t m_Right = 0;
        int32_t m_Bottom = 0;
    };

    // Bits of a game-mode set; each asks for one layer or behaviour.
    static constexpr uint32_t GAME_MODE_FADE = 0x1; // the fade layer covers the screen
    static constexpr uint32_t GAME_MODE_ICONS = 0x2; // the world's icon layer
    static constexpr uint32_t GAME_MODE_CONTEXT_MENU = 0x4; // the context-menu layer
    static constexpr uint32_t GAME_MODE_HUD = 0x8; // the HUD shows (it is always in the stack)
    static constexpr uint32_t GAME_MODE_BUILD = 0x10; // build mode's screen
    static constexpr uint32_t GAME_MODE_HELP = 0x20; // the help guides
    static constexpr uint32_t GAME_MODE_NOTIFICATIONS = 0x40; // the game's notices, while no menu is open
    static constexpr uint32_t GAME_MODE_TOWN_MAP_ICONS = 0x80; // the town map's icon layer
    static constexpr uint32_t GAME_MODE_HUD_MAGNIFY_ONLY = 0x100; // the HUD shows only its magnifier
    static constexpr uint32_t GAME_MODE_HUD_RADIAL_ONLY = 0x200; // the HUD shows only its radial menu
    static constexpr uint32_t GAME_MODE_MAP = 0x1000; // marks the town map; adds no layer
    static constexpr uint32_t GAME_MODE_MENU = 0x2000; // the top menu layer

    // The mode shown now, and the one asked for (they differ while a change
    // is under way).
    virtual uint32_t GetGameMode() const = 0;
    virtual uint32_t GetTargetGameMode() const = 0;
    // The mode of the change under way; the shown mode while none runs.
    virtual uint32_t GetTransitionGameMode() const { return GetGameMode(); }
    // A change under way may head back to the shown mode: it is a change
    // until it ends.
    bool IsChangingGameMode() const
    {
        return GetGameMode() != GetTargetGameMode() || GetGameMode() != GetTransitionGameMode();
    }
    // Hands the event to the HUD layer's own handling; false without a HUD.
    virtual bool SendEventToHUD(const Event& event) = 0;
    // Delivers the event to every game UI layer.
    virtual void SendEventToGameLayers(const Event& event) = 0;
    // Whether the pause menu shows a menu or has one pending (its layer
    // exists).
    virtual bool IsPauseMenuActive() const { return false; }
    // The HUD and the town map's icon layer it holds (the world view's);
    // null while it holds none.
    virtual HUDLayer* GetHUDLayer() const { return nullptr; }
    virtual TownMapIconLayer* GetTownMapIconLayer() const { return nullptr; }
    // Where a context menu may open: the part of the screen the HUD leaves
    // free. A game layer without a screen offers none.
    virtual Bounds GetEmptyScreenSpaceBounds() const { return {}; }
    // Puts a screen above the game as the top menu layer, and takes it off
    // again; a game layer without menus ignores both.
    virtual void AddMenuLayer(const std::shared_ptr<Layer>& layer) { (void)layer; }
    virtual void RemoveMenuLayer(Layer* layer) { (void)layer; }
    // Whether an open menu's layer has that layer name; a game layer without
    // menus has none.
    virtual bool HasOpenMenuNamed(const char* name) const
    {
        (void)name;
        return false;
    }

    // The live game layer; null while none exists.
    static IGameLayer* GetCurrent();
    // Registers `layer` (null withdraws the registration).
    static void Register(IGameLayer* layer);
    // Withdraws the registration only when `layer` is the registered one.
    static void Deregister(IGameLayer* layer);

protected:
    ~IGameLayer() = default;
};

} // namespace qf::app
