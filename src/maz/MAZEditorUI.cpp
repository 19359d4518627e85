// The character-creation screen's editor: the changes of an edit step and
// the question before a paid part is thrown away.
#include "maz/MAZEditorUI.h"

#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"
#include "notifications/IMessageBoxes.h"

namespace qf::app {

// Compares the record being edited with a cached copy from the start of an edit step and acts on
// the differences. The owner stores that copy first and then changes parts. GetModifiedItems pairs
// the changed part types with their factory items, and both the paid-part question and the removal
// of a head effect work from that map. Without a fresh copy at each step, earlier changes would
// count again.
MAZEditorUI::MAZEditorUI(const MAZModelFactory& factory) : MAZEditor(factory) {}

const MAZItem* MAZEditorUI::GetCurrentItemForPart(const MAZDescription::PartType& type) const
{
    const vnstl::vector<MAZItem>* items = m_Factory.GetItems(GetMAZDescription().GetBaseModel(), type);
    if (!items)
        return nullptr;
    const ColoredPartData current = GetMAZDescription().GetPartAndColor(type);
    for (const MAZItem& item : *items) {
        // A type without colours matches by name alone, so a leftover colour in the record cannot
        // hide the item.
        if (item.m_Name == current.m_Part && (!type.m_HasColor || item.m_Color == current.m_Color))
            return &item;
    }
    return nullptr;
}

MAZEditorUI::ItemMap MAZEditorUI::GetModifiedItems() const
{
    ItemMap modified;
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        const ColoredPartData current = GetMAZDescription().GetPartAndColor(*type);
        if (current == m_Cached.GetPartAndColor(*type))
            continue;
        // Null can also mean that the part is set but the factory lists no item for it.
        modified[type] = int(current.m_Part) != 0 ? GetCurrentItemForPart(*type) : nullptr;
    }
    return modified;
}

void MAZEditorUI::ConfirmModifications(const Symbol& titleId, std::function<void()> rejected) const
{
    // The replaced part is priced for the base model the step started with, since the step may
    // have changed age or sex.
    const Symbol cachedBaseModel = m_Cached.GetBaseModel();
    for (const auto& [type, item] : GetModifiedItems()) {
        if (!item)
            continue;
        const ColoredPartData replaced = m_Cached.GetPartAndColor(*type);
        if (m_Factory.GetPartBuyCostValue(cachedBaseModel, *type, replaced.m_Part, replaced.m_Color) <= 0)
            continue;
        if (IMessageBoxes* boxes = IMessageBoxes::GetCurrent()) {
            boxes->ShowYesNo(
                titleId, Symbol("STRING_MAZ_CONFIRM_PAID_PART_SWAP"), nullptr,
                [rejected = std::move(rejected)](const UIButton*, uint32_t) {
                    if (rejected)
                        rejected();
                },
                Symbol(SOUND_UI_MAZ_ACCEPTZEBYES), Symbol(SOUND_UI_MAZ_ACCEPTZEBNO));
        }
        // One question covers the whole step, so the loop ends at the first paid part. This is
        // also why `rejected` can be moved into the handler inside a loop.
        return;
    }
}

void MAZEditorUI::ClearHeadFxIfNeeded()
{
    const ItemMap modified = GetModifiedItems();
    const auto head = modified.find(&MAZDescription::HeadType);
    // An emptied head has a null item and does not return here: it counts as a new head.
    if (head == modified.end() || (head->second && head->second->m_Name == Symbol("defaulthead")))
        return;
    const MAZItem* fx = GetCurrentItemForPart(MAZDescription::FxType);
    // An effect's "type" names the part type it covers; one that covers another part stays on.
    if (!fx || fx->m_PartRecord.Get<Symbol>("type", Symbol()) != MAZDescription::HeadType.GetName())
        return;
    SetPart(MAZDescription::FxType, Symbol("none"));
    const vnstl::vector<Symbol>& colors = GetColorNames(MAZDescription::FxType);
    Current().SetPartColor(MAZDescription::FxType, colors.empty() ? Symbol() : colors.front());
}

void MAZEditorUI::SelectFirstValidItem(const MAZDescription::PartType& type)
{
    const vnstl::vector<MAZItem>* items = m_Factory.GetItems(GetMAZDescription().GetBaseModel(), type);
    if (!items)
        return;
    for (const MAZItem& item : *items) {
        if (!MAZItemHelpers::IsRandomSelectable(type, item, {}, 0, m_HonourUnlockEvents, m_IsTriggered))
            continue;
        SetPart(type, item.m_Name);
        if (type.m_HasColor)
            SetPartColor(type, item.m_Color);
        // The first match in list order wins. When nothing passes the check, the current part
        // stays.
        return;
    }
}

void MAZEditorUI::GetOutfits(const Symbol& baseModel, vnstl::vector<MAZDescription>& out, const Symbol& shopId,
                             MAZDescription::Type kind) const
{
    m_Factory.GetOutfits(baseModel, out, shopId, kind, m_IsTriggered);
}

} // namespace qf::app
