// An item of a list: its two pairs of state clips, its selected flag and the resize to its
// BOUNDING_RECT node.
#include "toolkit/UIListItem.h"

#include "toolkit/TextBox.h"
#include "toolkit/UIList.h"
#include "qf/scene2dnew/NodeEvent.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstant.h"
#include "ui/StringHelper.h"

#include <cstring>

namespace qf::app {

UIListItem::UIListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : UIButton(entity)
{
}

UIListItem::UIListItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(identifier, entity)
{
}

UIListItem::~UIListItem() = default;

void UIListItem::Init()
{
    UIButton::Init();
    const Symbol idle(IDLE);
    const Symbol activated(ACTIVATED);
    // Pressing clips equal the idle ones, so by default only selection changes the look, not a
    // press.
    SetPressingAnimations(idle, activated, idle, activated);
}

bool UIListItem::OnEvent(const Event& event)
{
    // The event is only looked at here; the button still receives it, whatever OnNodeAddEvent
    // returns.
    if (event.m_Type == EventNodeAdd)
        OnNodeAddEvent(event);
    return UIButton::OnEvent(event);
}

bool UIListItem::OnNodeAddEvent(const Event& event)
{
    // The cast is unchecked and relies on OnEvent having tested the event type.
    const auto& added = static_cast<const scene2d_new::NodeAddEvent&>(event);
    // Only a direct child counts, so a BOUNDING_RECT deeper in the item's tree is ignored. A later
    // match replaces the earlier one.
    if (added.m_Node && added.m_Node->GetParent() == this &&
        std::strcmp(added.m_Node->GetIdentifier().c_str(), "BOUNDING_RECT") == 0)
        m_BoundingRect = added.m_Node;
    return false;
}

// --- looks --------------------------------------------------------------------------------

void UIListItem::SetPressingAnimations(const Symbol& idle, const Symbol& selectedIdle, const Symbol& pressing,
                                       const Symbol& selectedPressing)
{
    m_IdleAnimation = idle;
    m_SelectedIdleAnimation = selectedIdle;
    m_PressingAnimation = pressing;
    m_SelectedPressingAnimation = selectedPressing;
    // Applied at once, so new clips show for the current selected flag without waiting for the
    // next SetSelected.
    AssignStateAnimations();
}

void UIListItem::SetSolidAnimations(const Symbol& idle, const Symbol& selectedIdle)
{
    SetPressingAnimations(idle, selectedIdle, idle, selectedIdle);
}

void UIListItem::SetSingleAnimation(const Symbol& clip)
{
    SetPressingAnimations(clip, clip, clip, clip);
}

void UIListItem::AssignStateAnimations()
{
    // The selected flag picks the pair, and each clip of the pair serves two button states. With
    // the clips from Init, a selected item uses ACTIVATED in all four.
    const Symbol& idle = m_Selected ? m_SelectedIdleAnimation : m_IdleAnimation;
    const Symbol& pressing = m_Selected ? m_SelectedPressingAnimation : m_PressingAnimation;
    SetStateAnimation(ButtonStateIdle, idle.GetSymbol());
    SetStateAnimation(ButtonStateNotInside, idle.GetSymbol());
    SetStateAnimation(ButtonStatePressing, pressing.GetSymbol());
    SetStateAnimation(ButtonStateReleased, pressing.GetSymbol());
}

// --- selection ------------------------------------------------------------------------------

void UIListItem::SetSelected(bool selected)
{
    // The flag must change first, since AssignStateAnimations reads it.
    m_Selected = selected;
    AssignStateAnimations();
    if (!m_BoundingRect)
        return;
    const float width = m_BoundingRect->GetRight() - m_BoundingRect->GetLeft();
    const float height = m_BoundingRect->GetBottom() - m_BoundingRect->GetTop();
    // An unchanged size returns here and spares the list a pack. When a 200 by 40 item finds its
    // rectangle at 200 by 80, it takes the new size and the list packs at once, moving the items
    // around it.
    if (width == GetRight() - GetLeft() && height == GetBottom() - GetTop())
        return;
    SetBoxSize(width, height, true);
    // Only a list that is the direct parent is repacked; under another parent the item just
    // changes size.
    if (auto* list = dynamic_cast<UIList*>(GetParent()))
        list->Repack();
}

void UIListItem::SetNumberValue(const Symbol& node, int value, const Symbol& format)
{
    NodePtr shown;
    // A TextBox is tried before a plain Text node; when the symbol names neither, nothing happens.
    if (std::shared_ptr<TextBox> box = GetCastNodeFromSymbolNoCreate<TextBox>(node)) {
        box->SetNumber(value, format);
        shown = box;
    } else if (auto text = GetCastNodeFromSymbolNoCreate<scene2d_new::Text>(node)) {
        text->SetText(StringHelper::GetInstance().IntToString(value, format));
        shown = text;
    }
    if (shown)
        shown->SetVisible(value > 0);
}

} // namespace qf::app
