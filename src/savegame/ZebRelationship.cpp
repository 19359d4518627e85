// Reading and changing a relationship through its shared record.
#include "savegame/ZebRelationship.h"

#include "savegame/RelationshipData.h"
#include "savegame/SaveArrayElement.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/FieldPlaces.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// A stored value that is not a number counts as 0.
float ZebRelationshipFinite(float value) { return std::isnan(value) ? 0.0f : value; }

// A reaction reads and writes the levels and the state of one relationship
// several times: their fields are found once per record layout and then
// read in place, one set a thread, where a read by name hashes the name and
// searches the record each time.
struct RelationshipPlaces {
    // Each enumerator is the index of its name in the list handed to the FieldPlaces below it, so
    // the two must keep the same order: kRomance is 2 and "romance_level" is the third name.
    // Adding or moving a name in only one of them makes reads and writes hit another field.
    enum EntryField { kTarget, kBilateral };
    serialization::FieldPlaces m_Entry{"target", "bilateral"};
    enum BilateralField { kState, kFriendship, kRomance, kExtra, kCommodities };
    serialization::FieldPlaces m_Bilateral{"state", "friendship_level", "romance_level", "extra", "commodities"};
    enum ExtraField { kLastState, kNextToLastState };
    serialization::FieldPlaces m_Extra{"last_state", "next_to_last_state"};
    enum CommodityField { kCommodityID, kValue };
    serialization::FieldPlaces m_Commodity{"commodityid", "value"};
};

RelationshipPlaces& GetRelationshipPlaces()
{
    // Built on the first call in each thread. Reads update what is remembered about record
    // layouts, so a copy per thread needs no lock; the returned reference should stay on the
    // thread that asked for it.
    thread_local RelationshipPlaces s_Places;
    return s_Places;
}

// The value starts as a default symbol, so a read that writes nothing gives that default back
// instead of an undefined one.
Symbol ReadSymbolField(serialization::FieldPlaces& places, const serialization::Object& object, int field)
{
    qf::Symbol value;
    places.ReadSymbol(object, field, &value);
    return Symbol(value);
}

} // namespace

// The handle may be invalid when the entry holds no record; code that must write goes through
// GetOrCreateBilateral instead.
serialization::Object ZebRelationship::GetBilateral() const
{
    return GetRelationshipPlaces().m_Entry.GetObject(m_Entry, RelationshipPlaces::kBilateral);
}

Symbol ZebRelationship::GetTarget() const
{
    return ReadSymbolField(GetRelationshipPlaces().m_Entry, m_Entry, RelationshipPlaces::kTarget);
}

Symbol ZebRelationship::GetRelationshipState() const
{
    return ReadSymbolField(GetRelationshipPlaces().m_Bilateral, GetBilateral(), RelationshipPlaces::kState);
}

serialization::Object ZebRelationship::CreateBilateral(serialization::Database& database)
{
    // A database without this struct definition still gets a record, made as an object without a
    // definition.
    const serialization::Struct definition = database.GetStruct("BilateralRelationship2");
    serialization::Object bilateral =
        definition.IsValid() ? database.CreateObject(definition) : database.CreateObject();
    bilateral.Set("extra", database.CreateObject());
    bilateral.Set("state", SYMBOL_RELATIONSHIP_STRANGER);
    return bilateral;
}

serialization::Object ZebRelationship::GetOrCreateBilateral()
{
    serialization::Object bilateral = GetBilateral();
    // An invalid entry has no database to create a record in, so the invalid handle goes back to
    // the caller and the dereference below is never reached.
    if (bilateral.IsValid() || !m_Entry.IsValid())
        return bilateral;
    bilateral = CreateBilateral(*m_Entry.GetDatabase());
    m_Entry.Set("bilateral", bilateral);
    // Read back through the entry, so that the caller writes to the record the entry now holds,
    // whatever Set did with the handle it was given.
    return GetBilateral();
}

// Shifts a history two states deep. With state C, last B and next-to-last A, setting D leaves
// state D, last C and next-to-last B, and A is forgotten. Setting the state already held shifts
// the history as well, since the two are not compared.
void ZebRelationship::SetRelationshipState(const Symbol& state)
{
    serialization::Object bilateral = GetOrCreateBilateral();
    if (!bilateral.IsValid())
        return;
    using Places = RelationshipPlaces;
    Places& places = GetRelationshipPlaces();
    // The current state and the old last state must both be read before the writes below replace
    // them.
    const Symbol current = ReadSymbolField(places.m_Bilateral, bilateral, Places::kState);
    serialization::Object extra = places.m_Bilateral.GetObject(bilateral, Places::kExtra);
    if (!extra.IsValid())
        extra = bilateral.GetOrCreateObject("extra");
    const Symbol previousLast = ReadSymbolField(places.m_Extra, extra, Places::kLastState);
    places.m_Extra.Set(extra, Places::kLastState, current);
    // On a record that has had no change yet there is no last state to pass on, so the
    // next-to-last field is left as it is.
    if (int(previousLast) != 0)
        places.m_Extra.Set(extra, Places::kNextToLastState, previousLast);
    places.m_Bilateral.Set(bilateral, Places::kState, state);
}

// Looks at the two remembered states only; the current state counts just when it is also one of
// those.
bool ZebRelationship::IsStateInHistory(const Symbol& state) const
{
    using Places = RelationshipPlaces;
    Places& places = GetRelationshipPlaces();
    const serialization::Object extra = places.m_Bilateral.GetObject(GetBilateral(), Places::kExtra);
    return ReadSymbolField(places.m_Extra, extra, Places::kLastState) == state ||
           ReadSymbolField(places.m_Extra, extra, Places::kNextToLastState) == state;
}

Symbol ZebRelationship::GetDescription() const
{
    const RelationshipData* data = RelationshipData::m_Instance;
    return data ? data->GetDescription(GetRelationshipState()) : Symbol();
}

// `field` must be one of the BilateralField values, since it indexes m_Bilateral's names. Only a
// value that is not a number is replaced; thresholds are applied on writing, not here.
float ZebRelationship::ReadLevel(int field) const
{
    return ZebRelationshipFinite(GetRelationshipPlaces().m_Bilateral.Get<float>(GetBilateral(), field, 0.0f));
}

float ZebRelationship::GetFriendshipLevel() const { return ReadLevel(RelationshipPlaces::kFriendship); }
float ZebRelationship::GetRomanceLevel() const { return ReadLevel(RelationshipPlaces::kRomance); }

void ZebRelationship::SetFriendshipLevel(float value)
{
    const RelationshipData* data = RelationshipData::m_Instance;
    // The limits come from the state held at this moment, so when state and level both change, the
    // state has to be set first. Without RelationshipData there are no thresholds and the value is
    // only kept from being not a number.
    const float kept =
        data ? data->ClampFriendshipLevel(GetRelationshipState(), value) : ZebRelationshipFinite(value);
    serialization::Object bilateral = GetOrCreateBilateral();
    GetRelationshipPlaces().m_Bilateral.Set<float>(bilateral, RelationshipPlaces::kFriendship, kept);
}

void ZebRelationship::SetRomanceLevel(float value)
{
    const RelationshipData* data = RelationshipData::m_Instance;
    const float kept = data ? data->ClampRomanceLevel(GetRelationshipState(), value) : ZebRelationshipFinite(value);
    serialization::Object bilateral = GetOrCreateBilateral();
    GetRelationshipPlaces().m_Bilateral.Set<float>(bilateral, RelationshipPlaces::kRomance, kept);
}

// Works only on a record that already exists: an entry without one has no stored levels to put
// right, and none is created for it.
void ZebRelationship::RepairLevels(const std::function<void(const char*, float, float)>& repaired)
{
    serialization::Object bilateral = GetBilateral();
    if (!bilateral.IsValid())
        return;
    const RelationshipData* data = RelationshipData::m_Instance;
    const Symbol state = GetRelationshipState();
    const struct {
        const char* m_Name;
        const char* m_Key;
        bool m_Friendship;
    } levels[] = {{"friendship", "friendship_level", true}, {"romance", "romance_level", false}};
    for (const auto& level : levels) {
        // Read raw rather than through ReadLevel, which would turn a value that is not a number
        // into 0 and hide it from the comparison and from the report.
        const float held = bilateral.Get<float>(level.m_Key, 0.0f);
        float kept = ZebRelationshipFinite(held);
        if (data)
            kept = level.m_Friendship ? data->ClampFriendshipLevel(state, kept) : data->ClampRomanceLevel(state, kept);
        // A level that is no number never equals itself: it is put right.
        if (kept == held)
            continue;
        bilateral.Set<float>(level.m_Key, kept);
        // Calling an empty std::function throws, so the callback is optional. The kept level is
        // already stored when it runs.
        if (repaired)
            repaired(level.m_Name, held, kept);
    }
}

Symbol ZebRelationship::GetDominantCommodity() const
{
    using Places = RelationshipPlaces;
    Places& places = GetRelationshipPlaces();
    const serialization::Array commodities = places.m_Bilateral.GetArray(GetBilateral(), Places::kCommodities);
    Symbol best;
    // Starting at 0 with a strict comparison shuts out zero and negative values and lets the first
    // of equals win: values 3, 7, 7 give the second element.
    float bestValue = 0.0f;
    const int count = commodities.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = commodities.GetObject(index);
        const float value = ZebRelationshipFinite(places.m_Commodity.Get<float>(element, Places::kValue, 0.0f));
        if (value > bestValue) {
            bestValue = value;
            best = ReadSymbolField(places.m_Commodity, element, Places::kCommodityID);
        }
    }
    return best;
}

// One pass over the list moves every held commodity, the named one by `amount` and the others by
// the tweak; the others move even when the named one turns out to be new.
void ZebRelationship::AdjustCommodity(const Symbol& commodity, float amount)
{
    serialization::Object bilateral = GetOrCreateBilateral();
    if (!bilateral.IsValid())
        return;
    // Without this, a value that is not a number would pass through std::max and std::min
    // unchanged and be stored.
    amount = ZebRelationshipFinite(amount);
    using Places = RelationshipPlaces;
    Places& places = GetRelationshipPlaces();
    serialization::Array commodities = places.m_Bilateral.GetArray(bilateral, Places::kCommodities);
    if (!commodities.IsValid()) {
        serialization::Database& database = *bilateral.GetDatabase();
        const serialization::Struct definition = database.GetStruct("RelationshipCommodity");
        commodities = definition.IsValid()
                          ? database.CreateArray(definition, 0)
                          : database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        bilateral.Set("commodities", commodities);
        // Fetched again from the record, so that the append further down reaches the array the
        // record holds.
        commodities = bilateral.GetArray("commodities");
    }
    bool found = false;
    const int count = commodities.Size();
    for (int index = 0; index < count; ++index) {
        serialization::Object element = commodities.GetObject(index);
        const float value = ZebRelationshipFinite(places.m_Commodity.Get<float>(element, Places::kValue, 0.0f));
        float updated;
        if (ReadSymbolField(places.m_Commodity, element, Places::kCommodityID) == commodity) {
            found = true;
            // The floor is applied before the ceiling: a value of 5 with an amount of -8 gives -3
            // and is stored as 0.
            updated = std::min(std::max(value + amount, 0.0f), Tweaks::REL_COMMODITY_MAX);
        } else {
            updated = std::max(value + Tweaks::REL_COMMODITY_ADJUST_OTHERS, 0.0f);
        }
        places.m_Commodity.Set<float>(element, Places::kValue, updated);
    }
    if (found)
        return;
    // Appended after the loop, so the new element is not also shifted in the same call.
    serialization::Object added = AppendSaveArrayElement(commodities);
    added.Set("commodityid", commodity);
    added.Set<float>("value", amount);
}

// Compares signed sums, not absolute sizes: friendship -50 with romance 0 ranks below 0 and 0.
// Equal sums give false both ways round, as a std::sort comparison requires, and sorting with it
// puts the lowest sum first.
bool ZebRelationship::CompareMagnetitude(const ZebRelationship& a, const ZebRelationship& b)
{
    return a.GetRomanceLevel() + a.GetFriendshipLevel() < b.GetRomanceLevel() + b.GetFriendshipLevel();
}

} // namespace qf::app
