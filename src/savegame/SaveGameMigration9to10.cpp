// The migration steps that bring a save of version 9 or 10 to version 11:
// the parallel goal data and the lake's ducks; the swimming centre, repaired
// Zeb state, event outfits, houses as "House2", the build-mode lock from the
// current goal and the vomit puddles removed.
#include "savegame/SaveGameMigration.h"

#include "savegame/SaveGame.h"

#include "savegame/HouseRecord.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveRecordFields.h"
#include "definitions/ActionFactory.h"
#include "game/IGameApplication.h"
#include "goals/Goal.h"
#include "savegame/GoalFactory.h"
#include "maz/MAZDescription.h"
#include "maz/MAZEditor.h"
#include "maz/MAZModelFactory.h"
#include "qf/serialization/FieldPlaces.h"
#include "symbols/SymbolConstants.h"
#include "worldgrid/Tile.h"

#include <array>

namespace qf::app {

namespace {

using MigrationField = SaveRecordField;

// The fields a "House2" record takes over from a "House", in order.
constexpr std::array<MigrationField, 27> kMigrationHouseFields = { {
    { "houseid", MigrationField::kSymbol },
    { "town_object_type", MigrationField::kSymbol },
    { "town_visual_node", MigrationField::kSymbol },
    { "town_x", MigrationField::kInt32 },
    { "town_z", MigrationField::kInt32 },
    { "town_rot", MigrationField::kInt32 },
    { "generate_count", MigrationField::kInt32 },
    { "wall", MigrationField::kSymbol },
    { "roof", MigrationField::kSymbol },
    { "mesh", MigrationField::kNarrowText },
    { "skydome", MigrationField::kNarrowText },
    { "animation", MigrationField::kNarrowText },
    { "satisfiable_needs", MigrationField::kInt32 },
    { "car", MigrationField::kSymbol },
    { "pet", MigrationField::kSymbol },
    { "community_lot", MigrationField::kBool },
    { "background_colour", MigrationField::kInt32 },
    { "surname", MigrationField::kWideText },
    { "surname_symbol", MigrationField::kSymbol },
    { "network_id", MigrationField::kNarrowText },
    { "build_cost", MigrationField::kInt32 },
    { "town_value", MigrationField::kInt32 },
    { "description", MigrationField::kSymbol },
    { "thumbnail", MigrationField::kNarrowText },
    { "rooms", MigrationField::kReference },
    { "objects", MigrationField::kReference },
    { "unwalkable_areas", MigrationField::kReference },
} };

// Root fields of the build-mode lock that the current goal replaces.
constexpr const char* kMigrationBuildModeLockFields[] = {
    "build_mode_lock_tab", "build_mode_lock_force_quit", "build_mode_pulse_tabs", "build_mode_lock_categories",
    "build_mode_lock_object_types",
};

// Absolute tiles: the version 9 step sets them whatever position the save holds, so a duck or
// feeding spot moved elsewhere in the lake ends here too.
constexpr Tile kMigrationLakeDucksTile { -6, -2, 0 };
constexpr Tile kMigrationLakeFeedingSpotTile { -7, 2, 0 };

// An array of objects of the struct, or of plain object references when the
// save does not declare it.
serialization::Array MigrationStructArray(serialization::Database& database, const char* structName, int count)
{
    // UpgradeFromVersion9 asks for 1 "Goal" and 0 "GoalOrder", so the parallel list starts with
    // one blank slot and its order starts empty.
    const serialization::Struct definition = database.GetStruct(structName);
    return definition.IsValid() ? database.CreateArray(definition, count)
                                : database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
}

// The first goal of the main goals: slot 0, else the head of the order.
Symbol MigrationCurrentMainGoal(const serialization::Object& root)
{
    const serialization::Object goals = root.GetObject("goal_data");
    const serialization::Object slot = goals.GetArray("goal_list").GetObject(0);
    const Symbol current = slot.GetSymbol("goalid");
    // A symbol that converts to 0 counts as unset. With a blank slot and GOAL_TUTE_USE_TOILET at
    // the head of the order, the order decides; with both blank the caller gets the unset symbol
    // and has to cope with it.
    if (int(current) != 0)
        return current;
    return goals.GetArray("goal_order").GetObject(0).GetSymbol("goalid");
}

// Derives two looks from the stored "maz_description" and puts them beside it in "event_extra".
// The factory may be null: the naked look is then a default description and the selectable outfit
// a full copy of the stored look, so both fields exist either way.
void MigrationBuildEventOutfits(serialization::Object zeb, const MAZModelFactory* factory)
{
    serialization::Object events = zeb.GetOrCreateObject("event_extra");
    const serialization::Object main = events.GetOrCreateObject("maz_description");
    MAZDescription look;
    MAZDescription::Deserialize(look, main, -1);
    MAZDescription naked;
    MAZDescription selectable = look;
    if (factory) {
        MAZEditor editor(*factory);
        editor.SetMAZDescription(look, 0);
        // The base appearance is created before the description is read back, because both the
        // base model for the outfit lookup and the selectable outfit come from the editor and not
        // from the look as stored.
        editor.CreateBaseAppearance();
        naked = factory->GetOutfit(editor.GetMAZDescription().GetBaseModel(), Symbol("naked"));
        selectable = editor.GetMAZDescription(MAZDescription::UserSelectableOutfit);
    }
    serialization::Object nakedObject = events.GetOrCreateObject("maz_description_naked");
    MAZDescription::Serialize(naked, nakedObject);
    events.Set("maz_description_naked", nakedObject);
    serialization::Object selectableObject = events.GetOrCreateObject("maz_user_selectable_outfit");
    MAZDescription::Serialize(selectable, selectableObject);
    events.Set("maz_user_selectable_outfit", selectableObject);
}

} // namespace

// Replaces the parallel goal data and moves the lake's objects, then leaves the save at version
// 10, which is what lets UpgradeFromVersion10 run next.
void SaveGameMigration::UpgradeFromVersion9()
{
    // This has to come before any change: on a newer save the code below would replace the
    // parallel goals with blank ones.
    if (!IsMigrationStepDue(9))
        return;
    AddGoalsFromVersion(9);
    AddAchievementsFromVersion(9);

    serialization::Database& database = Database();
    serialization::Object root = Root();
    // A new object is stored instead of changing an existing one, so nothing of earlier parallel
    // goal data is merged in. The arrays set after it is attached still reach the save through the
    // same handle.
    serialization::Object parallel = database.CreateObject();
    root.Set("parallel_goal_data", parallel);
    parallel.Set("goal_list", MigrationStructArray(database, "Goal", 1));
    parallel.Set("goal_order", MigrationStructArray(database, "GoalOrder", 0));

    const Symbol feedingSpot("OBJECT_DUCK_FEEDING_SPOT");
    const serialization::Array houses = root.GetArray("houses");
    for (int i = 0; i < houses.Size(); ++i) {
        const HouseRecord house(houses.GetObject(i));
        // Ducks in other houses keep their place, since the two tiles only make sense in the lake.
        if (house.GetID() != SYMBOL_LAKE)
            continue;
        for (int k = 0; k < house.GetObjectCount(); ++k) {
            // The record is a handle on the stored object, so setting its position changes the
            // save without writing the record back into the house.
            ObjectRecord object = house.GetObject(k);
            const Symbol type = object.GetType();
            if (type == SYMBOL_OBJECT_DUCKS)
                object.SetPosition(kMigrationLakeDucksTile);
            else if (type == feedingSpot)
                object.SetPosition(kMigrationLakeFeedingSpotTile);
        }
    }
    // The argument is the version being left: passing 9 stores 10. It comes last, so the save
    // counts as upgraded only after all changes are made.
    StoreMigrationStepVersion(9);
}

// Repairs the Zebs, rebuilds the houses, then derives the tutorial lock and clears the puddles.
// The puddle loop walks the rebuilt house array, so it must stay after the rebuild.
void SaveGameMigration::UpgradeFromVersion10()
{
    if (!IsMigrationStepDue(10))
        return;
    AddGoalsFromVersion(10);
    AddAchievementsFromVersion(10);
    m_Save.AddTownmapBuilding(SYMBOL_OBJECT_MM_SWIMMINGCENTER, false);

    serialization::Database& database = Database();
    serialization::Object root = Root();
    IGameApplication* application = GetApplication();
    const MAZModelFactory* factory = application ? application->GetMAZModelFactory() : nullptr;
    const Symbol santa("ZEB_SANTA");
    const serialization::Array zebs = root.GetArray("zebs");
    for (int i = 0; i < zebs.Size(); ++i) {
        serialization::Object zeb = zebs.GetObject(i);
        if (!zeb.IsValid())
            continue;
        // The event object is created if absent, so the flag is stored even for a Santa without
        // event data. MigrationBuildEventOutfits later adds its looks to the same object.
        if (zeb.GetSymbol("zebid") == santa)
            zeb.GetOrCreateObject("event_extra").Set("dead", true);
        serialization::Object persistence = zeb.GetObject("zeb_persistence");
        const serialization::Array queue = persistence.GetArray("action_queue");
        for (int k = 0; k < queue.Size(); ++k) {
            const Symbol action = queue.GetObject(k).GetSymbol("actionID");
            // A drink order waits on a bartender that is not restored with it.
            if (action == SYMBOL_ACTION_CLUB_ORDERDRINK || action == SYMBOL_ACTION_BARTENDER_MAKEDRINK) {
                // One drink action invalidates the Zeb's whole persisted state, not just that
                // queue entry, so a further match could change nothing and the search stops.
                persistence.Set("valid", false);
                break;
            }
        }
        MigrationBuildEventOutfits(zeb, factory);
    }

    // Without an action factory or its database the save simply keeps the declarations it has.
    if (const ActionFactory* actions = ActionFactory::GetInstance())
        if (const std::shared_ptr<serialization::Database> declarations = actions->GetDatabase())
            database.CloneDeclarations(*declarations);

    const serialization::Struct house2 = ExtendSaveStruct("House");
    const serialization::Array oldHouses = root.GetArray("houses");
    // The new array has the old length and is filled by index, so every house keeps its position.
    // The old array stays readable until the root is pointed at the new one.
    serialization::Array houses =
        database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), oldHouses.Size());
    for (int i = 0; i < oldHouses.Size(); ++i) {
        serialization::Object house = MakeExtendedRecord(house2);
        // The reference fields "rooms", "objects" and "unwalkable_areas" are shared with the old
        // record, not cloned. Removing a puddle below therefore changes the same array the old
        // record refers to.
        CopySaveRecordFields(oldHouses.GetObject(i), house, kMigrationHouseFields);
        houses.Set(i, house);
    }
    root.Set("houses", houses);

    Symbol target = MigrationCurrentMainGoal(root);
    // These goals map to the tutorial whose help event stands in for them. With GOAL_TUTE_ADD_ZEB
    // current, the target becomes the stereo goal and its start event is stored as the lock.
    if (target == SYMBOL_GOAL_TUTE_USE_TOILET || target == Symbol("GOAL_WASHHANDSINSINK"))
        target = SYMBOL_GOAL_TUTE_BUY_TOILET;
    else if (target == SYMBOL_GOAL_TUTE_ADD_ZEB)
        target = SYMBOL_GOAL_TUTE_BUY_STEREO;
    const GoalFactory* goals = GoalFactory::GetInstance();
    const Goal* goal = goals ? goals->GetGoal(target) : nullptr;
    // An undefined goal or one without the tutorial flag leaves the help event field untouched,
    // while the old lock fields below are removed in every case.
    if (goal && goal->HasFlags(GoalFactory::Tutorial))
        root.Set("build_mode_lock_help_event", goal->m_HelpEventStart);
    for (const char* name : kMigrationBuildModeLockFields)
        root.Unset(name);

    serialization::FieldPlaces types({"type"});
    std::vector<Symbol> placedTypes;
    for (int i = 0; i < houses.Size(); ++i) {
        serialization::Array objects = houses.GetObject(i).GetArray("objects");
        // Removing from the end down leaves the earlier elements, and so
        // their types, where they were read.
        ReadPlacedObjectTypes(types, objects, placedTypes);
        // The size is cast to int before subtracting, so an empty house starts at -1 and skips the
        // loop. With puddles at 1 and 2, index 2 goes first and index 1 still names the other one.
        for (int k = int(placedTypes.size()) - 1; k >= 0; --k)
            if (placedTypes[size_t(k)] == SYMBOL_OBJECT_EFFECT_VOMITPUDDLE)
                objects.RemoveAtIndex(k);
    }
    StoreMigrationStepVersion(10);
}

} // namespace qf::app
