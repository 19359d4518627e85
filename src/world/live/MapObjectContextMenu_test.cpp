// The circular menu a tap on a placed object prepares: which actions of the
// type it offers for the object's state and the person, what the test-only
// flag answers, and that a choice made after its object or person left the
// scene does nothing.
#include "world/live/MapObject.h"

#include "PickListTestSupport.h"
#include "TestAppEngine.h"
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuLayer.h"
#include "contextmenus/ui/PlantSeedContextMenu.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "sound/MusicManager.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;

// A scripted person: a placed object of its own that answers the menu's
// questions from fields and records what it is asked to do.
class MenuPerson : public MapObject, public test::FakeZebObject {
public:
    // Both bases are given the same id, so the placed-object side and the FakeZebObject side
    // describe one person. The type set here is only a start: the child case swaps it later
    // through SetObjectType.
    explicit MenuPerson(const Symbol& id) : MapObject(Symbol("OBJECT_ZEB_TEST"), id), FakeZebObject(id) {}
    const IMapObject* GetPersonObject() const override { return this; }
    bool IsActive() const override { return m_Active; }
    bool IsBusy() const override { return m_Busy; }
    Symbol GetPosture() const override { return m_Posture; }
    IMapObject* GetPostureObject() const override { return m_PostureObject; }
    // Only the action's name and whether a target was passed are kept, not the pointer itself. The
    // record can therefore still be compared after the target object is gone; a kick-over of the
    // couch reads "ACTION_KICKOVER on target".
    void QueueZebAction(const Symbol& action, IMapObject* target) override
    {
        m_Queued.push_back(std::string(action.c_str()) + (target ? " on target" : ""));
    }

    // The defaults describe a person free to act: active, not busy and in no posture. A case
    // changes only the field it is about.
    bool m_Active = true;
    bool m_Busy = false;
    Symbol m_Posture;
    IMapObject* m_PostureObject = nullptr;
    std::vector<std::string> m_Queued;
};

class MenuScene : public IPlacedObjectScene {
public:
    // The scene registers itself as the current one for as long as it lives, because the placed
    // object finds its scene through IPlacedObjectScene::GetCurrent rather than through a
    // parameter. The destructor withdraws it so that no later test reaches a dead scene.
    MenuScene() { SetCurrent(this); }
    ~MenuScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    // A fixed clock makes the highlight's start time exact; the first menu test expects this same
    // 5000.
    int64_t GetSceneClockMs() const override { return 5000; }
    ContextMenuLayer* GetSceneContextMenuLayer() override { return &m_Layer; }
    // The search compares addresses and never looks inside the object, so it may be asked about an
    // object that has already been destroyed.
    bool HoldsObject(const MapObject* object) const override
    {
        return std::find(m_Held.begin(), m_Held.end(), object) != m_Held.end();
    }
    // Removal only forgets the address. The object lives on as long as a test holds a Ref to it,
    // which lets "not in the scene" and "destroyed" be tested apart.
    void RemoveObject(MapObject* object) override { std::erase(m_Held, object); }

    ZebWorld* m_World = nullptr;
    ContextMenuLayer m_Layer;
    // These pointers own nothing. Create adds to the list, and whoever called it must call
    // RemoveObject before letting the object go, or a stale address stays behind.
    std::vector<const MapObject*> m_Held;
};

class MapObjectContextMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ActionDatabaseBuilder actions;
        for (const char* id : { "ACTION_KICKOVER", "ACTION_SIT_COUCH", "ACTION_RELAX_COUCH", "ACTION_PLANT",
                                "ACTION_ABSTRACT_EXTINGUISH", "ACTION_MEET" })
            actions.Add(id).Set("description", (std::string("STRING_") + id).c_str());
        actions.Add("ACTION_EXTINGUISH_TEST", "ACTION_ABSTRACT_EXTINGUISH");
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        // The global pointer refers to a member of this fixture, so TearDown has to reset it
        // before the fixture is destroyed.
        ActionFactory::m_Instance = &m_Actions;

        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", { "Object", "Selectable" });
        types.DeclareEnum("FootprintFlags", { "Static", "None" });
        types.DeclareEnum("BuyCategory", { "Kitchen" });
        types.DeclareEnum("BuyCategoryExt", { "Floors" });
        types.DeclareEnum("RepositionFlags", { "OffsetOrigin" });
        // The order of the actions matters: the expected entries follow it, and the choice test
        // picks item 0 as the kick-over. ACTION_MEET is listed although no case expects it, so
        // every prepared couch menu also checks that it is left out.
        AddType(types, "OBJECT_COUCH_TEST", "STRING_COUCH",
                { "ACTION_KICKOVER", "ACTION_SIT_COUCH", "ACTION_RELAX_COUCH", "ACTION_EXTINGUISH_TEST", "ACTION_MEET" });
        // Planting is listed beside the kick-over, yet the stake's cases expect no circular
        // entries: the outcome is either the seed list or nothing.
        AddType(types, "OBJECT_STAKE_TEST", "STRING_STAKE", { "ACTION_PLANT", "ACTION_KICKOVER" });
        AddType(types, "OBJECT_LETTERBOX", "STRING_LETTERBOX", { "ACTION_KICKOVER" });
        AddType(types, "OBJECT_ABSTRACT_CHILD", "", {});
        for (const char* type : { "OBJECT_ABSTRACT_TRASHCAN", "OBJECT_ABSTRACT_DOOR", "OBJECT_ASH" })
            AddType(types, type, "", {});
        // This type and the door below are known as a trash can and a door only through their
        // supertype, so the finished-action cases also depend on the supertype being followed.
        AddType(types, "OBJECT_TRASH_TEST", "", {}).Set("supertype", Symbol("OBJECT_ABSTRACT_TRASHCAN"));
        AddType(types, "OBJECT_DOOR_TEST", "", {}).Set("supertype", Symbol("OBJECT_ABSTRACT_DOOR"));
        const std::string folder = zt::MakeTempDir("menu-types");
        {
            // The stream lives in a scope of its own so that it is flushed and closed before
            // Reload reads the file.
            std::ofstream out(folder + "/objects.sb", std::ios::binary);
            out << types.Image("object_types", 1);
        }
        // The factory loads by virtual path, so the temporary folder must be mounted before Reload
        // asks for "/menu/objects.sb".
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/menu");
        ASSERT_TRUE(m_Factory.GetObjectsDatabase().Reload(CString("/menu/objects.sb")));

        m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 16, 16));
        m_Scene.m_World = &m_World;
        RegisterPickListTestLayouts();
    }
    // The action factory pointer and the file system are global and outlast the fixture, so both
    // are put back here; otherwise the next test would start with this one's mount and a dangling
    // pointer.
    void TearDown() override
    {
        ActionFactory::m_Instance = nullptr;
        VFS::GetVFS()->Clear();
    }
    // Adds one type row and returns it so that the caller can set further fields, as the two
    // supertype rows do. An empty name leaves "description" unset, and an empty action list still
    // creates the array, with length 0.
    static serialization::Object AddType(test::DefinitionsDatabaseBuilder& types, const char* id, const char* name,
                                         std::initializer_list<const char*> actionIds)
    {
        serialization::Object type = types.Add();
        type.Set("typeid", Symbol(id));
        if (*name)
            type.Set("description", Symbol(name));
        // The array is created at its final size and then filled by index.
        serialization::Array list = type.GetOrCreateArray(
            "actions", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(actionIds.size()));
        int index = 0;
        for (const char* action : actionIds)
            list.Set(index++, Symbol(action));
        return type;
    }
    // Makes an object backed by its own database record and puts it in the scene. The record is
    // attached before Init, so a test can set persistent values such as "burning" on the result.
    // The returned Ref is the caller's, while the scene holds only the address.
    qf::Ref<MapObject> Create(const char* type)
    {
        qf::Ref<MapObject> object = new MapObject();
        object->SetRecord(ObjectRecord(m_Database.CreateObject()));
        object->Init(Symbol(type), Point3(80.0f, 0.0f, 112.0f), 0, Symbol("menu_object"));
        m_Scene.m_Held.push_back(object.get());
        return object;
    }
    // Turns a menu into plain strings in item order. An item without an action is shown by its
    // label, so an unexpected entry of that kind appears in the comparison instead of crashing it.
    static std::vector<std::string> Entries(const CircularContextMenu& menu)
    {
        std::vector<std::string> out;
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const ContextMenuItem* item = menu.GetItem(i);
            out.push_back(item->GetAction() ? item->GetAction()->GetID().c_str() : item->GetLabel().c_str());
        }
        return out;
    }

    // Declaration order matters here: the application takes the cache's address, so the cache must
    // come first. The scene comes last and is destroyed first, while the world it points to still
    // exists.
    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application { &m_Cache };
    TestAppEngine m_Engine;
    ActionFactory m_Actions;
    ObjectFactory m_Factory;
    serialization::Database m_Database;
    ZebWorld m_World;
    MenuScene m_Scene;
    // The seed lists prepared in the scene's layer for the object.
    int SeedMenusFor(const MapObject* object)
    {
        // The cast yields null both when nothing is prepared and when the prepared menu is of
        // another kind, so an ordinary circular menu counts as no seed list.
        const auto* list = dynamic_cast<const PlantSeedContextMenu*>(m_Scene.m_Layer.GetPreparedData().m_Menu.get());
        return list && list->GetTarget() == object && list->GetAbstractType() == Symbol("OBJECT_ABSTRACT_SEEDS") ? 1 : 0;
    }
};

TEST_F(MapObjectContextMenuTest, OffersTheTypesActionsThatTheStateAndPersonAllow)
{
    struct Case {
        const char* name;
        const char* type;
        int state;
        bool burning;
        bool child;
        bool seatedOnIt;
        bool active;
        bool testOnly;
        MapObject::CreateContextMenuResult result;
        std::vector<std::string> entries;
        MapObject::HighlightEffect highlight;
        int seedMenus;
    };
    // Rows differ from "idle couch" in as little as possible, so a failure points at one rule. An
    // empty entry list comes with different results: the burning child gets kContextMenuNoActions
    // and an ignored tap, while the test-only couch gets kContextMenuPrepared and no highlight,
    // which means actions were found but not shown.
    const std::vector<Case> cases = {
        { "idle couch", "OBJECT_COUCH_TEST", 0, false, false, false, true, false, MapObject::kContextMenuPrepared,
          { "ACTION_KICKOVER", "ACTION_SIT_COUCH", "ACTION_RELAX_COUCH" }, MapObject::kHighlightSuccessfulTap, 0 },
        { "kick-over refused on any object out of state 0", "OBJECT_COUCH_TEST", 2, false, false, false, true, false,
          MapObject::kContextMenuPrepared, { "ACTION_SIT_COUCH", "ACTION_RELAX_COUCH" },
          MapObject::kHighlightSuccessfulTap, 0 },
        { "seated on the couch: relax, but not sit", "OBJECT_COUCH_TEST", 0, false, false, true, true, false,
          MapObject::kContextMenuPrepared, { "ACTION_KICKOVER", "ACTION_RELAX_COUCH" },
          MapObject::kHighlightSuccessfulTap, 0 },
        { "burning: only extinguishing", "OBJECT_COUCH_TEST", 0, true, false, false, true, false,
          MapObject::kContextMenuPrepared, { "ACTION_EXTINGUISH_TEST" }, MapObject::kHighlightSuccessfulTap, 0 },
        { "burning, a child: nothing", "OBJECT_COUCH_TEST", 0, true, true, false, true, false,
          MapObject::kContextMenuNoActions, {}, MapObject::kHighlightIgnoredTap, 0 },
        { "a person not in the scene: nothing", "OBJECT_COUCH_TEST", 0, false, false, false, false, false,
          MapObject::kContextMenuNoActions, {}, MapObject::kHighlightIgnoredTap, 0 },
        { "test-only: found, then emptied", "OBJECT_COUCH_TEST", 0, false, false, false, true, true,
          MapObject::kContextMenuPrepared, {}, MapObject::kHighlightNone, 0 },
        // The seed list takes the circular menu's place in the layer.
        { "empty stake opens the seed list", "OBJECT_STAKE_TEST", 0, false, false, false, true, false,
          MapObject::kContextMenuPrepared, {}, MapObject::kHighlightSuccessfulTap, 1 },
        { "empty stake, test-only: no seed list", "OBJECT_STAKE_TEST", 0, false, false, false, true, true,
          MapObject::kContextMenuPrepared, {}, MapObject::kHighlightNone, 0 },
        { "the letterbox never shows a menu", "OBJECT_LETTERBOX", 0, false, false, false, true, false,
          MapObject::kContextMenuPrepared, {}, MapObject::kHighlightNone, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer is shared by all cases. Without this reset, "burning, a child" could read the
        // extinguish entry left by the case before it.
        m_Scene.m_Layer.SetPreparedCircularMenu(nullptr);
        qf::Ref<MapObject> object = Create(c.type);
        object->SetStateNumber(c.state);
        // This is the same persistent value that IsBurning reads, so the case sets the object
        // alight without running any fire logic.
        object->SetPersistentValue("burning", c.burning);
        MenuPerson person(Symbol("ZEB_MENU"));
        person.m_Active = c.active;
        if (c.child)
            person.SetObjectType(m_Factory.GetObjectType(Symbol("OBJECT_ABSTRACT_CHILD")));
        // Posture and posture object are set together, because being seated on this couch is a
        // matter of both how the person sits and on what.
        if (c.seatedOnIt) {
            person.m_PostureObject = object.get();
            person.m_Posture = Symbol("POSTURE_SITTING_CHAIR");
        }

        EXPECT_EQ(object->CreateContextMenuFor(&person, c.testOnly), c.result);
        const std::shared_ptr<CircularContextMenu>& menu = m_Scene.m_Layer.GetPreparedMenu();
        // A missing menu and a menu without items both compare as an empty list; the result code
        // and the highlight tell the cases apart.
        EXPECT_EQ(menu ? Entries(*menu) : std::vector<std::string>(), c.entries);
        EXPECT_EQ(object->GetHighlightEffect(), c.highlight);
        // The start time is checked only where a highlight was begun, since the other cases say
        // nothing about its value.
        if (c.highlight != MapObject::kHighlightNone) {
            EXPECT_EQ(object->GetHighlightStart(), 5000);
        }
        EXPECT_EQ(SeedMenusFor(object.get()), c.seedMenus);
        // Preparing a menu must not make the person do anything; actions are queued only by a
        // later choice.
        EXPECT_TRUE(person.m_Queued.empty());
        // The address has to leave the held list before the Ref ends with this iteration.
        m_Scene.RemoveObject(object.get());
    }
}

TEST_F(MapObjectContextMenuTest, ChoiceActsOnlyWhileItsObjectAndPersonAreInTheScene)
{
    struct Case {
        const char* name;
        bool removeObject;
        bool releaseObject;
        bool personLeaves;
        std::vector<std::string> queued;
    };
    // The second and third rows separate two dangers: an object that still exists but is no longer
    // in the scene, and one whose memory may be gone as well. Neither may lead to a queued action.
    const std::vector<Case> cases = {
        { "both present", false, false, false, { "ACTION_KICKOVER on target" } },
        { "object removed from the scene", true, false, false, {} },
        { "object removed and destroyed", true, true, false, {} },
        { "person left the scene", false, false, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The person is held by pointer so that a case can destroy it while the menu is open.
        auto person = std::make_unique<MenuPerson>(Symbol("ZEB_MENU"));
        qf::Ref<MapObject> object = Create("OBJECT_COUCH_TEST");
        ASSERT_EQ(object->CreateContextMenuFor(person.get(), false), MapObject::kContextMenuPrepared);
        ContextMenuLayer& layer = m_Scene.m_Layer;
        layer.OpenPreparedMenu(0, 0, 100, 100);
        // Stops here if the menu did not open, since the choice below would then prove nothing.
        ASSERT_TRUE(layer.IsOpen());

        if (c.removeObject)
            m_Scene.RemoveObject(object.get());
        if (c.releaseObject)
            object.reset();
        // The queue lives inside the person, so once the person is destroyed the pointer is moved
        // to an empty list that outlives it. What that case exercises is ChooseItem running after
        // its person is gone.
        std::vector<std::string>* queued = &person->m_Queued;
        std::vector<std::string> keptQueue;
        if (c.personLeaves) {
            person.reset();
            queued = &keptQueue;
        }
        // Choosing succeeds in each row, including those that queue nothing: the menu accepts the
        // tap, and the check on object and person decides only whether an action follows. Item 0
        // is the kick-over, the first action of an idle couch.
        EXPECT_TRUE(layer.ChooseItem(0));
        EXPECT_EQ(*queued, c.queued);
        // After a release the Ref is null and the address was already dropped. For an object
        // merely removed earlier, erasing it again changes nothing.
        if (object)
            m_Scene.RemoveObject(object.get());
    }
}

TEST_F(MapObjectContextMenuTest, FinishedActionsChangeTheirObject)
{
    struct Case {
        const char* name;
        const char* type;
        int state;
        const char* action;
        int stateAfter;
        bool destroyed;
    };
    // The same action gives different results by type: ACTION_CLEANUP sets the trash can from 1 to
    // 0, removes ash and leaves the couch at 2. The door rows follow DoorOpen, which moves state 0
    // to 3 but leaves 1 alone.
    const std::vector<Case> cases = {
        { "a trash can cleaned up stands again", "OBJECT_TRASH_TEST", 1, "ACTION_CLEANUP", 0, false },
        { "mopping up removes any object", "OBJECT_COUCH_TEST", 0, "ACTION_MOPUP", 0, true },
        { "ash cleaned up goes", "OBJECT_ASH", 0, "ACTION_CLEANUP", 0, true },
        { "a closed door opened opens forward", "OBJECT_DOOR_TEST", 0, "ACTION_OPEN", 3, false },
        { "a door open forward stays so", "OBJECT_DOOR_TEST", 1, "ACTION_OPEN", 1, false },
        { "another action on a couch changes nothing", "OBJECT_COUCH_TEST", 2, "ACTION_CLEANUP", 2, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qf::Ref<MapObject> object = Create(c.type);
        object->SetStateNumber(c.state);
        object->RespondToAction(Symbol(c.action), nullptr);
        EXPECT_EQ(object->GetStateNumber(), c.stateAfter);
        // The object is only flagged, not deleted, and the Ref keeps it alive, so both its state
        // and the flag can be read here.
        EXPECT_EQ(object->IsFlaggedForDestroy(), c.destroyed);
        m_Scene.RemoveObject(object.get());
    }
}

// An object that records the sounds it plays; the placed object's own
// condition rule (only HOME) decides what a conditional trigger plays.
class TriggerSoundObject : public MapObject {
public:
    // Overriding PlaySound catches the sound at the last step, after the trigger's name and
    // condition have been worked out.
    void PlaySound(const Symbol& sound) override { m_Played.push_back(sound.c_str()); }
    std::vector<std::string> m_Played;
};

class TriggerMusic final : public sound::MusicManager {
public:
    void PlayMusic(const Symbol& music, bool flag) override
    {
        m_Played.push_back(std::string(music.c_str()) + (flag ? " looped" : ""));
    }
    std::vector<std::string> m_Played;
};

TEST(MapObjectAnimTrigger, SoundTriggersPlayWhatTheirConditionAllows)
{
    struct Case {
        const char* trigger;
        std::vector<std::string> sounds;
        std::vector<std::string> music;
    };
    // A trigger may carry a condition after a colon. The recorded sound has lost that suffix, so
    // "SOUND_DOOR_CREAK:HOME" plays "SOUND_DOOR_CREAK", while ":AWAY" plays nothing. The prefix
    // picks the route: MUSIC_ goes to the music manager, and an unknown prefix is ignored.
    const std::vector<Case> cases = {
        { "SOUND_DOOR_CREAK", { "SOUND_DOOR_CREAK" }, {} },
        { "SOUND_DOOR_CREAK:HOME", { "SOUND_DOOR_CREAK" }, {} },
        { "SOUND_DOOR_CREAK:AWAY", {}, {} },
        { "MUSIC_PARTY", {}, { "MUSIC_PARTY looped" } },
        { "TRIGGER_SOMETHING_ELSE", {}, {} },
    };
    TriggerMusic music;
    sound::MusicManager::Install(&music);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // The music recorder serves all cases and must be emptied each time, while the sound
        // recorder is new in each iteration.
        music.m_Played.clear();
        TriggerSoundObject object;
        object.OnAnimTrigger(Symbol(c.trigger));
        EXPECT_EQ(object.m_Played, c.sounds);
        EXPECT_EQ(music.m_Played, c.music);
    }
    // The installed manager is a local variable, so it is withdrawn before it goes out of scope.
    // The loop uses EXPECT checks, which do not return early, so this line is reached even after a
    // failure.
    sound::MusicManager::Install(nullptr);
}

} // namespace
} // namespace qf::app
