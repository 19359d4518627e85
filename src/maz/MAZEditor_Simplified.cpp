// The simplified appearance editor's random parts and outfit look-ups.
#include "maz/MAZEditor_Simplified.h"

#include "game/IGameApplication.h"
#include "game/Random.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"

namespace qf::app {

namespace {

// Yields null when no application exists, and the two constructors that take no factory pass that
// null on; Randomize, FindItem and GetOutfitDescription each check for it before they use the
// factory.
const MAZModelFactory* ApplicationMAZModelFactory()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetMAZModelFactory() : nullptr;
}

} // namespace

MAZEditor_Simplified::MAZEditor_Simplified(const MAZDescription& record, int settings)
    : MAZEditor_Simplified(ApplicationMAZModelFactory(), record, settings)
{
}

// Age and sex fall back to adult and male before any look-up, because together they name the base
// model: an empty record ends up as adult_male.
MAZEditor_Simplified::MAZEditor_Simplified(const MAZModelFactory* factory, const MAZDescription& record,
                                           int settings)
    : m_Factory(factory), m_Settings(settings),
      m_Age(int(record.m_Age) != 0 ? record.m_Age : MAZDescription::AgeAdult),
      m_Sex(int(record.m_Sex) != 0 ? record.m_Sex : MAZDescription::SexMale), m_Description(record)
{
    Randomize();
}

void MAZEditor_Simplified::Randomize()
{
    m_Description.m_Age = m_Age;
    m_Description.m_Sex = m_Sex;
    // Age and sex are already written by now, so without a factory the record still has both and
    // keeps the parts it came with.
    if (!m_Factory)
        return;
    // Sold by the appearance shop, random-pickable, no unlock level or event.
    int filter = MAZItemHelpers::kSoldByMAZShop | MAZItemHelpers::kRandomPickable;
    if (m_Settings & kIgnoreItemLevels)
        filter &= ~MAZItemHelpers::kCheckLevel;
    // During construction a virtual call stays in this class, so a derived override of
    // GetBaseModel is not used here.
    const Symbol baseModel = GetBaseModel();
    // The right eye is left out of the list on purpose: a draw of its own could give the Zeb two
    // different eyes, so it is copied from the left one after the loop.
    for (const MAZDescription::PartType* type :
         { &MAZDescription::LeftEyeType, &MAZDescription::SkinType, &MAZDescription::HairType,
           &MAZDescription::HeadType, &MAZDescription::TorsoType, &MAZDescription::LegsType,
           &MAZDescription::FeetType }) {
        const vnstl::vector<MAZItem>* items = m_Factory->GetItems(baseModel, *type);
        if (!items)
            continue;
        vnstl::vector<const MAZItem*> candidates;
        for (const MAZItem& item : *items) {
            if (MAZItemHelpers::MatchesFlags(item, filter, 0, {}))
                candidates.push_back(&item);
        }
        // A type with no candidate keeps the part the record brought along.
        if (candidates.empty())
            continue;
        // The upper bound has to be exclusive for this index to stay in range: three candidates
        // allow 0 to 2.
        const MAZItem& chosen = *candidates[size_t(Random::GetInt(0, int(candidates.size())))];
        m_Description.SetPart(*type, chosen.m_Name, chosen.m_Color);
    }
    m_Description.m_RightEye = m_Description.m_LeftEye;
}

MAZEditor_Simplified::MAZEditor_Simplified(const PersistentZebAppearance& appearance, int settings)
    : MAZEditor_Simplified(ApplicationMAZModelFactory(), appearance, settings)
{
}

// Nothing is drawn at random here; the stored parts stay as they are. Age and sex are worked out
// in the body because they come from the everyday record, which has to be loaded first.
MAZEditor_Simplified::MAZEditor_Simplified(const MAZModelFactory* factory, const PersistentZebAppearance& appearance,
                                           int settings)
    : m_Factory(factory), m_Settings(settings), m_Description(appearance.GetMAZDescription(MAZDescription::Default)),
      m_Naked(appearance.GetMAZDescription(MAZDescription::Naked)),
      m_UserSelectable(appearance.GetMAZDescription(MAZDescription::UserSelectableOutfit))
{
    m_Age = int(m_Description.m_Age) != 0 ? m_Description.m_Age : MAZDescription::AgeAdult;
    m_Sex = int(m_Description.m_Sex) != 0 ? m_Description.m_Sex : MAZDescription::SexMale;
    m_Description.m_Age = m_Age;
    m_Description.m_Sex = m_Sex;
}

namespace {

// The part types an outfit dresses, in table order.
bool DressesPart(const MAZDescription::PartType& type)
{
    return type.m_Index >= MAZDescription::LeftEyeType.m_Index;
}

// Every non-empty part of `over` laid onto `under`, with its colour.
MAZDescription Layered(MAZDescription under, const MAZDescription& over)
{
    // The lower record is a by-value copy, so callers can layer the editor's own members without
    // changing them.
    under.Overlay(over);
    return under;
}

} // namespace

MAZDescription MAZEditor_Simplified::GetDescription(MAZDescription::Type kind) const
{
    MAZDescription result;
    // The last layer wins. With a tee in the everyday and own clothes and the torso "none" in the
    // naked record, the naked look has the torso "none", while hair that the naked record does not
    // name shows through from below.
    if (kind == MAZDescription::Naked)
        result = Layered(Layered(m_Description, m_UserSelectable), m_Naked);
    else if (kind == MAZDescription::UserSelectableOutfit)
        result = m_UserSelectable;
    else
        result = Layered(m_UserSelectable, m_Description);
    // Any other kind, Work included, gets the everyday layers and is labelled Default.
    result.m_Type = kind == MAZDescription::Naked || kind == MAZDescription::UserSelectableOutfit
                        ? kind
                        : MAZDescription::Default;
    result.m_Age = m_Age;
    result.m_Sex = m_Sex;
    return result;
}

const MAZItem* MAZEditor_Simplified::FindItem(const MAZDescription::PartType& type, const ColoredPartData& part) const
{
    const vnstl::vector<MAZItem>* items = m_Factory ? m_Factory->GetItems(GetBaseModel(), type) : nullptr;
    // An empty part never matches an item, so callers get null for a type the record does not
    // name.
    if (!items || int(part.m_Part) == 0)
        return nullptr;
    const MAZItem* byName = nullptr;
    for (const MAZItem& item : *items) {
        if (item.m_Name != part.m_Part)
            continue;
        // For a coloured type an exact colour match wins wherever it stands in the list; otherwise
        // the first item of that name is returned. Asking for "school" in "pink" when it exists
        // only in "navy" gives the navy item.
        if (!type.m_HasColor || item.m_Color == part.m_Color)
            return &item;
        if (!byName)
            byName = &item;
    }
    return byName;
}

void MAZEditor_Simplified::ApplyOutfit(const MAZDescription& outfit)
{
    // A costume is worn when the outfit dresses a part whose current item
    // no player may choose: the own clothes then fill in before it.
    bool costume = false;
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        // Only types the outfit names can reveal a costume; a costume part on any other type does
        // not count.
        if (!DressesPart(*type) || int(outfit.GetPart(*type)) == 0)
            continue;
        const MAZItem* worn = FindItem(*type, m_Description.GetPartAndColor(*type));
        costume = costume || (worn && !worn->m_UserSelectable);
    }
    // The upper layer decides what the unnamed parts become. A Zeb in a mascot suit with legs
    // "none" that puts on just a top gets its own jeans back, because the own clothes lie on top;
    // without a costume the everyday legs would stay.
    MAZDescription dressed = costume ? Layered(m_Description, m_UserSelectable) : Layered(m_UserSelectable, m_Description);
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        if (DressesPart(*type) && int(outfit.GetPart(*type)) != 0)
            dressed.SetPart(*type, outfit);
    }
    // The outfit's own age and sex are ignored, so the record keeps matching the base model used
    // for item look-ups.
    dressed.m_Age = m_Age;
    dressed.m_Sex = m_Sex;
    dressed.m_Type = MAZDescription::Default;
    m_Description = dressed;
}

MAZDescription MAZEditor_Simplified::GetOutfitDescription(const Symbol& outfitId) const
{
    return m_Factory ? m_Factory->GetOutfit(GetBaseModel(), outfitId) : MAZDescription();
}

} // namespace qf::app
