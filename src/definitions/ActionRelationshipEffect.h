// One possible effect of a social action on a relationship: a small value
// over one element of the action's "relationship_effects" array, read at the
// call.
#pragma once

#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>

namespace qf::app {

class ActionRelationshipEffect {
public:
    // The empty effect: no element, index -1.
    ActionRelationshipEffect() = default;
    ActionRelationshipEffect(const serialization::Object& element, int32_t index) : m_Element(element), m_Index(index)
    {
    }

    // True when the element exists in its database.
    bool IsValid() const { return m_Element.IsValid(); }
    int32_t GetIndex() const { return m_Index; }

    int32_t GetResponseFlags() const;
    Symbol GetResponseAction() const;
    float GetAffectFriendshipAmount() const;
    float GetAffectRomanceAmount() const;
    Symbol GetAffectCommodity() const;
    float GetAffectCommodityAmount() const;
    Symbol GetConditionTrait() const;
    Symbol GetConditionCommodity() const;
    bool GetConditionRequiresCode() const;

    // Whether the relationship state `state` (a RELATIONSHIP_ symbol)
    // satisfies the effect's state condition, by the bits of the stored enum
    // "RelationshipConditionFlag"; an empty condition always holds.
    bool GetConditionRelationshipStateMatches(const Symbol& state) const;

private:
    serialization::Object m_Element;
    int32_t m_Index = -1;
};

} // namespace qf::app
