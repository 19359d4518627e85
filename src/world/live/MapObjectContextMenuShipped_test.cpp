// The circular menu on the shipped object types and the starter household's
// Zeb: which entries each rule leaves, with their time, experience, motive
// and lock, what a tap hands to other behaviours first, and the object's
// pet calls, mishap weights and thrown-object moves.
#include "world/live/MapObject.h"

#include "TestAppEngine.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuItem.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionServices.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "microedition/m3g/Group.h"
#include "network/MailboxController.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;

// The starter household's Zeb as the menu sees it: a placed object of its
// own answering from fields, with the save's record.
class ShippedMenuPerson : public MapObject, public test::FakeZebObject {
public:
    // The id goes to both bases, so the map object and the Zeb half answer to one name. The record
    // may be null: the tests pass the player's record for the starter Zeb and none for the other
    // Zeb or the cat.
    ShippedMenuPerson(const Symbol& id, ZebRecord* record)
        : MapObject(Symbol("OBJECT_ADULT"), id)
        , FakeZebObject(id, record)
    {
    }
    const IMapObject* GetPersonObject() const override { return this; }
    bool IsActive() const override { return true; }
    bool IsBusy() const override { return m_Busy; }
    uint32_t GetActorFlags() const override { return Action::ActorAdult; }
    // Kept apart from the shell action so a test can show a bartender who has taken the job but is
    // not yet serving: m_ShellAction set while this is still false.
    bool IsInBartendingState() const override { return m_Bartending; }
    Symbol GetCurrentShellActionID() const override { return m_ShellAction; }
    // The same cost whatever the action, so the drink entry's text can be checked: 25 fills the
    // number placeholder and the label starts with "25".
    int GetZebcoanCostForAction(const Symbol&) const override { return 25; }
    // Keeps just the action's name and drops the target. The menu test expects this list to stay
    // empty, as building a menu must not queue anything for the Zeb it is built for.
    void QueueZebAction(const Symbol& action, IMapObject*) override { m_Queued.push_back(action.c_str()); }
    // Records which object called, by pointer, so the pet test can compare it with the very object
    // it created.
    void QueueAutonomousActionFor(IMapObject* object) override { m_CalledTo.push_back(object); }

    bool m_Busy = false;
    bool m_Bartending = false;
    Symbol m_ShellAction;
    std::vector<std::string> m_Queued;
    std::vector<IMapObject*> m_CalledTo;
};

// Stands in for the placed-object scene and answers from plain fields that the tests fill. It
// holds raw pointers and owns none of the objects, so whoever puts a stack object in m_Active or
// m_Pets must take it out before that object goes.
class ShippedMenuScene : public IPlacedObjectScene {
public:
    // Registers itself as the current scene for as long as the fixture lives; the destructor
    // clears the pointer again so that nothing later reaches a destroyed scene.
    ShippedMenuScene() { SetCurrent(this); }
    ~ShippedMenuScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    // Null until SetUp assigns the fixture's world.
    ZebWorld* GetZebWorld() const override { return m_World; }
    // A fixed clock, so nothing computed from scene time varies between runs.
    int64_t GetSceneClockMs() const override { return 7000; }
    ContextMenuLayer* GetSceneContextMenuLayer() override { return &m_Layer; }
    // True for whatever Create made, because Create adds each object to m_Held. The persons built
    // on the stack are not in that list.
    bool HoldsObject(const MapObject* object) const override
    {
        return std::find(m_Held.begin(), m_Held.end(), object) != m_Held.end();
    }
    std::vector<IZebObject*> GetActiveZebObjects() const override { return m_Active; }
    // Takes the first match instead of a random one, which keeps the pet test repeatable. Returns
    // null when no pet of that type is listed, the "no cat in the scene" row.
    MapObject* FindRandomObjectByType(const Symbol& type) override
    {
        for (MapObject* object : m_Pets)
            if (object->IsType(type))
                return object;
        return nullptr;
    }
    MapObject* FindFirstObjectOfType(const Symbol& type) const override
    {
        for (MapObject* object : m_Pets)
            if (object->IsType(type))
                return object;
        return nullptr;
    }
    // Notes the request as text, for example "go to OBJECT_MM_SCHOOL_MENU", in the list the
    // mailbox also writes to.
    void GotoMapForObject(MapObject* object) override { m_Events.push_back(std::string("go to ") + object->GetType().c_str()); }

    ZebWorld* m_World = nullptr;
    ContextMenuLayer m_Layer;
    std::vector<const MapObject*> m_Held;
    std::vector<IZebObject*> m_Active;
    std::vector<MapObject*> m_Pets;
    // Shared by the scene and the mailbox, so a single comparison shows what a tap handed
    // elsewhere and in which order. Cleared before each menu case.
    std::vector<std::string> m_Events;
};

// Takes the place of the mailbox controller while the fixture lives, turning an opened mailbox
// into a line of text in the scene's event list.
class ShippedMenuMailbox final : public MailboxController {
public:
    ShippedMenuMailbox() { SetInstance(this); }
    ~ShippedMenuMailbox() { SetInstance(nullptr); }
    void OpenMailbox() override { m_Events->push_back("mailbox opened"); }
    // Must be set before OpenMailbox can run, since that call dereferences it without a check.
    // SetUp points it at the scene's list.
    std::vector<std::string>* m_Events = nullptr;
};

// Used both to look up the save's record and as the id of the person the menu is built for, so the
// two belong to the same Zeb.
constexpr const char* kPlayer = "ZEB_PLAYER_CREATED";

// Model files made here by path; every other path loads from the content.
class ShippedMenuModels : public qf::m3g::ObjectCache {
protected:
    // Compares the full path, so one made-up model is served from memory and each other request
    // falls through to the base class. The path must match the "mesh" value given to
    // OBJECT_THROWN_MENU.
    qf::m3g::Object3DVector LoadFile(const CString& path) override
    {
        if (std::string(path.c_str()) != "/published/models/thrown_menu.m3g")
            return qf::m3g::ObjectCache::LoadFile(path);
        // A thrown toy's clips, 80 ms each.
        midp::ReferenceCountedPointer<::m3g::Group> root(test::AddGroup(nullptr, "toy"));
        test::AddMesh(root.get(), nullptr, { -4, 0, -4, 4, 8, 4 }, { test::MakeAppearance() });
        auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
        // The clips lie end to end on one timeline: idle starts at 0, the two-tile throw at 80,
        // the four-tile throw at 160, the pickup at 240 and the put-down at 320.
        int start = 0;
        for (const char* name : { "ANIM_IDLE", "ANIM_THROW_2_TILES", "ANIM_THROW_4_TILES", "ANIM_ACTING_CAMERA_PICKUP",
                                  "ANIM_ACTING_CAMERA_PUTDOWN" }) {
            ::m3g::Animation clip;
            clip.m_Flags = 0;
            clip.m_Start = start;
            clip.m_Duration = 80;
            (*clips)[qf::Symbol(name)] = clip;
            start += 80;
        }
        root->SetAnimationMap(clips);
        return { midp::ReferenceCountedPointer<::m3g::Object3D>(root.get()) };
    }
};

// The shipped object types and the starter household's save, with the kinds
// and action lists the shipped data does not have yet given as types derived
// from the shipped ones; the actions are built here.
class MapObjectContextMenuShippedTest : public ::testing::Test {
public:
    // The order matters. The shipped types are loaded first, strings are refreshed once that
    // content can be read, the extra types go on top of the shipped ones, and the save is opened
    // before the record and the world's home are taken from it.
    void SetUp() override
    {
        // Remembered because one menu case turns the tweak on and it is static, so it would
        // otherwise leak into other tests.
        m_AllBuildingsOn = Tweaks::ALL_BUILDINGS_ON;
        AnimData3D::ClearCache();
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/published"));
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        BuildActions();
        AddTypesWithActions();
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        m_Engine.SetSaveGame(m_Save);
        m_Record = m_Save->GetZebRecord(Symbol(kPlayer));
        ASSERT_NE(m_Record, nullptr);
        ActionServices services;
        // Level 5 sits below the 30 that ACTION_LOCKED_TEST asks for, so that entry comes out
        // locked while actions without an unlock level stay open.
        services.m_GetPlayerLevel = [] { return 5; };
        // rfind with position 0 can match just at the start, so this is a prefix test:
        // "HOBBY_GUITAR" gives 0 and counts, while an id with "HOBBY_" further in gives npos and
        // does not.
        services.m_IsHobby = [](const Symbol& id) { return std::string(id.c_str()).rfind("HOBBY_", 0) == 0; };
        InstallActionServices(services);
        m_World.PrepareWorldHouse(m_Record->GetHome());
        // Gives floor 0 a 16 by 16 attribute layer. The tests place objects at (4, 4) and (2, 2),
        // and the longest throw ends at 6, so everything stays inside it.
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 16, 16));
        m_Scene.m_World = &m_World;
        m_Mailbox.m_Events = &m_Scene.m_Events;
        m_Meals.AddDatabase(CString("/published/data/meals.sb"));
        // The static instance points at a fixture member, so TearDown has to reset it before the
        // fixture is destroyed. The same holds for ActionFactory's instance.
        MealFactory::m_Instance = &m_Meals;
    }
    void TearDown() override
    {
        // Drops the objects first, while the types, save, world and scene they were built with
        // still exist.
        m_Objects.clear();
        Tweaks::ALL_BUILDINGS_ON = m_AllBuildingsOn;
        MealFactory::m_Instance = nullptr;
        InstallActionServices(ActionServices());
        ActionFactory::m_Instance = nullptr;
        m_Engine.SetSaveGame(nullptr);
        // Clears the mounts, the published content and "/menu" alike, and only then refreshes the
        // strings, so the next test does not start with text read through this fixture's mounts.
        VFS::GetVFS()->Clear();
        StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
        AnimData3D::ClearCache();
    }

    // Builds a small action database in memory. One plain action, ACTION_USE_TEST, carries the
    // phases, and the special ones derive from it and change one property each, so a difference in
    // a menu entry can be traced to that property.
    void BuildActions()
    {
        test::ActionDatabaseBuilder data;
        // Ordinary uses: 90 s, 12 XP, the fun motive.
        for (const char* id : { "ACTION_USE_TEST", "ACTION_WALKTO", "ACTION_CLEANUP", "ACTION_KICKOVER",
                                "ACTION_VISIT", "ACTION_SEARCHFORGHOSTS", "ACTION_BECOMEBARTENDER",
                                "ACTION_BECOMEDJ", "ACTION_CLUB_DANCE", "ACTION_FILM_TEST", "ACTION_SIT_TEST" }) {
            serialization::Object action = data.Add(id);
            action.Set("description", (std::string("STRING_") + id).c_str());
            action.Set<int32_t>("xp", 12);
            test::ActionDatabaseBuilder::AddPhase(action, "PHASE_USE").Set("motive", Symbol("MOTIVE_FUN"));
            // The loop time is what an entry shows as its duration, hence the "90s" in the
            // expected entries; the motive comes from the use phase above.
            test::ActionDatabaseBuilder::AddPhase(action, "PHASE_LOOP").Set<int32_t>("loop_time", 90);
        }
        serialization::Object fetch = data.Add("ACTION_FETCH_TEST", "ACTION_USE_TEST");
        // The test persons report themselves as adults, so an action for dogs is left out of their
        // menu. That is why the TV's own list shows ACTION_USE_TEST without ACTION_FETCH_TEST.
        data.SetActorFlags(fetch, { "Dog" });
        fetch.Set<int32_t>("xp", 3);
        // Sub-actions take their super type's phases; their experience is
        // their own.
        serialization::Object locked = data.Add("ACTION_LOCKED_TEST", "ACTION_USE_TEST");
        locked.Set<int32_t>("unlocked_at_level", 30);
        locked.Set<int32_t>("xp", 20);
        serialization::Object learn = data.Add("ACTION_LEARN_GUITAR_TEST", "ACTION_USE_TEST");
        learn.Set("learning", Symbol("HOBBY_GUITAR"));
        learn.Set<int32_t>("xp", 15);
        // The icon is set on the abstract parent and not on ACTION_ICONED_TEST itself, so the
        // expected ICON_MENU_TEST appears only if the lookup climbs the super types. It then takes
        // the place of the motive in the entry.
        serialization::Object iconed = data.Add("ACTION_ABSTRACT_ICONED_TEST", "ACTION_USE_TEST");
        serialization::Object extra = data.GetDatabase().CreateObject();
        extra.Set("context_menu_icon", Symbol("ICON_MENU_TEST"));
        iconed.Set("extra", extra);
        data.Add("ACTION_ICONED_TEST", "ACTION_ABSTRACT_ICONED_TEST").Set<int32_t>("xp", 7);
        serialization::Object swim = data.Add("ACTION_SWIM_TEST", "ACTION_USE_TEST");
        data.SetActionFlags(swim, { "Pool" });
        swim.Set<int32_t>("xp", 9);
        serialization::Object drink = data.Add("ACTION_CLUB_ORDERDRINK", "ACTION_USE_TEST");
        // Any shipped text with a number placeholder shows the cost.
        drink.Set("fmt_description", Symbol("STRING_HELP_POPUP_HOUSEBOUND_ZEBINSCENE"));
        drink.Set<int32_t>("xp", 5);
        m_Actions = std::make_unique<ActionFactory>();
        // Applied once, after the last entry is added, because sub-actions refer to their super
        // types by id.
        ASSERT_TRUE(m_Actions->ApplyDatabase(data.Get()));
        ActionFactory::m_Instance = m_Actions.get();
    }

    // Writes the extra types to a database file in the temporary folder, mounts that folder and
    // loads the file over the shipped types. The super types named here must therefore already be
    // in the factory.
    void AddTypesWithActions()
    {
        test::DefinitionsDatabaseBuilder types;
        // These names are what Bits looks up below, so a flag used in a type has to be listed here
        // first.
        types.DeclareEnum("ObjectFlags", { "Object", "Selectable", "BuildWall", "BuildPoolside", "House", "MacroMap",
                                           "TurnsOn", "OccupiedMulti" });
        types.DeclareEnum("FootprintFlags", { "Static", "None" });
        types.DeclareEnum("BuyCategory", { "Kitchen" });
        types.DeclareEnum("BuyCategoryExt", { "Floors" });
        types.DeclareEnum("RepositionFlags", { "OffsetOrigin" });
        // Adds one type with its id, super type and action list, and returns the entry so the
        // caller can set more fields on it. The list is written even when it is empty, as for the
        // thrown toy and the bowls.
        const auto add = [&types](const char* id, const char* supertype, std::initializer_list<const char*> actions) {
            serialization::Object entry = types.Add();
            entry.Set("typeid", Symbol(id));
            if (supertype != nullptr)
                entry.Set("supertype", Symbol(supertype));
            serialization::Array list = entry.GetOrCreateArray(
                "actions", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(actions.size()));
            int index = 0;
            for (const char* action : actions)
                list.Set(index++, Symbol(action));
            return entry;
        };
        add("OBJECT_TRASHCAN_01_MENU", "OBJECT_TRASHCAN_01", { "ACTION_CLEANUP", "ACTION_KICKOVER" });
        add("OBJECT_COUCH_MENU", "OBJECT_COUCH_BASIC",
            { "ACTION_USE_TEST", "ACTION_LOCKED_TEST", "ACTION_ICONED_TEST", "ACTION_LEARN_GUITAR_TEST" });
        serialization::Object lamp = add("OBJECT_LAMP_WALL_MENU", "OBJECT_ABSTRACT_LAMP", { "ACTION_USE_TEST", "ACTION_WALKTO" });
        lamp.Set<int32_t>("flags", types.Bits("ObjectFlags", { "Object", "Selectable", "BuildWall" }));
        // Two tiles wide and one deep, so one tile can lack its wall while the other has it:
        // SetBitsUnder numbers them 0 and 1, and the missing-wall case skips 1.
        lamp.Set<int32_t>("footprint_width", 2);
        lamp.Set<int32_t>("footprint_height", 1);
        add("OBJECT_POOL_TOY_MENU", "OBJECT_COUCH_BASIC", { "ACTION_SWIM_TEST", "ACTION_USE_TEST" });
        // The same super type and actions as the pool toy. Only the BuildPoolside flag differs, so
        // the different result over water comes from that flag.
        add("OBJECT_POOLSIDE_MENU", "OBJECT_COUCH_BASIC", { "ACTION_SWIM_TEST", "ACTION_USE_TEST" })
            .Set<int32_t>("flags", types.Bits("ObjectFlags", { "Object", "Selectable", "BuildPoolside" }));
        serialization::Object seats = add("OBJECT_TV_MULTI_MENU", "OBJECT_TV_BASIC", { "ACTION_USE_TEST", "ACTION_FETCH_TEST" });
        seats.Set<int32_t>("flags", types.Bits("ObjectFlags", { "Object", "Selectable", "TurnsOn", "OccupiedMulti" }));
        // More seats than the single watcher takes, so there is still room for the player to join
        // in.
        seats.Set<int32_t>("occupied_count", 3);
        add("OBJECT_MOVIE_CAMERA", "OBJECT_COUCH_BASIC", { "ACTION_FILM_TEST" });
        add("OBJECT_PLACABLE_CLUB_BAR_FRONT", "OBJECT_COUCH_BASIC",
            { "ACTION_BECOMEBARTENDER", "ACTION_CLUB_ORDERDRINK", "ACTION_BECOMEDJ", "ACTION_CLUB_DANCE" });
        add("OBJECT_MM_SCHOOL_MENU", "OBJECT_MM_SCHOOL", { "ACTION_VISIT" });
        add("OBJECT_LETTERBOX_MENU", "OBJECT_LETTERBOX", { "ACTION_USE_TEST" });
        // Resolves to the path ShippedMenuModels serves from memory, which is how the toy gets the
        // throw and camera clips.
        add("OBJECT_THROWN_MENU", "OBJECT_ABSTRACT_OBJECT", {}).Set("mesh", "thrown_menu.m3g");
        add("OBJECT_ABSTRACT_BOWL", "OBJECT_ABSTRACT_FURNITURE", {}).Set("abstract", true);
        add("OBJECT_BOWL_MENU", "OBJECT_ABSTRACT_BOWL", {});
        {
            std::ofstream out(m_Folder + "/objects.sb", std::ios::binary);
            out << types.Image("object_types", 1);
        }
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Folder.c_str()), "/menu");
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/menu/objects.sb")));
        // Looks up a type that comes from the shipped data and not from the file just loaded, to
        // prove that the reload adds to the factory instead of replacing what it held.
        ASSERT_NE(m_Factory->GetObjectType(Symbol("OBJECT_HAUNTED_MIRROR")), nullptr) << "the shipped types stay";
    }

    // Makes an object with a fresh record from the save's database; the record is set before Init
    // runs. The fixture keeps a reference, so the returned pointer stays valid until TearDown, and
    // objects from earlier cases in a loop live on beside the new one. They share the id
    // "menu_object".
    MapObject* Create(const char* type, const Tile& tile = Tile(4, 4, 0), int facing = 0)
    {
        qf::Ref<MapObject> object = new MapObject();
        object->SetRecord(ObjectRecord(m_Save->GetDatabase().CreateObject()));
        object->Init(Symbol(type), TileToWorld(tile), facing, Symbol("menu_object"));
        m_Objects.push_back(object);
        m_Scene.m_Held.push_back(object.get());
        return object.get();
    }

    // The Zeb takes a seat on the object, doing the action.
    void SitOn(MapObject& object, ShippedMenuPerson& zeb, const char* action)
    {
        // Both the action and its id are set, so the seated Zeb reports the same action whichever
        // of the two the menu code reads.
        zeb.m_Action = m_Actions->GetAction(Symbol(action));
        zeb.m_ActionID = Symbol(action);
        // The lock is not handed back. The menu test finds it again through GetOccupants and
        // releases it at the end of the case.
        OccupiedLock lock;
        ASSERT_TRUE(object.OccupiedCapture(0, &zeb, lock));
    }
    // Cuts each character down to one char, which keeps plain ASCII text intact; anything wider
    // would be mangled. It serves comparison with the expected strings only.
    static std::string Narrow(const String& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
            out += char(text[i]);
        return out;
    }
    // An entry as "id-or-label time xp motive", with " locked N" and
    // " confirm HEADER" when it has them.
    static std::vector<std::string> Entries(const CircularContextMenu* menu)
    {
        std::vector<std::string> out;
        for (int i = 0; menu && i < menu->GetItemCount(); ++i) {
            const ContextMenuItem* item = menu->GetItem(i);
            // The action's id wins, then the label symbol, then the finished text. "Join in" shows
            // up as its label symbol because its item carries no action, and the drink shows up as
            // text because its cost is already written into it.
            std::string text = item->GetAction()         ? item->GetAction()->GetID().c_str()
                               : int(item->GetLabel()) != 0 ? item->GetLabel().c_str()
                                                            : Narrow(item->GetLabelText());
            // Prints "-" when the item has no motive symbol. A full entry reads, for example,
            // "ACTION_SWIM_TEST 90s 9xp MOTIVE_FUN".
            text += " " + std::to_string(item->GetTime()) + "s " + std::to_string(item->GetXP()) + "xp " +
                    (int(item->GetMotive()) != 0 ? item->GetMotive().c_str() : "-");
            if (item->IsLocked())
                text += " locked " + std::to_string(item->GetLockLevel());
            if (int(item->GetConfirmationHeader()) != 0)
                text += std::string(" confirm ") + item->GetConfirmationHeader().c_str();
            out.push_back(text);
        }
        return out;
    }

    bool m_AllBuildingsOn = false;
    std::string m_Folder = zt::MakeTempDir("menu-shipped");
    // Declared before m_Application, which takes its address while it is being constructed.
    ShippedMenuModels m_Cache;
    test::CacheApplication m_Application { &m_Cache };
    std::unique_ptr<ObjectFactory> m_Factory;
    std::unique_ptr<ActionFactory> m_Actions;
    MealFactory m_Meals;
    TestAppEngine m_Engine;
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<ZebRecord> m_Record;
    // Declared before the scene that points at it, so it is destroyed after the scene.
    ZebWorld m_World;
    ShippedMenuScene m_Scene;
    // Declared after the scene because it writes into the scene's event list; members are
    // destroyed in reverse order, so the list outlives the mailbox.
    ShippedMenuMailbox m_Mailbox;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

using MenuSetup = std::function<void(MapObjectContextMenuShippedTest&, MapObject&, ShippedMenuPerson&)>;

// Sets the world attribute bits on every tile of the object's footprint
// but the one numbered `skip` (-1 for none).
void SetBitsUnder(ZebWorld& world, const MapObject& object, uint32_t bits, int skip)
{
    // Numbers the footprint row by row, x running fastest, with the index advancing for the
    // skipped tile too. On the 2 by 1 lamp, skip 1 leaves the second tile bare, and -1 matches no
    // index, so each tile is set.
    const auto& footprint = object.GetFootprint();
    int index = 0;
    for (int z = 0; z < footprint.m_Depth; ++z)
        for (int x = 0; x < footprint.m_Width; ++x, ++index)
            if (index != skip)
                world.SetAttribute(Tile(footprint.m_X + x, footprint.m_Z + z, footprint.m_Floor), -1, int(bits));
}

// Each row names a type, a state and a setup step, then lists the expected result, entries and
// events. kContextMenuPrepared is also the result when the tap was handled with nothing to show,
// as for the letterbox, so the entries and events are what tell such rows apart.
TEST_F(MapObjectContextMenuShippedTest, EntriesFollowTheRulesForTheStarterZeb)
{
    struct Case {
        const char* name;
        const char* type;
        int state;
        // Runs after the object and both Zebs exist and just before the menu is built. The person
        // it receives is the other Zeb, never the one the menu is for.
        MenuSetup setup;
        MapObject::CreateContextMenuResult result;
        std::vector<std::string> entries;
        std::vector<std::string> events;
    };
    const MenuSetup none = [](auto&, MapObject&, ShippedMenuPerson&) {};
    const std::vector<Case> cases = {
        // A locked entry's button shows no time or XP: locking zeroes both.
        { "decorations: time, XP, motive, the icon up the super types, a lock above the player's level",
          "OBJECT_COUCH_MENU", 0, none, MapObject::kContextMenuPrepared,
          { "ACTION_USE_TEST 90s 12xp MOTIVE_FUN", "ACTION_LOCKED_TEST 0s 0xp MOTIVE_FUN locked 30",
            "ACTION_ICONED_TEST 90s 7xp ICON_MENU_TEST", "ACTION_LEARN_GUITAR_TEST 90s 15xp MOTIVE_FUN" },
          {} },
        { "a hobby action asks first when the Zeb follows another hobby", "OBJECT_COUCH_MENU", 0,
          [](auto& t, MapObject&, ShippedMenuPerson&) { t.m_Record->SetCurrentHobby(Symbol("HOBBY_PAINTING")); },
          MapObject::kContextMenuPrepared,
          { "ACTION_USE_TEST 90s 12xp MOTIVE_FUN", "ACTION_LOCKED_TEST 0s 0xp MOTIVE_FUN locked 30",
            "ACTION_ICONED_TEST 90s 7xp ICON_MENU_TEST",
            "ACTION_LEARN_GUITAR_TEST 90s 15xp MOTIVE_FUN confirm STRING_DIALOG_CHANGE_HOBBY_CONFIRMATION_HEADER" },
          {} },
        { "no question for the hobby the Zeb already follows", "OBJECT_COUCH_MENU", 0,
          [](auto& t, MapObject&, ShippedMenuPerson&) { t.m_Record->SetCurrentHobby(Symbol("HOBBY_GUITAR")); },
          MapObject::kContextMenuPrepared,
          { "ACTION_USE_TEST 90s 12xp MOTIVE_FUN", "ACTION_LOCKED_TEST 0s 0xp MOTIVE_FUN locked 30",
            "ACTION_ICONED_TEST 90s 7xp ICON_MENU_TEST", "ACTION_LEARN_GUITAR_TEST 90s 15xp MOTIVE_FUN" },
          {} },
        { "a tipped trash can is cleaned up, not kicked", "OBJECT_TRASHCAN_01_MENU", 1, none,
          MapObject::kContextMenuPrepared, { "ACTION_CLEANUP 90s 12xp MOTIVE_FUN" }, {} },
        { "a standing trash can is kicked over, not cleaned", "OBJECT_TRASHCAN_01_MENU", 0, none,
          MapObject::kContextMenuPrepared, { "ACTION_KICKOVER 90s 12xp MOTIVE_FUN" }, {} },
        { "the haunted mirror offers the ghost search its type does not list", "OBJECT_HAUNTED_MIRROR", 0, none,
          MapObject::kContextMenuPrepared, { "ACTION_SEARCHFORGHOSTS 90s 12xp MOTIVE_FUN" }, {} },
        { "a wall lamp with its wall behind both tiles", "OBJECT_LAMP_WALL_MENU", 0,
          [](auto& t, MapObject& lamp, ShippedMenuPerson&) { SetBitsUnder(t.m_World, lamp, 16, -1); },
          MapObject::kContextMenuPrepared,
          { "ACTION_USE_TEST 90s 12xp MOTIVE_FUN", "ACTION_WALKTO 90s 12xp MOTIVE_FUN" }, {} },
        { "a wall lamp missing its wall behind one tile offers only walking to it", "OBJECT_LAMP_WALL_MENU", 0,
          [](auto& t, MapObject& lamp, ShippedMenuPerson&) { SetBitsUnder(t.m_World, lamp, 16, 1); },
          MapObject::kContextMenuPrepared, { "ACTION_WALKTO 90s 12xp MOTIVE_FUN" }, {} },
        { "a wall on the wrong side does not count", "OBJECT_LAMP_WALL_MENU", 0,
          [](auto& t, MapObject& lamp, ShippedMenuPerson&) { SetBitsUnder(t.m_World, lamp, 8, -1); },
          MapObject::kContextMenuPrepared, { "ACTION_WALKTO 90s 12xp MOTIVE_FUN" }, {} },
        { "in the pool only pool actions", "OBJECT_POOL_TOY_MENU", 0,
          [](auto& t, MapObject& toy, ShippedMenuPerson&) { SetBitsUnder(t.m_World, toy, 0x1000000, -1); },
          MapObject::kContextMenuPrepared, { "ACTION_SWIM_TEST 90s 9xp MOTIVE_FUN" }, {} },
        { "out of the pool no pool action", "OBJECT_POOL_TOY_MENU", 0, none, MapObject::kContextMenuPrepared,
          { "ACTION_USE_TEST 90s 12xp MOTIVE_FUN" }, {} },
        { "a poolside object never offers pool actions, even over water", "OBJECT_POOLSIDE_MENU", 0,
          [](auto& t, MapObject& side, ShippedMenuPerson&) { SetBitsUnder(t.m_World, side, 0x1000000, -1); },
          MapObject::kContextMenuPrepared, { "ACTION_USE_TEST 90s 12xp MOTIVE_FUN" }, {} },
        { "a movie camera at rest is used", "OBJECT_MOVIE_CAMERA", 0, none, MapObject::kContextMenuPrepared,
          { "ACTION_FILM_TEST 90s 12xp MOTIVE_FUN" }, {} },
        { "a movie camera picked up offers nothing", "OBJECT_MOVIE_CAMERA", 1, none, MapObject::kContextMenuNoActions,
          {}, {} },
        { "another Zeb watching the multi-seat TV: join in, nothing else", "OBJECT_TV_MULTI_MENU", 0,
          [](auto& t, MapObject& tv, ShippedMenuPerson& watcher) { t.SitOn(tv, watcher, "ACTION_USE_TEST"); },
          MapObject::kContextMenuPrepared, { "STRING_JOIN_IN_ACTION 90s 12xp MOTIVE_FUN" }, {} },
        { "what the other does is not the TV's: its own list", "OBJECT_TV_MULTI_MENU", 0,
          [](auto& t, MapObject& tv, ShippedMenuPerson& watcher) { t.SitOn(tv, watcher, "ACTION_WALKTO"); },
          MapObject::kContextMenuPrepared, { "ACTION_USE_TEST 90s 12xp MOTIVE_FUN" }, {} },
        { "the other's use is for dogs: handled, nothing offered", "OBJECT_TV_MULTI_MENU", 0,
          [](auto& t, MapObject& tv, ShippedMenuPerson& dog) { t.SitOn(tv, dog, "ACTION_FETCH_TEST"); },
          MapObject::kContextMenuPrepared, {}, {} },
        { "an empty club: tend the bar or play the music", "OBJECT_PLACABLE_CLUB_BAR_FRONT", 0, none,
          MapObject::kContextMenuPrepared,
          { "ACTION_BECOMEBARTENDER 90s 12xp MOTIVE_FUN", "ACTION_BECOMEDJ 90s 12xp MOTIVE_FUN" }, {} },
        { "a bartender at work: drinks at the Zeb's cost, no second bartender", "OBJECT_PLACABLE_CLUB_BAR_FRONT", 0,
          [](auto&, MapObject&, ShippedMenuPerson& bartender) {
              // Both facts are needed for drinks: the shell action marks the job as taken, which
              // removes the bartender entry, and the bartending state adds the order entry.
              bartender.m_ShellAction = Symbol("ACTION_BECOMEBARTENDER");
              bartender.m_Bartending = true;
          },
          MapObject::kContextMenuPrepared,
          { "25 needs to stay home for now. 90s 5xp MOTIVE_FUN", "ACTION_BECOMEDJ 90s 12xp MOTIVE_FUN" }, {} },
        { "a bartender not yet behind the bar serves nothing", "OBJECT_PLACABLE_CLUB_BAR_FRONT", 0,
          [](auto&, MapObject&, ShippedMenuPerson& bartender) {
              // With the job taken but nobody serving yet, neither the bartender entry nor the
              // drink is offered, leaving just the DJ entry.
              bartender.m_ShellAction = Symbol("ACTION_BECOMEBARTENDER");
          },
          MapObject::kContextMenuPrepared, { "ACTION_BECOMEDJ 90s 12xp MOTIVE_FUN" }, {} },
        { "a DJ playing: dance, no second DJ", "OBJECT_PLACABLE_CLUB_BAR_FRONT", 0,
          [](auto&, MapObject&, ShippedMenuPerson& dj) { dj.m_ActionID = Symbol("ACTION_BECOMEDJ"); },
          MapObject::kContextMenuPrepared,
          { "ACTION_BECOMEBARTENDER 90s 12xp MOTIVE_FUN", "ACTION_CLUB_DANCE 90s 12xp MOTIVE_FUN" }, {} },
        { "someone ordering at the bar front: no menu", "OBJECT_PLACABLE_CLUB_BAR_FRONT", 0,
          [](auto&, MapObject&, ShippedMenuPerson& guest) { guest.m_ActionID = Symbol("ACTION_CLUB_ORDERDRINK"); },
          MapObject::kContextMenuPrepared, {}, {} },
        { "the letterbox without a reward: no menu, no mailbox", "OBJECT_LETTERBOX_MENU", 0, none,
          MapObject::kContextMenuPrepared, {}, {} },
        { "the letterbox with a reward waiting opens the mailbox", "OBJECT_LETTERBOX_MENU", 0,
          [](auto& t, MapObject&, ShippedMenuPerson&) { t.m_Save->GetRewards().SetCurrentDailyReward(40); },
          MapObject::kContextMenuPrepared, {}, { "mailbox opened" } },
        { "an unlocked town building answers its tap itself: no menu", "OBJECT_MM_SCHOOL_MENU", 4,
          [](auto&, MapObject&, ShippedMenuPerson&) { Tweaks::ALL_BUILDINGS_ON = true; },
          MapObject::kContextMenuPrepared, {}, { "go to OBJECT_MM_SCHOOL_MENU" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so whatever a setup may change is put back first: menu,
        // events, active Zebs, reward, hobby, tweak and tile attributes. A setup that touches
        // anything else needs its reset added here.
        m_Scene.m_Layer.SetPreparedCircularMenu(nullptr);
        m_Scene.m_Events.clear();
        m_Scene.m_Active.clear();
        m_Save->GetRewards().SetCurrentDailyReward(0);
        m_Record->SetCurrentHobby(Symbol());
        Tweaks::ALL_BUILDINGS_ON = m_AllBuildingsOn;
        // Laying the layer anew drops the bits of the case before. Each object stands on the same
        // tile, so an old wall or water bit would otherwise count for the next one.
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 16, 16));
        MapObject* object = Create(c.type);
        // The meaning of the number depends on the type: 1 is a tipped trash can or a picked-up
        // camera, and 4 is the unlocked school.
        object->SetStateNumber(c.state);
        ShippedMenuPerson person(Symbol(kPlayer), m_Record.get());
        ShippedMenuPerson other(Symbol("ZEB_OTHER"), nullptr);
        // Both Zebs are active in every case, so "empty club" means that nobody is tending,
        // playing or ordering, not that nobody is there.
        m_Scene.m_Active = { &person, &other };
        c.setup(*this, *object, other);

        EXPECT_EQ(object->CreateContextMenuFor(&person, false), c.result);
        EXPECT_EQ(Entries(m_Scene.m_Layer.GetPreparedMenu().get()), c.entries);
        EXPECT_EQ(m_Scene.m_Events, c.events);
        EXPECT_TRUE(person.m_Queued.empty());
        // The list points at two stack objects that end with this iteration, so it is emptied
        // before they go.
        m_Scene.m_Active.clear();
        // Copied on purpose: releasing a lock changes the object's occupants, which must not
        // happen to the list being walked. The seats are freed because the object outlives the Zeb
        // sitting on it.
        const std::vector<OccupiedLock> seated = object->GetOccupants();
        for (const OccupiedLock& lock : seated)
            object->OccupiedRelease(lock);
    }
}

// CallOver's result tells whether the object can be called to, not whether a pet came: it is 1 for
// the couch with a busy cat or no cat at all, and 0 for the empty bowl. Whether a pet was asked is
// checked separately through m_CalledTo.
TEST_F(MapObjectContextMenuShippedTest, CallingAPetQueuesItOnlyWhenItIsFreeAndTheObjectUsable)
{
    struct Case {
        const char* name;
        const char* object;
        bool bowlFull;
        bool petThere;
        bool petBusy;
        int result;
        bool called;
    };
    const std::vector<Case> cases = {
        { "a free cat comes to the couch", "OBJECT_COUCH_BASIC", true, true, false, 1, true },
        { "a busy cat stays", "OBJECT_COUCH_BASIC", true, true, true, 1, false },
        { "no cat in the scene: nothing", "OBJECT_COUCH_BASIC", true, false, false, 1, false },
        { "a full bowl calls the cat", "OBJECT_BOWL_MENU", true, true, false, 1, true },
        { "an empty bowl calls nobody", "OBJECT_BOWL_MENU", false, true, false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapObject* object = Create(c.object);
        // Written on the couches too, where each row uses true; the two bowl rows are the pair
        // that shows its effect.
        object->SetPersistentValue("bowl_full", c.bowlFull);
        ShippedMenuPerson cat(Symbol("ZEB_CAT"), nullptr);
        // The person is constructed as OBJECT_ADULT, so the type is replaced here; otherwise the
        // scene's IsType check for OBJECT_CAT would not find it.
        cat.SetObjectType(m_Factory->GetObjectType(Symbol("OBJECT_CAT")));
        cat.m_Busy = c.petBusy;
        m_Scene.m_Pets.clear();
        if (c.petThere)
            m_Scene.m_Pets.push_back(&cat);
        EXPECT_EQ(object->CallOver(Symbol("OBJECT_CAT")), c.result);
        EXPECT_EQ(cat.m_CalledTo, c.called ? std::vector<IMapObject*> { object } : std::vector<IMapObject*> {});
        // The cat lives on the stack of this iteration, so the scene must not keep its pointer.
        m_Scene.m_Pets.clear();
    }
}

// The weight needs both a stove and a known meal: the cake gives 5 on the stove and 0 on the
// couch, and an unknown meal id gives 0 instead of failing.
TEST_F(MapObjectContextMenuShippedTest, MishapsWeighTheMealOnTheStove)
{
    struct Case {
        const char* object;
        const char* mealInProgress;
        int weight;
    };
    // The shipped birthday cake burns with weight 5.
    const Case cases[] = {
        { "OBJECT_STOVE_BASIC", "OBJECT_MEAL_BIRTHDAYCAKE", 5 },
        { "OBJECT_STOVE_BASIC", "", 0 },
        { "OBJECT_STOVE_BASIC", "OBJECT_MEAL_NOT_SHIPPED", 0 },
        { "OBJECT_COUCH_BASIC", "OBJECT_MEAL_BIRTHDAYCAKE", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.mealInProgress);
        MapObject* object = Create(c.object);
        // A row that names no meal leaves the value unset, which covers a stove nobody has cooked
        // on.
        if (*c.mealInProgress)
            object->SetPersistentValue("meal_in_progress", Symbol(c.mealInProgress));
        EXPECT_EQ(object->GetTimeEventSusceptibility(), c.weight);
    }
}

// Each toy starts at (2, 2) and its throw clip is ended by hand. Facing 0 moves it along x and
// facing 1 along z, so four tiles lead to (6, 2) or (2, 6). With (5, 2) blocked it steps over 3
// and 4 and stops at (4, 2).
TEST_F(MapObjectContextMenuShippedTest, AThrowEndingMovesTheObjectTileByTileWhileTheGroundIsWalkable)
{
    struct Case {
        const char* name;
        const char* anim;
        int facing;
        int state;
        Tile blocked;
        Tile end;
        int stateAfter;
        const char* animAfter;
    };
    const std::vector<Case> cases = {
        { "four tiles along +x", "ANIM_THROW_4_TILES", 0, 0, Tile::NotSet, Tile(6, 2, 0), 0, "ANIM_IDLE" },
        { "four tiles along +z", "ANIM_THROW_4_TILES", 1, 0, Tile::NotSet, Tile(2, 6, 0), 0, "ANIM_IDLE" },
        { "stopped before a blocked tile", "ANIM_THROW_4_TILES", 0, 0, Tile(5, 2, 0), Tile(4, 2, 0), 0, "ANIM_IDLE" },
        { "two tiles", "ANIM_THROW_2_TILES", 0, 0, Tile::NotSet, Tile(4, 2, 0), 0, "ANIM_IDLE" },
        { "a camera picked up", "ANIM_ACTING_CAMERA_PICKUP", 0, 0, Tile::NotSet, Tile(2, 2, 0), 1,
          "ANIM_ACTING_CAMERA_PICKUP" },
        { "a camera put down", "ANIM_ACTING_CAMERA_PUTDOWN", 0, 1, Tile::NotSet, Tile(2, 2, 0), 0,
          "ANIM_ACTING_CAMERA_PUTDOWN" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 16, 16));
        // Tile::NotSet stands for a case without an obstacle. The fresh layer above has already
        // removed the obstacle of the case before.
        if (c.blocked != Tile::NotSet)
            m_World.SetAttribute(c.blocked, -1, int(ZebWorld::kAttributeBlocked));
        MapObject* toy = Create("OBJECT_THROWN_MENU", Tile(2, 2, 0), c.facing);
        // Set before the clip ends, since the camera rows check the change: a pickup takes the
        // state from 0 to 1, and a put-down takes it from 1 back to 0.
        toy->SetStateNumber(c.state);
        ASSERT_NE(toy->GetModel(), nullptr);
        toy->SetAnim3D(Symbol(c.anim), true);
        // Confirms that the clip was found in the made-up model and is now current; without that
        // the end trigger would be tested against some other clip.
        ASSERT_EQ(toy->GetModel()->GetAnimPlayer()->m_CurrentAnim, Symbol(c.anim));
        // Starting the throw must not move the object, so any change of tile seen later comes from
        // the end trigger.
        ASSERT_EQ(toy->GetTilePosition(), Tile(2, 2, 0));
        // Sent directly instead of letting the 80 ms play out, which keeps the test free of
        // timing.
        toy->OnAnimTrigger(Symbol("TRIGGER_ANIM_END"));
        EXPECT_EQ(toy->GetTilePosition(), c.end);
        EXPECT_EQ(toy->GetFacing(), c.facing);
        EXPECT_EQ(toy->GetStateNumber(), c.stateAfter);
        // A finished throw falls back to ANIM_IDLE, while the camera clips stay current after they
        // end.
        EXPECT_EQ(toy->GetModel()->GetAnimPlayer()->m_CurrentAnim, Symbol(c.animAfter));
    }
}

} // namespace
} // namespace qf::app
