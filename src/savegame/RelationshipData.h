// The relationship states read from the shipped relationships database: each
// state's texts, entry rewards, flags and the triggers that lead out of it,
// with the answers built on them (the next state, the level clamp, the status
// shown to the player).
#pragma once

#include "savegame/RelationshipStatus.h"
#include "qf/String.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class ZebRelationship;

class RelationshipData {
public:
    // The program's state flags; stored flag sets are translated by name.
    enum StateFlag : int32_t {
        Positive = 1,
        Negative = 2,
        Romantic = 4,
        Enemy = 8,
        Friend = 16,
        Keys = 32,
        Maximum = 64,
    };

    // One way out of a state. A threshold of 0 sets no condition; a positive
    // one asks for the level at or above it, a negative one at or below it.
    struct Trigger {
        serialization::Object m_Entry;
        int32_t m_FriendshipValue = 0;
        int32_t m_RomanceValue = 0;
        Symbol m_RequiresAction;
        Symbol m_TransitionState;
    };

    struct State {
        Symbol m_ID;
        int32_t m_Level = 0;
        int32_t m_Flags = 0;
        Symbol m_Description;
        Symbol m_TransitionDescription;
        int32_t m_TransitionZebcoins = 0;
        int32_t m_TransitionXP = 0;
        Symbol m_TransitionShareTwitterText;
        Symbol m_TransitionShareFacebookCaption;
        CString m_TransitionShareFacebookIcon;
        vnstl::vector<Trigger> m_Triggers;
    };

    // No states: every lookup finds nothing.
    RelationshipData();
    // Loads the file; one that does not load leaves no states.
    explicit RelationshipData(const CString& path);
    // The same over a database already in memory (kept alive here).
    explicit RelationshipData(std::shared_ptr<serialization::Database> database);
    // Clears the instance when it is this one.
    ~RelationshipData();
    RelationshipData(const RelationshipData&) = delete;
    RelationshipData& operator=(const RelationshipData&) = delete;

    // Whether a database loaded.
    bool IsLoaded() const { return m_Loaded; }
    // The root's "commodities" array; empty when the file has none.
    const serialization::Array& GetCommodities() const { return m_Commodities; }
    // The state's definition; one with every field at its default when the
    // id is unknown.
    const State& GetState(const Symbol& state) const;
    // The ids of every defined state, in no particular order.
    vnstl::vector<Symbol> GetStateIds() const;

    int32_t GetLevel(const Symbol& state) const { return GetState(state).m_Level; }
    int32_t GetFlags(const Symbol& state) const { return GetState(state).m_Flags; }
    Symbol GetDescription(const Symbol& state) const { return GetState(state).m_Description; }
    Symbol GetTransitionDescription(const Symbol& state) const { return GetState(state).m_TransitionDescription; }
    Symbol GetTransitionShareTwitterText(const Symbol& state) const
    {
        return GetState(state).m_TransitionShareTwitterText;
    }
    Symbol GetTransitionShareFacebookCaption(const Symbol& state) const
    {
        return GetState(state).m_TransitionShareFacebookCaption;
    }
    CString GetTransitionShareFacebookIcon(const Symbol& state) const
    {
        return GetState(state).m_TransitionShareFacebookIcon;
    }
    // The entry rewards; 0 for the empty symbol.
    int32_t GetStateTransitionZebcoins(const Symbol& state) const;
    int32_t GetStateTransitionXP(const Symbol& state) const;

    // The level held within the state's thresholds: every positive threshold
    // is a ceiling and every negative one a floor, whether its trigger
    // qualifies or needs an action. Not-a-number gives 0.
    float ClampFriendshipLevel(const Symbol& state, float value) const;
    float ClampRomanceLevel(const Symbol& state, float value) const;

    // Appends the trigger entries of the relationship's state that its
    // levels satisfy, in file order.
    void GetStateChangeTriggers(const ZebRelationship& relationship, vnstl::vector<serialization::Object>& out) const;
    // The state of the first satisfied trigger that needs no action; the
    // current state when there is none.
    Symbol GetStateTransition(const ZebRelationship& relationship) const;
    // The state of the first satisfied trigger that needs `action`; empty
    // when there is none.
    Symbol GetStateTransitionByAction(const ZebRelationship& relationship, const Symbol& action) const;
    bool HasActionTrigger(const ZebRelationship& relationship, const Symbol& action) const;

    RelationshipStatus GetRelationshipStatus(const Symbol& state, int friendship, int romance) const;
    RelationshipStatus GetRelationshipStatus(const ZebRelationship& relationship) const;

    // Whether whole levels satisfy the trigger's thresholds.
    static bool TriggerQualifies(const Trigger& trigger, int friendship, int romance);
    // A stored level as the tests take it: truncated toward zero, held to
    // the int range; not-a-number gives 0.
    static int TruncateLevel(double level);

    // The application's definitions; null until loading creates them.
    static RelationshipData* m_Instance;

private:
    void Load();

    std::shared_ptr<serialization::Database> m_Database;
    serialization::Array m_Commodities;
    vnstl::hash_map<Symbol, State> m_States;
    bool m_Loaded = false;
};

} // namespace qf::app
