// The unlocked-item entry's title, thumbnail and swallowed taps.
#include "notifications/ui/ObjectUnlockedListItem.h"

#include "definitions/IObjectType.h"
#include "qf/Event.h"
#include "toolkit/Thumbnail.h"

namespace qf::app {

ObjectUnlockedListItem::ObjectUnlockedListItem(const Symbol& identifier,
                                               const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIListItem(identifier, entity)
{
}

ObjectUnlockedListItem::~ObjectUnlockedListItem() = default;

// Answering true for presses and releases consumes them before the list item sees them, so a tap
// cannot select the entry.
bool ObjectUnlockedListItem::OnEvent(const Event& event)
{
    if (event.m_Type == EventPointerPress || event.m_Type == EventPointerRelease)
        return true;
    return UIListItem::OnEvent(event);
}

void ObjectUnlockedListItem::AppendChild(const NodePtr& child)
{
    // The thumbnail is picked up as the layout's nodes are attached. A node of that name but
    // another type leaves the pointer null.
    if (child && child->GetIdentifier() == Symbol(THUMBNAIL).GetSymbol())
        m_Thumbnail = std::dynamic_pointer_cast<Thumbnail>(child);
    UIListItem::AppendChild(child);
}

// Call this after the children are attached: without a thumbnail the icon name is dropped. An
// empty text hides the title.
void ObjectUnlockedListItem::SetupDescriptionAndIcon(const Symbol& textId, const CString& iconName)
{
    if (!textId.IsEmpty())
        SetStringID(Symbol(TITLE), textId);
    else
        SetNodeVisibility(Symbol(TITLE), false);
    if (m_Thumbnail) {
        m_Thumbnail->SetFlags(Thumbnail::ScaleToFit);
        m_Thumbnail->SetIcon(iconName);
    }
}

void ObjectUnlockedListItem::SetupObjectType(const IObjectType* type)
{
    // Without a type the entry keeps its present title and icon.
    if (type == nullptr)
        return;
    SetupDescriptionAndIcon(type->GetDescription(), type->GetInventoryIconPath());
}

} // namespace qf::app
