// The full appearance editor over the factory's items and outfits.
#include "maz/MAZEditor.h"

#include "game/Random.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"

namespace qf::app {

// Keeps a Zeb's current appearance consistent with the items a factory offers for its base model.
// The base model comes from the current record and selects the part lists; each chosen part in
// turn selects its colour list, so changes run from age and sex to parts to colours. Setters snap
// the requested id to the matching list before storing it, and random dressing goes through the
// same setters. Construction fills the fixed age and sex lists first, because the refresh that
// follows skips those two types. Outfit selection and overlays test parts against the current base
// model, not that of the record being tested.
MAZEditor::MAZEditor(const MAZModelFactory& factory) : m_Factory(factory)
{
    PartNames(MAZDescription::AgeType) = { MAZDescription::AgeAdult, MAZDescription::AgeTween,
                                           MAZDescription::AgeToddler, MAZDescription::AgeInfant,
                                           MAZDescription::AgeDog, MAZDescription::AgeCat };
    PartNames(MAZDescription::SexType) = { MAZDescription::SexMale, MAZDescription::SexFemale };
    RefreshPartNames();
}

const MAZDescription& MAZEditor::GetMAZDescription(MAZDescription::Type type) const
{
    // The kind indexes an array of four records, so a value outside Default to Work is answered
    // with the current record.
    if (type < MAZDescription::Default || type > MAZDescription::Work)
        return GetMAZDescription();
    return m_Records[type];
}

void MAZEditor::SetMAZDescription(const MAZDescription& record, int flags)
{
    // The overlay is built on a copy because the checks read the base model from the current
    // record. If a new age were written there midway, later parts would be tested against a
    // different model than earlier ones.
    MAZDescription overlaid = Current();
    OverlayValidParts(overlaid, record, flags);
    Current() = overlaid;
    // The overlay may have changed age or sex, so the lists are reloaded and every other part is
    // snapped to them.
    RefreshPartNames();
}

void MAZEditor::SetPart(const MAZDescription::PartType& type, const Symbol& id)
{
    Current().SetPart(type, MAZItemHelpers::GetItem(PartNames(type), id));
    // The part must already be stored, since the colour list is looked up by the record's current
    // part.
    if (type.m_HasColor)
        RefreshPartColorNames(type);
    // Age and sex make up the base model, so all other lists depend on them. The refresh calls
    // SetPart again for the other types only, so the recursion ends after one level.
    if (&type == &MAZDescription::SexType || &type == &MAZDescription::AgeType)
        RefreshPartNames();
    // Only an empty right eye is filled; one already chosen keeps its own value.
    if (&type == &MAZDescription::LeftEyeType && int(Current().m_RightEye) == 0)
        Current().m_RightEye = Current().m_LeftEye;
}

void MAZEditor::SetPartColor(const MAZDescription::PartType& type, const Symbol& id)
{
    Current().SetPartColor(type, MAZItemHelpers::GetItem(m_ColorNames[type.m_Index], id));
}

void MAZEditor::RefreshPartNames()
{
    const Symbol baseModel = Current().GetBaseModel();
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        if (type == &MAZDescription::AgeType || type == &MAZDescription::SexType)
            continue;
        PartNames(*type) = m_Factory.GetPartNames(baseModel, *type);
        // Setting a part to its own current value looks idle, but it snaps the old id to the new
        // list and refreshes its colours.
        SetPart(*type, Current().GetPart(*type));
    }
}

void MAZEditor::RefreshPartColorNames(const MAZDescription::PartType& type)
{
    vnstl::vector<Symbol>& colors = m_ColorNames[type.m_Index];
    colors = m_Factory.GetPartColors(Current().GetBaseModel(), type, Current().GetPart(type));
    // The old colour is snapped to the new part's list, so a colour the part lacks does not
    // linger.
    Current().SetPartColor(type, MAZItemHelpers::GetItem(colors, Current().GetPartColor(type)));
}

void MAZEditor::RandomizePart(const MAZDescription::PartType& type, int level)
{
    const vnstl::vector<MAZItem>* items = m_Factory.GetItems(Current().GetBaseModel(), type);
    if (!items)
        return;
    vnstl::vector<const MAZItem*> candidates;
    for (const MAZItem& item : *items) {
        // No clothing inventory is reached from here: both randomize types
        // choose among all random-selectable items.
        if (MAZItemHelpers::IsRandomSelectable(type, item, {}, level, m_HonourUnlockEvents, {}))
            candidates.push_back(&item);
    }
    // The draw below is used as an index, so an empty list must leave first; the current part then
    // stays.
    if (candidates.empty())
        return;
    const MAZItem& chosen = *candidates[size_t(Random::GetInt(0, int(candidates.size())))];
    // The part goes first because it loads the colour list against which the item's own colour is
    // snapped.
    SetPart(type, chosen.m_Name);
    if (type.m_HasColor)
        SetPartColor(type, chosen.m_Color);
}

void MAZEditor::Randomize(int level, RandomizeType /*type*/)
{
    for (const MAZDescription::PartType* type :
         { &MAZDescription::SkinType, &MAZDescription::LeftEyeType, &MAZDescription::HeadType,
           &MAZDescription::HairType, &MAZDescription::TorsoType, &MAZDescription::LegsType,
           &MAZDescription::FeetType })
        RandomizePart(*type, level);
    // SetPart fills only an empty right eye, so without this copy an earlier right eye would
    // survive beside the new left one.
    Current().m_RightEye = Current().m_LeftEye;
}

void MAZEditor::CreateBaseAppearance()
{
    MAZDescription& base = m_Records[MAZDescription::UserSelectableOutfit];
    base = GetRandomUserSelectableOutfit();
    // The current record's valid parts win over the random outfit's; slots that are empty or
    // refused keep what the outfit brought.
    OverlayValidParts(base, Current(), kRequireMAZShop);
}

bool MAZEditor::IsUserSelectable(const MAZDescription::PartType& type, const Symbol& part, const Symbol& color,
                                 int flags) const
{
    if (flags & kSkipUserSelectableCheck)
        return true;
    const vnstl::vector<MAZItem>* items = m_Factory.GetItems(GetMAZDescription().GetBaseModel(), type);
    if (!items)
        return true;
    for (const MAZItem& item : *items) {
        // Both name and colour must match, and the first such item decides. A combination without
        // an item reaches the end and counts as choosable.
        if (item.m_Name != part || item.m_Color != color)
            continue;
        const Symbol shop = item.m_PartRecord.Get<Symbol>("shop_id", Symbol());
        // With flag 2, an item naming a shop other than SHOP_MAZ is refused even if marked
        // selectable; an item without a shop goes on to its own mark.
        if ((flags & kRequireMAZShop) && int(shop) != 0 && shop != Symbol(SHOP_MAZ))
            return false;
        return item.m_UserSelectable;
    }
    return true;
}

bool MAZEditor::IsUserSelectable(const MAZDescription& record, int flags) const
{
    // No trigger store is reached from here: an outfit waiting for an
    // unlock event is not offered.
    if (record.m_UserSelectable && int(record.m_UnlockEvent) != 0)
        return false;
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        if (type == &MAZDescription::FxType || type == &MAZDescription::AccessoryType)
            continue;
        if (!IsUserSelectable(*type, record.GetPart(*type), record.GetPartColor(*type), flags))
            return false;
    }
    return true;
}

void MAZEditor::OverlayValidParts(MAZDescription& destination, const MAZDescription& source, int flags) const
{
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        const Symbol part = source.GetPart(*type);
        // Empty source parts are skipped so that they do not erase the destination's; a part that
        // passes brings its colour along.
        if (int(part) != 0 && IsUserSelectable(*type, part, source.GetPartColor(*type), flags))
            destination.SetPart(*type, source);
    }
}

MAZDescription MAZEditor::GetRandomUserSelectableOutfit() const
{
    const vnstl::vector<MAZDescription>* outfits = m_Factory.GetOutfits(GetMAZDescription().GetBaseModel());
    if (!outfits)
        return MAZDescription();
    vnstl::vector<const MAZDescription*> candidates;
    // Only outfits marked user selectable: the record check alone would let
    // the naked outfit dress the Zeb.
    for (const MAZDescription& outfit : *outfits) {
        if (outfit.m_UserSelectable && IsUserSelectable(outfit, kRequireMAZShop))
            candidates.push_back(&outfit);
    }
    // An outfit list without a selectable outfit gives the default record,
    // as a base model without outfits does.
    if (candidates.empty())
        return MAZDescription();
    return *candidates[size_t(Random::GetInt(0, int(candidates.size())))];
}

} // namespace qf::app
