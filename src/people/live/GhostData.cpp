// Reads the ghost hunter's item whose id the ghost's object type is.
#include "people/live/GhostData.h"

#include "goals/Collectibles.h"
#include "qf/serialization/Array.h"
#include "savegame/ObjectType.h"

#include <cmath>

namespace qf::app {

namespace {

const char* const kGhostHunterHobby = "HOBBY_GHOSTHUNTER";

// The ghost item's object; invalid without the collection or the item.
serialization::Object GhostItemObject(const ObjectType* type)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles || !type)
        return serialization::Object();
    const CollectibleItem item = collectibles->GetCollection(Symbol(kGhostHunterHobby)).GetItem(type);
    return int(item.GetID()) == 0 ? serialization::Object() : item.m_Object;
}

float GhostFiniteOrOne(float value) { return std::isfinite(value) ? value : 1.0f; }

} // namespace

Symbol GhostData::GetDeathEffectID(const ObjectType* type)
{
    return GhostItemObject(type).Get<Symbol>("death_effect_id", Symbol());
}

Symbol GhostData::GetRunaroundAction(const ObjectType* type)
{
    return GhostItemObject(type).Get<Symbol>("actionid", Symbol());
}

Symbol GhostData::GetTapEffectID(const ObjectType* type)
{
    return GhostItemObject(type).Get<Symbol>("tap_effect_id", Symbol());
}

int GhostData::GetMaxTaps(const ObjectType* type)
{
    const serialization::Object item = GhostItemObject(type);
    if (!item.IsValid())
        return 3;
    const serialization::Array speeds = item.GetArray("tap_speeds");
    return speeds.IsValid() ? speeds.Size() : 0;
}

float GhostData::GetMovementSpeed(const ObjectType* type, int tapIndex)
{
    const serialization::Object item = GhostItemObject(type);
    const float base = GhostFiniteOrOne(item.Get<float>("base_speed", 1.0f));
    const serialization::Array speeds = item.GetArray("tap_speeds");
    float factor = 1.0f;
    if (speeds.IsValid() && tapIndex >= 0 && tapIndex < speeds.Size())
        factor = GhostFiniteOrOne(speeds.Get<float>(tapIndex, 1.0f));
    return base * factor;
}

} // namespace qf::app
