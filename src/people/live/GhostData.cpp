// Reads the ghost hunter's item whose id the ghost's object type is.
#include "people/live/GhostData.h"

#include "goals/Collectibles.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectType.h"

#include <cmath>

namespace qf::app {

namespace {

const char* const kGhostHunterHobby = "HOBBY_GHOSTHUNTER";

// The ghost item's own data (its "extra" object) and whether the item
// exists: a ghost without an item differs from an item without data.
struct GhostItem {
    bool m_Exists = false;
    serialization::Object m_Data;
};

GhostItem GhostItemData(const ObjectType* type)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles || !type)
        return {};
    const CollectibleItem item = collectibles->GetCollection(Symbol(kGhostHunterHobby)).GetItem(type);
    if (int(item.GetID()) == 0)
        return {};
    return {true, item.m_Extra};
}

float GhostFiniteOrOne(float value) { return std::isfinite(value) ? value : 1.0f; }

} // namespace

Symbol GhostData::GetDeathEffectID(const ObjectType* type)
{
    return GhostItemData(type).m_Data.Get<Symbol>("death_effect_id", Symbol());
}

Symbol GhostData::GetRunaroundAction(const ObjectType* type)
{
    return GhostItemData(type).m_Data.Get<Symbol>("actionid", Symbol());
}

Symbol GhostData::GetTapEffectID(const ObjectType* type)
{
    return GhostItemData(type).m_Data.Get<Symbol>("tap_effect_id", Symbol());
}

int GhostData::GetMaxTaps(const ObjectType* type)
{
    const GhostItem item = GhostItemData(type);
    if (!item.m_Exists)
        return 3;
    const serialization::Array speeds = item.m_Data.GetArray("tap_speeds");
    return speeds.IsValid() ? speeds.Size() : 0;
}

float GhostData::GetMovementSpeed(const ObjectType* type, int tapIndex)
{
    const serialization::Object item = GhostItemData(type).m_Data;
    const float base = GhostFiniteOrOne(item.Get<float>("base_speed", 1.0f));
    const serialization::Array speeds = item.GetArray("tap_speeds");
    float factor = 1.0f;
    if (speeds.IsValid() && tapIndex >= 0 && tapIndex < speeds.Size())
        factor = GhostFiniteOrOne(speeds.Get<float>(tapIndex, 1.0f));
    return base * factor;
}

} // namespace qf::app
