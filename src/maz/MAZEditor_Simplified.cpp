// The simplified appearance editor: part maps per outfit kind, random Zebs
// and outfits that keep a Zeb's identity.
#include "maz/MAZEditor_Simplified.h"

#include "game/IGameApplication.h"
#include "game/Random.h"
#include "maz/MAZEditorBase.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"
#include "qf/LogBuffer.h"

namespace qf::app {

namespace {

const MAZModelFactory* ApplicationMAZModelFactory()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetMAZModelFactory() : nullptr;
}

const Symbol& NonePartId()
{
    static const Symbol none("none");
    return none;
}

Symbol OrDefault(const Symbol& value, const Symbol& fallback)
{
    return int(value) != 0 ? value : fallback;
}

// Enters the item, or leaves the type without entry for none.
void SetEntry(MAZEditor_Simplified::PartMap& map, const MAZDescription::PartType& type, const MAZItem* item)
{
    if (item)
        map[&type] = item;
    else
        map.erase(&type);
}

const MAZItem* EntryOf(const MAZEditor_Simplified::PartMap& map, const MAZDescription::PartType& type)
{
    const auto found = map.find(&type);
    return found == map.end() ? nullptr : found->second;
}

} // namespace

const MAZItem& MAZEditor_Simplified::GetEmptyItem()
{
    static const MAZItem empty;
    return empty;
}

MAZEditor_Simplified::MAZEditor_Simplified(const MAZDescription& record, int settings)
    : MAZEditor_Simplified(ApplicationMAZModelFactory(), record, settings)
{
}

MAZEditor_Simplified::MAZEditor_Simplified(const MAZModelFactory* factory, const MAZDescription& record,
                                           int settings)
    : m_Settings(settings), m_Factory(factory)
{
    ResetFromRecord(record);
}

MAZEditor_Simplified::MAZEditor_Simplified(const PersistentZebAppearance& appearance, int settings)
    : MAZEditor_Simplified(ApplicationMAZModelFactory(), appearance, settings)
{
}

MAZEditor_Simplified::MAZEditor_Simplified(const MAZModelFactory* factory, const PersistentZebAppearance& appearance,
                                           int settings)
    : m_Settings(settings), m_Factory(factory)
{
    MAZEditor_Simplified::Reset(appearance);
}

MAZEditor_Simplified::MAZEditor_Simplified(int settings)
    : MAZEditor_Simplified(ApplicationMAZModelFactory(), settings)
{
}

MAZEditor_Simplified::MAZEditor_Simplified(const MAZModelFactory* factory, int settings)
    : m_Settings(settings), m_Factory(factory), m_Age(MAZDescription::AgeAdult)
{
    m_Sex = Random::GetBool() ? MAZDescription::SexFemale : MAZDescription::SexMale;
    Randomize(kRandomItemFilter, kBodyPartMask, kBodyPartMask);
    RandomizePreserveIdentity();
}

MAZEditor_Simplified::~MAZEditor_Simplified() = default;

void MAZEditor_Simplified::ResetFromRecord(const MAZDescription& record)
{
    m_Age = OrDefault(record.m_Age, MAZDescription::AgeAdult);
    m_Sex = OrDefault(record.m_Sex, MAZDescription::SexMale);
    FillPartMap(record, m_Default);
    Randomize(kRandomItemFilter, kBodyPartMask, kBodyPartMask);
}

void MAZEditor_Simplified::Reset(const MAZDescription& record)
{
    ResetFromRecord(record);
}

void MAZEditor_Simplified::Reset(const PersistentZebAppearance& appearance)
{
    const MAZDescription everyday = appearance.GetMAZDescription(MAZDescription::Default);
    m_Age = OrDefault(everyday.m_Age, MAZDescription::AgeAdult);
    m_Sex = OrDefault(everyday.m_Sex, MAZDescription::SexMale);
    // Every map is the stored record's, so nothing is drawn at random: an
    // editor that only reads a Zeb's clothes leaves the shared generator,
    // which the simulation draws from, where it was.
    FillPartMap(everyday, m_Default);
    FillPartMap(appearance.GetMAZDescription(MAZDescription::Naked), m_Naked);
    FillPartMap(appearance.GetMAZDescription(MAZDescription::UserSelectableOutfit), m_UserSelectable);
    FillPartMap(appearance.GetMAZDescription(MAZDescription::Work), m_Work);
}

const MAZEditor_Simplified::PartMap& MAZEditor_Simplified::GetPartMap(MAZDescription::Type kind) const
{
    switch (kind) {
    case MAZDescription::Naked:
        return m_Naked;
    case MAZDescription::UserSelectableOutfit:
        return m_UserSelectable;
    case MAZDescription::Work:
        return m_Work;
    default:
        return m_Default;
    }
}

MAZDescription MAZEditor_Simplified::BuildRecord(std::initializer_list<const PartMap*> maps,
                                                 MAZDescription::Type kind) const
{
    MAZDescription record;
    record.m_Type = kind;
    record.m_Age = m_Age;
    record.m_Sex = m_Sex;
    for (const PartMap* map : maps) {
        for (const auto& [type, item] : *map)
            record.SetPart(*type, item->m_Name, item->m_Color);
    }
    return record;
}

void MAZEditor_Simplified::SaveIntoZeb(PersistentZebAppearance& appearance)
{
    UpdateBaseAppearance();
    appearance.SetMAZDescription(BuildRecord({ &m_Default }, MAZDescription::Default), MAZDescription::Default);
    appearance.SetMAZDescription(BuildRecord({ &m_Naked }, MAZDescription::Naked), MAZDescription::Naked);
    appearance.SetMAZDescription(BuildRecord({ &m_UserSelectable }, MAZDescription::Default),
                                 MAZDescription::UserSelectableOutfit);
    appearance.SetMAZDescription(BuildRecord({ &m_Work }, MAZDescription::Default), MAZDescription::Work);
}

MAZDescription MAZEditor_Simplified::GetDescription(MAZDescription::Type kind) const
{
    if (kind == MAZDescription::Naked)
        return BuildRecord({ &m_Default, &m_UserSelectable, &m_Naked }, MAZDescription::Naked);
    if (kind == MAZDescription::UserSelectableOutfit)
        return BuildRecord({ &m_UserSelectable }, MAZDescription::UserSelectableOutfit);
    return BuildRecord({ &m_UserSelectable, &m_Default }, MAZDescription::Default);
}

void MAZEditor_Simplified::ApplyOutfit(const Symbol& outfitId)
{
    ApplyOutfit(GetOutfitDescription(outfitId));
}

void MAZEditor_Simplified::ApplyOutfit(const MAZDescription& outfit)
{
    PartMap dressed;
    FillPartMap(outfit, dressed);
    bool costume = false;
    for (const auto& [type, item] : dressed) {
        const MAZItem* worn = EntryOf(m_Default, *type);
        costume = costume || (worn && !worn->m_UserSelectable);
    }
    // Out of a costume the Zeb's own clothes fill what the outfit leaves
    // before what it wears; map insertion keeps the first entry of a type.
    const PartMap& first = costume ? m_UserSelectable : m_Default;
    const PartMap& second = costume ? m_Default : m_UserSelectable;
    dressed.insert(first.begin(), first.end());
    dressed.insert(second.begin(), second.end());
    m_Default = std::move(dressed);
}

void MAZEditor_Simplified::ApplyNakedOutfit(const Symbol& outfitId)
{
    ApplyNakedOutfit(GetOutfitDescription(outfitId));
}

void MAZEditor_Simplified::ApplyNakedOutfit(const MAZDescription& outfit)
{
    FillPartMap(outfit, m_Naked);
}

MAZDescription MAZEditor_Simplified::GetOutfitDescription(const Symbol& outfitId) const
{
    return m_Factory ? m_Factory->GetOutfit(GetBaseModel(), outfitId) : MAZDescription();
}

void MAZEditor_Simplified::ChangeAge(const Symbol& age)
{
    m_Age = age;
    RandomizePreserveIdentity();
}

const MAZItem* MAZEditor_Simplified::FindItem(const MAZDescription::PartType& type, const ColoredPartData& part) const
{
    if (!m_Factory || int(part.m_Part) == 0)
        return nullptr;
    return MAZEditorBase::FindItemIn(m_Factory->GetItems(GetBaseModel(), type), type, part.m_Part, part.m_Color);
}

int MAZEditor_Simplified::FillPartMap(const MAZDescription& record, PartMap& map) const
{
    map.clear();
    int found = 0;
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        if (type->m_Index < MAZDescription::LeftEyeType.m_Index)
            continue;
        const ColoredPartData part = record.GetPartAndColor(*type);
        if (const MAZItem* item = FindItem(*type, part)) {
            map[type] = item;
            ++found;
        } else if (part.m_Part == NonePartId()) {
            map[type] = &GetEmptyItem();
        }
    }
    const MAZItem* fx = EntryOf(map, MAZDescription::FxType);
    if (EntryOf(map, MAZDescription::HeadType) && fx &&
        fx->m_PartRecord.Get<Symbol>("type", Symbol()) == MAZDescription::HeadType.GetName())
        SetEntry(map, MAZDescription::HeadType, FindItem(MAZDescription::HeadType, { Symbol("defaulthead"), Symbol() }));
    return found;
}

vnstl::vector<const MAZItem*> MAZEditor_Simplified::GetItems(const MAZDescription::PartType& type,
                                                             int itemFilter) const
{
    vnstl::vector<const MAZItem*> passing;
    const vnstl::vector<MAZItem>* items = m_Factory ? m_Factory->GetItems(GetBaseModel(), type) : nullptr;
    if (!items)
        return passing;
    if (m_Settings & kIgnoreItemLevels)
        itemFilter &= ~MAZItemHelpers::kCheckLevel;
    for (const MAZItem& item : *items) {
        if (MAZItemHelpers::MatchesFlags(item, itemFilter, 0, {}))
            passing.push_back(&item);
    }
    return passing;
}

const MAZItem* MAZEditor_Simplified::RandomizePart(const MAZDescription::PartType& type, int itemFilter,
                                                   const Symbol& color) const
{
    const vnstl::vector<const MAZItem*> items = GetItems(type, itemFilter);
    vnstl::vector<const MAZItem*> ofColor;
    if (int(color) != 0) {
        for (const MAZItem* item : items) {
            if (item->m_Color == color)
                ofColor.push_back(item);
        }
    }
    const vnstl::vector<const MAZItem*>& candidates = ofColor.empty() ? items : ofColor;
    if (candidates.empty())
        return nullptr;
    return candidates[size_t(Random::GetInt(0, int(candidates.size())))];
}

void MAZEditor_Simplified::Randomize(int itemFilter, int partMask, int freeColorMask)
{
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        if (!(partMask & (1 << type->m_Index)) || type == &MAZDescription::RightEyeType)
            continue;
        Symbol color;
        if (type->m_HasColor && !(freeColorMask & (1 << type->m_Index)))
            color = GetDescription(MAZDescription::Default).GetPartColor(*type);
        SetEntry(m_Default, *type, RandomizePart(*type, itemFilter, color));
    }
    if (partMask & (1 << MAZDescription::LeftEyeType.m_Index))
        SetEntry(m_Default, MAZDescription::RightEyeType, EntryOf(m_Default, MAZDescription::LeftEyeType));
    ApplyNakedOutfit(Symbol("naked"));
    UpdateBaseAppearance();
}

MAZDescription MAZEditor_Simplified::GetRandomOutfit(int outfitFilter) const
{
    const vnstl::vector<MAZDescription>* outfits = m_Factory ? m_Factory->GetOutfits(GetBaseModel()) : nullptr;
    if (!outfits)
        return MAZDescription();
    vnstl::vector<const MAZDescription*> candidates;
    for (const MAZDescription& outfit : *outfits) {
        if (!MAZItemHelpers::MatchesFlags(outfit, outfitFilter, {}))
            continue;
        // An outfit that leaves a part explicitly empty would undress the Zeb.
        bool namesNone = false;
        for (const MAZDescription::PartType* type : MAZDescription::PartTypes)
            namesNone = namesNone || outfit.GetPart(*type) == NonePartId();
        if (!namesNone)
            candidates.push_back(&outfit);
    }
    // Drawing from no candidate has no answer: the caller gets the default
    // record, as for a base model without outfits.
    if (candidates.empty()) {
        log::warn.GetStream() << "MAZ: no random outfit for " << GetBaseModel().c_str()
                              << ": the Zeb keeps the default record\n";
        return MAZDescription();
    }
    return *candidates[size_t(Random::GetInt(0, int(candidates.size())))];
}

void MAZEditor_Simplified::RandomizePreserveIdentity()
{
    const MAZItem* keptSkin = EntryOf(m_UserSelectable, MAZDescription::SkinType);
    const MAZItem* keptHair = EntryOf(m_UserSelectable, MAZDescription::HairType);
    FillPartMap(GetRandomOutfit(kRandomOutfitFilter), m_Default);
    FillPartMap(GetOutfitDescription(Symbol("naked")), m_Naked);
    if (keptSkin)
        SetEntry(m_Default, MAZDescription::SkinType, FindItem(MAZDescription::SkinType, { keptSkin->m_Name, Symbol() }));
    SetEntry(m_Default, MAZDescription::HairType,
             PreserveIdentityHair(keptHair, EntryOf(m_Default, MAZDescription::HairType)));
    UpdateBaseAppearance();
}

const MAZItem* MAZEditor_Simplified::PreserveIdentityHair(const MAZItem* oldHair, const MAZItem* newHair) const
{
    if (oldHair && newHair && oldHair->m_Color != newHair->m_Color) {
        // Only an item of exactly that style and colour will do here.
        const vnstl::vector<MAZItem>* items =
            m_Factory ? m_Factory->GetItems(GetBaseModel(), MAZDescription::HairType) : nullptr;
        const auto exact = [items](const Symbol& name, const Symbol& color) -> const MAZItem* {
            if (items) {
                for (const MAZItem& item : *items) {
                    if (item.m_Name == name && item.m_Color == color)
                        return &item;
                }
            }
            return nullptr;
        };
        if (const MAZItem* recoloured = exact(newHair->m_Name, oldHair->m_Color))
            return recoloured;
        if (const MAZItem* kept = exact(oldHair->m_Name, oldHair->m_Color))
            return kept;
    } else if (newHair) {
        return newHair;
    }
    return RandomizePart(MAZDescription::HairType, kRandomSelectableItemFilter,
                         oldHair ? oldHair->m_Color : Symbol());
}

void MAZEditor_Simplified::UpdateBaseAppearance()
{
    for (const auto& [type, item] : m_Default) {
        if (!item->m_UserSelectable)
            continue;
        const Symbol shop = item->m_PartRecord.Get<Symbol>("shop_id", Symbol());
        if (int(shop) == 0 || shop == Symbol(SHOP_MAZ))
            m_UserSelectable[type] = item;
    }
}

} // namespace qf::app
