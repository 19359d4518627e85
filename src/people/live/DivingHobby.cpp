// The diving medals' dives and splashes, read from the diving collection.
#include "people/live/DivingHobby.h"

#include "goals/Collectibles.h"

namespace qf::app {

Symbol DivingHobby::s_ForcedMedal;

namespace {

// The medal's item, or none (false) without the collection or the item.
bool DivingMedalItem(const Symbol& medal, CollectibleItem& item)
{
    Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles || int(medal) == 0)
        return false;
    item = collectibles->GetCollection(Symbol(HOBBY_DIVING)).GetItem(medal);
    return int(item.GetID()) != 0;
}

} // namespace

Symbol DivingHobby::GetAnimationForMedal(const Symbol& medal)
{
    // The medal's dive is in the item's own data, its "extra" object.
    CollectibleItem item;
    return DivingMedalItem(medal, item) ? item.m_Extra.Get<Symbol>("animation", Symbol()) : Symbol(ANIM_DIVE_2);
}

Symbol DivingHobby::GetEffectForMedal(const Symbol& medal)
{
    CollectibleItem item;
    if (!DivingMedalItem(medal, item))
        return Symbol("SPAWN_EFFECT_SPLASH_LARGE");
    const char* effect = item.m_Extra.Get("effect", "");
    return Symbol(effect ? effect : "");
}

} // namespace qf::app
