// One Zeb's relationship toward another: a light handle on the Zeb's entry,
// whose "bilateral" record both Zebs' entries share, so that state, levels,
// state history and commodities read the same through either side.
#pragma once

#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <functional>

namespace qf::app {

class ZebRelationship {
public:
    // An empty handle; it refers to nothing and is not valid.
    ZebRelationship() = default;
    explicit ZebRelationship(const serialization::Object& entry) : m_Entry(entry) {}

    // Whether the entry exists in its database.
    bool IsValid() const { return m_Entry.IsValid(); }
    serialization::Object GetEntry() const { return m_Entry; }

    // "target", the other Zeb's id.
    Symbol GetTarget() const;

    Symbol GetRelationshipState() const;
    // Keeps the current state as "last_state" (and the former last one as
    // "next_to_last_state"), then stores the new one.
    void SetRelationshipState(const Symbol& state);
    bool IsStateInHistory(const Symbol& state) const;
    // The current state's description text id.
    Symbol GetDescription() const;

    // The stored levels, 0 when absent or not a number.
    float GetFriendshipLevel() const;
    float GetRomanceLevel() const;
    // Stores the level held within the current state's thresholds.
    void SetFriendshipLevel(float value);
    void SetRomanceLevel(float value);
    // Puts right stored levels that no set keeps: one that is not a number
    // reads as 0, and one past the current state's thresholds is held to
    // them, as every set is. `repaired` hears of each: "friendship" or
    // "romance", the level stored and the level kept.
    void RepairLevels(const std::function<void(const char*, float, float)>& repaired);

    // The commodity with the greatest value above 0 (the earlier of equals);
    // empty when none is above 0.
    Symbol GetDominantCommodity() const;
    // Raises or lowers `commodity` within 0 and REL_COMMODITY_MAX and moves
    // every other one by REL_COMMODITY_ADJUST_OTHERS (never below 0); a
    // commodity not yet held is added with the amount itself.
    void AdjustCommodity(const Symbol& commodity, float amount);

    // Whether a's romance and friendship add up to less than b's.
    static bool CompareMagnetitude(const ZebRelationship& a, const ZebRelationship& b);

    // A new shared record in `database`: state RELATIONSHIP_STRANGER, with an
    // empty "extra" object.
    static serialization::Object CreateBilateral(serialization::Database& database);

private:
    serialization::Object GetBilateral() const;
    // The shared record; a damaged entry without one gets a new one, so
    // that nothing written through the handle is lost.
    serialization::Object GetOrCreateBilateral();
    float ReadLevel(int field) const;

    serialization::Object m_Entry;
};

} // namespace qf::app
