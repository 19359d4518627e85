// Reading a relationship effect's amounts and testing its state condition.
#include "definitions/ActionRelationshipEffect.h"

#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"

#include <cstring>

namespace qf::app {

namespace {

// The length of "RELATIONSHIP_", which the stored member names leave out.
constexpr size_t kRelationshipStatePrefixLength = 13;

} // namespace

// Answers each query by reading one field of the element at the moment of the call and caches
// nothing. An absent field, or a missing element, gives the neutral default: 0, false or the empty
// symbol. The state test builds on the same reads, translating names into bits through the enum
// stored in the element's own database, because the stored bit order belongs to the file.
int32_t ActionRelationshipEffect::GetResponseFlags() const { return m_Element.Get<int32_t>("effect_flags", 0); }
Symbol ActionRelationshipEffect::GetResponseAction() const { return m_Element.Get<Symbol>("response_action", Symbol()); }
float ActionRelationshipEffect::GetAffectFriendshipAmount() const
{
    return m_Element.Get<float>("affect_friendship_amount", 0.0f);
}
float ActionRelationshipEffect::GetAffectRomanceAmount() const
{
    return m_Element.Get<float>("affect_romance_amount", 0.0f);
}
Symbol ActionRelationshipEffect::GetAffectCommodity() const { return m_Element.Get<Symbol>("affect_commodity", Symbol()); }
float ActionRelationshipEffect::GetAffectCommodityAmount() const
{
    return m_Element.Get<float>("affect_commodity_amount", 0.0f);
}
Symbol ActionRelationshipEffect::GetConditionTrait() const { return m_Element.Get<Symbol>("condition_trait", Symbol()); }
Symbol ActionRelationshipEffect::GetConditionCommodity() const
{
    return m_Element.Get<Symbol>("condition_commodity", Symbol());
}
bool ActionRelationshipEffect::GetConditionRequiresCode() const
{
    return m_Element.Get<bool>("condition_requirescodetrigger", false);
}

bool ActionRelationshipEffect::GetConditionRelationshipStateMatches(const Symbol& state) const
{
    const int32_t condition = m_Element.Get<int32_t>("condition_relationship_state", 0);
    if (condition == 0)
        return true;
    serialization::Database* database = m_Element.GetDatabase();
    const serialization::Enum flags =
        database ? database->GetEnum("RelationshipConditionFlag") : serialization::Enum();
    // A missing enum turns names into 0, so no state and no negation is seen and a non-empty
    // condition fails.
    const auto bitOf = [&flags](const char* name) { return flags.IsValid() ? flags.GetBitValue(name) : 0; };
    const char* name = state.c_str();
    // Thirteen characters are skipped by count, so RELATIONSHIP_FRIEND is looked up as FRIEND; a
    // null or too short name gets bit 0.
    const int32_t stateBit =
        name && std::strlen(name) > kRelationshipStatePrefixLength ? bitOf(name + kRelationshipStatePrefixLength) : 0;
    const bool holdsState = (condition & stateBit) != 0;
    // NOT inverts the whole set: with NOT and ENEMY stored, RELATIONSHIP_ENEMY fails while a state
    // with no bit passes.
    const bool negated = (condition & bitOf("NOT")) != 0;
    return negated ? !holdsState : holdsState;
}

} // namespace qf::app
