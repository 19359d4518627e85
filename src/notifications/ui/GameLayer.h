// The root of the game's interface while a game is loaded: one layer of the
// application's layer stack that owns the world's interface layers, decides
// for the current game mode which of them are in the stack and in which
// order, runs the changes between modes (through the application's fade
// where a mode asks for it), keeps the stack of full-screen menus and hands
// events out to its layers.
#pragma once

#include "notifications/IGameLayer.h"
#include "qf/layer/Layer.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qf {
class Event;
}

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class HUDLayer;
class HelpLayer;
class IBuildModeScreen;
class IContextMenuLayer;
class IconLayer;
class NotificationLayer;
class PauseMenuLayer;
class TownMapIconLayer;

class GameLayer : public Layer, public IGameLayer {
public:
    using Bounds = IGameLayer::Bounds;

    // The house, town map and build modes the scene asks for, the faded mode
    // of a scene change and the mode of an open menu.
    static constexpr uint32_t kHouseMode = GAME_MODE_ICONS | GAME_MODE_CONTEXT_MENU | GAME_MODE_HUD |
                                           GAME_MODE_HELP | GAME_MODE_NOTIFICATIONS;
    static constexpr uint32_t kFadedMode = GAME_MODE_FADE;
    static constexpr uint32_t kMenuMode = GAME_MODE_MENU | GAME_MODE_ICONS;

    // One open full-screen menu and what runs when it closes from the top.
    struct MenuStruct {
        std::shared_ptr<Layer> m_Layer;
        std::function<void()> m_Callback;
    };

    // What the game layer reaches of the application above it: its fade
    // (cover, uncover, and whether the fade has settled), the application's
    // own notification and server-time layers and the game scene's
    // atmosphere layer (null while there is no game scene). The application
    // installs them when it makes the game layer; each link may be empty and
    // then does nothing (a fade without a link has always settled).
    struct ApplicationLinks {
        std::function<void()> m_FadeOut;
        std::function<void()> m_FadeIn;
        std::function<bool()> m_IsFadeSettled;
        std::function<std::shared_ptr<Layer>()> m_GetNotificationLayer;
        std::function<std::shared_ptr<Layer>()> m_GetAppTimeLayer;
        std::function<std::shared_ptr<Layer>()> m_GetAtmosphereLayer;
        // Whether a game scene exists, and its game time in minutes.
        std::function<bool()> m_HasGameScene;
        std::function<float()> m_GetGameMinutes;
        // The application's screen size.
        std::function<std::pair<int32_t, int32_t>()> m_GetScreenSize;
    };

    // Named "GameLayer"; registers itself as the live game layer and makes
    // the icon, town-map icon, context-menu, HUD, notification and help
    // layers. All three modes start at the faded mode.
    GameLayer();
    ~GameLayer() override;
    GameLayer(const GameLayer&) = delete;
    GameLayer& operator=(const GameLayer&) = delete;

    // The live game layer; null while none exists.
    static GameLayer* GetInstance();

    void SetApplicationLinks(ApplicationLinks links) { m_Links = std::move(links); }

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;

    // ---- modes ----
    uint32_t GetGameMode() const override { return m_CurrentMode; }
    uint32_t GetTargetGameMode() const override { return m_TargetMode; }
    uint32_t GetTransitionGameMode() const override { return m_TransitionMode; }
    bool IsTransitioning() const { return m_CurrentMode != m_TransitionMode; }
    // A direct change to `mode`; `onModeReached` runs once when the change
    // ends (dropped when the mode is already reached).
    void GoToGameMode(uint32_t mode);
    void GoToGameMode(uint32_t mode, std::function<void()> onModeReached);
    // A change to `mode` through the faded mode.
    void FadeToGameMode(uint32_t mode);
    // Begins the change into `mode` now.
    void StartTransition(uint32_t mode);
    // Rebuilds the layer order for the current and the transition modes.
    void ResetLayers();
    uint32_t GetResumeFirstMode() const { return m_ResumeFirstMode; }
    uint32_t GetResumeMode() const { return m_ResumeMode; }

    // ---- menus ----
    void AddMenuLayer(const std::shared_ptr<Layer>& layer) override;
    void AddPauseMenuLayer(const std::shared_ptr<PauseMenuLayer>& pauseMenu);
    void RemoveMenuLayer(Layer* layer) override;
    // Forgets the pause menu and every menu of the live game layer without
    // running their callbacks or touching the layer stack (the game scene
    // ends).
    static void ClearMenuLayers();
    std::shared_ptr<Layer> GetActiveMenuLayer() const;
    int GetOpenMenuCount() const { return int(m_MenuLayers.size()); }
    bool HasOpenMenuNamed(const char* name) const override;
    // The lowest open menu whose layer is a `T`, or null.
    template <typename T>
    std::shared_ptr<T> GetOpenMenu() const
    {
        for (const MenuStruct& menu : m_MenuLayers)
            if (std::shared_ptr<T> layer = std::dynamic_pointer_cast<T>(menu.m_Layer))
                return layer;
        return nullptr;
    }
    const std::shared_ptr<PauseMenuLayer>& GetPauseMenuLayer() const { return m_PauseMenuLayer; }
    // Whether the pause menu is open (its layer is held).
    bool IsPauseMenuActive() const override { return m_PauseMenuLayer != nullptr; }

    // ---- the interface layers ----
    HUDLayer* GetHUDLayer() const override { return m_HUDLayer.get(); }
    const std::shared_ptr<HUDLayer>& GetHUDLayerShared() const { return m_HUDLayer; }
    IconLayer* GetIconLayer() const { return m_IconLayer.get(); }
    const std::shared_ptr<IconLayer>& GetIconLayerShared() const { return m_IconLayer; }
    TownMapIconLayer* GetTownMapIconLayer() const override { return m_TownMapIconLayer.get(); }
    const std::shared_ptr<TownMapIconLayer>& GetTownMapIconLayerShared() const { return m_TownMapIconLayer; }
    const std::shared_ptr<NotificationLayer>& GetNotificationLayer() const { return m_NotificationLayer; }
    // Replace an interface layer (a test installs one that records); null
    // is ignored. A replaced layer in the stack gives its place to the new one.
    void SetIconLayer(std::shared_ptr<IconLayer> layer);
    void SetTownMapIconLayer(std::shared_ptr<TownMapIconLayer> layer);
    void SetHUDLayer(std::shared_ptr<HUDLayer> layer);
    void SetHelpLayer(std::shared_ptr<HelpLayer> layer);
    // The live game layer's help layer; empty without a game layer.
    static std::shared_ptr<HelpLayer> GetHelpLayer();
    // The context-menu layer, made with the game layer through the factory
    // the context-menu screens install (they sit above this target); none
    // while no factory is installed or it made none.
    using ContextMenuLayerFactory = std::function<std::shared_ptr<Layer>()>;
    static void SetContextMenuLayerFactory(ContextMenuLayerFactory factory);
    IContextMenuLayer* GetContextMenuLayer() const { return m_ContextMenu; }
    const std::shared_ptr<Layer>& GetContextMenuLayerShared() const { return m_ContextMenuLayer; }
    // Build mode's screen, made through the factory build mode installs (it
    // picks the tablet or the phone screen); none is made before one is
    // installed. A change into or out of build mode drives the screen made.
    using BuildModeLayerFactory = std::function<std::shared_ptr<Layer>()>;
    static void SetBuildModeLayerFactory(BuildModeLayerFactory factory);
    std::shared_ptr<Layer> CreateBuildModeLayer();
    // Drops the screen and takes the build bit out of the current mode.
    void KillBuildModeLayer();
    const std::shared_ptr<Layer>& GetBuildModeLayer() const { return m_BuildModeLayer; }

    // ---- events and queries ----
    // Offers the event to the interface layers until one consumes it; a
    // refresh reaches only those in a layer stack.
    void SendEventToGameLayers(const Event& event) override;
    bool SendEventToHUD(const Event& event) override;
    Bounds GetEmptyScreenSpaceBounds() const override;
    // The remembered scroll offset of a pick-list, 0 when none is stored;
    // the lists write the map when they open.
    float GetUIListOffset(const Symbol& list) const;
    std::unordered_map<Symbol, float>& GetUIListOffsets() { return m_UIListOffsets; }
    // Tints the HUD, help and build-mode screens by the day-time tint nodes
    // while a game scene exists and both are set.
    void UpdateTint();

private:
    // A mode request, directly or through the faded mode.
    void RequestMode(uint32_t mode, bool throughFade);
    // Erases the topmost menu entry of `layer`, if any.
    void EraseMenuEntry(const Layer* layer);
    // Whether the change under way still waits on the fade or build mode.
    bool IsTransitionBusy() const;
    // The mode's part of the HUD's hide flags and display.
    void SetUpHUD(uint32_t mode);
    // Drops every menu without running its callback, taking its layer out
    // of the stack.
    void DropMenus();
    IBuildModeScreen* GetShownBuildModeScreen() const;
    static void RemoveFromStack(const std::shared_ptr<Layer>& layer);
    void InsertBelowSelf(const std::shared_ptr<Layer>& layer);
    // Puts `layer` in the stack place of the layer `held` now holds.
    template <typename T>
    void ReplaceHeld(std::shared_ptr<T>& held, std::shared_ptr<T> layer);

    std::shared_ptr<IconLayer> m_IconLayer;
    std::shared_ptr<TownMapIconLayer> m_TownMapIconLayer;
    std::shared_ptr<Layer> m_ContextMenuLayer;
    IContextMenuLayer* m_ContextMenu = nullptr;
    std::shared_ptr<HUDLayer> m_HUDLayer;
    std::shared_ptr<NotificationLayer> m_NotificationLayer;
    std::shared_ptr<Layer> m_BuildModeLayer;
    std::shared_ptr<Layer> m_ShownBuildModeLayer;
    std::shared_ptr<HelpLayer> m_HelpLayer;
    std::shared_ptr<PauseMenuLayer> m_PauseMenuLayer;
    uint32_t m_TargetMode = kFadedMode;
    uint32_t m_CurrentMode = kFadedMode;
    uint32_t m_TransitionMode = kFadedMode;
    std::function<void()> m_OnModeReached;
    uint32_t m_ResumeFirstMode = kFadedMode;
    uint32_t m_ResumeMode = kFadedMode;
    std::vector<MenuStruct> m_MenuLayers;
    std::shared_ptr<scene2d_new::Node> m_TintAnimationNode;
    std::shared_ptr<scene2d_new::Node> m_TintColourNode;
    std::unordered_map<Symbol, float> m_UIListOffsets;
    ApplicationLinks m_Links;
};

} // namespace qf::app
