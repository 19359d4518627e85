// A Zeb's parents and children, and its relationships with other Zebs, each
// over the record both Zebs' entries share.
#include "savegame/SaveArrayElement.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstants.h"

namespace qf::app {

// Stores the family link on the child, replacing both ids together. An empty Symbol means that
// side has no parent, so a child with one known parent passes Symbol() for the other.
void ZebRecord::SetParents(const Symbol& parent1, const Symbol& parent2)
{
    m_EventExtra.Set("parent1", parent1);
    m_EventExtra.Set("parent2", parent2);
}

void ZebRecord::GetParentIDs(Symbol& parent1, Symbol& parent2) const
{
    parent1 = m_EventExtra.Get<Symbol>("parent1", Symbol());
    parent2 = m_EventExtra.Get<Symbol>("parent2", Symbol());
}

// Answers from the two ids stored on this child. The empty id is turned away first because an
// unset parent also reads as Symbol(), and the comparison below would then match it.
bool ZebRecord::IsParent(const Symbol& id) const
{
    if (int(id) == 0)
        return false;
    Symbol parent1;
    Symbol parent2;
    GetParentIDs(parent1, parent2);
    return id == parent1 || id == parent2;
}

// Parents hold no list of children, so this searches the controllable Zebs for living ones that
// name this Zeb. The result follows the order of GetControllableZebIds and includes grown
// children.
std::vector<Symbol> ZebRecord::GetChildren() const
{
    std::vector<Symbol> children;
    if (!m_SaveGame)
        return children;
    const SaveGame& save = *m_SaveGame;
    for (const Symbol& id : save.GetControllableZebIds()) {
        if (id == m_ID)
            continue;
        const std::shared_ptr<const ZebRecord> record = save.GetZebRecord(id);
        if (record && !record->IsDead() && record->IsParent(m_ID))
            children.push_back(id);
    }
    return children;
}

// True as soon as one child who is not an adult has no other living parent. Children come from
// GetChildren, so dead or uncontrollable ones don't count.
bool ZebRecord::IsOnlyParent() const
{
    if (!IsAdult() || !m_SaveGame)
        return false;
    const SaveGame& save = *m_SaveGame;
    for (const Symbol& id : GetChildren()) {
        const std::shared_ptr<const ZebRecord> child = save.GetZebRecord(id);
        if (!child || child->IsAdult())
            continue;
        Symbol parent1;
        Symbol parent2;
        child->GetParentIDs(parent1, parent2);
        // This Zeb can be stored on either side. With parents ADULT_3 and ADULT_2 and m_ID
        // ADULT_2, parent1 differs from m_ID and is the other parent; stored the other way round,
        // parent2 is taken.
        const Symbol other = parent1 != m_ID ? parent1 : parent2;
        if (int(other) == 0)
            return true;
        // An id that leads to no record counts like a dead parent.
        const std::shared_ptr<const ZebRecord> otherParent = save.GetZebRecord(other);
        if (!otherParent || otherParent->IsDead())
            return true;
    }
    return false;
}

int ZebRecord::GetRelationshipCount() const { return m_Zeb.GetArray("relationships").Size(); }

// An index outside 0 to Size() - 1 gives an invalid relationship, so callers can test IsValid
// instead of checking the range first.
ZebRelationship ZebRecord::GetRelationshipAtIndex(int index) const
{
    const serialization::Array relationships = m_Zeb.GetArray("relationships");
    if (index < 0 || index >= relationships.Size())
        return ZebRelationship();
    return ZebRelationship(relationships.GetObject(index));
}

bool ZebRecord::HasRelationship(const Symbol& target) const
{
    return FindSaveArrayElement(m_Zeb.GetArray("relationships"), "target", target) != -1;
}

// Appends one entry to the given Zeb without looking for an existing one; the caller decides that
// it is needed. The "bilateral" part is left for the caller to set. Returns an invalid object when
// the Zeb or its database is missing.
serialization::Object ZebRecord::CreateUnilateralRelationship(serialization::Object zeb, const Symbol& target)
{
    serialization::Database* database = zeb.GetDatabase();
    if (!database || !zeb.IsValid())
        return serialization::Object();
    serialization::Array relationships = zeb.GetArray("relationships");
    if (!relationships.IsValid()) {
        const serialization::Struct definition = database->GetStruct("Relationship");
        // With a "Relationship" struct the entries lie inline in the array, which is the form
        // GetRelationship can keep a position for. Without it, each element refers to an object of
        // its own.
        relationships = definition.IsValid()
                            ? database->CreateArray(definition, 0)
                            : database->CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        zeb.Set("relationships", relationships);
        // Takes the array back from the Zeb, so the append below works on the one the Zeb now
        // holds.
        relationships = zeb.GetArray("relationships");
    }
    serialization::Object element = AppendSaveArrayElement(relationships);
    element.Set("target", target);
    return element;
}

// Finds the entry toward the target, or creates it on both sides, so a mere question can write to
// the save; HasRelationship asks without creating. The last entry found is kept to spare repeated
// searches.
ZebRelationship ZebRecord::GetRelationship(const Symbol& target)
{
    serialization::Database* const held = m_Zeb.GetDatabase();
    KeptRelationship& kept = m_KeptRelationship;
    // The kept position holds while nothing was written to either object. A new stamp on the Zeb
    // may mean another array; a new stamp on the array may mean that entries moved or a target was
    // rewritten.
    if (held && kept.m_Index >= 0 && kept.m_Target == target && kept.m_Array.GetDatabase() == held &&
        kept.m_ZebStamp == held->GetObjectWriteStamp(m_Zeb.GetObjectIndex()) &&
        kept.m_ArrayStamp == held->GetObjectWriteStamp(kept.m_Array.GetObjectIndex()))
        return ZebRelationship(kept.m_Array.GetObject(kept.m_Index));
    const serialization::Array relationships = m_Zeb.GetArray("relationships");
    const int found = FindSaveArrayElement(relationships, "target", target);
    if (found != -1) {
        // Only inline elements are written through the array: an element
        // object's own writes would leave the array's stamp as it was.
        // Finding writes nothing, so the stamps now are those it was found
        // under.
        kept.m_Index = -1;
        if (held && relationships.GetDatabase() == held &&
            relationships.GetElementType().m_Type == serialization::TYPE_STRUCT) {
            kept.m_Target = target;
            kept.m_Array = relationships;
            kept.m_Index = found;
            kept.m_ZebStamp = held->GetObjectWriteStamp(m_Zeb.GetObjectIndex());
            kept.m_ArrayStamp = held->GetObjectWriteStamp(relationships.GetObjectIndex());
        }
        return ZebRelationship(relationships.GetObject(found));
    }

    serialization::Object element = CreateUnilateralRelationship(m_Zeb, target);
    serialization::Database* database = m_Zeb.GetDatabase();
    if (!element.IsValid() || !database)
        return ZebRelationship(element);
    // One object goes into both Zebs' entries, so a state set from one side is read from the
    // other.
    const serialization::Object bilateral = ZebRelationship::CreateBilateral(*database);
    element.Set("bilateral", bilateral);

    // Looks for the target among the saved Zebs to give it the matching entry. If no Zeb has the
    // id, the relationship stays one-sided but is still returned as usable.
    const serialization::Array zebs = database->GetRoot().GetArray("zebs");
    const int count = zebs.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object zeb = zebs.GetObject(index);
        if (zeb.Get<Symbol>("zebid", Symbol()) != target)
            continue;
        serialization::Object theirs = CreateUnilateralRelationship(zeb, m_ID);
        theirs.Set("bilateral", bilateral);
    }
    return ZebRelationship(element);
}

// Creates the relationship if there was none. Both levels start again from zero, whatever they
// were under the former state.
void ZebRecord::ChangeRelationshipState(const Symbol& target, const Symbol& state)
{
    ZebRelationship relationship = GetRelationship(target);
    relationship.SetRelationshipState(state);
    relationship.SetFriendshipLevel(0.0f);
    relationship.SetRomanceLevel(0.0f);
}

// Unlike IsMarried, this needs the target to have a living record, so a dead spouse no longer
// counts here.
bool ZebRecord::HasRelationshipWithState(const Symbol& state) const
{
    if (!m_SaveGame)
        return false;
    const SaveGame& save = *m_SaveGame;
    const int count = GetRelationshipCount();
    for (int index = 0; index < count; ++index) {
        const ZebRelationship relationship = GetRelationshipAtIndex(index);
        if (relationship.GetRelationshipState() != state)
            continue;
        const Symbol target = relationship.GetTarget();
        if (int(target) == 0)
            continue;
        const std::shared_ptr<const ZebRecord> record = save.GetZebRecord(target);
        if (record && !record->IsDead())
            return true;
    }
    return false;
}

bool ZebRecord::IsMarried() const
{
    const int count = GetRelationshipCount();
    for (int index = 0; index < count; ++index) {
        if (GetRelationshipAtIndex(index).GetRelationshipState() == SYMBOL_RELATIONSHIP_SPOUSE)
            return true;
    }
    return false;
}

// The first match in array order wins, with no ranking of the three states: for friend, spouse,
// partner it returns the spouse at index 1.
ZebRelationship ZebRecord::GetPartnerRelationship() const
{
    const int count = GetRelationshipCount();
    for (int index = 0; index < count; ++index) {
        const ZebRelationship relationship = GetRelationshipAtIndex(index);
        const Symbol state = relationship.GetRelationshipState();
        if (state == SYMBOL_RELATIONSHIP_PARTNER || state == SYMBOL_RELATIONSHIP_FIANCEE ||
            state == SYMBOL_RELATIONSHIP_SPOUSE)
            return relationship;
    }
    return ZebRelationship();
}

} // namespace qf::app
