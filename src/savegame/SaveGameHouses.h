// The save's houses: the list of house records over the root array
// "houses", creating and taking over houses, and the questions asked about
// the objects of the town's houses.
#pragma once

#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "symbols/ZebSymbol.h"

#include <memory>
#include <vector>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class HouseRecord;

class SaveGameHouses {
public:
    using HouseRecordPointer = std::shared_ptr<HouseRecord>;

    // `database` is the save game's own pointer, so the view follows it when
    // the save rebuilds its database.
    explicit SaveGameHouses(const std::shared_ptr<serialization::Database>& database) : m_Database(database) {}

    // Appends one record per element of "houses"; run once while loading,
    // after the migrations. A house whose storey count lies outside 1 to
    // kMaxStoreys is damaged: it keeps the storeys its rooms stand on, and
    // the log names it.
    void PopulateHouseRecordList();
    int GetHouseRecordCount() const { return int(m_HouseRecords.size()); }
    // The record at `index` of "houses"; null outside the list.
    HouseRecordPointer GetHouseRecordAt(int index) const
    {
        return index >= 0 && index < GetHouseRecordCount() ? m_HouseRecords[size_t(index)] : nullptr;
    }
    // The first record with the house id, or null.
    HouseRecordPointer GetHouseRecord(const Symbol& houseId) const;
    // The first record whose building on the town map is `type`, or null.
    HouseRecordPointer GetHouseRecordWithTownObjectType(const Symbol& type) const;
    // A new id: a record on `house` itself, appended to the list and to
    // "houses". A known id: its record takes over a copy of `house`, keeping
    // its id, building and surname. `house` belongs to this save's database.
    void ModifyOrCreateHouseRecord(const Symbol& houseId, const serialization::Object& house);
    // The record of `houseId` takes over a copy of `house` with the network
    // id; an unknown id changes nothing (logged).
    void ReplaceHouseRecord(const Symbol& houseId, const serialization::Object& house, const CString& networkId);
    // Gives a house object made by a migration its id, its building and
    // empty rooms ("Room2" rooms in a new "extra" when the save declares that
    // struct, else "Room" rooms on the house).
    void SetupNewHouseRecord(serialization::Object house, const Symbol& houseId, const Symbol& townObjectType);
    // Developer tool: writes the houses of this save over the house
    // templates of the same ids (18 by 18 and 36 by 18 lots).
    void PushHouseTemplates();
    // The largest highest price of the type's objects over the houses on the
    // town map; 0 when none.
    int GetHighestPricedObject(const Symbol& objectType) const;
    // Whether a house on the town map holds an object of the type (or a type
    // derived from it); community lots are passed over when asked.
    bool SomeoneOwnsObject(const Symbol& objectType, bool skipCommunityLots) const;

private:
    const std::shared_ptr<serialization::Database>& m_Database;
    // One record per element of "houses", in the same order.
    std::vector<HouseRecordPointer> m_HouseRecords;
};

} // namespace qf::app
