// The game's root screen layer until its screens are written: it keeps the
// shown and requested sets of game-mode bits (a change completes on a later
// update), the menu and pause layers, places the layers it is given above
// itself when it enters the layer stack, and tells the HUD of mode changes.
#pragma once

#include "notifications/IGameLayer.h"
#include "qf/layer/Layer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qf {
class Event;
}

namespace qf::app {

class HUDLayer;
class HelpLayer;
class IContextMenuLayer;
class IconLayer;
class TownMapIconLayer;

class GameLayer : public Layer, public IGameLayer {
public:
    using Bounds = IGameLayer::Bounds;

    // Registers itself as the live game layer.
    GameLayer();
    ~GameLayer() override;

    // The live game layer; null while none exists.
    static GameLayer* GetInstance();

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // Layers put above the icon layer, in order, when the game layer is
    // inserted (the notification and application-time layers); the icon
    // layer itself goes right above the game layer, so that the world's
    // icons draw over the world and under every screen placed above.
    void AddLayerToPlace(const std::shared_ptr<Layer>& layer) { m_LayersToPlace.push_back(layer); }

    uint32_t GetGameMode() const override { return m_ShownModes; }
    uint32_t GetTargetGameMode() const override { return m_TargetModes; }
    // The change completes (and `completion` runs) on the next update.
    void GoToGameMode(uint32_t mode, std::function<void()> completion = {});
    void FadeToGameMode(uint32_t mode) { GoToGameMode(mode | GAME_MODE_FADE); }

    void AddMenuLayer(const std::shared_ptr<Layer>& layer);
    std::shared_ptr<Layer> GetActiveMenuLayer() const;
    void ClearMenuLayers();
    int GetOpenMenuCount() const { return int(m_MenuLayers.size()); }
    void AddPauseMenuLayer(const std::shared_ptr<Layer>& layer) { m_PauseMenuLayer = layer; }
    std::shared_ptr<Layer> GetPauseMenuLayer() const { return m_PauseMenuLayer; }
    // A pause menu shows while its layer is in the layer stack; the stand-in
    // pause menu, which shows nothing, never enters it, so the game and the
    // HUD's buttons that wait for no pause menu play on after one is opened.
    bool IsPauseMenuActive() const override
    {
        return m_PauseMenuLayer != nullptr && m_PauseMenuLayer->GetStack() != nullptr;
    }

    // The world view's interface layers, made with the game layer and kept
    // for its life; the icon layer and the HUD are layers of the game layer's
    // stack.
    HUDLayer* GetHUDLayer() const override { return m_HUDLayer.get(); }
    const std::shared_ptr<HUDLayer>& GetHUDLayerShared() const { return m_HUDLayer; }
    IconLayer* GetIconLayer() const { return m_IconLayer.get(); }
    const std::shared_ptr<IconLayer>& GetIconLayerShared() const { return m_IconLayer; }
    TownMapIconLayer* GetTownMapIconLayer() const override { return m_TownMapIconLayer.get(); }
    const std::shared_ptr<TownMapIconLayer>& GetTownMapIconLayerShared() const { return m_TownMapIconLayer; }
    // Replace the icon layers (a test installs ones that record); null is
    // ignored, the game layer always has both. A replaced icon layer in the
    // stack gives its place to the new one. The town map's icon layer sits
    // right above the world's icons.
    void SetIconLayer(std::shared_ptr<IconLayer> layer);
    void SetTownMapIconLayer(std::unique_ptr<TownMapIconLayer> layer);
    // Replaces the HUD layer (a test installs its own; a replaced HUD in the
    // stack gives its place to the new one); null is ignored.
    void SetHUDLayer(std::shared_ptr<HUDLayer> layer);
    // The live game layer's help layer; empty without a game layer or while
    // it has none (the help screens make it; a test sets one).
    static std::shared_ptr<HelpLayer> GetHelpLayer();
    void SetHelpLayer(std::shared_ptr<HelpLayer> layer) { m_HelpLayer = std::move(layer); }
    // The context-menu layer, made with the game layer through the factory
    // the context-menu screens install (they sit above this target); none
    // while no factory is installed or it made none. The stand-in does not
    // place it in the layer stack.
    using ContextMenuLayerFactory = std::function<std::shared_ptr<Layer>()>;
    static void SetContextMenuLayerFactory(ContextMenuLayerFactory factory);
    IContextMenuLayer* GetContextMenuLayer() const { return m_ContextMenu; }
    const std::shared_ptr<Layer>& GetContextMenuLayerShared() const { return m_ContextMenuLayer; }
    // Build mode's screen, made through the factory build mode installs
    // (none before its screens exist: then none is made); the game layer
    // keeps it and marks itself with kFlagBuildMode until KillBuildModeLayer.
    // It is in the layer stack, right above the icon layer, from the start of
    // a change to a mode with GAME_MODE_BUILD until the end of a change to a
    // mode without it (the stand-in places no other layer by mode, and shows
    // or hides no screen by its transitions).
    using BuildModeLayerFactory = std::function<std::shared_ptr<Layer>()>;
    static void SetBuildModeLayerFactory(BuildModeLayerFactory factory);
    std::shared_ptr<Layer> CreateBuildModeLayer();
    void KillBuildModeLayer();
    const std::shared_ptr<Layer>& GetBuildModeLayer() const { return m_BuildModeLayer; }
    static constexpr uint32_t kFlagBuildMode = 0x10;
    uint32_t GetFlags() const { return m_Flags; }

    // Delivers the event to the HUD, then to every menu layer, oldest first.
    void SendEventToGameLayers(const Event& event) override;
    // The HUD layer's own handling of the event.
    bool SendEventToHUD(const Event& event) override;
    // The whole layer: the stand-in covers nothing.
    Bounds GetEmptyScreenSpaceBounds() const override;

private:
    // The HUD's part of a mode change: its transition starts with the change
    // and its flags, display mode and type follow the mode shown at the end.
    void StartHUDTransition(uint32_t from, uint32_t to);
    void ApplyHUDMode(uint32_t modes);
    // Puts the build-mode screen into the layer stack, or takes it out, by
    // the build bit of `modes`.
    void PlaceBuildModeLayer(uint32_t modes);

    std::vector<std::shared_ptr<Layer>> m_LayersToPlace;
    std::vector<std::shared_ptr<Layer>> m_MenuLayers;
    std::shared_ptr<HelpLayer> m_HelpLayer;
    std::shared_ptr<Layer> m_PauseMenuLayer;
    std::shared_ptr<Layer> m_BuildModeLayer;
    std::shared_ptr<Layer> m_ContextMenuLayer;
    IContextMenuLayer* m_ContextMenu = nullptr;
    // The screen while the build bit is in the shown or the requested modes.
    std::shared_ptr<Layer> m_ShownBuildModeLayer;
    uint32_t m_Flags = 0;
    std::shared_ptr<HUDLayer> m_HUDLayer;
    std::shared_ptr<IconLayer> m_IconLayer;
    std::shared_ptr<TownMapIconLayer> m_TownMapIconLayer;
    std::function<void()> m_ModeCompletion;
    uint32_t m_ShownModes = 0;
    uint32_t m_TargetModes = 0;
};

} // namespace qf::app
