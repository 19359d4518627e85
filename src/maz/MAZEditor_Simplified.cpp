// The simplified appearance editor's random parts and outfit look-ups.
#include "maz/MAZEditor_Simplified.h"

#include "game/IGameApplication.h"
#include "game/Random.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"

namespace qf::app {

namespace {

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
    if (!m_Factory)
        return;
    // Sold by the appearance shop, random-pickable, no unlock level or event.
    int filter = MAZItemHelpers::kSoldByMAZShop | MAZItemHelpers::kRandomPickable;
    if (m_Settings & kIgnoreItemLevels)
        filter &= ~MAZItemHelpers::kCheckLevel;
    const Symbol baseModel = GetBaseModel();
    for (const MAZDescription::PartType* type :
         { &MAZDescription::LeftEyeType, &MAZDescription::SkinType, &MAZDescription::HairType,
           &MAZDescription::HeadType, &MAZDescription::TorsoType, &MAZDescription::LegsType,
           &MAZDescription::FeetType }) {
        const vnstl::vector<MAZItem>* items = m_Factory->GetItems(baseModel, *type);
        if (!items)
            continue;
        vnstl::vector<const MAZItem*> candidates;
        for (const MAZItem& item : *items) {
            if (MAZItemHelpers::MatchesFlags(item, filter, 0))
                candidates.push_back(&item);
        }
        if (candidates.empty())
            continue;
        const MAZItem& chosen = *candidates[size_t(Random::GetInt(0, int(candidates.size())))];
        m_Description.SetPart(*type, chosen.m_Name, chosen.m_Color);
    }
    m_Description.m_RightEye = m_Description.m_LeftEye;
}

MAZDescription MAZEditor_Simplified::GetOutfitDescription(const Symbol& outfitId) const
{
    return m_Factory ? m_Factory->GetOutfit(GetBaseModel(), outfitId) : MAZDescription();
}

} // namespace qf::app
