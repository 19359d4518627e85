// The full appearance editor over the factory's items and outfits.
#include "maz/MAZEditor.h"

#include "game/Random.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"
#include "qf/LogBuffer.h"

namespace qf::app {

namespace {

bool IsAgeOrSex(const MAZDescription::PartType& type)
{
    return &type == &MAZDescription::AgeType || &type == &MAZDescription::SexType;
}

} // namespace

MAZEditor::MAZEditor(const MAZModelFactory& factory) : MAZEditorBase(factory)
{
    PartNames(MAZDescription::AgeType) = { MAZDescription::AgeAdult, MAZDescription::AgeTween,
                                           MAZDescription::AgeToddler, MAZDescription::AgeInfant,
                                           MAZDescription::AgeDog, MAZDescription::AgeCat };
    PartNames(MAZDescription::SexType) = { MAZDescription::SexMale, MAZDescription::SexFemale };
    RefreshPartNames();
}

const vnstl::vector<Symbol>& MAZEditor::GetPartNames(const MAZDescription::PartType& type) const
{
    return m_PartNames[type.m_Index];
}

const vnstl::vector<Symbol>& MAZEditor::GetColorNames(const MAZDescription::PartType& type) const
{
    return m_ColorNames[type.m_Index];
}

void MAZEditor::SetMAZDescription(const MAZDescription& record, int flags)
{
    MAZDescription overlaid = GetMAZDescription();
    OverlayValidParts(overlaid, record, flags);
    Current() = overlaid;
    RefreshPartNames();
}

void MAZEditor::ReplaceMAZDescription(const MAZDescription& record)
{
    Current() = record;
    RefreshPartNames();
}

void MAZEditor::SetPart(const MAZDescription::PartType& type, const Symbol& id)
{
    Current().SetPart(type, MAZItemHelpers::GetItem(PartNames(type), id));
    if (type.m_HasColor)
        RefreshPartColorNames(type);
    if (IsAgeOrSex(type))
        RefreshPartNames();
    if (&type == &MAZDescription::LeftEyeType && int(Current().m_RightEye) == 0)
        Current().m_RightEye = Current().m_LeftEye;
}

void MAZEditor::SetPartColor(const MAZDescription::PartType& type, const Symbol& id)
{
    Current().SetPartColor(type, MAZItemHelpers::GetItem(m_ColorNames[type.m_Index], id));
}

void MAZEditor::RefreshPartNames()
{
    const Symbol baseModel = GetMAZDescription().GetBaseModel();
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        if (IsAgeOrSex(*type))
            continue;
        PartNames(*type) = m_Factory.GetPartNames(baseModel, *type);
        SetPart(*type, GetMAZDescription().GetPart(*type));
    }
}

void MAZEditor::RefreshPartColorNames(const MAZDescription::PartType& type)
{
    vnstl::vector<Symbol>& colors = m_ColorNames[type.m_Index];
    colors = m_Factory.GetPartColors(GetMAZDescription().GetBaseModel(), type, GetMAZDescription().GetPart(type));
    Current().SetPartColor(type, MAZItemHelpers::GetItem(colors, GetMAZDescription().GetPartColor(type)));
}

void MAZEditor::ReplaceInvalidParts(const MAZDescription& record)
{
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        const ColoredPartData current = GetMAZDescription().GetPartAndColor(*type);
        if (IsUserSelectable(*type, current.m_Part, current.m_Color, kRequireMAZShop))
            continue;
        SetPart(*type, record.GetPart(*type));
        if (type->m_HasColor)
            SetPartColor(*type, record.GetPartColor(*type));
    }
}

void MAZEditor::EnsureValidUserSelectableOutfit(const MAZDescription::PartType& type, const MAZDescription& record)
{
    const ColoredPartData part = record.GetPartAndColor(type);
    if (!IsUserSelectable(type, part.m_Part, part.m_Color, kRequireMAZShop))
        ReplaceInvalidParts(GetMAZDescription(MAZDescription::UserSelectableOutfit));
    OverlayValidParts(Record(MAZDescription::UserSelectableOutfit), GetMAZDescription(), 0);
}

bool MAZEditor::IsRandomPick(const MAZDescription::PartType& type, const MAZItem& item, bool useInventory,
                             int level) const
{
    return MAZItemHelpers::IsRandomSelectable(type, item, useInventory ? m_HasClothing : MAZItemHelpers::ClothingQuery(),
                                              level, m_HonourUnlockEvents, m_IsTriggered);
}

void MAZEditor::RandomizePart(const MAZDescription::PartType& type, int level, bool useInventory)
{
    const vnstl::vector<MAZItem>* items = m_Factory.GetItems(GetMAZDescription().GetBaseModel(), type);
    if (!items)
        return;
    vnstl::vector<const MAZItem*> candidates;
    for (const MAZItem& item : *items) {
        if (IsRandomPick(type, item, useInventory, level))
            candidates.push_back(&item);
    }
    if (candidates.empty())
        return;
    const MAZItem& chosen = *candidates[size_t(Random::GetInt(0, int(candidates.size())))];
    SetPart(type, chosen.m_Name);
    if (type.m_HasColor)
        SetPartColor(type, chosen.m_Color);
}

void MAZEditor::Randomize(int level, RandomizeType type)
{
    const bool useInventory = type == kUseInventory;
    for (const MAZDescription::PartType* part :
         { &MAZDescription::SkinType, &MAZDescription::LeftEyeType, &MAZDescription::HeadType,
           &MAZDescription::HairType, &MAZDescription::TorsoType, &MAZDescription::LegsType,
           &MAZDescription::FeetType })
        RandomizePart(*part, level, useInventory);
    Current().m_RightEye = GetMAZDescription().m_LeftEye;
}

void MAZEditor::RandomizeOutfit()
{
    const Symbol baseModel = GetMAZDescription().GetBaseModel();
    const vnstl::vector<MAZDescription>* outfits = m_Factory.GetOutfits(baseModel);
    if (!outfits || outfits->size() <= 1)
        return;
    const int count = int(outfits->size());
    auto stored = m_OutfitPositions.find(baseModel);
    if (stored == m_OutfitPositions.end())
        stored = m_OutfitPositions.emplace(baseModel, Random::GetInt(0, count)).first;
    int position = stored->second < count ? stored->second : 0;
    // One lap at most: a list in which random dressing may use no outfit
    // leaves the record as it is rather than walking it for ever.
    for (int tried = 0; tried < count; ++tried) {
        const MAZDescription& candidate = (*outfits)[size_t(position)];
        position = position + 1 < count ? position + 1 : 0;
        if (!candidate.m_RandomPickable ||
            (int(candidate.m_UnlockEvent) != 0 && !IsEventTriggered(candidate.m_UnlockEvent)))
            continue;
        MAZDescription dressed = GetMAZDescription();
        OverlayValidParts(dressed, candidate, kSkipUserSelectableCheck);
        Current() = dressed;
        RefreshPartNames();
        stored->second = position;
        return;
    }
    log::warn.GetStream() << "MAZ: no random-pickable, unlocked outfit for " << baseModel.c_str()
                          << ": the record stays as it is\n";
}

void MAZEditor::ApplyModifications(PersistentZebAppearance& zeb)
{
    OverlayValidParts(Record(MAZDescription::UserSelectableOutfit), GetMAZDescription(), kRequireMAZShop);
    zeb.SetMAZDescription(GetMAZDescription(), MAZDescription::Default);
    zeb.SetMAZDescription(GetMAZDescription(MAZDescription::UserSelectableOutfit),
                          MAZDescription::UserSelectableOutfit);
    zeb.SetMAZDescription(GetMAZDescription(MAZDescription::Naked), MAZDescription::Naked);
}

} // namespace qf::app
