// Reading and changing a relationship through its shared record.
#include "savegame/ZebRelationship.h"

#include "savegame/RelationshipData.h"
#include "savegame/SaveArrayElement.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"

#include <algorithm>
#include <cmath>

namespace qf::app {

namespace {

// A stored value that is not a number counts as 0.
float ZebRelationshipFinite(float value) { return std::isnan(value) ? 0.0f : value; }

} // namespace

Symbol ZebRelationship::GetTarget() const { return m_Entry.Get<Symbol>("target", Symbol()); }

Symbol ZebRelationship::GetRelationshipState() const { return GetBilateral().Get<Symbol>("state", Symbol()); }

serialization::Object ZebRelationship::CreateBilateral(serialization::Database& database)
{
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
    if (bilateral.IsValid() || !m_Entry.IsValid())
        return bilateral;
    bilateral = CreateBilateral(*m_Entry.GetDatabase());
    m_Entry.Set("bilateral", bilateral);
    return GetBilateral();
}

void ZebRelationship::SetRelationshipState(const Symbol& state)
{
    serialization::Object bilateral = GetOrCreateBilateral();
    if (!bilateral.IsValid())
        return;
    const Symbol current = bilateral.Get<Symbol>("state", Symbol());
    serialization::Object extra = bilateral.GetOrCreateObject("extra");
    const Symbol previousLast = extra.Get<Symbol>("last_state", Symbol());
    extra.Set("last_state", current);
    if (int(previousLast) != 0)
        extra.Set("next_to_last_state", previousLast);
    bilateral.Set("state", state);
}

bool ZebRelationship::IsStateInHistory(const Symbol& state) const
{
    const serialization::Object extra = GetBilateral().GetObject("extra");
    return extra.Get<Symbol>("last_state", Symbol()) == state ||
           extra.Get<Symbol>("next_to_last_state", Symbol()) == state;
}

Symbol ZebRelationship::GetDescription() const
{
    const RelationshipData* data = RelationshipData::m_Instance;
    return data ? data->GetDescription(GetRelationshipState()) : Symbol();
}

float ZebRelationship::ReadLevel(const char* key) const
{
    return ZebRelationshipFinite(GetBilateral().Get<float>(key, 0.0f));
}

float ZebRelationship::GetFriendshipLevel() const { return ReadLevel("friendship_level"); }
float ZebRelationship::GetRomanceLevel() const { return ReadLevel("romance_level"); }

void ZebRelationship::SetFriendshipLevel(float value)
{
    const RelationshipData* data = RelationshipData::m_Instance;
    const float kept =
        data ? data->ClampFriendshipLevel(GetRelationshipState(), value) : ZebRelationshipFinite(value);
    serialization::Object bilateral = GetOrCreateBilateral();
    bilateral.Set<float>("friendship_level", kept);
}

void ZebRelationship::SetRomanceLevel(float value)
{
    const RelationshipData* data = RelationshipData::m_Instance;
    const float kept = data ? data->ClampRomanceLevel(GetRelationshipState(), value) : ZebRelationshipFinite(value);
    serialization::Object bilateral = GetOrCreateBilateral();
    bilateral.Set<float>("romance_level", kept);
}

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
        const float held = bilateral.Get<float>(level.m_Key, 0.0f);
        float kept = ZebRelationshipFinite(held);
        if (data)
            kept = level.m_Friendship ? data->ClampFriendshipLevel(state, kept) : data->ClampRomanceLevel(state, kept);
        // A level that is no number never equals itself: it is put right.
        if (kept == held)
            continue;
        bilateral.Set<float>(level.m_Key, kept);
        if (repaired)
            repaired(level.m_Name, held, kept);
    }
}

Symbol ZebRelationship::GetDominantCommodity() const
{
    const serialization::Array commodities = GetBilateral().GetArray("commodities");
    Symbol best;
    float bestValue = 0.0f;
    const int count = commodities.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = commodities.GetObject(index);
        const float value = ZebRelationshipFinite(element.Get<float>("value", 0.0f));
        if (value > bestValue) {
            bestValue = value;
            best = element.Get<Symbol>("commodityid", Symbol());
        }
    }
    return best;
}

void ZebRelationship::AdjustCommodity(const Symbol& commodity, float amount)
{
    serialization::Object bilateral = GetOrCreateBilateral();
    if (!bilateral.IsValid())
        return;
    amount = ZebRelationshipFinite(amount);
    serialization::Array commodities = bilateral.GetArray("commodities");
    if (!commodities.IsValid()) {
        serialization::Database& database = *bilateral.GetDatabase();
        const serialization::Struct definition = database.GetStruct("RelationshipCommodity");
        commodities = definition.IsValid()
                          ? database.CreateArray(definition, 0)
                          : database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        bilateral.Set("commodities", commodities);
        commodities = bilateral.GetArray("commodities");
    }
    bool found = false;
    const int count = commodities.Size();
    for (int index = 0; index < count; ++index) {
        serialization::Object element = commodities.GetObject(index);
        const float value = ZebRelationshipFinite(element.Get<float>("value", 0.0f));
        float updated;
        if (element.Get<Symbol>("commodityid", Symbol()) == commodity) {
            found = true;
            updated = std::min(std::max(value + amount, 0.0f), Tweaks::REL_COMMODITY_MAX);
        } else {
            updated = std::max(value + Tweaks::REL_COMMODITY_ADJUST_OTHERS, 0.0f);
        }
        element.Set<float>("value", updated);
    }
    if (found)
        return;
    serialization::Object added = AppendSaveArrayElement(commodities);
    added.Set("commodityid", commodity);
    added.Set<float>("value", amount);
}

bool ZebRelationship::CompareMagnetitude(const ZebRelationship& a, const ZebRelationship& b)
{
    return a.GetRomanceLevel() + a.GetFriendshipLevel() < b.GetRomanceLevel() + b.GetFriendshipLevel();
}

} // namespace qf::app
