// The migration steps that bring a save of version 11 or 12 to version 13:
// tile arguments of queued actions, repaired hobbies and outfits, the added
// buildings and houses and rooms as "Room2"; Zeb positions in tiles, the
// third currency, the renewed community lots and the last revenue update.
#include "savegame/SaveGameMigration.h"

#include "savegame/SaveGame.h"

#include "savegame/SaveRecordFields.h"
#include "savegame/SavedTile.h"
#include "savegame/ScrambleKey.h"
#include "data/HouseTemplateData.h"
#include "maz/MAZDescription.h"
#include "maz/MAZEditor_Simplified.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/Tile.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qf::app {

namespace {

// The fields a "Room2" record takes over from a "Room", in order.
constexpr std::array<SaveRecordField, 8> kMigrationRoomFields = { {
    { "x", SaveRecordField::kInt32 },
    { "y", SaveRecordField::kInt32 },
    { "width", SaveRecordField::kInt32 },
    { "height", SaveRecordField::kInt32 },
    { "floor", SaveRecordField::kSymbol },
    { "wall", SaveRecordField::kSymbol },
    { "create_geometry", SaveRecordField::kBool },
    { "mesh_walls", SaveRecordField::kReference },
} };

// A town-map building the version adds, with the house that stands on it
// (null for none).
struct MigrationAddedBuilding {
    const char* m_BuildingId;
    const char* m_HouseId;
};
// The rows are walked twice, first for the buildings and then for the houses, which are appended
// in this order. The first two rows have no house, so nine buildings are added but only seven
// house records.
constexpr MigrationAddedBuilding kMigrationAddedBuildings[] = {
    { "OBJECT_MM_REALESTATE", nullptr },
    { "OBJECT_MM_MOVIESTUDIO", nullptr },
    { "OBJECT_MM_BRC_NPC_HOUSE_16", "HOUSE_BRC_NPC_HOUSE_16" },
    { "OBJECT_MM_BRC_NPC_HOUSE_17", "HOUSE_BRC_NPC_HOUSE_17" },
    { "OBJECT_MM_BRC_NPC_HOUSE_18", "HOUSE_BRC_NPC_HOUSE_18" },
    { "OBJECT_MM_BRC_NPC_HOUSE_19", "HOUSE_BRC_NPC_HOUSE_19" },
    { "OBJECT_MM_BRC_NPC_HOUSE_20", "HOUSE_BRC_NPC_HOUSE_20" },
    { "OBJECT_MM_BRC_NPC_HOUSE_21", "HOUSE_BRC_NPC_HOUSE_21" },
    { "OBJECT_MM_BRC_NPC_HOUSE_22", "HOUSE_BRC_NPC_HOUSE_22" },
};

// World coordinates of queued actions are 16.16 fixed point.
constexpr float kMigrationFixedPointOne = 65536.0f;
// The settings the outfit repair builds its editor with.
constexpr int kMigrationOutfitEditorSettings = 2;

// Takes "arg2" and "arg3" of every queued action as a world x and z and stores the tile they fall
// on in the action's "extra". The two arguments themselves stay as they were.
void MigrationQueueTiles(const serialization::Object& persistence)
{
    const serialization::Array queue = persistence.GetArray("action_queue");
    for (int k = 0; k < queue.Size(); ++k) {
        serialization::Object action = queue.GetObject(k);
        const int32_t x = action.Get<int32_t>("arg2", 0);
        const int32_t z = action.Get<int32_t>("arg3", 0);
        serialization::Object extra = action.GetOrCreateObject("extra");
        // An "arg2" of 98304 is 1.5 in world units and an "arg3" of 131072 is 2.0. The two
        // arguments give no height, so the tile is looked up at height 0.
        const Tile tile = WorldToTile(float(x) / kMigrationFixedPointOne, 0.0f,
                                                float(z) / kMigrationFixedPointOne);
        WriteSavedTile(extra, "argTile", tile);
        // The index keeps the raw integer, not the scaled coordinate: "arg2" when it is not 0,
        // otherwise "arg3". With 0 and 7 it becomes 7, with both 0 it is 0.
        extra.Set<int32_t>("argIndex", x != 0 ? x : z);
    }
}

// Puts a Zeb whose current hobby is the transition back to the hobby named by "from" in the
// transition's own record. Any other current hobby is kept, though "career_extra" is made if
// absent.
void MigrationLeaveHobbyTransition(serialization::Object zeb)
{
    serialization::Object career = zeb.GetOrCreateObject("career_extra");
    const Symbol transition("HOBBY_TRANSITION");
    if (career.GetSymbol("current_hobby") != transition)
        return;
    // Stays the empty symbol when no hobby record has the transition's id; "current_hobby" is then
    // cleared rather than left in transition.
    Symbol from;
    const serialization::Array hobbies = career.GetArray("hobbies");
    for (int k = 0; k < hobbies.Size(); ++k) {
        const serialization::Object hobby = hobbies.GetObject(k);
        if (hobby.GetSymbol("hobbyid") == transition) {
            from = hobby.GetSymbol("from");
            break;
        }
    }
    career.Set("current_hobby", from);
}

// Two separate repairs on the looks in the event data, both drawing on one editor built from the
// main look. Bunny hair gets the hair colour of the bunny outfit, and a blank naked look is
// replaced by the naked outfit.
void MigrationRepairEventOutfits(serialization::Object zeb)
{
    serialization::Object events = zeb.GetOrCreateObject("event_extra");
    serialization::Object nakedObject = events.GetOrCreateObject("maz_description_naked");
    serialization::Object mainObject = events.GetOrCreateObject("maz_description");
    MAZDescription look;
    MAZDescription::Deserialize(look, mainObject, -1);
    const MAZEditor_Simplified editor(look, kMigrationOutfitEditorSettings);
    if (look.m_Hair == Symbol("bunny")) {
        look.m_HairColor = editor.GetOutfitDescription(Symbol("bunny")).m_HairColor;
        MAZDescription::Serialize(look, mainObject);
    }
    MAZDescription naked;
    MAZDescription::Deserialize(naked, nakedObject, -1);
    MAZDescription blank;
    // Age and sex are copied over so that they cannot make the two differ: a naked look with only
    // those set still counts as blank, while a difference in any other compared field keeps it.
    blank.m_Age = naked.m_Age;
    blank.m_Sex = naked.m_Sex;
    if (naked == blank) {
        MAZDescription::Serialize(editor.GetOutfitDescription(Symbol("naked")), nakedObject);
        events.Set("maz_description_naked", nakedObject);
    }
}

} // namespace

// Must not run twice on the same houses: a second run would read the emptied "rooms" and put an
// empty array over the rooms already in "extra". The caller therefore checks first that no "Room2"
// is declared.
void SaveGameMigration::MoveRoomsIntoExtra(const serialization::Array& houses)
{
    serialization::Database& database = Database();
    const serialization::Struct room2 = ExtendSaveStruct("Room");
    for (int i = 0; i < houses.Size(); ++i) {
        serialization::Object house = houses.GetObject(i);
        if (!house.IsValid())
            continue;
        serialization::Array rooms = house.GetArray("rooms");
        // The element type has to match what MakeExtendedRecord returns: "Room2" records when the
        // struct could be extended, free-form objects otherwise.
        serialization::Array moved = room2.IsValid()
                                         ? database.CreateArray(room2, rooms.Size())
                                         : database.CreateArray(
                                               serialization::FieldType(serialization::TYPE_OBJECT, 0), rooms.Size());
        for (int m = 0; m < rooms.Size(); ++m) {
            serialization::Object room = MakeExtendedRecord(room2);
            CopySaveRecordFields(rooms.GetObject(m), room, kMigrationRoomFields);
            moved.Set(m, room);
        }
        house.GetOrCreateObject("extra").Set("rooms", moved);
        rooms.Resize(0);
    }
}

// The new houses are appended before the rooms are moved, so that one pass over "houses" covers
// old and new ones. The version is stored last; from then on the check at the top turns the step
// away.
void SaveGameMigration::UpgradeFromVersion11()
{
    if (!IsMigrationStepDue(11))
        return;
    AddGoalsFromVersion(11);
    AddAchievementsFromVersion(11);

    serialization::Database& database = Database();
    serialization::Object root = Root();
    const serialization::Array zebs = root.GetArray("zebs");
    for (int i = 0; i < zebs.Size(); ++i) {
        serialization::Object zeb = zebs.GetObject(i);
        const serialization::Object persistence = zeb.GetObject("zeb_persistence");
        // A Zeb without valid persistence is passed over for all three repairs, also for the hobby
        // and the outfits, which do not read that record.
        if (!persistence.IsValid() || !persistence.Get<bool>("valid", false))
            continue;
        MigrationQueueTiles(persistence);
        MigrationLeaveHobbyTransition(zeb);
        MigrationRepairEventOutfits(zeb);
    }

    for (const MigrationAddedBuilding& building : kMigrationAddedBuildings)
        m_Save.AddTownmapBuilding(Symbol(building.m_BuildingId), false);

    serialization::Array houses = root.GetOrCreateArray(
        "houses", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
    const serialization::Struct house2 = database.GetStruct("House2");
    for (const MigrationAddedBuilding& building : kMigrationAddedBuildings) {
        if (!building.m_HouseId)
            continue;
        const int index = houses.Size();
        houses.Resize(index + 1);
        serialization::Object house = houses.GetObject(index);
        if (!house.IsValid()) {
            // An array of references grows by empty references: the house is made here.
            house = house2.IsValid() ? database.CreateObject(house2) : database.CreateObject();
            houses.Set(index, house);
        }
        m_Save.SetupNewHouseRecord(house, Symbol(building.m_HouseId), Symbol(building.m_BuildingId));
    }

    if (!database.GetStruct("Room2").IsValid())
        MoveRoomsIntoExtra(houses);
    StoreMigrationStepVersion(11);
}

// The positions are converted in place, so a second run would take tile numbers for world
// coordinates. The version check at the top and the version stored at the end prevent that.
void SaveGameMigration::UpgradeFromVersion12()
{
    if (!IsMigrationStepDue(12))
        return;
    AddGoalsFromVersion(12);
    AddAchievementsFromVersion(12);

    serialization::Object root = Root();
    const serialization::Array zebs = root.GetArray("zebs");
    for (int i = 0; i < zebs.Size(); ++i) {
        const serialization::Object zeb = zebs.GetObject(i);
        serialization::Object record = zeb.GetObject("object_record");
        if (!record.IsValid())
            continue;
        const float x = float(record.Get<int32_t>("x", 0));
        // The record's "y" is the world z. The height comes from the persistence record instead,
        // whether or not that is marked valid, and is 0 when it has no "position_y".
        const float z = float(record.Get<int32_t>("y", 0));
        const float height = zeb.GetObject("zeb_persistence").Get<float>("position_y", 0.0f);
        const Tile tile = WorldToTile(x, height, z);
        record.Set<int32_t>("x", tile.m_X);
        record.Set<int32_t>("y", tile.m_Z);
        record.GetOrCreateObject("state").Set<int32_t>("floor", tile.m_Floor);
    }

    // The key of the synchronization value stored now, not of the one Init
    // reads later: the two are the same database value.
    serialization::Object player = Root().GetOrCreateObject(SaveGame::kPlayerDataName);
    WriteScrambledValue(player, "currency3", 0, uint32_t(root.Get<int32_t>("synchronization", 0)));

    UpgradeCommunityLot(Symbol("COMMUNITYCENTER"));
    UpgradeCommunityLot(Symbol("SWIMMINGCENTER"));

    // The newest "last_update" of all building unlocks: 100, 250 and 180 give 250, and a save
    // without unlocks gets 0.
    int64_t lastUpdate = 0;
    const serialization::Array unlocks = root.GetArray("buildingunlocks");
    for (int i = 0; i < unlocks.Size(); ++i)
        lastUpdate = std::max(lastUpdate, unlocks.GetObject(i).Get<int64_t>("last_update", 0));
    player.Set<int64_t>("last_revenue_update", lastUpdate);
    StoreMigrationStepVersion(12);
}

// The Zebs are marked before the house is looked for, so their persistence becomes invalid even
// when the save has no house of that id.
void SaveGameMigration::UpgradeCommunityLot(const Symbol& houseId)
{
    const HouseTemplateData* templates = HouseTemplateData::GetInstance();
    const serialization::Object lot = templates ? templates->GetHouseObjectByID(houseId) : serialization::Object();
    if (!lot.IsValid() || !lot.Get<bool>("community_lot", false))
        return;
    serialization::Object root = Root();
    const serialization::Array zebs = root.GetArray("zebs");
    for (int i = 0; i < zebs.Size(); ++i) {
        const serialization::Object zeb = zebs.GetObject(i);
        serialization::Object persistence = zeb.GetObject("zeb_persistence");
        // A Zeb on the lot must not resume actions on furniture that is replaced.
        if (zeb.GetObject("event_extra").GetSymbol("map_location") == houseId && persistence.IsValid())
            persistence.Set("valid", false);
    }
    serialization::Array houses = root.GetArray("houses");
    for (int i = 0; i < houses.Size(); ++i) {
        if (houses.GetObject(i).GetSymbol("houseid") != houseId)
            continue;
        // The template belongs to another database, so its object is cloned into the save's own
        // rather than stored directly. BeginClone is given the source database before the object
        // is cloned.
        Database().BeginClone(*lot.GetDatabase());
        houses.Set(i, Database().CloneObject(lot));
        // Only the first house with the id is replaced; a later duplicate would stay as it is.
        return;
    }
}

} // namespace qf::app
