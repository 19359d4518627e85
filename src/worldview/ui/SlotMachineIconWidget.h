// A tappable icon over an object (a ready meal, a ripe fruit) whose tap may
// first spin its reel: when the object's chance test allows it, the reel turns
// SLOT_MACHINE_SPINS times, the outcome test picks "WIN" or "LOSE", and then
// the collect action runs. While one icon of an object spins, the object's
// other slot-machine icons cannot be tapped.
#pragma once

#include "worldview/ui/ClickableWorldspaceWidget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class SlotMachineEvent;

class SlotMachineIconWidget : public ClickableWorldspaceWidget {
public:
    SlotMachineIconWidget(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~SlotMachineIconWidget() override;

    bool OnEvent(const Event& event) override;

    void SetMainIcon(const CString& image);
    void SetLoseIcon(const CString& image);
    // Takes the reel and the two tests; the icon can spin when both tests
    // and the reel exist.
    void SetupSlotMachine(std::function<bool()> chanceTest, std::function<bool()> outcomeTest);

    // A completed tap: a spin when the chance allows it, else the collect.
    void OnPointerReleased();
    // The end of each turn of the reel (and the spin's start).
    void OnSpinComplete();
    void OnFinalSpinComplete(bool won);
    void OnSlotMachineEvent(const SlotMachineEvent& event);

    std::function<void()> m_CollectCallback;
    Symbol m_CollectSound;
    bool m_AlwaysSendEvent = true;

    bool IsSlotMachineEnabled() const { return m_SlotMachineEnabled; }
    int32_t GetSpinCount() const { return m_SpinCount; }
    const NodePtr& GetIconsNode() const { return m_IconsNode; }

private:
    // Starts the reel's clip with the handler of its end.
    void PlayReel(const Symbol& clip, std::function<void()> onEnd);
    void SendSlotMachineEvent(int32_t state);

    NodePtr m_IconsNode;
    std::function<bool()> m_ChanceTest;
    std::function<bool()> m_OutcomeTest;
    int32_t m_SpinCount = 0;
    bool m_SlotMachineEnabled = false;
};

} // namespace qf::app
