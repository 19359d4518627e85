// The diving medals' dives and splashes, read from the diving collection.
#include "people/live/DivingHobby.h"

#include "goals/Collectibles.h"

namespace qf::app {

Symbol DivingHobby::s_ForcedMedal;

namespace {

// The medal's item object; invalid without the collection or the item.
serialization::Object DivingMedalObject(const Symbol& medal)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles || int(medal) == 0)
        return serialization::Object();
    const CollectibleItem item = collectibles->GetCollection(Symbol(HOBBY_DIVING)).GetItem(medal);
    return int(item.GetID()) == 0 ? serialization::Object() : item.m_Object;
}

} // namespace

Symbol DivingHobby::GetAnimationForMedal(const Symbol& medal)
{
    const serialization::Object item = DivingMedalObject(medal);
    return item.IsValid() ? item.Get<Symbol>("animation", Symbol()) : Symbol(ANIM_DIVE_2);
}

Symbol DivingHobby::GetEffectForMedal(const Symbol& medal)
{
    const serialization::Object item = DivingMedalObject(medal);
    if (!item.IsValid())
        return Symbol("SPAWN_EFFECT_SPLASH_LARGE");
    const char* effect = item.Get("effect", "");
    return Symbol(effect ? effect : "");
}

} // namespace qf::app
