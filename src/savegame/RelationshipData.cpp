// Loading the relationship states and answering from their triggers.
#include "savegame/RelationshipData.h"

#include "savegame/ZebRelationship.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/EnumLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qf::app {

// Nothing here sets it on construction; whoever publishes an instance assigns it, and the
// destructor takes it back.
RelationshipData* RelationshipData::m_Instance = nullptr;

namespace {

// The names are the link to the database: each must match a name in its "RelationshipStateFlag"
// enum, whose numeric values may differ from these.
constexpr serialization::EnumLayout::Name kRelationshipStateFlags[] = {
    {"Positive", RelationshipData::Positive}, {"Negative", RelationshipData::Negative},
    {"Romantic", RelationshipData::Romantic}, {"Enemy", RelationshipData::Enemy},
    {"Friend", RelationshipData::Friend},     {"Keys", RelationshipData::Keys},
    {"Maximum", RelationshipData::Maximum},
};

serialization::EnumLayout MakeRelationshipStateFlagLayout()
{
    serialization::EnumLayout layout;
    layout.AddBits(kRelationshipStateFlags);
    return layout;
}

// How far whole `level` has come toward a threshold; a threshold of 0 is
// met already.
float RelationshipRatio(int level, int32_t threshold)
{
    // Level and threshold of the same sign give a positive ratio, so -20 toward -50 is 0.4.
    // Opposite signs give a negative one, so 20 toward -50 is -0.4 and never counts as progress.
    // The test for 0 also prevents a division by zero.
    return threshold == 0 ? 1.0f : float(level) / float(threshold);
}

// Every positive threshold is a ceiling and every negative one a floor.
float RelationshipClamp(const RelationshipData::State& state, float value,
                        int32_t RelationshipData::Trigger::*threshold)
{
    // NaN compares false with every limit and would pass through the loop unchanged, so it becomes
    // 0 here.
    if (std::isnan(value))
        return 0.0f;
    // Limits apply one after another, so the tightest on each side wins. With thresholds 50, 80
    // and -30, a value of 90 ends at 50 and one of -45 at -30. A threshold of 0 sets no limit.
    for (const RelationshipData::Trigger& trigger : state.m_Triggers) {
        const float limit = float(trigger.*threshold);
        if (limit > 0.0f && value > limit)
            value = limit;
        else if (limit < 0.0f && value < limit)
            value = limit;
    }
    return value;
}

bool RelationshipThresholdMet(int level, int32_t threshold)
{
    // The sign gives the direction: 50 is met by 50 and above, -30 by -30 and below.
    if (threshold > 0)
        return level >= threshold;
    if (threshold < 0)
        return level <= threshold;
    return true;
}

} // namespace

RelationshipData::RelationshipData() = default;

// Opens a database of its own from the path and loads at once; the other loading constructor
// shares one the caller already has.
RelationshipData::RelationshipData(const CString& path)
    : m_Database(std::make_shared<serialization::Database>(path))
{
    Load();
}

RelationshipData::RelationshipData(std::shared_ptr<serialization::Database> database)
    : m_Database(std::move(database))
{
    Load();
}

RelationshipData::~RelationshipData()
{
    // Clears the shared pointer only if it still refers to this object, so destroying a second
    // instance leaves the published one in place.
    if (m_Instance == this)
        m_Instance = nullptr;
}

void RelationshipData::Load()
{
    // Without a valid database nothing is stored and m_Loaded is not set; lookups then get the
    // empty state from GetState.
    if (!m_Database || !m_Database->IsValid())
        return;
    m_Loaded = true;
    const serialization::Object root = m_Database->GetRoot();
    m_Commodities = root.GetArray("commodities");
    // Bound once for the whole load, as the stored enum is the same for every state.
    const serialization::BoundEnumLayout flags(MakeRelationshipStateFlagLayout(),
                                               m_Database->GetEnum("RelationshipStateFlag"));
    const serialization::Array states = root.GetArray("relationship_states");
    const int count = states.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = states.GetObject(index);
        State state;
        state.m_ID = entry.Get<Symbol>("stateid", Symbol());
        state.m_Level = entry.Get<int32_t>("level", 0);
        // Stored bits are translated by name into the program's StateFlag values, so the raw
        // number must not be used directly.
        state.m_Flags = flags.DeserializeBitField(entry.Get<int32_t>("flags", 0));
        state.m_Description = entry.Get<Symbol>("description", Symbol());
        state.m_TransitionDescription = entry.Get<Symbol>("transition_description", Symbol());
        state.m_TransitionZebcoins = entry.Get<int32_t>("transition_zebcoins", 0);
        state.m_TransitionXP = entry.Get<int32_t>("transition_xp", 0);
        state.m_TransitionShareTwitterText = entry.Get<Symbol>("transition_share_twitter_text", Symbol());
        state.m_TransitionShareFacebookCaption = entry.Get<Symbol>("transition_share_facebook_caption", Symbol());
        state.m_TransitionShareFacebookIcon = entry.Get<CString>("transition_share_facebook_icon", CString(""));
        const serialization::Array triggers = entry.GetArray("triggers");
        const int triggerCount = triggers.Size();
        for (int triggerIndex = 0; triggerIndex < triggerCount; ++triggerIndex) {
            const serialization::Object element = triggers.GetObject(triggerIndex);
            Trigger trigger;
            // The source object is kept beside the parsed values because GetStateChangeTriggers
            // hands it out to its callers.
            trigger.m_Entry = element;
            trigger.m_FriendshipValue = element.Get<int32_t>("friendship_value", 0);
            trigger.m_RomanceValue = element.Get<int32_t>("romance_value", 0);
            trigger.m_RequiresAction = element.Get<Symbol>("requires_action", Symbol());
            trigger.m_TransitionState = element.Get<Symbol>("transition_state", Symbol());
            // Database order is kept, and it matters: both transition lookups return the first
            // trigger that qualifies.
            state.m_Triggers.push_back(trigger);
        }
        const Symbol id = state.m_ID;
        // A later entry with the same id replaces the earlier one completely, triggers included.
        m_States[id] = std::move(state);
    }
}

const RelationshipData::State& RelationshipData::GetState(const Symbol& state) const
{
    // An unknown id gets this shared empty state instead of an error. Having no triggers, it
    // clamps nothing and allows no transition, so callers need no check of their own.
    static const State kRelationshipUnknownState;
    const auto found = m_States.find(state);
    return found != m_States.end() ? found->second : kRelationshipUnknownState;
}

vnstl::vector<Symbol> RelationshipData::GetStateIds() const
{
    vnstl::vector<Symbol> ids;
    for (const auto& entry : m_States)
        ids.push_back(entry.first);
    return ids;
}

int32_t RelationshipData::GetStateTransitionZebcoins(const Symbol& state) const
{
    // An empty symbol means no state and pays nothing, even if an entry without a "stateid" was
    // stored under the empty key.
    return int(state) == 0 ? 0 : GetState(state).m_TransitionZebcoins;
}

int32_t RelationshipData::GetStateTransitionXP(const Symbol& state) const
{
    return int(state) == 0 ? 0 : GetState(state).m_TransitionXP;
}

float RelationshipData::ClampFriendshipLevel(const Symbol& state, float value) const
{
    // Keeps the level within the thresholds of the current state's own triggers, so it can reach
    // the point of a transition but not pass it.
    return RelationshipClamp(GetState(state), value, &Trigger::m_FriendshipValue);
}

float RelationshipData::ClampRomanceLevel(const Symbol& state, float value) const
{
    return RelationshipClamp(GetState(state), value, &Trigger::m_RomanceValue);
}

bool RelationshipData::TriggerQualifies(const Trigger& trigger, int friendship, int romance)
{
    // Both thresholds must be met; one of 0 is always met, so a trigger can depend on friendship
    // or romance alone.
    return RelationshipThresholdMet(friendship, trigger.m_FriendshipValue) &&
           RelationshipThresholdMet(romance, trigger.m_RomanceValue);
}

int RelationshipData::TruncateLevel(double level)
{
    // NaN needs its own answer, since clamp would return it unchanged and converting it to int is
    // undefined.
    if (std::isnan(level))
        return 0;
    // Rounds toward zero, so 49.9 becomes 49 and does not yet meet a threshold of 50, and -49.9
    // becomes -49. The clamp comes before the conversion because a double outside the int range
    // cannot be converted with a defined result.
    return int(std::clamp(std::trunc(level), double(INT_MIN), double(INT_MAX)));
}

void RelationshipData::GetStateChangeTriggers(const ZebRelationship& relationship,
                                              vnstl::vector<serialization::Object>& out) const
{
    const int friendship = TruncateLevel(relationship.GetFriendshipLevel());
    const int romance = TruncateLevel(relationship.GetRomanceLevel());
    for (const Trigger& trigger : GetState(relationship.GetRelationshipState()).m_Triggers) {
        // Triggers that require an action are included here, unlike in GetStateTransition. Results
        // are appended, and whatever `out` already held stays.
        if (TriggerQualifies(trigger, friendship, romance))
            out.push_back(trigger.m_Entry);
    }
}

Symbol RelationshipData::GetStateTransition(const ZebRelationship& relationship) const
{
    const Symbol current = relationship.GetRelationshipState();
    const int friendship = TruncateLevel(relationship.GetFriendshipLevel());
    const int romance = TruncateLevel(relationship.GetRomanceLevel());
    for (const Trigger& trigger : GetState(current).m_Triggers) {
        // Triggers that need an action are skipped, so levels alone never cause those transitions.
        if (int(trigger.m_RequiresAction) == 0 && TriggerQualifies(trigger, friendship, romance))
            return trigger.m_TransitionState;
    }
    // No transition is reported as the current state, whereas GetStateTransitionByAction reports
    // it as an empty symbol.
    return current;
}

Symbol RelationshipData::GetStateTransitionByAction(const ZebRelationship& relationship, const Symbol& action) const
{
    const int friendship = TruncateLevel(relationship.GetFriendshipLevel());
    const int romance = TruncateLevel(relationship.GetRomanceLevel());
    for (const Trigger& trigger : GetState(relationship.GetRelationshipState()).m_Triggers) {
        // The action must match exactly and the levels must qualify as well; performing the action
        // too early changes nothing.
        if (trigger.m_RequiresAction == action && TriggerQualifies(trigger, friendship, romance))
            return trigger.m_TransitionState;
    }
    return Symbol();
}

bool RelationshipData::HasActionTrigger(const ZebRelationship& relationship, const Symbol& action) const
{
    // Answers for the current levels, not just for the state: an action whose thresholds are not
    // yet met gives false.
    return int(GetStateTransitionByAction(relationship, action)) != 0;
}

RelationshipStatus RelationshipData::GetRelationshipStatus(const Symbol& state, int friendship, int romance) const
{
    Symbol next;
    // Doubles as the least progress that counts: a trigger at 0.01 or below is not chosen as the
    // next goal.
    float progress = 0.01f;
    bool needsAction = false;
    const State& definition = GetState(state);
    for (const Trigger& trigger : definition.m_Triggers) {
        // The lagging level decides. At friendship 30 and romance 10, a trigger of 50 and 0 gives
        // min(0.6, 1) = 0.6, while one of 60 and 40 gives min(0.5, 0.25) = 0.25, so the first is
        // nearer.
        const float ratio = std::min(RelationshipRatio(friendship, trigger.m_FriendshipValue),
                                     RelationshipRatio(romance, trigger.m_RomanceValue));
        // Strictly greater, so of two equally near triggers the earlier one in the list is kept.
        if (ratio > progress) {
            progress = ratio;
            next = trigger.m_TransitionState;
            needsAction = int(trigger.m_RequiresAction) != 0;
        }
    }
    // Reached when no trigger has made progress, or when the nearest one names no state. The first
    // trigger then serves as the goal at 0; a state without triggers is its own goal and counts as
    // complete.
    if (int(next) == 0) {
        needsAction = false;
        if (!definition.m_Triggers.empty()) {
            next = definition.m_Triggers.front().m_TransitionState;
            progress = 0.0f;
        } else {
            next = state;
            progress = 1.0f;
        }
    }
    return RelationshipStatus(state, next, progress, needsAction);
}

RelationshipStatus RelationshipData::GetRelationshipStatus(const ZebRelationship& relationship) const
{
    // Levels are truncated as in the transition lookups, so the progress shown and the transitions
    // allowed rest on the same whole numbers.
    return GetRelationshipStatus(relationship.GetRelationshipState(), TruncateLevel(relationship.GetFriendshipLevel()),
                                 TruncateLevel(relationship.GetRomanceLevel()));
}

} // namespace qf::app
