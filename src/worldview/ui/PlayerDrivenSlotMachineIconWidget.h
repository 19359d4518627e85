// An icon over a Zeb whose reel turns until the player presses and releases
// it: the item whose segment the reel is in at the release is the result,
// shown at that item's next centre and reported to the stop callback.
#pragma once

#include "symbols/ZebSymbol.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf {
class PointerEvent;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class PlayerDrivenSlotMachineIconWidget : public WorldspaceWidget {
public:
    PlayerDrivenSlotMachineIconWidget(const Symbol& identifier,
                                      const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~PlayerDrivenSlotMachineIconWidget() override;

    // Takes the reel and starts it turning at the speed.
    void SetupSlotMachine(float spinSpeed);

    bool OnPointerPress(const PointerEvent& event) override;
    bool OnPointerRelease(const PointerEvent& event) override;
    bool OnPointerCancel(const PointerEvent& event) override;
    virtual void OnFinalSpinComplete();

    std::function<void(int)> m_StopCallback;
    Symbol m_StopSound;

    int32_t GetCurrentItem() const { return m_CurrentItem; }
    int32_t GetLastItemCentre() const { return m_LastItemCentre; }
    bool IsSpinning() const { return m_Spinning; }
    bool IsStopRequested() const { return m_StopRequested; }
    bool IsStopped() const { return m_Stopped; }
    int32_t GetPressedPointer() const { return m_PressedPointer; }

protected:
    bool OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event) override;

private:
    // Plays a clip on the reel's parent (the button).
    void PlayOnReelParent(const Symbol& clip);
    float ReelClipTime() const;

    NodePtr m_IconsNode;
    int32_t m_CurrentItem = 0;
    int32_t m_LastItemCentre = 0;
    float m_SpinSpeed = 1.0f / 30.0f;
    bool m_Spinning = false;
    bool m_StopRequested = false;
    bool m_Stopped = false;
    int32_t m_PressedPointer = -1;
};

} // namespace qf::app
