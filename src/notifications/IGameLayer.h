// The game's root layer as code below the notification screens reaches it:
// its game-mode bit sets and the events it hands its interface layers. The
// root layer implements it and registers itself while it lives.
#pragma once

#include <cstdint>

namespace qf {
class Event;
}

namespace qf::app {

class HUDLayer;
class TownMapIconLayer;

class IGameLayer {
public:
    // A rectangle of the screen in points: the empty screen space it hands
    // out, and where a context menu opens.
    struct Bounds {
        int32_t m_Left = 0;
        int32_t m_Top = 0;
        int32_t m_Right = 0;
        int32_t m_Bottom = 0;
    };

    // Bits of a game-mode set.
    static constexpr uint32_t kModeFade = 0x001;
    static constexpr uint32_t kModeHUD = 0x008;
    static constexpr uint32_t kModeBuildMode = 0x010;
    static constexpr uint32_t kModeMagnifyOnlyHUD = 0x100;
    static constexpr uint32_t kModeRadialOnlyHUD = 0x200;

    // The mode shown now, and the one asked for (they differ while a change
    // is under way).
    virtual uint32_t GetGameMode() const = 0;
    virtual uint32_t GetTargetGameMode() const = 0;
    bool IsChangingGameMode() const { return GetGameMode() != GetTargetGameMode(); }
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
