// The smaller behaviours and the pet bowls and consumable containers, over
// the shipped object types (TV, chair, letterbox, person) and, where the
// published types lack a kind, types and models made here: the dancefloor's
// catch-up after time away (duplicates kept), TV and radio scores, the
// easel's canvas, the fish tank's fish on every load, the letterbox's daily
// reward, the cot's baby for lifestyle points, bowls and containers. States
// that are saved go through the real save file and come back.
#include "world/live/MapObject.h"

#include "TestAppEngine.h"
#include "TestSupport.h"
#include "data/MetascoreData.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionRelationshipEffect.h"
#include "definitions/ActionTestSupport.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "microedition/m3g/Group.h"
#include "network/MailboxController.h"
#include "people/IZebObject.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "RecordingSceneGame.h"
#include "savegame/Inventory.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "maz/MAZDescription.h"
#include "symbols/Tweaks.h"
#include "symbols/UpdatableDatabase.h"
#include "ui/StringHelper.h"
#include "world/live/ConsumableContainerBehaviour.h"
#include "world/live/CotBehaviour.h"
#include "world/live/DancefloorBehaviour.h"
#include "world/live/EaselBehaviour.h"
#include "world/live/FishTankBehaviour.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/LetterboxBehaviour.h"
#include "world/live/PetBowlBehaviour.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "world/live/RabbitHutchBehaviour.h"
#include "world/model/AnimData3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;
// Seconds, pinned as the clock in SetUp. The tests move the clock away from it and back, so every
// age and deadline below is an exact difference from this value and no result depends on when the
// test runs.
constexpr int64_t kNow = 1700000000;
// The club dance made here: relationships grow every 10 s of dancing, and
// a dance on a floor of quality 1 lasts 60 s.
constexpr int kInterval = 10;
// With a step every 10 s, one whole dance is worth 60 / 10 = 6 relationship steps, which is the 6
// in the dancefloor table. The same number also appears there as the cap of 60 steps for a long
// absence.
constexpr int kDanceLength = 60;

// Model files made here by path; every other path loads from the content.
class BehaviourModels : public qf::m3g::ObjectCache {
public:
    // Holds functions and not ready trees: LoadFile runs the function on each call and so returns
    // new nodes, and hiding a locator in one loaded model cannot change a tree built by another
    // call.
    std::map<std::string, std::function<qf::m3g::Object3DVector()>> m_Files;

protected:
    // Looks for an exact match of the full path. A path with no entry goes to the base class, so
    // the shipped types used beside the made ones still find their own models.
    qf::m3g::Object3DVector LoadFile(const CString& path) override
    {
        const auto found = m_Files.find(path.c_str());
        return found == m_Files.end() ? qf::m3g::ObjectCache::LoadFile(path) : found->second();
    }
};

::m3g::Group* Locator(::m3g::Group* parent, const char* name)
{
    ::m3g::Group* group = test::AddGroup(parent, name);
    // The user id is the symbol's integer value, the same conversion the tests use in
    // GetLocator(int(Symbol(...))). A locator with only a name would not be found by those
    // lookups.
    group->SetUserID(int(Symbol(name)));
    // Gives each locator one child of its own. The fish tank test counts on this: a spawn node
    // with one fish has two children.
    test::AddMesh(group, nullptr, { -1, -1, -1, 1, 1, 1 }, { test::MakeAppearance() });
    return group;
}

// Builds one root group with a locator below it for each name, and returns the root as the only
// object of the file. The hutch's maker relies on that when it casts the first object back to a
// group.
qf::m3g::Object3DVector Tree(const char* rootName, std::initializer_list<const char*> locators)
{
    midp::ReferenceCountedPointer<::m3g::Group> root(test::AddGroup(nullptr, rootName));
    for (const char* name : locators)
        Locator(root.get(), name);
    // Added to the root itself, so a tree made without locators, as the fish are, still has a
    // mesh.
    test::AddMesh(root.get(), nullptr, { -4, 0, -4, 4, 8, 4 }, { test::MakeAppearance() });
    return { midp::ReferenceCountedPointer<::m3g::Object3D>(root.get()) };
}

// A person on the dancefloor: dancing unless told otherwise; records the
// relationship steps it applies to others.
class Dancer : public IZebObject {
public:
    // Keeps a reference to the caller's list, so that list must outlive the dancer. The dancefloor
    // test declares its list before the dancers for this reason: locals are destroyed in reverse
    // order.
    Dancer(const char* id, std::vector<std::string>& steps) : m_Id(id), m_Steps(steps)
    {
        // The dancefloor is given only ids. Registration is what lets IZebObject::Find turn an id
        // back into this object.
        IZebObject::Register(m_Id, this);
    }
    // Clears the entry so that the id does not lead to a destroyed dancer. The next table case
    // also depends on it, since it creates a person only when Find returns null.
    ~Dancer() { IZebObject::Register(m_Id, nullptr); }
    ZebRecord* GetZebRecord() const override { return nullptr; }
    const Action* GetAction() const override { return nullptr; }
    // The answer that tells the floor whether this person is still dancing. The test changes
    // m_Action to make one stop; the other state queries here return fixed neutral values.
    Symbol GetZebActionID() const override { return m_Action; }
    IMapObject* GetZebActionArg1() const override { return nullptr; }
    IZebObject* GetZebActionArg1Zeb() const override { return nullptr; }
    bool IsDoingSupportAction() const override { return false; }
    bool IsCurrentActionPlatinum() const override { return false; }
    bool IsLearning() const override { return false; }
    bool IsHobbyTraining() const override { return false; }
    bool CareerPassNextLevelRequirements() const override { return false; }
    void SetCareer(const Symbol&, int, int) override {}
    float GetCurrentActionCompletionPercentage(int) const override { return 0.0f; }
    ActionRelationshipEffect GetRelationshipEffect(const Symbol&, const Symbol&) const override { return {}; }
    int CheckXPRequirements(int xp, IMapObject*) const override { return xp; }
    void CompleteEvent(const Symbol&) override {}
    IMapObject* GetPostureObject() const override { return nullptr; }
    bool IsActive() const override { return true; }
    // The cast holds because the people registered in the dancefloor test are all Dancers. A step
    // is written as giver, receiver and count, so "A>B 6" means A applied six steps at once to B,
    // and the order of the list is the order of the calls.
    void ApplyRelationshipEffect(const ActionRelationshipEffect&, IZebObject* other, int count) override
    {
        m_Steps.push_back(std::string(m_Id.c_str()) + ">" + static_cast<Dancer*>(other)->m_Id.c_str() + " " +
                          std::to_string(count));
    }

    Symbol m_Id;
    // Must be the action AddClubDance defines. Any other value counts as having stopped, and the
    // person leaves the floor at the end of the tick.
    Symbol m_Action { "ACTION_CLUB_DANCE" };
    std::vector<std::string>& m_Steps;
};

// Writes each call down as text in one list, so a comparison checks which effects were asked for,
// how often and in what order. Tests clear the list just before the step they look at, because
// creating an object can add calls too.
class BehaviourIcons : public IconLayer {
public:
    void AddOwnerPortrait(MapObject*) override { m_Calls.push_back("owner portrait"); }
    void ShowDailyMailEffect() override { m_Calls.push_back("show mail"); }
    void HideDailyMailEffect() override { m_Calls.push_back("hide mail"); }
    void AddMoneyEffect(const MapObject*, const Point3&, int amount, int) override
    {
        m_Calls.push_back("money " + std::to_string(amount));
    }
    void RemoveMapObjectEffect(const MapObject*) override { m_Calls.push_back("removed"); }
    std::shared_ptr<ConstructionProgressIcon> AddInfantIcon(MapObject*) override
    {
        // Only the request is recorded. The caller gets a null icon and has to cope with that.
        m_Calls.push_back("infant icon");
        return nullptr;
    }
    std::vector<std::string> m_Calls;
};

// Stands in as the current scene for as long as it lives. Tests steer what the objects see through
// its public fields: the world, the one occupied tile and the house shown.
class BehaviourScene : public IPlacedObjectScene {
public:
    BehaviourScene() { SetCurrent(this); }
    ~BehaviourScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    // The getter is const but hands out a pointer that can be written through, which is why both
    // icon layers are mutable. Two separate layers let a test tell an effect in the house from one
    // on the town map.
    IconLayer* GetIconLayer() const override { return &m_Icons; }
    IconLayer* GetTownMapIconLayer() const override { return &m_TownIcons; }
    ZebWorld* GetZebWorld() const override { return m_World; }
    bool IsZebAt(const Vectormath::Aos::Point3& point, const ZebObject*) const override
    {
        // Compares whole tiles, so any point inside the occupied tile counts. At most one tile is
        // occupied at a time.
        return WorldToTile(point) == m_PersonAt;
    }
    const Symbol& GetLocation() const override { return m_Location; }

    mutable BehaviourIcons m_Icons;
    mutable BehaviourIcons m_TownIcons;
    // Not owned. A test that points this at a local world has to set it back to null before that
    // world goes out of scope, because the scene and the objects live on until after TearDown has
    // begun.
    ZebWorld* m_World = nullptr;
    Tile m_PersonAt = Tile::NotSet;
    // The cot reads this as the house it stands in: it becomes the baby's construction house, and
    // its residents decide whether a baby is offered.
    Symbol m_Location { "HOUSE_PLAYER" };
};

class GoalsForMail final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    // Knows two goals, each behind its own flag, and answers false for any other. With both flags
    // at their default nothing is triggered, so a test has to switch on what it needs.
    bool IsTriggered(const Symbol& goal) const override
    {
        return (m_CheckMail && goal == Symbol("GOAL_TUTE_CHECKMAIL")) ||
               (m_ThirdZeb && goal == Symbol("GOAL_ZEBCOUNT_3"));
    }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool m_CheckMail = false;
    // The goal that lets a household of two grow.
    bool m_ThirdZeb = false;
};

// Puts itself in place as the mailbox instance while it lives, so a tap on the letterbox ends in
// this counter and opens no screen.
class RecordingMailbox final : public MailboxController {
public:
    RecordingMailbox() { SetInstance(this); }
    ~RecordingMailbox() { SetInstance(nullptr); }
    void OpenMailbox() override { ++m_Opened; }
    int m_Opened = 0;
};

// Records the clips asked for.
class BehaviourObject : public MapObject {
public:
    // Records before passing the call on. The request is therefore seen even for an object without
    // a model, such as the test bowl, while an object with clips, such as the hutch, still plays
    // them and moves on to the next.
    void SetAnim3D(const Symbol& anim, bool noFade) override
    {
        m_Anims.push_back(anim.c_str());
        MapObject::SetAnim3D(anim, noFade);
    }
    // Counts the refreshes and still carries them out, so a test can compare the count before and
    // after a step.
    void UpdateModel() override
    {
        ++m_ModelUpdates;
        MapObject::UpdateModel();
    }
    std::vector<std::string> m_Anims;
    int m_ModelUpdates = 0;
};

class MapObjectBehavioursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared here and again in TearDown, so that clips cached under a path by one test are
        // not served to another whose models differ.
        AnimData3D::ClearCache();
        Time::Get().SetFixedNowUTC(kNow);
        // The tweaks are static and two tests overwrite them. The values are remembered before any
        // test body runs and put back in TearDown; otherwise a change would reach the tests that
        // follow.
        m_DailyRewardPercentage = Tweaks::DAILY_REWARD_PERCENTAGE;
        m_BabyBuildingTime = Tweaks::BABY_BUILDING_TIME;
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/published"));
        // Comes after the published types because it loads its own table into the same factory and
        // then checks that a shipped type is still there.
        AddKindsThePublishedTypesLack();
        AddClubDance();
        m_Save = std::make_shared<SaveGame>(VFS::GetVFS()->OpenInputStream(CString("/published/savegames/default.sb")));
        ASSERT_TRUE(m_Save->IsLoaded());
        // Objects reach the save through the engine and not through this fixture. m_Save and the
        // engine must therefore name the same save, which SaveAndReload has to keep true as well.
        m_Engine.SetSaveGame(m_Save);
        m_Engine.SetSceneGame(&m_SceneGame);
        m_SceneGame.SetGoalKeeper(&m_Goals);
        // The easel's eight parts in the order of its states: 0 is the empty canvas, 1 the one
        // being filled, and 2 to 7 are paintings 01 to 06.
        m_Models.m_Files["/published/models/easel_test.m3g"] = [] {
            return Tree("easel", { "USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS",
                                   "USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS", "USERID_LOCATOR_PAINTING_01",
                                   "USERID_LOCATOR_PAINTING_02", "USERID_LOCATOR_PAINTING_03",
                                   "USERID_LOCATOR_PAINTING_04", "USERID_LOCATOR_PAINTING_05",
                                   "USERID_LOCATOR_PAINTING_06" });
        };
        // Five spawn nodes, hence the five fish the tank tests expect.
        m_Models.m_Files["/published/models/fishtank_test.m3g"] = [] {
            return Tree("tank", { "USERID_J_FISH_1", "USERID_J_FISH_2", "USERID_J_FISH_3", "USERID_J_FISH_4",
                                  "USERID_J_FISH_5" });
        };
        // The lambda captures the pointer by value. It points to a string literal, so it is still
        // valid when the model is loaded long after this loop has ended.
        for (const char* fish : { "fish_a", "fish_b", "fish_c" })
            m_Models.m_Files[std::string("/published/models/") + fish + ".m3g"] = [fish] { return Tree(fish, {}); };
        m_Models.m_Files["/published/models/hutch_test.m3g"] = [] {
            // Its idle and feeding clips, 80 ms each.
            qf::m3g::Object3DVector tree = Tree("hutch", { "USERID_RABBIT_LETTUCE" });
            auto clips = std::make_shared<::m3g::AnimationGroup::AnimationMap>();
            const std::pair<const char*, int> rows[] = { { "ANIM_IDLE", 0 }, { "ANIM_FEED", 80 } };
            // The two clips lie one after the other on a single time line: idle from 0 to 80 ms,
            // feeding from 80 to 160 ms. They are short, so a few frames of 20 ms reach the end of
            // each.
            for (const auto& [name, start] : rows) {
                ::m3g::Animation clip;
                clip.m_Flags = 0;
                clip.m_Start = start;
                clip.m_Duration = 80;
                (*clips)[qf::Symbol(name)] = clip;
            }
            // The cast is sound because Tree puts its root group first in the returned list. The
            // clips belong on the root, where the model is looked at as a whole.
            static_cast<::m3g::Group*>(tree.front().get())->SetAnimationMap(clips);
            return tree;
        };
        // Has only the cake and salad locators. The shelf's type names a third one, which is how
        // the skipping of an unknown locator gets tested.
        m_Models.m_Files["/published/models/shelf_test.m3g"] = [] {
            return Tree("shelf", { "USERID_NODE_CONSUMABLE_CAKE", "USERID_NODE_CONSUMABLE_SALAD" });
        };
    }
    void TearDown() override
    {
        // The objects go first, while the save, the scene and the factories they may use are still
        // in place.
        m_Objects.clear();
        Tweaks::DAILY_REWARD_PERCENTAGE = m_DailyRewardPercentage;
        Tweaks::BABY_BUILDING_TIME = m_BabyBuildingTime;
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        // This and the next pointer refer to things owned by the fixture or by a test's local
        // variable. They are reset so that the next test does not start with a pointer to
        // something already destroyed.
        ActionFactory::m_Instance = nullptr;
        MetascoreData::m_Instance = nullptr;
        Time::Get().ClearFixedNowUTC();
        // Drops the mounts made for this test, among them the temporary folder under /behaviours.
        VFS::GetVFS()->Clear();
        AnimData3D::ClearCache();
    }

    void AddKindsThePublishedTypesLack()
    {
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", { "Object", "Selectable" });
        types.DeclareEnum("FootprintFlags", { "Static", "None" });
        types.DeclareEnum("BuyCategory", { "Kitchen" });
        types.DeclareEnum("BuyCategoryExt", { "Floors" });
        types.DeclareEnum("RepositionFlags", { "OffsetOrigin" });
        // Makes a one-tile type and returns its entry so the caller can change it further. A type
        // without a supertype is marked abstract, which suits the parents but not the easel, where
        // the mark is taken off again.
        const auto add = [&types](const char* id, const char* supertype, const char* mesh) {
            serialization::Object entry = types.Add();
            entry.Set("typeid", Symbol(id));
            if (supertype != nullptr)
                entry.Set("supertype", Symbol(supertype));
            else
                entry.Set("abstract", true);
            entry.Set<int32_t>("flags", types.Bits("ObjectFlags", { "Object", "Selectable" }));
            entry.Set<int32_t>("footprint_width", 1);
            entry.Set<int32_t>("footprint_height", 1);
            // The length of a dance depends on the floor's quality. Quality 1 keeps it at the 60 s
            // the dancefloor table is worked out for.
            entry.Set<int32_t>("quality", 1);
            if (mesh != nullptr)
                entry.Set("mesh", mesh);
            return entry;
        };
        // The parents that give the concrete types below their kind. They are entered before the
        // types that name them as supertype; the rabbit hutch's parent follows further down, also
        // before its child.
        for (const char* abstract : { "OBJECT_PLACABLE_CLUB_DANCEFLOOR", "OBJECT_ABSTRACT_FISHTANK",
                                      "OBJECT_ABSTRACT_COT", "OBJECT_ABSTRACT_BOWL",
                                      "OBJECT_ABSTRACT_CONSUMABLE_CONTAINER", "OBJECT_ABSTRACT_RADIO" })
            add(abstract, nullptr, nullptr);
        add("OBJECT_DANCEFLOOR_TEST", "OBJECT_PLACABLE_CLUB_DANCEFLOOR", nullptr);
        // The easel's kind comes from this very id and not from a parent, so it has no supertype
        // and would stay abstract, and not be placeable, without the Unset.
        add("OBJECT_EASEL", nullptr, "easel_test.m3g").Unset("abstract");
        add("OBJECT_COT_TEST", "OBJECT_ABSTRACT_COT", nullptr);
        add("OBJECT_BOWL_TEST", "OBJECT_ABSTRACT_BOWL", nullptr);
        add("OBJECT_RADIO_TEST", "OBJECT_ABSTRACT_RADIO", nullptr);
        // Uses the same model as the full tank but has no "extra" object and so no fish list. It
        // has spawn nodes and nothing to put under them.
        add("OBJECT_FISHTANK_BARE", "OBJECT_ABSTRACT_FISHTANK", "fishtank_test.m3g");
        add("OBJECT_ABSTRACT_RABBIT_HUTCH", nullptr, nullptr);
        add("OBJECT_HUTCH_TEST", "OBJECT_ABSTRACT_RABBIT_HUTCH", "hutch_test.m3g");
        serialization::Object tank = add("OBJECT_FISHTANK_TEST", "OBJECT_ABSTRACT_FISHTANK", "fishtank_test.m3g");
        serialization::Object tankExtra = types.GetDatabase().CreateObject();
        // One comma-separated string, with names relative to the models folder: "fish_a.m3g" here
        // is the entry "/published/models/fish_a.m3g" in m_Files. If the two differ, the fish is
        // not found among the made models.
        tankExtra.Set("fish_meshes", "fish_a.m3g,fish_b.m3g,fish_c.m3g");
        tank.Set("extra", tankExtra);
        serialization::Object shelf =
            add("OBJECT_SHELF_TEST", "OBJECT_ABSTRACT_CONSUMABLE_CONTAINER", "shelf_test.m3g");
        serialization::Object shelfExtra = types.GetDatabase().CreateObject();
        serialization::Array items = shelfExtra.GetOrCreateArray(
            "items", serialization::FieldType(serialization::TYPE_OBJECT, 0), 3);
        // Each row pairs a locator of the model with the consumable it stands for. The third
        // repeats the cake, which the player does hold in the test, under a locator the model
        // lacks, so it is the missing locator that matters and not the quantity.
        const char* rows[3][2] = { { "USERID_NODE_CONSUMABLE_CAKE", "OBJECT_MEAL_BIRTHDAYCAKE_BAKED" },
                                   { "USERID_NODE_CONSUMABLE_SALAD", "OBJECT_MEAL_GARDEN_SALAD_PLATTER" },
                                   { "USERID_NODE_NOT_IN_THE_MODEL", "OBJECT_MEAL_BIRTHDAYCAKE_BAKED" } };
        for (int i = 0; i < 3; ++i) {
            serialization::Object item = types.GetDatabase().CreateObject();
            item.Set("userid", Symbol(rows[i][0]));
            item.Set("object_type", Symbol(rows[i][1]));
            items.Set(i, item);
        }
        shelf.Set("extra", shelfExtra);
        {
            // The stream lives in its own block so that it is flushed and closed before the file
            // is mounted and read below.
            std::ofstream out(m_Folder + "/objects.sb", std::ios::binary);
            out << types.Image("object_types", 1);
        }
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Folder.c_str()), "/behaviours");
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/behaviours/objects.sb")));
        // Reload must add to the factory's types and not replace them, because the tests use
        // shipped and made types side by side.
        ASSERT_NE(m_Factory->GetObjectType(Symbol("OBJECT_TV_BASIC")), nullptr) << "the shipped types stay";
    }

    // Defines the one action that the dancers report. Its looping phase carries the two numbers of
    // the table, the loop time of 60 s and the step interval of 10 s; the effect with amount 1 is
    // what gets applied.
    void AddClubDance()
    {
        test::ActionDatabaseBuilder data;
        serialization::Object dance = data.Add("ACTION_CLUB_DANCE");
        test::ActionDatabaseBuilder::AddPhase(dance, "PHASE_DANCEFLOOR_REGISTER");
        serialization::Object loop = test::ActionDatabaseBuilder::AddPhase(dance, "PHASE_RANDOMANIM");
        loop.Set<int32_t>("loop_time", kDanceLength);
        serialization::Object extra = data.GetDatabase().CreateObject();
        extra.Set<int32_t>("update_relationship_interval", kInterval);
        loop.Set("phase_extra", extra);
        test::ActionDatabaseBuilder::AddElement(dance, "relationship_effects").Set<int32_t>("amount", 1);
        m_Actions = std::make_unique<ActionFactory>();
        ASSERT_TRUE(m_Actions->ApplyDatabase(data.Get()));
        // A plain pointer to what m_Actions owns. TearDown resets it before the fixture's members
        // are destroyed.
        ActionFactory::m_Instance = m_Actions.get();
    }

    // Gives back a plain pointer. m_Objects holds the reference, so the pointer is good until the
    // list is cleared or the object is popped from it.
    BehaviourObject* Create(const char* type, const serialization::Object& record, const Tile& tile = Tile(4, 4, 0),
                            int facing = 0, const char* id = "object_1")
    {
        qf::Ref<BehaviourObject> object = new BehaviourObject();
        // The record must be in place before Init, because set-up reads it: an easel made from a
        // saved record shows its stored canvas straight away, and a tank draws the same fish.
        object->SetRecord(ObjectRecord(record));
        object->Init(Symbol(type), TileToWorld(tile), facing, Symbol(id));
        m_Objects.push_back(object);
        return object.get();
    }
    BehaviourObject* Create(const char* type, const Tile& tile = Tile(4, 4, 0), int facing = 0,
                            const char* id = "object_1")
    {
        // A new record that hangs under nothing in the save. That is enough for a test that stays
        // with one object; tests that load again make their own record and set it under the root,
        // where they can find it by name afterwards.
        return Create(type, m_Save->GetDatabase().CreateObject(), tile, facing, id);
    }

    // The save written as its file and read back, in place of the current.
    void SaveAndReload()
    {
        // The data goes through the real writer and reader in memory, so only what was actually
        // written comes back. Record handles taken before this call belong to the old save; fetch
        // them again from m_Save's root.
        MemoryBuffer buffer;
        {
            MemoryBufferStream out(buffer);
            ASSERT_TRUE(m_Save->GetDatabase().Save(out));
        }
        // The objects hold records of the old save, so they are released before it is replaced.
        // Pointers from earlier Create calls are dead after this line.
        m_Objects.clear();
        auto reloaded = std::make_shared<SaveGame>(std::make_unique<MemoryBufferStream>(buffer));
        ASSERT_TRUE(reloaded->IsLoaded());
        m_Save = reloaded;
        m_Engine.SetSaveGame(reloaded);
    }

    std::string m_Folder = zt::MakeTempDir("behaviours");
    // Declared before the application that is handed its address, so it is built first and
    // destroyed last. The same order matters for the save and scene, which stand before the
    // objects that use them.
    BehaviourModels m_Models;
    test::CacheApplication m_Application { &m_Models };
    std::unique_ptr<ObjectFactory> m_Factory;
    std::unique_ptr<ActionFactory> m_Actions;
    TestAppEngine m_Engine;
    RecordingSceneGame m_SceneGame;
    GoalsForMail m_Goals;
    std::shared_ptr<SaveGame> m_Save;
    BehaviourScene m_Scene;
    std::vector<qf::Ref<BehaviourObject>> m_Objects;
    float m_DailyRewardPercentage = 0.0f;
    int m_BabyBuildingTime = 0;
};

// ---- Dancefloor -------------------------------------------------------------

// The game-second tick after time away: short absences add to the
// accumulator or apply one step; a long one replays each dance up to its
// end, never more steps than a dance lasts, and drops the dancers whose
// dance ended (every entry of a duplicated person). People who stopped
// dancing leave at the end of the tick.
TEST_F(MapObjectBehavioursTest, DancefloorCatchesUpAfterTimeAwayDanceByDance)
{
    // The same id may appear twice in one case. It then means one person with two entries on the
    // floor, not two people.
    struct Join {
        const char* m_Id;
        int m_SecondsAgo;
    };
    struct Case {
        const char* m_What;
        std::vector<Join> m_Dancers;
        int m_Accumulated; // before the tick
        // Seconds between the last update stored in the save and the tick. The accumulated seconds
        // are added to them before steps are counted: 3 + 12 = 15 gives one step and leaves 5.
        int m_Away;
        const char* m_Stopped; // a dancer doing something else, or null
        // In the form Dancer records. Each pair of entries appears once for each stretch of time,
        // with the earlier entry giving and the later one receiving.
        std::vector<std::string> m_Steps;
        std::vector<std::string> m_Left;
        int m_AccumulatedAfter;
    };
    // The long case traced: A's dance ended 3540 s ago, 65 s after the last update, so 6 steps for
    // all pairs and 5 s over. B's ended 10 s later: 1 step without A. The remaining 3530 s would
    // be 353 steps for C and D, held at 60; 5 s stay over. In the duplicate case A's first entry
    // ends after 60 s, 6 steps, and takes the second entry with it, leaving B without a partner.
    const Case cases[] = {
        { "under one interval: only accumulated", { { "A", 5 }, { "B", 5 } }, 3, 6, nullptr, {}, { "A", "B" }, 9 },
        { "one interval: one step", { { "A", 5 }, { "B", 5 } }, 3, 12, nullptr, { "A>B 1" }, { "A", "B" }, 5 },
        { "hours away: each dance to its end, capped at its length",
          { { "A", 3600 }, { "B", 3590 }, { "C", 20 }, { "D", 10 } },
          0,
          3605,
          nullptr,
          { "A>B 6", "A>C 6", "A>D 6", "B>C 6", "B>D 6", "C>D 6", "B>C 1", "B>D 1", "C>D 1", "C>D 60" },
          { "C", "D" },
          5 },
        { "a duplicated dancer: both entries leave when its dance ends",
          { { "A", 3600 }, { "A", 3000 }, { "B", 30 } },
          0,
          3600,
          nullptr,
          { "A>A 6", "A>B 6", "A>B 6" },
          { "B" },
          0 },
        { "a dancer who stopped dancing leaves at the tick's end",
          { { "A", 5 }, { "B", 5 } },
          0,
          10,
          "B",
          { "A>B 1" },
          { "A" },
          0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        std::vector<std::string> steps;
        std::vector<std::unique_ptr<Dancer>> people;
        BehaviourObject* floor = Create("OBJECT_DANCEFLOOR_TEST");
        for (const Join& join : c.m_Dancers) {
            // A duplicated id is registered once only. A second Dancer would replace the first in
            // the register, and its destruction would clear the entry.
            if (IZebObject::Find(Symbol(join.m_Id)) == nullptr)
                people.push_back(std::make_unique<Dancer>(join.m_Id, steps));
            // The floor stamps a dancer with the current time, so the clock is moved to the moment
            // of joining and set back once all are in.
            Time::Get().SetFixedNowUTC(kNow - join.m_SecondsAgo);
            floor->DancefloorAddZeb(Symbol(join.m_Id));
        }
        Time::Get().SetFixedNowUTC(kNow);
        if (c.m_Stopped != nullptr)
            static_cast<Dancer*>(IZebObject::Find(Symbol(c.m_Stopped)))->m_Action = Symbol("ACTION_IDLE");
        // Brings the accumulator to its starting value through an ordinary tick. The last update
        // is put 3 s back, which is less than an interval, so the tick stores 3 and applies no
        // step. A case starting at 0 needs nothing, since the floor is new.
        if (c.m_Accumulated > 0) {
            m_Save->GetRewards().StoreDancefloorLastUpdateTime(kNow - c.m_Accumulated);
            floor->UpdateDancefloorGameTick(1000);
        }
        const DancefloorBehaviour* dancers = floor->GetBehaviour<DancefloorBehaviour>();
        ASSERT_NE(dancers, nullptr);
        ASSERT_EQ(dancers->GetDanceAccumulator(), c.m_Accumulated);
        m_Save->GetRewards().StoreDancefloorLastUpdateTime(kNow - c.m_Away);
        // The argument does not enter the sum: the first case ends at 3 + 6 = 9 although 1000 is
        // passed. The time away comes from the stored last update and the clock.
        floor->UpdateDancefloorGameTick(1000);
        EXPECT_EQ(steps, c.m_Steps);
        std::vector<std::string> left;
        for (const DancefloorBehaviour::Dancer& dancer : dancers->GetDancers())
            left.push_back(dancer.m_ID.c_str());
        EXPECT_EQ(left, c.m_Left);
        EXPECT_EQ(dancers->GetDanceAccumulator(), c.m_AccumulatedAfter);
        // The tick has to move the stored time up to now, or the next tick would replay the same
        // absence.
        EXPECT_EQ(m_Save->GetRewards().GetDancefloorLastUpdateTime(0), kNow);
        m_Objects.clear();
    }
}

// The dancers go into the save file and come back with their join times;
// entries without an id or a time are dropped, duplicates are kept.
TEST_F(MapObjectBehavioursTest, DancersComeBackFromTheSaveFile)
{
    BehaviourObject* floor = Create("OBJECT_DANCEFLOOR_TEST");
    Time::Get().SetFixedNowUTC(kNow - 40);
    floor->DancefloorAddZeb(Symbol("A"));
    Time::Get().SetFixedNowUTC(kNow - 20);
    floor->DancefloorAddZeb(Symbol("B"));
    floor->DancefloorAddZeb(Symbol("A"));
    // An entry without an id is accepted on the living floor and counts among the four. It is the
    // loading that drops it.
    floor->DancefloorAddZeb(Symbol());
    Time::Get().SetFixedNowUTC(kNow);
    // Asking for removal takes nobody off the list at once, which the size of 4 just below
    // confirms. Code that calls this cannot expect the dancer to be gone before the next tick.
    floor->DancefloorRemoveZeb(Symbol("A"));
    ASSERT_NE(floor->GetBehaviour<DancefloorBehaviour>(), nullptr);
    EXPECT_EQ(floor->GetBehaviour<DancefloorBehaviour>()->GetDancers().size(), 4u)
        << "dancers leave only through the tick";
    floor->DancefloorSerialize();
    serialization::Array saved = m_Save->GetRewards().GetDancefloorArrayData();
    ASSERT_EQ(saved.Size(), 4);
    // Entry 1 is B, the second to join. With a time of zero it is taken as having none, so loading
    // drops it along with the entry without an id. Of four entries the two for A remain, in their
    // order.
    saved.GetObject(1).Set<int64_t>("time", 0);
    SaveAndReload();

    BehaviourObject* again = Create("OBJECT_DANCEFLOOR_TEST");
    again->DancefloorDeserialize();
    const DancefloorBehaviour* floorAgain = again->GetBehaviour<DancefloorBehaviour>();
    ASSERT_NE(floorAgain, nullptr);
    std::vector<std::pair<std::string, int64_t>> dancers;
    for (const DancefloorBehaviour::Dancer& dancer : floorAgain->GetDancers())
        dancers.emplace_back(dancer.m_ID.c_str(), dancer.m_JoinTime);
    EXPECT_EQ(dancers, (std::vector<std::pair<std::string, int64_t>> { { "A", kNow - 40 }, { "A", kNow - 20 } }));
    EXPECT_TRUE(again->DancefloorContainsZeb(Symbol("A")));
    EXPECT_FALSE(again->DancefloorContainsZeb(Symbol("B")));
    EXPECT_EQ(floorAgain->GetDanceAccumulator(), 0);
}

// ---- Viewing and dancing scores ----------------------------------------------

// A seat in front of the TV: too close, behind, turned the TV's way or on
// another storey scores 0; facing the TV scores 1000 more than a seat at
// right angles; a person has no seat facing to turn away with.
TEST_F(MapObjectBehavioursTest, TvSeatScores)
{
    BehaviourObject* tv = Create("OBJECT_TV_BASIC", Tile(4, 4, 0), 0, "tv");
    // Taken from the position the TV ended up at and not from the tile asked for, so the offsets
    // in the table are right even if placing it shifts it.
    const Tile at = WorldToTile(tv->GetPos());
    struct Case {
        const char* m_What;
        const char* m_Seat;
        int m_Ahead;
        int m_Aside;
        int m_Storey;
        int m_Facing;
        int m_Score;
    };
    // A TV facing 0 looks towards growing X, so "ahead" is added to X. A seat facing 2 looks back
    // at it. At three tiles the distance gives 7 points; a seat facing the TV gets 1000 + 7 =
    // 1007, one at right angles (facing 1) keeps the 7.
    const Case cases[] = {
        { "one tile in front", "OBJECT_CHAIR_WOOD", 1, 0, 0, 2, 0 },
        { "three tiles, facing the TV", "OBJECT_CHAIR_WOOD", 3, 0, 0, 2, 1007 },
        { "three tiles, at right angles", "OBJECT_CHAIR_WOOD", 3, 0, 0, 1, 7 },
        { "three tiles, turned the TV's way", "OBJECT_CHAIR_WOOD", 3, 0, 0, 0, 0 },
        { "behind the TV", "OBJECT_CHAIR_WOOD", -3, 0, 0, 2, 0 },
        { "another storey", "OBJECT_CHAIR_WOOD", 3, 0, 1, 2, 0 },
        { "a person facing the TV, one aside", "OBJECT_ADULT", 3, 1, 0, 2, 1007 },
        { "a person turned away", "OBJECT_ADULT", 3, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        BehaviourObject* seat =
            Create(c.m_Seat, Tile(at.m_X + c.m_Ahead, at.m_Z + c.m_Aside, c.m_Storey), c.m_Facing, "seat");
        // Set once more after Init, so that the seat measured stands on exactly this tile.
        seat->SetPos(TileToWorld(Tile(at.m_X + c.m_Ahead, at.m_Z + c.m_Aside, c.m_Storey)));
        EXPECT_EQ(tv->TvViewingScore(seat), c.m_Score);
        // Removes the seat only. The TV was pushed first and stays for the remaining cases.
        m_Objects.pop_back();
    }
}

// Floor tiles to watch the TV or dance to the radio from: a tile next to
// the object scores as if 3.25 tiles away; the TV wants tiles ahead within
// 90 degrees (twice the score within 45) and no one else standing there;
// blocked tiles and other storeys score 0.
TEST_F(MapObjectBehavioursTest, FloorTileScoresForTvAndRadio)
{
    // A tile needs a world to be judged in, since whether it is blocked is read from there. The
    // layer made next covers storey 0 only.
    ZebWorld world;
    ASSERT_TRUE(world.SetAttributeLayer(0, 16, 16));
    m_Scene.m_World = &world;
    BehaviourObject* tv = Create("OBJECT_TV_BASIC", Tile(4, 4, 0), 0, "tv");
    BehaviourObject* radio = Create("OBJECT_RADIO_TEST", Tile(4, 4, 0), 0, "radio");
    const Tile tvAt = WorldToTile(tv->GetPos());
    const Tile radioAt = WorldToTile(radio->GetPos());
    struct Case {
        const char* m_What;
        int m_Ahead;
        int m_Aside;
        int m_Tv;
        int m_Radio;
    };
    // Three tiles ahead lies straight in front of the TV: 2 x 7 = 14. One ahead and three aside is
    // about 72 degrees off, inside 90 but outside 45, so 7. Three aside is exactly 90 degrees and
    // scores 0. The radio ignores direction and gives 7 in all of these; twelve tiles are too far
    // for both.
    const Case cases[] = {
        { "next to it, ahead", 1, 0, 7, 7 },
        { "next to it, aside", 0, 1, 0, 7 },
        { "three ahead", 3, 0, 14, 7 },
        { "one ahead, three aside", 1, 3, 7, 7 },
        { "three aside", 0, 3, 0, 7 },
        { "three behind", -3, 0, 0, 7 },
        { "far away", 12, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        EXPECT_EQ(tv->TvViewingScore(Tile(tvAt.m_X + c.m_Ahead, tvAt.m_Z + c.m_Aside, 0), nullptr), c.m_Tv);
        EXPECT_EQ(radio->RadioDancingScore(Tile(radioAt.m_X + c.m_Ahead, radioAt.m_Z + c.m_Aside, 0), nullptr),
                  c.m_Radio);
    }
    const Tile ahead(tvAt.m_X + 3, tvAt.m_Z, 0);
    EXPECT_EQ(tv->TvViewingScore(Tile(ahead.m_X, ahead.m_Z, 1), nullptr), 0) << "another storey";
    m_Scene.m_PersonAt = ahead;
    EXPECT_EQ(tv->TvViewingScore(ahead, nullptr), 0) << "someone stands there";
    // The tile three ahead of the radio, with someone on it, still scores. The check for another
    // person belongs to the TV alone.
    EXPECT_EQ(radio->RadioDancingScore(Tile(radioAt.m_X + 3, radioAt.m_Z, 0), nullptr), 7) << "dancers may share";
    // The person is taken away again first, so that the 0 expected next can only come from the
    // tile's attribute.
    m_Scene.m_PersonAt = Tile::NotSet;
    world.SetAttribute(ahead, 0x80u);
    EXPECT_EQ(tv->TvViewingScore(ahead, nullptr), 0) << "blocked by an object";
    // The world is a local variable and ends with this test, while the scene and the two objects
    // live until TearDown.
    m_Scene.m_World = nullptr;
}

// ---- Easel ---------------------------------------------------------------------

// Each canvas state shows its part of the model; a state out of the table
// keeps what is shown and is stored all the same; the stored state comes
// back from the save file.
TEST_F(MapObjectBehavioursTest, EaselShowsItsCanvasAndKeepsItInTheSave)
{
    serialization::Object record = m_Save->GetDatabase().CreateObject();
    // The record is hung under the root by name so that the same one can be fetched after the save
    // has been written and read back.
    m_Save->GetRoot().Set("test_easel", record);
    BehaviourObject* easel = Create("OBJECT_EASEL", record);
    ASSERT_NE(easel->GetModel(), nullptr);
    // Lists every visible part out of four samples: the two canvases and the first and last
    // painting. Since all names found are joined, a part left showing beside the right one makes
    // the comparison fail.
    const auto shown = [](const MapObject& object) {
        std::string parts;
        for (const char* part :
             { "USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS", "USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS",
               "USERID_LOCATOR_PAINTING_01", "USERID_LOCATOR_PAINTING_06" }) {
            const ::m3g::Node* node = object.GetModel()->GetLocator(int(Symbol(part)));
            if (node != nullptr && node->GetRenderingEnable())
                parts += std::string(parts.empty() ? "" : " ") + part;
        }
        return parts;
    };
    struct Case {
        int m_State;
        const char* m_Shown;
    };
    // From state 2 on, painting number = state - 1, so 7 is painting 06. State 8 has no part: the
    // 06 shown before it stays. The order matters, as 8 must follow 7 to show that nothing
    // changed, and 7 comes last to be the state that is saved.
    const Case cases[] = {
        { 1, "USERID_LOCATOR_DP_EASEL_ARTIST_FILLINGCANVAS" },
        { 2, "USERID_LOCATOR_PAINTING_01" },
        { 7, "USERID_LOCATOR_PAINTING_06" },
        { 8, "USERID_LOCATOR_PAINTING_06" },
        { 0, "USERID_LOCATOR_DP_EASEL_ARTIST_EMPTYCANVAS" },
        { 7, "USERID_LOCATOR_PAINTING_06" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_State);
        // Set to true before each change, so that a false afterwards can only come from the switch
        // to state 0.
        easel->SetPersistentValue("appreciated", true);
        easel->EaselSwitchCanvas(c.m_State);
        EXPECT_EQ(shown(*easel), c.m_Shown);
        EXPECT_EQ(easel->GetPersistentValue("current_canvas", -1), c.m_State);
        EXPECT_EQ(easel->GetPersistentValue("appreciated", false), c.m_State != 0) << "emptied: not appreciated";
    }
    SaveAndReload();
    BehaviourObject* again = Create("OBJECT_EASEL", m_Save->GetRoot().GetObject("test_easel"));
    // No switch is made on the new easel. The last state of the loop, 7, is read from the record
    // while the object is set up.
    EXPECT_EQ(shown(*again), "USERID_LOCATOR_PAINTING_06");
}

// ---- Fish tank ---------------------------------------------------------------------

// The fish (which model, how large) hang under the tank's spawn nodes and
// are the same on every load: the seed is kept in the save file.
TEST_F(MapObjectBehavioursTest, FishTankShowsTheSameFishOnEveryLoad)
{
    // Describes each fish as text, for example "fish_a 0.750000 under USERID_J_FISH_1". Comparing
    // two such lists checks the kind, the size and the spawn node of each fish in one go.
    const auto fish = [](const MapObject& tank) {
        std::vector<std::string> found;
        for (const midp::ReferenceCountedPointer<Model>& model : tank.GetExtraModels()) {
            const ::m3g::Node* root = model->GetNode();
            const ::m3g::Group* group = root != nullptr ? root->AsGroup() : nullptr;
            float scale[3] = { 0.0f, 0.0f, 0.0f };
            root->GetScale(scale);
            const std::string name = group != nullptr && group->GetChildCount() > 0
                ? group->GetChild(0)->GetName().c_str()
                : std::string();
            found.push_back(name + " " + std::to_string(scale[0]) + " under " +
                            (root->GetParent() != nullptr ? root->GetParent()->GetName().c_str() : "nothing"));
            // The range is half open: 0.6 can be drawn, 1.0 cannot.
            EXPECT_GE(scale[0], 0.6f);
            EXPECT_LT(scale[0], 1.0f);
        }
        return found;
    };
    serialization::Object record = m_Save->GetDatabase().CreateObject();
    m_Save->GetRoot().Set("test_tank", record);
    BehaviourObject* tank = Create("OBJECT_FISHTANK_TEST", record);
    ASSERT_EQ(fish(*tank).size(), 5u) << "one fish per spawn node";
    int seed = 0;
    // Creating the tank must already have written the seed to its record. If it were only used and
    // not kept, the next load would draw other fish.
    EXPECT_TRUE(tank->GetPersistentValue("fishtank_rand_seed", seed, 0)) << "a new tank keeps the clock's seed";
    // A seed of the test's own from here on: the clock's may draw five fish
    // of one kind.
    tank->SetPersistentValue("fishtank_rand_seed", 20261216);
    // Changing the stored seed alters nothing by itself; the fish are drawn when the tank is
    // filled, so it has to be filled again.
    tank->InitFishtank();
    const std::vector<std::string> first = fish(*tank);
    std::vector<std::string> kinds;
    for (const std::string& one : first)
        kinds.push_back(one.substr(0, one.find(' ')));
    // std::unique removes only equal neighbours, so the kinds are sorted first. More than one left
    // means that the draw does not settle on a single model.
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    EXPECT_GT(kinds.size(), 1u) << "drawn from the list: " << ::testing::PrintToString(first);

    tank->InitFishtank();
    EXPECT_EQ(fish(*tank), first) << "made again in place of the old";
    const ::m3g::Node* node = tank->GetModel()->GetLocator(int(Symbol("USERID_J_FISH_1")));
    ASSERT_NE(node, nullptr);
    // By now the tank has been filled three times: once at creation and twice by hand. If the old
    // fish were not taken off their nodes, this would be 4 and not 2.
    EXPECT_EQ(node->AsGroup()->GetChildCount(), 2) << "its own mesh and one fish";

    SaveAndReload();
    BehaviourObject* again = Create("OBJECT_FISHTANK_TEST", m_Save->GetRoot().GetObject("test_tank"));
    // The new tank gets only the saved record, so an equal list shows that the seed alone fixes
    // kind, size and place.
    EXPECT_EQ(fish(*again), first);
}

// A tank whose type names no fish models makes no fish, yet its model is
// refreshed as after any filling.
TEST_F(MapObjectBehavioursTest, FishTankWithoutFishModelsStillRefreshesItsModel)
{
    BehaviourObject* tank = Create("OBJECT_FISHTANK_BARE");
    // Read after creation, since setting up the tank can refresh the model as well. Only the one
    // refresh of the call below is to be counted.
    const int updates = tank->m_ModelUpdates;
    tank->InitFishtank();
    EXPECT_TRUE(tank->GetExtraModels().empty());
    EXPECT_EQ(tank->m_ModelUpdates, updates + 1);
}

// ---- Letterbox ------------------------------------------------------------------------

// The daily reward: nothing before the goal that teaches the mail; the next
// reward time is set up when none is waiting; when it passes, the reward
// for the town's value waits in the letterbox (or, when that is nothing,
// the next time is set up); a tap opens the mailbox with the money shown.
TEST_F(MapObjectBehavioursTest, LetterboxDeliversTheDailyReward)
{
    // Local to this test, with the static pointer aimed at it. The table sets that pointer to null
    // for the case without reward data, and TearDown clears it for good.
    MetascoreData metascore;
    metascore.LoadMetascoreData();
    MetascoreData::m_Instance = &metascore;
    RecordingMailbox mailbox;
    Tweaks::DAILY_REWARD_PERCENTAGE = 0.05f;
    m_Save->SetTownmapValue(2000);
    BehaviourObject* letterbox = Create("OBJECT_LETTERBOX");
    // A new letterbox hides the mail effect when no reward is waiting. The end of this test shows
    // the opposite case.
    EXPECT_EQ(m_Scene.m_Icons.m_Calls, (std::vector<std::string> { "owner portrait", "hide mail" }));
    const int townReward = metascore.GetDailyRewardForTownValue(m_Save->GetTownmapValue());

    // Markers for the table, both below zero so that they cannot be mixed up with 0, which stands
    // for a cleared time.
    constexpr int64_t kUnchanged = -1;
    constexpr int64_t kSetUp = -2; // some time after now
    struct Case {
        const char* m_What;
        bool m_CheckMail;
        // Relative to kNow: 60 is a minute ahead, -1 is one second past and so due.
        int64_t m_Next; // 0: none, else seconds from now
        int m_Waiting;
        bool m_RewardData;
        int64_t m_NextAfter; // 0: cleared
        int m_WaitingAfter;
        std::vector<std::string> m_Icons;
    };
    // When the time has come and there is a reward, the next time is cleared to 0 and stays so
    // while the reward waits; a new time is set up only once none is waiting. Without a reward
    // nothing would ever wait, so the next time is set up in the same tick. The mail effect is
    // asked for twice in the first case and once in the second.
    const Case cases[] = {
        { "before the mail goal", false, 0, 0, true, kUnchanged, 0, {} },
        { "no time set, nothing waiting", true, 0, 0, true, kSetUp, 0, {} },
        { "no time set, a reward waiting", true, 0, 25, true, kUnchanged, 25, {} },
        { "the time not yet come", true, 60, 0, true, kUnchanged, 0, {} },
        { "the time come", true, -1, 0, true, 0, townReward, { "show mail", "show mail" } },
        { "the time come, no reward for the town", true, -1, 0, false, kSetUp, 0, { "show mail" } },
    };
    // A reward of zero would make the case with a reward look the same as the case without one.
    ASSERT_GT(townReward, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        m_Goals.m_CheckMail = c.m_CheckMail;
        MetascoreData::m_Instance = c.m_RewardData ? &metascore : nullptr;
        m_Save->GetRewards().SetCurrentDailyReward(c.m_Waiting);
        // ForceDailyReward makes the reward due at the current moment. Moving the clock to kNow +
        // 60 first and back afterwards therefore leaves a time 60 s ahead; with -1 it leaves one
        // that has just passed.
        Time::Get().SetFixedNowUTC(kNow + c.m_Next);
        if (c.m_Next == 0)
            m_Save->GetRewards().ClearNextDailyRewardTime();
        else
            m_Save->GetRewards().ForceDailyReward();
        Time::Get().SetFixedNowUTC(kNow);
        // Read after the setup and before the tick, so kUnchanged compares against exactly what
        // the tick found.
        const int64_t nextBefore = m_Save->GetNextDailyRewardTime();
        // The letterbox is shared by all the cases, so the list still holds the calls of the case
        // before.
        m_Scene.m_Icons.m_Calls.clear();
        letterbox->UpdateDailyMail(1000);
        const int64_t next = m_Save->GetNextDailyRewardTime();
        if (c.m_NextAfter == kUnchanged)
            EXPECT_EQ(next, nextBefore);
        else if (c.m_NextAfter == kSetUp)
            EXPECT_GT(next, kNow);
        else
            EXPECT_EQ(next, c.m_NextAfter);
        EXPECT_EQ(m_Save->GetRewards().GetCurrentDailyReward(), c.m_WaitingAfter);
        EXPECT_EQ(m_Scene.m_Icons.m_Calls, c.m_Icons);
    }

    // The tap: the mail effect goes, the money shows on the town map's
    // icons, the mailbox screen opens; a letterbox made now shows the mail.
    MetascoreData::m_Instance = &metascore;
    m_Save->GetRewards().SetCurrentDailyReward(40);
    m_Scene.m_Icons.m_Calls.clear();
    letterbox->ShowDailyReward();
    EXPECT_EQ(m_Scene.m_Icons.m_Calls, std::vector<std::string> { "hide mail" });
    // The amount appears on the town map's layer while the hidden mail effect is on the house's
    // layer, so the two lists have to be checked separately.
    EXPECT_EQ(m_Scene.m_TownIcons.m_Calls, std::vector<std::string> { "money 40" });
    EXPECT_EQ(mailbox.m_Opened, 1);
    m_Scene.m_Icons.m_Calls.clear();
    // It shows mail, so the tap above has not taken the 40 away: the reward still waits until the
    // mailbox collects it. The first letterbox still exists, hence the id of its own.
    Create("OBJECT_LETTERBOX", Tile(2, 2, 0), 0, "letterbox_2");
    EXPECT_EQ(m_Scene.m_Icons.m_Calls, (std::vector<std::string> { "owner portrait", "show mail" }));
}

// ---- Rabbit hutch -----------------------------------------------------------------------

// Lettuce shows on the model and is kept in the save; with lettuce the
// rabbit feeds after each idle clip, without it it idles.
TEST_F(MapObjectBehavioursTest, RabbitFeedsWhileLettuceIsInTheHutch)
{
    serialization::Object record = m_Save->GetDatabase().CreateObject();
    m_Save->GetRoot().Set("test_hutch", record);
    BehaviourObject* hutch = Create("OBJECT_HUTCH_TEST", record);
    ASSERT_NE(hutch->GetModel(), nullptr);
    ASSERT_TRUE(hutch->HasAnim(Symbol("ANIM_FEED")));
    // The hutch is put in view before its clips are stepped through.
    hutch->SetInView(true);
    const auto lettuce = [](const MapObject& object) {
        return object.GetModel()->GetLocator(int(Symbol("USERID_RABBIT_LETTUCE")))->GetRenderingEnable();
    };
    // The next three clips the hutch asks for, each when the last has ended.
    const auto nextClips = [hutch] {
        hutch->m_Anims.clear();
        // Clips change only when one has ended: three of 80 ms take about 240 ms, or 12 frames of
        // 20 ms. The limit of 100 frames ends the loop if the hutch stops asking, and the
        // comparison then fails on a short list.
        for (int frame = 0; frame < 100 && hutch->m_Anims.size() < 3; ++frame)
            hutch->Update(20);
        return hutch->m_Anims;
    };
    EXPECT_EQ(nextClips(), (std::vector<std::string> { "ANIM_IDLE", "ANIM_IDLE", "ANIM_IDLE" }));
    hutch->ToggleLettuce(true);
    EXPECT_TRUE(lettuce(*hutch));
    // The switch to feeding waits for the end of the idle clip that is playing. After a feeding
    // clip one idle clip follows, and with lettuce still there the rabbit feeds again.
    EXPECT_EQ(nextClips(), (std::vector<std::string> { "ANIM_FEED", "ANIM_IDLE", "ANIM_FEED" }));

    SaveAndReload();
    BehaviourObject* again = Create("OBJECT_HUTCH_TEST", m_Save->GetRoot().GetObject("test_hutch"));
    // The default passed in is the opposite of the value expected, here and in the last check, so
    // a missing entry cannot pass for a saved one.
    EXPECT_TRUE(again->GetPersistentValue("rabbit_food", false));
    again->ToggleLettuce(false);
    EXPECT_FALSE(lettuce(*again));
    EXPECT_FALSE(again->GetPersistentValue("rabbit_food", true));
}

// ---- Cot ------------------------------------------------------------------------------

// A baby for lifestyle points: refused without enough points (nothing
// taken, no timer); bought, the points go, the infant timer runs for the
// baby building time and the house shown becomes the baby's construction
// house; bought again, a second timer starts beside the first (kept).
TEST_F(MapObjectBehavioursTest, CotAddsABabyForLifestylePoints)
{
    // In seconds, while a timer's length is read in milliseconds, so the timers are expected to
    // hold 7200 * 1000.
    Tweaks::BABY_BUILDING_TIME = 7200;
    serialization::Object record = m_Save->GetDatabase().CreateObject();
    m_Save->GetRoot().Set("test_cot", record);
    BehaviourObject* cot = Create("OBJECT_COT_TEST", record);
    const Symbol timer("EVENT_INFANT_TIMER");
    // Counts the infant timers only, and checks the length of each on the way. After the reload it
    // thus also confirms that the lengths were saved.
    const auto timers = [&timer](const MapObject& object) {
        int count = 0;
        for (const MapObject::TimerData& data : object.GetPersistentTimers()) {
            if (data.m_EventID == timer) {
                EXPECT_EQ(data.m_Length.GetMilliseconds(), 7200 * 1000);
                ++count;
            }
        }
        return count;
    };
    // Adjusting works by difference, so the current amount is subtracted to arrive at exactly 50
    // whatever the shipped save starts with.
    m_Save->AdjustLifestylePointsNoTelemetry(50 - m_Save->GetLifestylePoints());
    struct Case {
        const char* m_What;
        int m_Price;
        int m_PointsAfter;
        int m_Timers;
    };
    // The cases build on each other: 50 points refuse a price of 60, 50 - 20 leaves 30, and 30 -
    // 30 leaves 0. A price equal to the points held is therefore accepted.
    const Case cases[] = {
        { "too few points", 60, 50, 0 },
        { "bought", 20, 30, 1 },
        { "bought again: a second timer", 30, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        cot->AddBabyForLP(c.m_Price);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_PointsAfter);
        EXPECT_EQ(timers(*cot), c.m_Timers);
        EXPECT_EQ(cot->CotIsBuildingBaby(), c.m_Timers > 0);
        // The house comes from the scene's current location, not from the cot. A refused purchase
        // must leave it unset.
        EXPECT_EQ(m_Save->GetBuildings().GetBabyConstructionHouse(),
                  c.m_Timers > 0 ? Symbol("HOUSE_PLAYER") : Symbol());
    }
    // Timers live on the object until they are serialized into its record. This has to come before
    // the save is written, and the new cot needs the matching Deserialize to get them back.
    cot->Serialize();
    SaveAndReload();
    BehaviourObject* again = Create("OBJECT_COT_TEST", m_Save->GetRoot().GetObject("test_cot"));
    again->Deserialize();
    EXPECT_EQ(timers(*again), 2);
    EXPECT_TRUE(again->CotIsBuildingBaby());
}

// Why the cot offers no baby, first match: a baby on its way gives no
// reason; then a baby under construction elsewhere; then a house without a
// married couple; then a full house (4 people), whatever the level asks.
TEST_F(MapObjectBehavioursTest, CotTellsWhyItOffersNoBaby)
{
    // Adds a resident to the save. The home decides whose household the person counts in, and the
    // age tells adults from tweens.
    const auto person = [this](const char* id, const char* home, const Symbol& age) {
        std::shared_ptr<ZebRecord> record = m_Save->CreateZebRecord(Symbol(id), Symbol("OBJECT_ADULT"));
        record->SetHome(Symbol(home));
        MAZDescription look;
        look.m_Age = age;
        record->SetMAZDescription(look, MAZDescription::Default);
        return record;
    };
    const Symbol adult = MAZDescription::AgeAdult;
    person("ADULT_81", "HOUSE_UNMARRIED", adult);
    person("ADULT_82", "HOUSE_UNMARRIED", adult);
    const std::shared_ptr<ZebRecord> wife = person("ADULT_83", "HOUSE_FULL", adult);
    person("ADULT_84", "HOUSE_FULL", adult);
    // Marries the two adults, and with the two tweens the house reaches four. HOUSE_UNMARRIED has
    // two adults and no such tie.
    wife->ChangeRelationshipState(Symbol("ADULT_84"), Symbol("RELATIONSHIP_SPOUSE"));
    person("TWEEN_85", "HOUSE_FULL", MAZDescription::AgeTween);
    person("TWEEN_86", "HOUSE_FULL", MAZDescription::AgeTween);
    ASSERT_TRUE(m_Save->HasMarriedCouple(Symbol("HOUSE_FULL")));
    // A town of two Zebs asks for the third Zeb's goal before anything else.
    m_Goals.m_ThirdZeb = true;
    // The requirement for a further Zeb could give a reason of its own. The check makes sure that
    // it is not one of the codes 1 to 127, so that the reasons in the table come from the house
    // and the baby alone.
    const int code = int(m_Save->GetAddNewZebRequirement(Symbol("object_1")));
    ASSERT_FALSE(code >= 1 && code <= 127) << "the level asks nothing";

    struct Case {
        const char* m_What;
        const char* m_House;
        bool m_BabyElsewhere;
        bool m_BabyHere;
        const char* m_Reason; // null: none
    };
    // Each later case also meets an earlier condition, which shows the order: the full house gives
    // way to a baby elsewhere, and the house without a couple together with a baby elsewhere gives
    // no reason once this cot has its own baby.
    const Case cases[] = {
        { "no married couple", "HOUSE_UNMARRIED", false, false, "STRING_BABY_MARRIED" },
        { "four people in the house", "HOUSE_FULL", false, false, "STRING_ZEB_MAX" },
        { "a baby built elsewhere", "HOUSE_FULL", true, false, "STRING_ALREADY_UNDER_CONSTRUCTION" },
        { "this cot's baby on its way", "HOUSE_UNMARRIED", true, true, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        m_Scene.m_Location = Symbol(c.m_House);
        m_Save->GetBuildings().SetBabyConstructionHouse(c.m_BabyElsewhere ? Symbol("HOUSE_OTHER") : Symbol());
        BehaviourObject* cot = Create("OBJECT_COT_TEST");
        // This saved flag alone makes the cot count as having a baby on its way; no timer is
        // needed.
        cot->SetPersistentValue("infant_ready_for_maz", c.m_BabyHere);
        std::wstring text;
        // Starts as true so that a false afterwards must have been written by the call, also when
        // there is no reason to give.
        bool offerBuy = true;
        EXPECT_EQ(cot->GetCotDisabledString(text, offerBuy), c.m_Reason != nullptr);
        EXPECT_FALSE(offerBuy);
        if (c.m_Reason != nullptr) {
            const String expected = StringHelper::GetInstance().GetLocalizedString(Symbol(c.m_Reason));
            EXPECT_EQ(text, std::wstring(expected.c_str(), expected.size()));
        }
        m_Objects.clear();
    }
}

// The age effect ends on the object it played on: a cot then shows its
// infant icon again, while a chair (the posture object of a person who grew
// up) is no cot and gets no icon.
TEST_F(MapObjectBehavioursTest, OnlyACotSetsUpItsIconWhenTheAgeEffectEnds)
{
    struct Case {
        const char* m_Type;
        std::vector<std::string> m_Icons;
    };
    const Case cases[] = {
        { "OBJECT_COT_TEST", { "infant icon" } },
        { "OBJECT_CHAIR_WOOD", {} },
    };
    const Symbol age("FX_AGE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        BehaviourObject* object = Create(c.m_Type);
        midp::ReferenceCountedPointer<::m3g::Group> node(new ::m3g::Group());
        object->AddParticleFXOnNode(node.get(), age, CString("transition_puff.bin"), 1.0f);
        // Without this, the later check that the effect is gone would pass even if it had never
        // started.
        ASSERT_TRUE(object->HasFX(age));
        m_Scene.m_Icons.m_Calls.clear();
        // The effect's own symbol serves as the event id here. The effect ends on the cot and the
        // chair alike; only what follows depends on the kind.
        object->OnPersistentTimerComplete(age);
        EXPECT_FALSE(object->HasFX(age));
        EXPECT_EQ(m_Scene.m_Icons.m_Calls, c.m_Icons);
        m_Objects.clear();
    }
}

// ---- Bowls and containers ---------------------------------------------------------------

// Filling: only an empty bowl fills (full clip, looped); a full bowl and any
// other object are left alone; a bowl is full until a pet empties it.
TEST_F(MapObjectBehavioursTest, OnlyAnEmptyBowlIsFilled)
{
    struct Case {
        const char* m_What;
        const char* m_Type;
        bool m_Full;
        bool m_FullAfter;
        std::vector<std::string> m_Anims;
    };
    const Case cases[] = {
        { "an empty bowl", "OBJECT_BOWL_TEST", false, true, { "ANIM_FULL" } },
        { "a full bowl", "OBJECT_BOWL_TEST", true, true, {} },
        { "not a bowl", "OBJECT_CHAIR_WOOD", false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        BehaviourObject* object = Create(c.m_Type);
        // Written out for each case because a bowl with nothing saved counts as full. An empty
        // bowl exists only where false has been stored.
        object->SetPersistentValue("bowl_full", c.m_Full);
        // Cleared together with the recorded clips, since setting up the bowl may already have
        // touched both. What is found afterwards then comes from FillBowl.
        object->UnsetRuntimeFlag(MapObject::kRuntimeFlagLoop);
        object->m_Anims.clear();
        object->FillBowl();
        EXPECT_EQ(object->IsBowlFull(), c.m_FullAfter);
        EXPECT_EQ(object->m_Anims, c.m_Anims);
        // The loop flag goes with the clip: set when the bowl was filled, untouched when the call
        // was refused.
        EXPECT_EQ(object->GetRuntimeFlag(MapObject::kRuntimeFlagLoop), !c.m_Anims.empty());
        m_Objects.clear();
    }
    EXPECT_TRUE(Create("OBJECT_BOWL_TEST")->IsBowlFull()) << "full when nothing is saved";
}

// A container shows the consumables the player holds and hides the others;
// an entry whose locator the model lacks is skipped.
TEST_F(MapObjectBehavioursTest, ConsumableContainerShowsWhatThePlayerHolds)
{
    const Symbol cake("OBJECT_MEAL_BIRTHDAYCAKE_BAKED");
    const Symbol salad("OBJECT_MEAL_GARDEN_SALAD_PLATTER");
    Inventory& inventory = m_Save->GetInventory();
    // Again by difference, so the player holds exactly one cake and no salad whatever the shipped
    // save contains. This precedes the creation of the shelf, which reads the inventory while it
    // is set up.
    inventory.AdjustQuantity(cake, 1 - inventory.GetQuantity(cake));
    inventory.AdjustQuantity(salad, -inventory.GetQuantity(salad));
    BehaviourObject* shelf = Create("OBJECT_SHELF_TEST");
    ASSERT_NE(shelf->GetModel(), nullptr);
    const auto shown = [shelf](const char* part) {
        const ::m3g::Node* node = shelf->GetModel()->GetLocator(int(Symbol(part)));
        return node != nullptr && node->GetRenderingEnable();
    };
    EXPECT_TRUE(shown("USERID_NODE_CONSUMABLE_CAKE")) << "refreshed when set up";
    EXPECT_FALSE(shown("USERID_NODE_CONSUMABLE_SALAD"));
    inventory.AdjustQuantity(salad, 2);
    inventory.AdjustQuantity(cake, -1);
    // The shelf does not follow the inventory by itself in this test; the two changes above, salad
    // to 2 and cake to 0, are shown after this call.
    shelf->ConsumableContainerRefresh();
    EXPECT_FALSE(shown("USERID_NODE_CONSUMABLE_CAKE"));
    EXPECT_TRUE(shown("USERID_NODE_CONSUMABLE_SALAD"));
}

// ---- The kinds' behaviours --------------------------------------------------------------

// The type chooses the smaller kinds' behaviours: each, run on its own,
// does its kind's work on the object; the TV, a device, owns none of them
// and the kinds' calls do nothing on it.
TEST_F(MapObjectBehavioursTest, EachSmallerKindOwnsItsBehaviour)
{
    struct Case {
        const char* m_Type;
        MapObjectBehaviour::Kind m_Kind;
        // Runs on an object already created and confirmed to be of the kind. A failed ASSERT
        // inside leaves only this check, and the loop goes on with the next type.
        std::function<void(BehaviourObject&)> m_Check;
    };
    const Case cases[] = {
        { "OBJECT_FISHTANK_TEST", MapObjectBehaviour::Kind::FishTank,
          [](BehaviourObject& o) {
              FishTankBehaviour* tank = o.GetBehaviour<FishTankBehaviour>();
              ASSERT_NE(tank, nullptr);
              // The tank was filled when it was created, so this is a second filling. Five and not
              // ten fish show that the old ones are replaced.
              tank->Init();
              EXPECT_EQ(tank->GetFish().size(), 5u) << "one fish per spawn node";
              // Compares addresses: the object hands out the behaviour's own list and not a copy,
              // so a reference to it follows later fillings.
              EXPECT_EQ(&o.GetExtraModels(), &tank->GetFish());
          } },
        { "OBJECT_LETTERBOX", MapObjectBehaviour::Kind::Letterbox,
          [this](BehaviourObject& o) {
              LetterboxBehaviour* letterbox = o.GetBehaviour<LetterboxBehaviour>();
              ASSERT_NE(letterbox, nullptr);
              m_Save->GetRewards().SetCurrentDailyReward(0);
              m_Scene.m_Icons.m_Calls.clear();
              letterbox->Init();
              EXPECT_EQ(m_Scene.m_Icons.m_Calls, (std::vector<std::string> { "owner portrait", "hide mail" }));
          } },
        { "OBJECT_HUTCH_TEST", MapObjectBehaviour::Kind::RabbitHutch,
          [](BehaviourObject& o) {
              RabbitHutchBehaviour* hutch = o.GetBehaviour<RabbitHutchBehaviour>();
              ASSERT_NE(hutch, nullptr);
              const auto lettuce = [&o] {
                  return o.GetModel()->GetLocator(int(Symbol("USERID_RABBIT_LETTUCE")))->GetRenderingEnable();
              };
              // On first and then off, so both directions are real changes. The stored value is
              // read with the opposite as default, which rules out a missing entry.
              for (const bool on : { true, false }) {
                  hutch->ToggleLettuce(on);
                  EXPECT_EQ(lettuce(), on);
                  EXPECT_EQ(o.GetPersistentValue("rabbit_food", !on), on);
              }
          } },
        { "OBJECT_DANCEFLOOR_TEST", MapObjectBehaviour::Kind::Dancefloor,
          [](BehaviourObject& o) {
              DancefloorBehaviour* floor = o.GetBehaviour<DancefloorBehaviour>();
              ASSERT_NE(floor, nullptr);
              // Added through the behaviour and looked up through the object, which shows that
              // both work on one list.
              floor->AddDancer(Symbol("A"));
              EXPECT_TRUE(o.DancefloorContainsZeb(Symbol("A")));
          } },
        { "OBJECT_EASEL", MapObjectBehaviour::Kind::Easel,
          [](BehaviourObject& o) {
              EaselBehaviour* easel = o.GetBehaviour<EaselBehaviour>();
              ASSERT_NE(easel, nullptr);
              // The state is stored directly, without a switch, so the model is not yet in step.
              // State 3 stands for painting 02.
              o.SetPersistentValue("current_canvas", 3);
              easel->ShowStoredCanvas();
              const ::m3g::Node* painting = o.GetModel()->GetLocator(int(Symbol("USERID_LOCATOR_PAINTING_02")));
              ASSERT_NE(painting, nullptr);
              EXPECT_TRUE(painting->GetRenderingEnable()) << "the stored canvas shows";
          } },
        { "OBJECT_COT_TEST", MapObjectBehaviour::Kind::Cot,
          [](BehaviourObject& o) {
              CotBehaviour* cot = o.GetBehaviour<CotBehaviour>();
              ASSERT_NE(cot, nullptr);
              EXPECT_FALSE(cot->IsBuildingBaby());
              o.SetPersistentValue("infant_ready_for_maz", true);
              EXPECT_TRUE(cot->IsBuildingBaby());
          } },
        { "OBJECT_BOWL_TEST", MapObjectBehaviour::Kind::PetBowl,
          [](BehaviourObject& o) {
              PetBowlBehaviour* bowl = o.GetBehaviour<PetBowlBehaviour>();
              ASSERT_NE(bowl, nullptr);
              o.SetPersistentValue("bowl_full", false);
              bowl->Fill();
              EXPECT_TRUE(o.IsBowlFull());
          } },
        { "OBJECT_SHELF_TEST", MapObjectBehaviour::Kind::ConsumableContainer,
          [](BehaviourObject& o) { EXPECT_NE(o.GetBehaviour<ConsumableContainerBehaviour>(), nullptr); } },
        { "OBJECT_TV_BASIC", MapObjectBehaviour::Kind::Tv,
          [this](BehaviourObject& o) {
              // GetBehaviour gives null when the object's behaviour is of another kind. Callers
              // have to check for that, as the object's own calls below must do to stay without
              // effect.
              EXPECT_EQ(o.GetBehaviour<FishTankBehaviour>(), nullptr);
              EXPECT_TRUE(o.GetExtraModels().empty());
              EXPECT_EQ(o.GetBehaviour<LetterboxBehaviour>(), nullptr);
              m_Scene.m_Icons.m_Calls.clear();
              o.InitMailbox();
              EXPECT_TRUE(m_Scene.m_Icons.m_Calls.empty()) << "no mail on a TV";
              EXPECT_EQ(o.GetBehaviour<RabbitHutchBehaviour>(), nullptr);
              o.ToggleLettuce(true);
              EXPECT_FALSE(o.GetPersistentValue("rabbit_food", false)) << "no lettuce in a TV";
              EXPECT_EQ(o.GetBehaviour<DancefloorBehaviour>(), nullptr);
              o.DancefloorAddZeb(Symbol("A"));
              EXPECT_FALSE(o.DancefloorContainsZeb(Symbol("A"))) << "no dancers on a TV";
              // The flag that means a baby for a cot is stored on the TV on purpose: the kind has
              // to be checked before the saved value is believed.
              o.SetPersistentValue("infant_ready_for_maz", true);
              EXPECT_FALSE(o.CotIsBuildingBaby()) << "no baby in a TV";
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        BehaviourObject* object = Create(c.m_Type);
        // The kind is worked out from the type alone, so it must agree with the behaviour the
        // object was given when its type was set.
        EXPECT_EQ(MapObjectBehaviour::KindOf(*object), c.m_Kind);
        c.m_Check(*object);
    }
}

} // namespace
} // namespace qf::app
