// The search predicates that read extra data, categories and triggers.
#include "savegame/ObjectTypePredicates.h"

#include "data/Triggers.h"

namespace qf::app {

bool ObjectSuperTypePredicate::operator()(const ObjectType* type) const
{
    return type->GetSuperType() && type->GetSuperType()->GetID() == m_ID;
}

bool ObjectIsScenePlacableInScene::operator()(const ObjectType* type) const
{
    return type->GetExtraData<Symbol>("sceneid", Symbol()) == m_SceneID;
}

bool ObjectRotationOverridePredicate::operator()(const ObjectType* type) const
{
    return type->GetExtraData<int32_t>("angle_offset", 0) != 0;
}

bool IsObjectTypeUnlockedByTrigger(const ObjectType* type)
{
    if (type->GetUnlockEvent() == Symbol())
        return true;
    // Asked for every type of every listing: asking must not use up a
    // one-shot unlock, or the type would vanish from the next listing.
    Symbol value;
    return Triggers::Get().IsActive(type->GetUnlockEvent(), value);
}

bool ObjectTypeBuyCategoryPredicate::operator()(const ObjectType* type) const
{
    if (!m_AdmitDisabled && (type->m_BuyCategory & BuyCategory(BuyCategory::Disabled)))
        return false;
    return (type->m_BuyCategory & m_Category) && !type->IsAbstract() && IsObjectTypeUnlockedByTrigger(type);
}

bool ShopItemPredicate::operator()(const ObjectType* type) const
{
    // The trigger store is asked last of the three: only for a type the
    // tab could sell.
    if (type->IsAbstract() || !(type->m_BuyCategory & m_Category) || !IsObjectTypeUnlockedByTrigger(type))
        return false;
    if (m_Types.empty())
        return true;
    for (const Symbol& id : m_Types)
        if (type->IsType(id))
            return true;
    return false;
}

} // namespace qf::app
