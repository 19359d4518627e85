// The player-driven reel: press, release, cancel and the reel's clip events.
#include "worldview/ui/PlayerDrivenSlotMachineIconWidget.h"

#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "ui/StringHelper.h"

#include <cmath>
#include <cstring>

namespace qf::app {

namespace {
// The clip event's item index; text that is no integer selects item 0.
int32_t ItemOf(const char* text)
{
    // This start value is not what a failed parse returns: both failures, null text and text the
    // parser refuses, leave by the explicit 0 below.
    int value = 0;
    if (text == nullptr || !StringHelper::TryStringToInt(text, value))
        return 0;
    return value;
}
} // namespace

PlayerDrivenSlotMachineIconWidget::PlayerDrivenSlotMachineIconWidget(
    const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : WorldspaceWidget(identifier, entity)
{
}

PlayerDrivenSlotMachineIconWidget::~PlayerDrivenSlotMachineIconWidget() = default;

// Must run before the widget reacts to anything: until m_Spinning is set here, presses, releases
// and clip events all stop at their first checks.
void PlayerDrivenSlotMachineIconWidget::SetupSlotMachine(float spinSpeed)
{
    m_IconsNode = GetNode("ICONS");
    m_SpinSpeed = spinSpeed;
    // The qualified calls run Group's own version whatever a derived class overrides, and their
    // order leaves the group disabled.
    Group::SetEnabled(true);
    Group::SetEnabled(false);
    m_Spinning = true;
    if (m_IconsNode)
        m_IconsNode->SetAnimation(Symbol("ROTATE").GetSymbol(), 0.0f, false, m_SpinSpeed);
}

// When several children have a clip, the last one visited gives the time; with no reel or no clip
// the result is 0, the start of the clip.
float PlayerDrivenSlotMachineIconWidget::ReelClipTime() const
{
    // The reel's clip plays on its children.
    float time = 0.0f;
    if (m_IconsNode)
        m_IconsNode->ForEachNoCopy([&time](const NodePtr& child) {
            if (child->GetClip())
                time = child->GetClipTime();
        });
    return time;
}

void PlayerDrivenSlotMachineIconWidget::PlayOnReelParent(const Symbol& clip)
{
    if (m_IconsNode && m_IconsNode->GetParent())
        m_IconsNode->GetParent()->SetAnimation(clip.GetSymbol(), 0.0f, false, 1.0f);
}

// Outside the turning phase a press answers true without a hit test or any change. While the reel
// turns, only a hit marks the pointer and plays the pressing clip; a miss answers false.
bool PlayerDrivenSlotMachineIconWidget::OnPointerPress(const PointerEvent& event)
{
    if (m_StopRequested || !m_Spinning || m_Stopped)
        return true;
    if (!HitTest(WholeUnit(event.m_X), WholeUnit(event.m_Y)))
        return false;
    m_PressedPointer = event.m_Pointer;
    PlayOnReelParent(Symbol(PRESSING));
    return true;
}

bool PlayerDrivenSlotMachineIconWidget::OnPointerRelease(const PointerEvent& event)
{
    if (m_StopRequested || !m_Spinning || m_Stopped)
        return true;
    // Played before the hit test, so a release beside the icon also ends the pressing look. Such a
    // release requests no stop and the reel turns on.
    PlayOnReelParent(Symbol(IDLE));
    if (!HitTest(WholeUnit(event.m_X), WholeUnit(event.m_Y)))
        return false;
    m_PressedPointer = -1;
    if (!m_StopRequested) {
        // From here item starts no longer change m_CurrentItem, and the next item centre ends the
        // spin. If item 2 has started and its centre was reported, both fields hold 2 and the reel
        // is sent back; if item 3 has started after centre 2, it runs on to centre 3.
        m_StopRequested = true;
        // The current item's centre has passed: the reel turns back to it.
        if (m_CurrentItem == m_LastItemCentre && m_IconsNode)
            m_IconsNode->SetAnimation(Symbol("ROTATE").GetSymbol(), ReelClipTime(), true, m_SpinSpeed);
    }
    return true;
}

bool PlayerDrivenSlotMachineIconWidget::OnPointerCancel(const PointerEvent& event)
{
    (void)event;
    // The value -1 means no press is held, so a cancel without one does not restart the idle clip.
    // A cancel never requests a stop.
    if (m_PressedPointer != -1) {
        m_PressedPointer = -1;
        PlayOnReelParent(Symbol(IDLE));
    }
    return false;
}

bool PlayerDrivenSlotMachineIconWidget::OnClipEventLayoutEvent(const scene2d_new::layouts::ClipEventLayoutEvent& event)
{
    if (WorldspaceWidget::OnClipEventLayoutEvent(event))
        return true;
    // The null test has to come before the strcmp calls below. Once the spin is over, late events
    // of the reel end here too.
    if (!m_Spinning || event.m_EventType == nullptr)
        return false;
    if (std::strcmp(event.m_EventType, "EVENT_SLOTMACHINE_ITEM") == 0) {
        // With a stop requested the event's own value is not read, as m_CurrentItem was fixed at
        // the release.
        if (m_StopRequested)
            OnFinalSpinComplete();
        else
            m_LastItemCentre = ItemOf(event.m_Value);
    } else if (std::strcmp(event.m_EventType, "EVENT_SLOTMACHINE_ITEM_START") == 0) {
        if (!m_StopRequested)
            m_CurrentItem = ItemOf(event.m_Value);
    }
    return false;
}

void PlayerDrivenSlotMachineIconWidget::OnFinalSpinComplete()
{
    // Both flags change before the clip, sound and callback, so the callback already finds the
    // widget stopped.
    m_Spinning = false;
    m_Stopped = true;
    if (m_IconsNode) {
        // Items count from 0 but the result clips from 1: item 0 plays RESULT_1, item 3 plays
        // RESULT_4.
        const CString result = Format(CString("RESULT_{0}"), int(m_CurrentItem) + 1);
        m_IconsNode->SetAnimation(Symbol(result).GetSymbol(), 0.0f, false, 1.0f);
    }
    // An empty m_StopSound means a silent stop.
    if (m_StopSound != Symbol())
        sound::GameSoundManager::GetInstance().PlaySound2D(m_StopSound);
    if (m_StopCallback)
        m_StopCallback(m_CurrentItem);
}

} // namespace qf::app
