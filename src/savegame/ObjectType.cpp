// Type tests, interest points and extra-data reads of one object type.
#include "savegame/ObjectType.h"

#include "savegame/SaveGame.h"
#include "definitions/Action.h"
#include "people/ActionLength.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"
#include "symbols/SymbolConstants.h"

#include <algorithm>

namespace qf::app {

namespace {

// The program's reposition-flag names, by bit.
const serialization::EnumLayout& ObjectTypeRepositionLayout()
{
    // Built once, on the first call, and shared after that. The names are what tie the program's
    // bits to a database's enum, so they must match the names stored there.
    static const serialization::EnumLayout layout = [] {
        serialization::EnumLayout made;
        made.AddBit("OffsetOrigin", ObjectType::OffsetOrigin);
        made.AddBit("IPInfront", ObjectType::IPInfront);
        made.AddBit("IPBehind", ObjectType::IPBehind);
        return made;
    }();
    return layout;
}

// True when `holder` or a type on its parent chain has the id `type`.
bool ObjectTypeHolderIsType(const ObjectType* holder, const Symbol& type)
{
    return holder && holder->IsType(type);
}

} // namespace

// The walk starts at this type itself, so a type counts as its own kind, and it ends with false at
// a type without a parent or when the bound is used up.
bool ObjectType::IsType(const Symbol& type) const
{
    // A reload never links a loop, and the bound keeps any walk finite.
    const ObjectType* current = this;
    for (std::size_t step = 0; current && step < GetChainBound(); ++step, current = current->m_SuperType)
        if (current->m_ID == type)
            return true;
    return false;
}

// A rule without a type admits every holder, even null; a rule with a type refuses null.
bool ObjectType::InterestPointSpec::HasType(const ObjectType* holder) const
{
    return m_Type == Symbol() || ObjectTypeHolderIsType(holder, m_Type);
}

// One rule must match both the type and the index. With one rule for type A at index 0 and another
// for type B at index 1, a holder of type A is refused index 1.
bool ObjectType::InterestPointGroup::HasIndexWithType(int index, const ObjectType* holder) const
{
    for (const InterestPointSpec& rule : m_Specs)
        if (rule.HasType(holder) && rule.HasIndex(index))
            return true;
    return false;
}

// Indices come out in rule order with duplicates kept, and are not checked against the number of
// interest points.
vnstl::vector<int> ObjectType::InterestPointGroup::GetInterestPointsForType(const ObjectType* holder) const
{
    vnstl::vector<int> indices;
    for (const InterestPointSpec& rule : m_Specs)
        if (rule.HasType(holder))
            indices.push_back(rule.GetIndex());
    return indices;
}

// The entry is looked up by index at each call, so the index is checked against the array's
// present size; a miss gives an empty object.
serialization::Object ObjectType::GetSourceEntry() const
{
    if (m_SourceDatabase == nullptr)
        return serialization::Object();
    const serialization::Array types = m_SourceDatabase->GetRoot().GetArray("object_types");
    if (m_Index < 0 || m_Index >= types.Size())
        return serialization::Object();
    return types.GetObject(m_Index);
}

// Actions are compared by id, not by pointer, and the list must hold no null entries.
bool ObjectType::HasAction(const Symbol& actionId) const
{
    for (const Action* action : m_Actions)
        if (action->GetID() == actionId)
            return true;
    return false;
}

// The result is a reference, so a bad index needs a fallback that outlives the call, hence the
// static. A reference to a real point lasts only as long as the vector's elements stay in place.
const ObjectType::InterestPoint& ObjectType::GetInterestPoint(int index) const
{
    static const InterestPoint kEmptyInterestPoint;
    if (index < 0 || std::size_t(index) >= m_InterestPoints.size())
        return kEmptyInterestPoint;
    return m_InterestPoints[std::size_t(index)];
}

// Once there are groups, they alone decide and the point's own type is ignored; one matching group
// is enough. Without groups, a point with no type takes any holder.
bool ObjectType::IsTypeAllowedToHoldInterestPoint(const ObjectType* holder, int index) const
{
    if (index < 0 || std::size_t(index) >= m_InterestPoints.size())
        return false;
    if (m_InterestPointGroups.empty()) {
        const Symbol& type = m_InterestPoints[std::size_t(index)].m_Type;
        return type == Symbol() || ObjectTypeHolderIsType(holder, type);
    }
    for (const InterestPointGroup& group : m_InterestPointGroups)
        if (group.HasIndexWithType(index, holder))
            return true;
    return false;
}

// All four fields must be equal, and a missing field reads as 0, so an empty object matches a
// point whose fields are all 0. The first of several equal points wins.
int ObjectType::GetInterestPointIndexOf(const serialization::Object& point) const
{
    const int32_t x = point.Get<int32_t>("x", 0);
    const int32_t y = point.Get<int32_t>("y", 0);
    const int32_t floor = point.Get<int32_t>("floor", 0);
    const int32_t facing = point.Get<int32_t>("facing", 0);
    for (std::size_t index = 0; index < m_InterestPoints.size(); ++index) {
        const InterestPoint& candidate = m_InterestPoints[index];
        if (candidate.m_X == x && candidate.m_Y == y && candidate.m_Floor == floor && candidate.m_Facing == facing)
            return int(index);
    }
    return -1;
}

// The handle can outlast its object, so a database and an index are not enough: the database is
// also asked whether the object is alive. The index is checked first, so -1 is never passed on.
bool ObjectType::IsExtraDataUsable() const
{
    serialization::Database* database = m_Extra.GetDatabase();
    return database && m_Extra.GetObjectIndex() != -1 && database->IsObjectAlive(m_Extra.GetObjectIndex());
}

int32_t ObjectType::GetHauntedLevel() const
{
    return GetExtraData<int32_t>("haunted_value", 0);
}

// A zero or absent "use_reposition_offset" switches the flags off whatever "reposition_flags"
// holds, and returns before the database is used. The default of 2 is in stored form too, so it
// goes through the binding like a value that was read.
uint32_t ObjectType::GetRepositionFlags() const
{
    if (GetExtraData<int32_t>("use_reposition_offset", 0) == 0)
        return 0;
    // The stored bits are positions in the extra object's own database enum.
    const int32_t stored = GetExtraData<int32_t>("reposition_flags", 2);
    const serialization::BoundEnumLayout binding(ObjectTypeRepositionLayout(),
                                                 m_Extra.GetDatabase()->GetEnum("RepositionFlags"));
    return uint32_t(binding.DeserializeBitField(stored));
}

// The order matters: the array is read only after the extra data is known to be usable.
bool ObjectType::ObjectRotatesOnWall() const
{
    return PlaceObjectOnWall() && IsExtraDataUsable() && m_Extra.GetArray("additional_rotations").Size() > 0;
}

std::vector<int32_t> ObjectType::GetAdditionalRotations() const
{
    std::vector<int32_t> rotations;
    if (!IsExtraDataUsable())
        return rotations;
    const serialization::Array list = m_Extra.GetArray("additional_rotations");
    for (int i = 0; i < list.Size(); ++i)
        rotations.push_back(list.Get<int32_t>(i, 0));
    return rotations;
}

// The test follows the parent chain, so types derived from the abstract window or door count as
// well.
bool ObjectType::ObjectAltersWallGeometry() const
{
    return IsType(SYMBOL_OBJECT_ABSTRACT_WINDOW) || IsType(SYMBOL_OBJECT_ABSTRACT_DOOR);
}

Symbol ObjectType::GetTextureOverrideID() const
{
    return GetExtraData<Symbol>("texture_override_id", Symbol());
}

CString ObjectType::GetTextureOverride() const
{
    return GetExtraData<CString>("texture_override", CString());
}

// Appends to `out` without clearing it, one symbol per entry in stored order, so a caller who
// wants only this list must pass an empty vector.
void ObjectType::GetIdleAnimationList(vnstl::vector<Symbol>& out) const
{
    if (!IsExtraDataUsable())
        return;
    const serialization::Array animations = m_Extra.GetArray("idle_anims");
    const int count = animations.Size();
    for (int index = 0; index < count; ++index)
        out.push_back(animations.GetObject(index).Get<Symbol>("animid"));
}

// Only the first action decides, so the empty check has to come before front().
bool ObjectType::IsQualityDisplayed() const
{
    if ((m_Flags & NoStarRating) != 0 || m_Actions.empty())
        return false;
    return m_Actions.front()->GetMotiveAffected() != Symbol();
}

// Both outputs are written on every path. The first action stands for the whole type, and the
// division drops fractions: a length of 2500 gives 2 seconds. Without the clamp, an amount of -5
// would turn into 4294967291 as a 32-bit unsigned value.
void ObjectType::GetXPandTime(unsigned& xp, unsigned& seconds) const
{
    if (m_Actions.empty()) {
        xp = 0;
        seconds = 0;
        return;
    }
    const Action* first = m_Actions.front();
    seconds = GetLengthOfAction(nullptr, first, nullptr, this) / 1000;
    // Damaged data may give a negative amount, which is no experience.
    xp = unsigned(std::max(0, first->GetXP(nullptr, this)));
}

// Without a current save the level counts as 0, so only types that unlock at level 0 or below are
// open. The local shared pointer keeps the save alive while its level is read.
bool ObjectType::ObjectIsUnlocked() const
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const int level = save ? save->GetMetascoreLevel() : 0;
    return level >= m_UnlockedAtLevel;
}

} // namespace qf::app
