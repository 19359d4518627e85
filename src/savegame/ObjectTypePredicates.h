// The small predicate objects that searches of the object factory take: each
// answers for one object type whether it belongs in a list.
#pragma once

#include "savegame/BuyCategory.h"
#include "savegame/ObjectType.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

// Every type.
class TruePredicate {
public:
    bool operator()(const ObjectType*) const { return true; }
};

// Types whose direct parent has the id.
class ObjectSuperTypePredicate {
public:
    explicit ObjectSuperTypePredicate(const Symbol& id) : m_ID(id) {}
    bool operator()(const ObjectType* type) const;

private:
    Symbol m_ID;
};

// Types that are of the type (IsType).
class ObjectIsTypePredicate {
public:
    explicit ObjectIsTypePredicate(const Symbol& id) : m_ID(id) {}
    bool operator()(const ObjectType* type) const { return type->IsType(m_ID); }

private:
    Symbol m_ID;
};

// Types whose flags, masked, equal the value.
class ObjectFlagValuePredicate {
public:
    ObjectFlagValuePredicate(uint32_t mask, uint32_t value) : m_Mask(mask), m_Value(value) {}
    bool operator()(const ObjectType* type) const { return (type->GetFlags() & m_Mask) == m_Value; }

private:
    uint32_t m_Mask;
    uint32_t m_Value;
};

// Types whose extra "sceneid" is the scene.
class ObjectIsScenePlacableInScene {
public:
    explicit ObjectIsScenePlacableInScene(const Symbol& sceneId) : m_SceneID(sceneId) {}
    bool operator()(const ObjectType* type) const;

private:
    Symbol m_SceneID;
};

// Types whose extra "angle_offset" is not 0.
class ObjectRotationOverridePredicate {
public:
    bool operator()(const ObjectType* type) const;
};

// Types offered in one of the categories: not abstract, not disabled unless
// admitted, and unlocked by their trigger when they name one.
class ObjectTypeBuyCategoryPredicate {
public:
    ObjectTypeBuyCategoryPredicate(BuyCategory category, bool admitDisabled)
        : m_Category(category), m_AdmitDisabled(admitDisabled)
    {
    }
    bool operator()(const ObjectType* type) const;

private:
    BuyCategory m_Category;
    bool m_AdmitDisabled;
};

// A shop tab's types: unlocked by trigger, in one of the categories, not
// abstract, and of one of the listed types when the list is not empty.
class ShopItemPredicate {
public:
    ShopItemPredicate(BuyCategory category, vnstl::vector<Symbol> types)
        : m_Category(category), m_Types(std::move(types))
    {
    }
    bool operator()(const ObjectType* type) const;

private:
    BuyCategory m_Category;
    vnstl::vector<Symbol> m_Types;
};

// Both predicates, the second asked only when the first answers true.
template <class First, class Second>
class ConjunctionPredicateType {
public:
    ConjunctionPredicateType(First first, Second second) : m_First(std::move(first)), m_Second(std::move(second)) {}
    bool operator()(const ObjectType* type) const { return m_First(type) && m_Second(type); }

private:
    First m_First;
    Second m_Second;
};

// True when the type names no unlock event or that trigger is active.
bool IsObjectTypeUnlockedByTrigger(const ObjectType* type);

} // namespace qf::app
