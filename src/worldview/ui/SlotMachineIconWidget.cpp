// The slot-machine icon over an object: its tap, spin, outcome and siblings.
#include "worldview/ui/SlotMachineIconWidget.h"

#include "worldview/ui/WorldspaceEvents.h"

#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"

namespace qf::app {

// Turns a tap into either a direct collect or a spin that ends in one. OnPointerReleased starts
// the spin, and each reel clip's end handler calls OnSpinComplete until the turns are used up. The
// outcome clip then leads to OnFinalSpinComplete, which collects. Start and end events go through
// the parent so that icons with the same owner can lock and unlock. SetupSlotMachine must be
// called before the icon can spin.
SlotMachineIconWidget::SlotMachineIconWidget(const Symbol& identifier,
                                             const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ClickableWorldspaceWidget(identifier, entity)
{
}

SlotMachineIconWidget::~SlotMachineIconWidget() = default;

void SlotMachineIconWidget::SetMainIcon(const CString& image)
{
    ReplaceImage(Symbol("ICON_REPLACE"), image);
}

void SlotMachineIconWidget::SetLoseIcon(const CString& image)
{
    ReplaceImage(Symbol("ICON_REPLACE_ALT"), image);
}

void SlotMachineIconWidget::SetupSlotMachine(std::function<bool()> chanceTest, std::function<bool()> outcomeTest)
{
    m_ChanceTest = std::move(chanceTest);
    m_OutcomeTest = std::move(outcomeTest);
    m_IconsNode = GetNode("ICONS");
    m_ClickCallback = [this] { OnPointerReleased(); };
    m_ClickSound = Symbol(SOUND_UI_GENERIC_SELECTITEM);
    m_SlotMachineEnabled = m_ChanceTest && m_OutcomeTest && m_IconsNode;
}

void SlotMachineIconWidget::SendSlotMachineEvent(int32_t state)
{
    // Sent to the parent rather than handled here, so that sibling icons can receive it; without a
    // parent nothing is sent.
    if (scene2d_new::Node* parent = GetParent())
        parent->SendEvent(SlotMachineEvent(this, state));
}

void SlotMachineIconWidget::PlayReel(const Symbol& clip, std::function<void()> onEnd)
{
    if (!m_IconsNode)
        return;
    m_IconsNode->SetAnimation(clip.GetSymbol(), 0.0f, false, 1.0f);
    // The spin moves on only through this handler, so the reel node has to be a LayoutWidget.
    if (auto reel = std::dynamic_pointer_cast<LayoutWidget>(m_IconsNode))
        reel->SetAnimEndHandler(clip.GetSymbol(), std::move(onEnd));
}

void SlotMachineIconWidget::OnPointerReleased()
{
    if (m_SlotMachineEnabled && m_ChanceTest()) {
        SendSlotMachineEvent(SlotMachineEvent::kStateStarted);
        PlayButtonAnimation(Symbol("CHANCE"));
        // OnSpinComplete counts before it plays, so starting from 0 makes the first turn number 1.
        m_SpinCount = 0;
        OnSpinComplete();
        return;
    }
    if (m_CollectCallback)
        m_CollectCallback();
}

void SlotMachineIconWidget::OnSpinComplete()
{
    ++m_SpinCount;
    // If SLOT_MACHINE_SPINS were 3, calls one to three would play a turn and the fourth would go
    // on to the outcome.
    if (m_SpinCount <= Tweaks::SLOT_MACHINE_SPINS) {
        PlayReel(Symbol("ROTATE"), [this] { OnSpinComplete(); });
        return;
    }
    // Tested once and captured by the handler, so the clip and the final step agree on the result.
    const bool won = m_OutcomeTest && m_OutcomeTest();
    PlayReel(Symbol(won ? "WIN" : "LOSE"), [this, won] { OnFinalSpinComplete(won); });
}

void SlotMachineIconWidget::OnFinalSpinComplete(bool won)
{
    // This class enables siblings again only on the end event, so with m_AlwaysSendEvent false a
    // loss does not unlock them.
    if (won || m_AlwaysSendEvent)
        SendSlotMachineEvent(SlotMachineEvent::kStateEnded);
    PlayButtonAnimation(Symbol(ACTIVE));
    // The collect may remove this icon: the sound is taken first.
    const Symbol sound = m_CollectSound;
    if (m_CollectCallback) {
        // The copy keeps the function alive if collecting destroys this icon and its member. Past
        // this point only locals may be used.
        const std::function<void()> collect = m_CollectCallback;
        collect();
    }
    if (sound != Symbol())
        sound::GameSoundManager::GetInstance().PlaySound2D(sound);
}

void SlotMachineIconWidget::OnSlotMachineEvent(const SlotMachineEvent& event)
{
    if (event.m_Sender == this || event.m_Sender == nullptr)
        return;
    const MapObject* owner = GetOwnerKey();
    // An icon without an owner matches nobody; otherwise two ownerless icons would lock each
    // other.
    if (owner == nullptr || event.m_Sender->GetOwnerKey() != owner)
        return;
    if (event.m_State == SlotMachineEvent::kStateStarted) {
        SetEnabled(false);
        // A later tap skips the chance test and collects directly, unless SetupSlotMachine is
        // called again.
        m_SlotMachineEnabled = false;
    } else if (event.m_State == SlotMachineEvent::kStateEnded) {
        // Enabled again to collect; it never spins again.
        SetEnabled(true);
    }
}

bool SlotMachineIconWidget::OnEvent(const Event& event)
{
    const bool consumed = ClickableWorldspaceWidget::OnEvent(event);
    if (event.m_Type == kEventSlotMachine)
        OnSlotMachineEvent(static_cast<const SlotMachineEvent&>(event));
    return consumed;
}

} // namespace qf::app
