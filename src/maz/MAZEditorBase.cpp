// The part and outfit checks shared by the appearance editors.
#include "maz/MAZEditorBase.h"

#include "game/Random.h"
#include "maz/MAZModelFactory.h"
#include "qf/LogBuffer.h"

namespace qf::app {

// Holds the rules that decide which parts and outfits a player may choose, together with the four
// records they work on. A part check looks up an item in the factory's list for the current base
// model; the outfit check adds the unlock event and then runs the part check slot by slot.
// Overlaying and random outfit choice are built on these checks, and creating the base appearance
// combines both. The Default record supplies the base model throughout, so it must be up to date
// before any check is made.
MAZEditorBase::MAZEditorBase(const MAZModelFactory& factory) : m_Factory(factory) {}

MAZEditorBase::~MAZEditorBase() = default;

void MAZEditorBase::OnModification(MAZDescription::Type /*kind*/) {}

const MAZDescription& MAZEditorBase::GetMAZDescription(MAZDescription::Type kind) const
{
    // There are four records and Work is the last index, so an unknown kind reads the current
    // record instead of running past the array.
    if (kind < MAZDescription::Default || kind > MAZDescription::Work)
        return GetMAZDescription();
    return m_Records[kind];
}

void MAZEditorBase::SetRecord(MAZDescription::Type kind, const MAZDescription& record)
{
    // Writing differs from reading here: an unknown kind is dropped, not redirected, so it cannot
    // overwrite the current record.
    if (kind >= MAZDescription::Default && kind <= MAZDescription::Work)
        m_Records[kind] = record;
}

bool MAZEditorBase::IsEventTriggered(const Symbol& event) const
{
    // The order matters: the empty event is ruled out first, and a query that was never set is not
    // called.
    return int(event) != 0 && m_IsTriggered && m_IsTriggered(event);
}

bool MAZEditorBase::IsUserSelectable(const MAZDescription::PartType& type, const Symbol& part, const Symbol& color,
                                     int flags) const
{
    // This flag wins over the shop flag: with both set (3), no item is looked at.
    if (flags & kSkipUserSelectableCheck)
        return true;
    const vnstl::vector<MAZItem>* items = m_Factory.GetItems(GetMAZDescription().GetBaseModel(), type);
    if (!items)
        return true;
    for (const MAZItem& item : *items) {
        if (item.m_Name != part || item.m_Color != color)
            continue;
        const Symbol shop = item.m_PartRecord.Get<Symbol>("shop_id", Symbol());
        if ((flags & kRequireMAZShop) && int(shop) != 0 && shop != Symbol(SHOP_MAZ))
            return false;
        return item.m_UserSelectable;
    }
    return true;
}

bool MAZEditorBase::IsUserSelectable(const MAZDescription& record, int flags) const
{
    // A selectable outfit with an event passes only when the editor honours events and the event
    // is set; with honouring off it is refused even if the event is set. Outfits without an event
    // go straight to the part checks.
    if (record.m_UserSelectable && int(record.m_UnlockEvent) != 0 &&
        !(m_HonourUnlockEvents && IsEventTriggered(record.m_UnlockEvent)))
        return false;
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        if (type == &MAZDescription::FxType || type == &MAZDescription::AccessoryType)
            continue;
        if (!IsUserSelectable(*type, record.GetPart(*type), record.GetPartColor(*type), flags))
            return false;
    }
    return true;
}

void MAZEditorBase::OverlayValidParts(MAZDescription& destination, const MAZDescription& source, int flags) const
{
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        const Symbol part = source.GetPart(*type);
        if (int(part) != 0 && IsUserSelectable(*type, part, source.GetPartColor(*type), flags))
            destination.SetPart(*type, source);
    }
}

const MAZItem* MAZEditorBase::FindItemIn(const vnstl::vector<MAZItem>* items, const MAZDescription::PartType& type,
                                         const Symbol& part, const Symbol& color)
{
    if (!items)
        return nullptr;
    const MAZItem* byName = nullptr;
    for (const MAZItem& item : *items) {
        if (item.m_Name != part)
            continue;
        // A type without colour takes the first item of that name, whatever colour the item
        // carries.
        if (!type.m_HasColor || item.m_Color == color)
            return &item;
        // Only the first name match is remembered as the fallback. With bob/brown and then
        // bob/black in the list, asking for bob/black returns the second, while bob/blond returns
        // bob/brown.
        if (!byName)
            byName = &item;
    }
    return byName;
}

MAZDescription MAZEditorBase::GetRandomUserSelectableOutfit() const
{
    const Symbol baseModel = GetMAZDescription().GetBaseModel();
    const vnstl::vector<MAZDescription>* outfits = m_Factory.GetOutfits(baseModel);
    if (!outfits)
        return MAZDescription();
    // The pointers refer into the factory's own list and are used only within this call; the
    // chosen outfit is returned as a copy.
    vnstl::vector<const MAZDescription*> candidates;
    // Only outfits marked user selectable: the record check alone would let
    // the naked outfit, whose parts are all choosable, dress the Zeb.
    for (const MAZDescription& outfit : *outfits) {
        if (outfit.m_UserSelectable && IsUserSelectable(outfit, kRequireMAZShop))
            candidates.push_back(&outfit);
    }
    // Drawing from no candidate has no answer: the caller gets the default
    // record, as for a base model without outfits.
    if (candidates.empty()) {
        log::warn.GetStream() << "MAZ: no choosable outfit for " << baseModel.c_str()
                              << ": the base appearance starts from the default record\n";
        return MAZDescription();
    }
    return *candidates[size_t(Random::GetInt(0, int(candidates.size())))];
}

void MAZEditorBase::CreateBaseAppearance()
{
    MAZDescription& base = m_Records[MAZDescription::UserSelectableOutfit];
    base = GetRandomUserSelectableOutfit();
    // The overlay must follow the assignment, which replaces the whole record and would wipe out
    // the parts carried over.
    OverlayValidParts(base, GetMAZDescription(), kRequireMAZShop);
}

} // namespace qf::app
