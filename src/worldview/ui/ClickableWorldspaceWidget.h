// A world-anchored widget that can be tapped: presses and releases on its box
// play the button clips on its first child and a completed tap calls its
// click callback. Touches count only for a widget that belongs to an object.
#pragma once

#include "symbols/ZebSymbol.h"
#include "worldview/ui/WorldObjectRef.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf {
class PointerEvent;
}

namespace qf::app {

class MapObject;

class ClickableWorldspaceWidget : public WorldspaceWidget {
public:
    explicit ClickableWorldspaceWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ClickableWorldspaceWidget(const Symbol& identifier,
                              const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ClickableWorldspaceWidget() override;

    void SetEnabled(bool enabled) override;
    // The first child appended becomes the button node.
    void AppendChild(const NodePtr& child) override;

    // Starts the clip on the button node; false without the node or clip.
    bool PlayButtonAnimation(const Symbol& clip);
    // Clears the press, shows and enables the widget and plays "IDLE".
    void ResetState();

    void SetClickCallback(std::function<void()> callback) { m_ClickCallback = std::move(callback); }
    void SetClickSound(const Symbol& sound) { m_ClickSound = sound; }
    const Symbol& GetClickSound() const { return m_ClickSound; }
    const NodePtr& GetButtonNode() const { return m_ButtonNode; }
    // The owner is held weakly: a widget whose owner is gone ignores touches.
    void SetOwner(const MapObject* owner) { m_Owner = WorldObjectRef<MapObject>(owner); }
    const MapObject* GetOwner() const { return m_Owner.Get(); }
    const MapObject* GetOwnerKey() const { return m_Owner.GetKey(); }
    void SetOwnerSlot(int32_t slot) { m_OwnerSlot = slot; }
    int32_t GetOwnerSlot() const { return m_OwnerSlot; }
    int32_t GetPressedPointer() const { return m_PressedPointer; }
    void SetClickableDuringFullscreen(bool clickable) { m_ClickableDuringFullscreen = clickable; }

protected:
    bool OnPointerPress(const PointerEvent& event) override;
    bool OnPointerRelease(const PointerEvent& event) override;
    bool OnPointerCancel(const PointerEvent& event) override;
    // Whether a touch at the event's position counts (enabled, owned, no
    // full-screen notification in the way, on the box).
    bool AcceptsTouch(const PointerEvent& event);

    std::function<void()> m_ClickCallback;
    Symbol m_ClickSound;
    NodePtr m_ButtonNode;
    WorldObjectRef<MapObject> m_Owner;
    int32_t m_OwnerSlot = 0;
    int32_t m_PressedPointer = -1;
    bool m_ClickableDuringFullscreen = false;
};

} // namespace qf::app
