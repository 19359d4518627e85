// The values of a loaded save checked once against the ranges and rules the
// game keeps them by: the player's currencies, the Zebs' needs, relationship
// levels and places, and the save ids of the placed objects. A value outside
// its rule is put right and its record named in one log line, so that damage
// is neither saved back unseen nor met again every frame.
#include "savegame/SaveGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/FieldPlaces.h"
#include "worldgrid/GroundLayer.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qf::app {

namespace {

// One log line for one record: the record's name, then every value put
// right in it; nothing when none was.
class LoadCheckLine {
public:
    explicit LoadCheckLine(std::string record) : m_Record(std::move(record)) {}
    LoadCheckLine(const LoadCheckLine&) = delete;
    LoadCheckLine& operator=(const LoadCheckLine&) = delete;
    ~LoadCheckLine()
    {
        if (m_Count > 0)
            log::warn.GetStream() << "SaveGame: " << m_Record << ": " << m_Text << "\n";
    }

    template <typename Held, typename Kept>
    void Add(const std::string& what, const Held& held, const Kept& kept)
    {
        std::ostringstream part;
        part << what << " " << held << " kept as " << kept;
        AddText(part.str());
    }
    void AddText(const std::string& text)
    {
        if (m_Count++ > 0)
            m_Text += "; ";
        m_Text += text;
    }

private:
    std::string m_Record;
    // A plain text: nearly every record checked has nothing put right, and
    // a stream for each would cost more than the check.
    std::string m_Text;
    int m_Count = 0;
};

std::string LoadCheckTile(const Tile& tile)
{
    std::ostringstream text;
    text << "(" << tile.m_X << ", " << tile.m_Z << ", " << tile.m_Floor << ")";
    return text.str();
}

// Whether the tile lies on the ground the world lays out for the lot and on
// one of the house's storeys.
bool LoadCheckOnLot(const HouseRecord& house, const Tile& tile)
{
    const int64_t half = LotGroundTiles(house.GetLotWidth(), house.GetLotHeight(),
                                                  !house.GetMeshName().empty()) / 2;
    return tile.m_X >= -half && tile.m_X < half && tile.m_Z >= -half && tile.m_Z < half && tile.m_Floor >= 0 &&
           tile.m_Floor < house.GetFloors();
}

// The first start marker of the house for a Zeb whose home it is or is not:
// its own kind first, then the other; an empty record when it has neither.
ObjectRecord LoadCheckStartMarker(const HouseRecord& house, bool home)
{
    const Symbol atHome("OBJECT_STARTPOS_ATHOME");
    const Symbol visitor("OBJECT_STARTPOS_VISITOR");
    const Symbol order[] = {home ? atHome : visitor, home ? visitor : atHome};
    for (const Symbol& type : order) {
        const int count = house.GetObjectCount();
        for (int index = 0; index < count; ++index) {
            ObjectRecord object = house.GetObject(index);
            if (object.GetType() == type || object.IsType(type))
                return object;
        }
    }
    return ObjectRecord();
}

// The player's currencies and experience, held to the adjusters' limits.
void LoadCheckProgress(SaveGameProgress& progress)
{
    LoadCheckLine line("the player's progress");
    progress.RepairLoadedValues([&line](const char* what, int held, int kept) { line.Add(what, held, kept); });
}

// The houses by id, each id read once for the whole check rather than once
// for every Zeb that asks: the first house of an id answers, as the save's
// own search finds it. The checks change no house's id.
class LoadCheckHouseIds {
public:
    explicit LoadCheckHouseIds(const SaveGameHouses& houses)
    {
        const int count = houses.GetHouseRecordCount();
        m_Houses.reserve(size_t(count));
        for (int h = 0; h < count; ++h)
            if (SaveGame::HouseRecordPointer house = houses.GetHouseRecordAt(h))
                m_Houses.emplace_back(house->GetID(), std::move(house));
    }

    SaveGame::HouseRecordPointer Find(const Symbol& id) const
    {
        for (const auto& [houseId, house] : m_Houses)
            if (houseId == id)
                return house;
        return nullptr;
    }

private:
    std::vector<std::pair<Symbol, SaveGame::HouseRecordPointer>> m_Houses;
};

// One Zeb's needs, relationship levels and place.
void LoadCheckZeb(const LoadCheckHouseIds& houses, ZebRecord& record)
{
    LoadCheckLine line(std::string("Zeb ") + record.GetID().c_str());
    record.GetMotiveKeeper().RepairLevels([&line](const Symbol& motive, float held, float kept) {
        line.Add(std::string("need ") + motive.c_str(), held, kept);
    });
    const int relationships = record.GetRelationshipCount();
    for (int index = 0; index < relationships; ++index) {
        ZebRelationship relationship = record.GetRelationshipAtIndex(index);
        const Symbol target = relationship.GetTarget();
        relationship.RepairLevels([&line, &target](const char* level, float held, float kept) {
            line.Add(std::string(level) + " with " + target.c_str(), held, kept);
        });
    }

    // A Zeb restored off its lot goes to the lot's start marker; without one
    // the scene places it by its own rules, as a Zeb without a saved state.
    // Only a saved state that the scene restores puts it anywhere.
    const SaveGame::HouseRecordPointer house = houses.Find(record.GetMapLocation());
    const serialization::Object placed = record.GetObjectRecordObject();
    if (!house || !placed.IsValid() || !record.IsPersistentStateValid())
        return;
    ObjectRecord position(placed);
    const Tile tile = position.GetPosition();
    if (LoadCheckOnLot(*house, tile))
        return;
    const ObjectRecord marker = LoadCheckStartMarker(*house, record.GetHome() == house->GetID());
    const std::string where = "tile " + LoadCheckTile(tile) + " off its lot " + house->GetID().c_str();
    if (marker.IsValid() && LoadCheckOnLot(*house, marker.GetPosition())) {
        position.SetPosition(marker.GetPosition());
        position.SetFacing(marker.GetFacing());
        line.AddText(where + " moved to the lot's start position " + LoadCheckTile(marker.GetPosition()));
        return;
    }
    if (serialization::Object state = record.GetZebPersistence(); state.IsValid())
        state.Set("valid", false);
    line.AddText(where + ", which has no start position: the lot places it anew");
}

// A holder of a save id: a placed object of a house, or a Zeb, with the id
// it was loaded with. A house's object is kept by its index alone (its
// handle is made only when its id is put right), anything else by handle.
struct LoadCheckHolder {
    serialization::Object m_Object;
    int m_Reference;
    int32_t m_SaveId;
    const HouseRecord* m_House;
    const ZebRecord* m_Zeb;

    serialization::Object GetObject(serialization::Database& database) const
    {
        return m_Reference >= 0 ? database.GetObject(m_Reference) : m_Object;
    }

    std::string Name(const ObjectRecord& record) const
    {
        if (m_Zeb)
            return std::string("Zeb ") + m_Zeb->GetID().c_str();
        return std::string("object ") + record.GetType().c_str() + " at " + LoadCheckTile(record.GetPosition()) +
               " of house " + (m_House ? m_House->GetID().c_str() : "");
    }
};

// The objects of a house's list, in list order. A list of references (what
// the game writes) is read in one run, each element's object index taken
// straight from its storage and handed on alone; any other list goes
// element by element, each handed on as its handle (with index -1).
template <class Take>
void LoadCheckListedObjects(const serialization::Array& objects, Take&& take)
{
    int count = 0;
    const uint8_t* elements = objects.GetElementType().m_Type == serialization::TYPE_OBJECT
                                  ? objects.GetElements(count)
                                  : nullptr;
    const size_t stride = size_t(objects.GetStride());
    if (!elements || stride < sizeof(int32_t)) {
        const int size = objects.Size();
        for (int index = 0; index < size; ++index)
            take(objects.GetObject(index), -1);
        return;
    }
    // Reading writes nothing, so the run stays where it is.
    for (int index = 0; index < count; ++index) {
        int32_t objectIndex = 0;
        std::memcpy(&objectIndex, elements + size_t(index) * stride, sizeof(objectIndex));
        take(serialization::Object(), objectIndex);
    }
}

// Whether any id above 0 occurs twice. Ids are handed out from one counter,
// so they lie close together: a table of flags over them answers in one
// pass; ids spread much wider than their number are sorted instead.
bool LoadCheckAnyIdTwice(const std::vector<LoadCheckHolder>& holders, int32_t highest)
{
    const size_t spread = 8 * holders.size() + 1024;
    if (highest > 0 && size_t(highest) < spread) {
        std::vector<uint8_t> held(size_t(highest) + 1, 0);
        for (const LoadCheckHolder& holder : holders) {
            if (holder.m_SaveId <= 0)
                continue;
            uint8_t& flag = held[size_t(holder.m_SaveId)];
            if (flag)
                return true;
            flag = 1;
        }
        return false;
    }
    std::vector<int32_t> ids;
    ids.reserve(holders.size());
    for (const LoadCheckHolder& holder : holders)
        if (holder.m_SaveId > 0)
            ids.push_back(holder.m_SaveId);
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
}

// Save ids are never shared: the first holder, in save order (the houses'
// objects, then the Zebs), keeps an id, and each later one gets a fresh id
// past every id in use. Each id is read once, straight from its record (each
// house's object list read in one run, the field found once per struct): a
// record is taken up as an ObjectRecord only when its id is put right, and
// the holders are walked one by one only when two of them hold the same id.
void LoadCheckSaveIds(SaveGame& save)
{
    serialization::Database& database = save.GetDatabase();
    serialization::FieldPlaces places({"sid"});
    auto loadedId = [&places](const serialization::Object& object) {
        int32_t id = 0;
        places.Read(object, 0, &id);
        return id;
    };
    std::vector<LoadCheckHolder> holders;
    const SaveGameHouses& houses = save.GetHouses();
    for (int h = 0; h < houses.GetHouseRecordCount(); ++h) {
        const SaveGame::HouseRecordPointer house = houses.GetHouseRecordAt(h);
        if (!house)
            continue;
        const serialization::Array objects = house->GetRecordObject().GetArray("objects");
        const HouseRecord* record = house.get();
        LoadCheckListedObjects(objects, [&](const serialization::Object& object, int reference) {
            int32_t id = 0;
            if (reference >= 0)
                places.ReadOf(database, reference, 0, &id);
            else
                id = loadedId(object);
            holders.push_back({object, reference, id, record, nullptr});
        });
    }
    for (const SaveGame::ZebRecordPointer& record : save.GetZebRecords())
        if (const serialization::Object object = record->GetObjectRecordObject(); object.IsValid())
            holders.push_back({object, -1, loadedId(object), nullptr, record.get()});

    int32_t highest = 0;
    for (const LoadCheckHolder& holder : holders)
        highest = std::max(highest, holder.m_SaveId);
    serialization::Object root = save.GetRoot();
    const int32_t next = root.Get<int32_t>("next_object_sid", 1);
    if (next <= highest && highest < ObjectRecord::kLastSaveID) {
        LoadCheckLine line("the placed objects' save ids");
        line.Add("next id, not above the highest in use,", next, highest + 1);
        root.Set<int32_t>("next_object_sid", highest + 1);
    }

    // Ids held by no two holders leave nothing to put right.
    if (!LoadCheckAnyIdTwice(holders, highest))
        return;

    std::unordered_set<int32_t> taken;
    std::unordered_set<int> seen;
    for (LoadCheckHolder& holder : holders) {
        const int32_t id = holder.m_SaveId;
        // One object listed twice is one holder.
        const serialization::Object held = holder.GetObject(database);
        if (id <= 0 || !seen.insert(held.GetObjectIndex()).second)
            continue;
        if (taken.insert(id).second)
            continue;
        // A counter that could not be moved past the ids in use may hand out
        // one of them: each try uses up a number, so the tries end.
        ObjectRecord record(held);
        serialization::Object object = record.GetRecordObject();
        int32_t fresh = 0;
        do {
            object.Set<int32_t>("sid", 0);
            fresh = record.GetSaveID();
        } while (fresh != 0 && taken.count(fresh) != 0);
        LoadCheckLine line(holder.Name(record));
        line.Add("save id, held by an earlier one too,", id,
                 fresh == 0 ? std::string("none (no id is left)") : std::to_string(fresh));
        taken.insert(fresh);
    }
}

} // namespace

void SaveGame::CheckLoadedValues()
{
    LoadCheckProgress(m_Progress);
    const LoadCheckHouseIds houses(m_Houses);
    for (const ZebRecordPointer& record : m_ZebRecords)
        LoadCheckZeb(houses, *record);
    LoadCheckSaveIds(*this);
}

} // namespace qf::app
