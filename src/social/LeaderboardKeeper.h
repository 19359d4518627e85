// The party boat's leaderboard state, kept in the save's root object
// "leaderboard_keeper". Until the leaderboards exist it holds no state of its
// own, so saving keeps what the object holds.
#pragma once

#include "qf/RefCounted.h"
#include "qf/serialization/Object.h"

namespace qf::app {

class LeaderboardKeeper : public RefCounted {
public:
    explicit LeaderboardKeeper(const serialization::Object& keeperObject) : m_KeeperObject(keeperObject) {}

    // Writes the keeper's state into its object: nothing yet.
    void Save() {}
    const serialization::Object& GetKeeperObject() const { return m_KeeperObject; }

private:
    serialization::Object m_KeeperObject;
};

} // namespace qf::app
