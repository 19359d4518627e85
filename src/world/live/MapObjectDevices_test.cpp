// Device states over the shipped door, TV, lamp, trash can and shower (and
// small types made here for the stereo, a rechargeable object, the bath and
// the pee cleaner station): the door's traffic rule, states shown on the
// model and jumped to their end, switching, automatic light, recharge, the
// state kept in the save, and what the devices do with the people who use
// them.
#include "world/live/MapObject.h"

#include "TestAppEngine.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/Time.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "world/live/LotHouseTestSupport.h"
#include "microedition/m3g/Node.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "sound/MusicManager.h"
#include "symbols/UpdatableDatabase.h"
#include "world/live/BasinBehaviour.h"
#include "world/live/ComputerBehaviour.h"
#include "world/live/DoorBehaviour.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MovieCameraBehaviour.h"
#include "world/live/PeePuddleBehaviour.h"
#include "world/live/ShowerBehaviour.h"
#include "world/live/StereoBehaviour.h"
#include "world/live/TrashCanBehaviour.h"
#include "world/live/TvBehaviour.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "world/live/ZebWorld.h"
#include "worldview/ui/IconLayer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;
// SetUp pins the UTC clock to this instant before each test, so elapsed time changes only when a
// test moves the clock. The recharge test does so by adding its offsets to this value.
constexpr int64_t kDevicesNow = 1700000000;
// The tile bits that the door rule reads. SetCounts hands over their complement as the mask, so
// that the other attributes of a tile are kept while both counts are replaced.
constexpr uint32_t kCounts = ATTRIB_TRAFFIC_COUNT | ATTRIB_OCCUPANCY_COUNT;

// A placed object whose model work is done as the object's model code does
// it: SetAnim3D starts the clip on the model's player (looping under runtime
// 0x80), UpdateAnim3D advances the model; sounds and triggers are recorded
// with whether the triggers were muted.
class DeviceObject : public MapObject {
public:
    // The clip name is recorded first and the player is looked for afterwards, so the types made
    // without a model still show which clips a transition asked for.
    void SetAnim3D(const Symbol& anim, bool noFade) override
    {
        m_Anims.push_back(anim.c_str());
        AnimPlayer3D* player = GetModel() != nullptr ? GetModel()->GetAnimPlayer() : nullptr;
        if (player == nullptr)
            return;
        // RESTART is in every request, so asking for the clip that is already playing begins it
        // again. Blending in is left out only when the caller passes noFade.
        uint32_t options = AnimPlayer3D::OPTION_RESTART | (noFade ? 0u : uint32_t(AnimPlayer3D::OPTION_BLEND_IN));
        // The loop flag is read at the moment of the call, so a device has to set or clear it
        // before it starts the clip; a later change does not reach the player through here.
        if (GetRuntimeFlag(kRuntimeFlagLoop))
            options |= AnimPlayer3D::OPTION_LOOP;
        player->StartAnim(anim, options);
    }
    void UpdateAnim3D(int dtMs) override
    {
        // Steps are recorded as given, even without a model. The closing door test reads them to
        // see that a 16 ms frame reaches the model as 32.
        m_AnimSteps.push_back(dtMs);
        if (GetModel() != nullptr)
            GetModel()->UpdateAnim(dtMs, false);
    }
    // Plays and stops go into one list, so a test compares their order as well as their number. No
    // sound is really made.
    void PlaySound(const Symbol& sound) override { m_Sounds.push_back(std::string("play ") + sound.c_str()); }
    void StopSound() override { m_Sounds.push_back("stop"); }
    // Only the door's sound trigger is kept. The muted state has to be read while the trigger
    // fires, because the mute lasts just for the jump and is gone once the transition returns.
    void OnAnimTrigger(const Symbol& trigger) override
    {
        if (trigger == Symbol("TRIGGER_DOOR_SOUND"))
            m_Triggers.push_back(AreAnimTriggersMuted() ? "muted" : "heard");
    }

    bool IsShown(const char* userID) const
    {
        // False stands for three cases alike: no model, no node of that id, or a node whose
        // rendering is off. The tests therefore pair a hidden check with a shown one, or assert
        // the model first.
        const ::m3g::Node* node = GetModel() != nullptr ? GetModel()->GetLocator(int(Symbol(userID))) : nullptr;
        return node != nullptr && node->GetRenderingEnable();
    }
    // Needs an object that has a model with a player, since both pointers are followed unchecked.
    // It does not suit the types built in the tests without models.
    const AnimPlayer3D& Player() const { return *GetModel()->GetAnimPlayer(); }

    // Clip names in the order of the requests. Set-up itself starts clips, for instance
    // ANIM_DOOR_CLOSE on a door, so tests that look at one action clear the list after Create.
    std::vector<std::string> m_Anims;
    std::vector<int> m_AnimSteps;
    std::vector<std::string> m_Sounds;
    std::vector<std::string> m_Triggers;
};

// The lot's world with the night flag a test sets.
class DevicesWorld : public ZebWorld {
public:
    bool IsNight() const override { return m_Night; }
    bool m_Night = false;
};

// A person of the lot: a placed object of a person's type that answers as a
// person, records how the devices move it, and stands for the scene's person
// pointer with its own address (that pointer is opaque below the people).
class DevicePerson final : public MapObject, public test::FakeZebObject {
public:
    // Both bases receive the same id: one as a placed object, the other as a person. The pee
    // cleaner test relies on the id to get this person back from IZebObject::Find.
    DevicePerson(const char* type, const char* id) : MapObject(Symbol(), Symbol(id)), FakeZebObject(Symbol(id))
    {
        // The type and the person flag are set directly and Init is not run, so a person has no
        // start position or record of its own unless a test gives it one.
        SetType(Symbol(type));
        SetObjectFlags(MapObject::ObjectZeb);
    }
    // The token has to become a DevicePerson again before it turns into an IZebObject. That
    // interface comes from the second base, so the implicit conversion on return may shift the
    // address; casting the token straight to IZebObject would skip the shift.
    static IZebObject* FromToken(ZebObject* zeb) { return reinterpret_cast<DevicePerson*>(zeb); }
    // The exact reverse of FromToken: the address of the whole DevicePerson, not of one of its
    // bases. Change the two together.
    ZebObject* ToZebObject() override { return reinterpret_cast<ZebObject*>(this); }
    bool IsBusy() const override { return m_Busy; }
    bool CheckPeeCleanerAtStation(MapObject* station) const override
    {
        // Remembers who asked, so a test can tell a station that got the answer "not here" from
        // one that never asked because the person was busy.
        m_AskedStation = station;
        return m_AtStation;
    }
    // The one recorded call that is also carried out. The tile and facing checked after a reset
    // come from the base class, while centring, model and shadow updates are only noted.
    void Reposition(const Point3& position, int facing) override
    {
        m_Calls.push_back("reposition");
        MapObject::Reposition(position, facing);
    }
    void CenterObject() override { m_Calls.push_back("centre"); }
    void UpdateModel() override { m_Calls.push_back("model"); }
    void UpdateModelShadows() override { m_Calls.push_back("shadows"); }

    bool m_Busy = false;
    // True by default, so a case has to say so when the person is away from the station.
    bool m_AtStation = true;
    // Mutable because the station check that fills it is const.
    mutable MapObject* m_AskedStation = nullptr;
    std::vector<std::string> m_Calls;
};

// The icon layer, recording whose censor it removes.
class CensorIcons final : public IconLayer {
public:
    // Nothing is drawn or removed; the token is kept so that a test can compare it with the person
    // it expects.
    void RemoveCensor(const ZebObject* zeb) override { m_Removed.push_back(zeb); }
    std::vector<const ZebObject*> m_Removed;
};

// One object plays both the scene of the placed objects and the game scene. Most overrides are
// empty answers; the rest give devices the world, the game time, the icons and the people, and
// collect the events they advertise.
class DevicesScene : public IPlacedObjectScene, public ISceneGame {
public:
    // The current scene is a global pointer, so there can be just one of these at a time. It is
    // set for exactly the lifetime of this object, which keeps later tests from reaching a dead
    // scene.
    DevicesScene() { IPlacedObjectScene::SetCurrent(this); }
    ~DevicesScene() { IPlacedObjectScene::SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    // Devices store this value as "time" whenever a transition is saved. The save test changes it
    // between transitions to see which one wrote last.
    int32_t GetGameTimeAbs() const override { return m_GameTime; }
    ZebWorld* GetZebWorld() const override { return m_World; }
    // A const getter that hands out a changeable layer, hence the mutable member behind it.
    IconLayer* GetIconLayer() const override { return &m_Icons; }
    // With m_HasGame off the device finds a scene but no game scene, the case in which a station
    // cannot look up its cleaner.
    ISceneGame* GetSceneGame() override { return m_HasGame ? this : nullptr; }
    // ISceneGame: the people registered by id, and the events advertised.
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // People are not kept in a list here. The lookup goes by id to IZebObject, so a DevicePerson
    // that a test has just made can be found without being added to the scene.
    IZebObject* GetZeb(const Symbol& id) const override { return IZebObject::Find(id); }
    void AdvertiseEvent(const Symbol& event, ZebObject* source, MapObject* target, int radius) override
    {
        m_Adverts.push_back({ event.c_str(), source, target, radius });
    }

    struct Advert {
        std::string m_Event;
        ZebObject* m_Source;
        MapObject* m_Target;
        int m_Radius;
        // Compares the event name by its text and the source and target by address, so a test
        // checks the very person and can rather than ones that look alike.
        bool operator==(const Advert&) const = default;
    };
    ZebWorld* m_World = nullptr;
    int32_t m_GameTime = 0;
    bool m_HasGame = true;
    mutable CensorIcons m_Icons;
    std::vector<Advert> m_Adverts;
};

// Takes the place of the music manager and logs the calls a stereo makes. Null or unexpected
// arguments get their own words, so a wrong call shows up in the compared list instead of passing
// as a right one.
class RecordingStereoMusic final : public sound::MusicManager {
public:
    void PlayStereo(IMapObject* stereo) override { m_Calls.push_back(stereo != nullptr ? "play" : "play null"); }
    void StopStereo(IMapObject* stereo, bool backToMusic) override
    {
        // Logged as "stop" only if a stereo is named and the normal music is to come back; either
        // one missing gives "stop other".
        m_Calls.push_back(stereo != nullptr && backToMusic ? "stop" : "stop other");
    }
    std::vector<std::string> m_Calls;
};

// Holds the world, the scene and the shipped object types that a device needs, afresh for each
// test. A test normally calls Create, sets up tiles, people or time, runs one device action and
// compares the object's state with what the recorders collected.
class MapObjectDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Animation data is cached across objects, so it is dropped both here and in TearDown; a
        // test then neither uses clips from an earlier one nor leaves its own behind.
        AnimData3D::ClearCache();
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(test::LoadPublishedObjectTypes(*m_Factory, "/published"));
        Time::Get().SetFixedNowUTC(kDevicesNow);
        // Lets device code that holds only an opaque person token reach the person behind it. All
        // tokens in a test must therefore come from DevicePerson, because FromToken casts them
        // without a check.
        IZebObject::InstallFromZebObject(&DevicePerson::FromToken);
        m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
        // Door traffic and occupancy live in this layer, 16 by 16 tiles on level 0. The tiles used
        // by the tests, up to (5, 4), lie inside it.
        ASSERT_TRUE(m_World.SetAttributeLayer(0, 16, 16));
        m_Scene.m_World = &m_World;
    }
    void TearDown() override
    {
        // The objects go first, while the token conversion, the fixed clock and the mounted files
        // they may still use are in place.
        m_Objects.clear();
        IZebObject::InstallFromZebObject(nullptr);
        Time::Get().ClearFixedNowUTC();
        VFS::GetVFS()->Clear();
        AnimData3D::ClearCache();
    }

    // As the scene creates an object, on tile (2, 3); a record unless none
    // is given.
    DeviceObject* Create(const char* type, int facing, const ObjectRecord* record = nullptr)
    {
        qf::Ref<DeviceObject> object = new DeviceObject();
        // The record has to be attached before Init, because Init brings the object up in the
        // state its record holds. A caller that passes the record of a destroyed object gets that
        // object's saved state back; otherwise a new, empty record is made.
        object->SetRecord(record != nullptr ? *record : ObjectRecord(m_Database.CreateObject()));
        // The centre of tile (2, 3) with tiles 32 units wide: 2 * 32 + 16 = 80 along x and 3 * 32
        // + 16 = 112 along z.
        object->Init(Symbol(type), Point3(80.0f, 0.0f, 112.0f), facing, Symbol("device_1"));
        if (Model* model = object->GetModel()) {
            // The callback captures a plain pointer on purpose of ownership: a Ref held by the
            // model would keep alive the very object that holds the model.
            DeviceObject* raw = object.get();
            model->SetTriggerCallback([raw](const Symbol& trigger) { raw->OnAnimTrigger(trigger); });
        }
        m_Objects.push_back(object);
        // The caller borrows this pointer. The reference in m_Objects keeps it valid even after
        // Destroy, until TearDown clears the list.
        return object.get();
    }
    void SetCounts(int x, int z, int traffic, bool occupied)
    {
        // Traffic starts at bit 15 and has five bits, so values above 31 would spill into the bits
        // above. Occupancy is set to one person or none. Traffic 3 on an occupied tile gives 3 *
        // 32768 + 4096 = 102400.
        const uint32_t set = (uint32_t(traffic) << 15) | (occupied ? (1u << ATTRIB_OCCUPANCY_SHIFT) : 0u);
        m_World.SetAttribute(Tile(x, z, 0), int(~kCounts), int(set));
    }
    // Loads a database of the given types in place of the shipped ones.
    void LoadTypes(test::DefinitionsDatabaseBuilder& types)
    {
        const std::string folder = zt::MakeTempDir("device-types");
        {
            // The inner block closes the stream, which writes out the last bytes before the
            // database is read back from the same file.
            std::ofstream out(folder + "/objects.sb", std::ios::binary);
            out << types.Image("object_types", 1);
        }
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/devices");
        // Reload replaces the contents, so from here on only the types of the builder exist. Types
        // such as OBJECT_DOOR_BASIC can no longer be created in the same test.
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/devices/objects.sb")));
    }
    // The enums that object type definitions refer to. Tests with their own types declare them on
    // the builder before they add the first type.
    static void DeclareEnums(test::DefinitionsDatabaseBuilder& types)
    {
        types.DeclareEnum("ObjectFlags", { "Object", "Selectable" });
        types.DeclareEnum("FootprintFlags", { "Static", "None" });
        types.DeclareEnum("BuyCategory", { "Kitchen" });
        types.DeclareEnum("BuyCategoryExt", { "Floors" });
        types.DeclareEnum("RepositionFlags", { "OffsetOrigin" });
    }

    // Order matters among these members: the application takes the address of the cache, so the
    // cache comes first and is destroyed after it.
    qf::m3g::ObjectCache m_Cache;
    test::CacheApplication m_Application { &m_Cache };
    // Filled in SetUp rather than with the other members, so the factory is made when the
    // application, the engine and the world already exist.
    std::unique_ptr<ObjectFactory> m_Factory;
    serialization::Database m_Database;
    TestAppEngine m_Engine;
    DevicesWorld m_World;
    DevicesScene m_Scene;
    // Last, so that it would also be the first member to go. It owns each object made by Create,
    // including those a test has already destroyed.
    std::vector<qf::Ref<DeviceObject>> m_Objects;
};

// One DoorUpdate over the traffic (bits 15-19) and occupancy (bits 12-14)
// counts of the door's own two tiles (A) and the two in front of them (B).
TEST_F(MapObjectDevicesTest, DoorFollowsTrafficAndOccupancyOfItsOwnAndFrontTiles)
{
    // A is the door's own side and B the side in front. The two traffic numbers belong to the
    // first and second tile of that side; the expected value is the state number after one update.
    struct Case {
        const char* m_What;
        int m_Facing;
        int m_State;
        int m_TrafficA[2];
        bool m_OccupiedA;
        int m_TrafficB[2];
        bool m_OccupiedB;
        int m_Expected;
    };
    // State 0 is closed, 1 open forward, 2 open backward, 3 and 4 opening forward and backward, 5
    // and 6 closing from 1 and 2. Traffic counts as the sum of a side's tiles: { 3, 2 } makes 5
    // and can open a closed door, { 2, 2 } makes 4 and cannot. An open door looks at one side only
    // and closes when that side is unoccupied with traffic below 2.
    const Case cases[] = {
        { "people on both sides, traffic below 5 on each", 0, 0, { 2, 2 }, true, { 4, 0 }, true, 0 },
        { "traffic 5 over both own tiles, people in front", 0, 0, { 3, 2 }, false, { 1, 0 }, true, 3 },
        { "traffic 5 in front, people only on its own tiles", 0, 0, { 1, 0 }, true, { 5, 0 }, false, 4 },
        { "nobody, traffic A not above B", 0, 0, { 5, 0 }, false, { 0, 5 }, false, 3 },
        { "nobody, traffic A above B", 0, 0, { 6, 0 }, false, { 5, 0 }, false, 4 },
        { "one side empty: not busy", 0, 0, { 9, 0 }, true, { 0, 0 }, false, 0 },
        { "turned door: its tiles run along x", 1, 0, { 0, 5 }, false, { 0, 1 }, true, 3 },
        { "open forward, its own side occupied", 0, 1, { 1, 0 }, true, { 0, 0 }, false, 1 },
        { "open forward, traffic 2 on its side", 0, 1, { 1, 1 }, false, { 0, 0 }, false, 1 },
        { "open forward, busy", 0, 1, { 5, 0 }, false, { 1, 0 }, false, 1 },
        { "open forward, free: closes", 0, 1, { 1, 0 }, false, { 0, 0 }, true, 5 },
        { "open backward, free in front: closes backward", 0, 2, { 0, 0 }, true, { 1, 0 }, false, 6 },
        { "open backward, front occupied", 0, 2, { 0, 0 }, false, { 0, 0 }, true, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        DeviceObject* door = Create("OBJECT_DOOR_BASIC", c.m_Facing);
        // Puts the door in its starting state before the counts are written, so the single
        // DoorUpdate below is the only step that judges them.
        door->StateTransition(c.m_State);
        // Own tiles from (2, 3) across the facing; front tiles one step along it.
        const int stepX = c.m_Facing == 1 ? 1 : 0;
        const int stepZ = c.m_Facing == 0 ? 1 : 0;
        const int frontX = c.m_Facing == 0 ? 1 : 0;
        const int frontZ = c.m_Facing == 1 ? 1 : 0;
        // Facing 0 gives own tiles (2, 3) and (2, 4) with (3, 3) and (3, 4) in front. Facing 1
        // gives own tiles (2, 3) and (3, 3) with (2, 4) and (3, 4) in front.
        for (int i = 0; i < 2; ++i) {
            // The person stands on the second tile of the door's own side but on the first tile in
            // front, so a rule that looked at one tile per side would fail some cases.
            SetCounts(2 + i * stepX, 3 + i * stepZ, c.m_TrafficA[i], c.m_OccupiedA && i == 1);
            SetCounts(2 + i * stepX + frontX, 3 + i * stepZ + frontZ, c.m_TrafficB[i], c.m_OccupiedB && i == 0);
        }
        door->DoorUpdate(16);
        EXPECT_EQ(door->GetStateNumber(), c.m_Expected);
        // The cases share one world, so the counts are wiped over an area that covers the tiles of
        // both facings; leftovers would open or hold the next door.
        for (int x = 0; x < 5; ++x)
            for (int z = 0; z < 6; ++z)
                SetCounts(x, z, 0, false);
        door->Destroy();
    }
}

// A free door in state 1 plays its closing clip at twice the frame time,
// then rests closed; the trigger of a clip jumped to its end is muted, that
// of a clip played is heard.
TEST_F(MapObjectDevicesTest, OpenDoorClosesThroughItsClosingClipAtTwiceTheFrameTime)
{
    DeviceObject* door = Create("OBJECT_DOOR_BASIC", 0);
    ASSERT_NE(door->GetModel(), nullptr);
    // Set-up enters state 0, which shows a closed door by way of the closing clip. That is why one
    // clip is already in the list before the test does anything.
    EXPECT_EQ(door->m_Anims, std::vector<std::string>({ "ANIM_DOOR_CLOSE" })) << "closed at set-up";
    door->m_Triggers.clear();

    door->StateTransition(1);
    EXPECT_TRUE(door->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    EXPECT_EQ(door->Player().m_CurrentAnim, Symbol("ANIM_DOOR_OPEN"));
    // An open door at rest is the last frame of its opening clip: the time stands at the clip's
    // end and the player is no longer animating.
    EXPECT_EQ(door->Player().m_Time, door->Player().m_ClipEnd) << "jumped to its end";
    EXPECT_EQ(door->Player().m_StateFlags & AnimPlayer3D::FLAG_ANIMATING, 0u);
    // Jumping over the clip still passes its sound trigger. Muting keeps a door that is merely put
    // into a state from sounding as if somebody had opened it.
    EXPECT_EQ(door->m_Triggers, std::vector<std::string>({ "muted" }));
    EXPECT_FALSE(door->AreAnimTriggersMuted()) << "muted only for the jump";

    door->m_Triggers.clear();
    // Traffic 1 without a person is still free, as the limit for holding an open door is 2. The
    // next update may therefore start to close it.
    SetCounts(2, 3, 1, false);
    door->DoorUpdate(16);
    ASSERT_EQ(door->GetStateNumber(), 5);
    EXPECT_EQ(door->Player().m_CurrentAnim, Symbol("ANIM_DOOR_CLOSE"));
    // Drops the steps taken while the door opened and entered state 5, so the list holds one entry
    // for each update of the loop below.
    door->m_AnimSteps.clear();
    int frames = 0;
    // The cap ends the test if the door never leaves state 5; a shorter clip or a faster rate only
    // changes the number of frames.
    while (door->GetStateNumber() == 5 && frames < 1000) {
        door->DoorUpdate(16);
        ++frames;
    }
    EXPECT_EQ(door->GetStateNumber(), 0);
    EXPECT_GT(frames, 1) << "the clip takes a few frames";
    // Each update of 16 ms has to move the clip on by 2 * 16 = 32, the last one included, where
    // the clip runs out and the state turns to 0.
    EXPECT_EQ(door->m_AnimSteps, std::vector<int>(size_t(frames), 32));
    EXPECT_FALSE(door->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    // The first entry comes from the closing clip as it plays. The second comes from entering
    // state 0, which jumps the same clip to its end again and passes the trigger once more, this
    // time muted.
    EXPECT_EQ(door->m_Triggers, std::vector<std::string>({ "heard", "muted" })) << "played, then the rest jumped";
}

// DoorOpen ignores traffic and always aims for the forward direction. A door that is closing, or
// standing open backward, turns to opening forward at once instead of finishing first.
TEST_F(MapObjectDevicesTest, DoorOpenStartsOpeningForwardUnlessOpenOrOpeningForward)
{
    struct Case {
        int m_State;
        int m_Expected;
    };
    const Case cases[] = { { 0, 3 }, { 1, 1 }, { 2, 3 }, { 3, 3 }, { 5, 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_State);
        DeviceObject* door = Create("OBJECT_DOOR_BASIC", 0);
        door->StateTransition(c.m_State);
        door->m_Anims.clear();
        door->DoorOpen(nullptr);
        EXPECT_EQ(door->GetStateNumber(), c.m_Expected);
        // Both sides must agree: no clip when the state stays, and a clip when it changes.
        // Restarting the clip of a door in state 3 would make it jump back to the start of its
        // opening.
        EXPECT_EQ(door->m_Anims.empty(), c.m_State == c.m_Expected) << "a door left alone starts nothing";
        door->Destroy();
    }
}

// Switched on, the TV shows the screen of its stored channel (action when
// none) and plays its stored sound; switched off it shows the off screen and
// forgets channel and sound.
TEST_F(MapObjectDevicesTest, TvShowsItsChannelAndForgetsItWhenSwitchedOff)
{
    struct Case {
        const char* m_Channel;
        bool m_Action;
        bool m_Comedy;
    };
    // The news case shows that a known channel other than these two lights neither the action nor
    // the comedy screen. The first case stores no channel at all and falls back to action.
    const Case cases[] = {
        { "", true, false },
        { "TV_CHANNEL_ACTION", true, false },
        { "TV_CHANNEL_COMEDY", false, true },
        { "TV_CHANNEL_NEWS", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Channel);
        DeviceObject* tv = Create("OBJECT_TV_BASIC", 0);
        ASSERT_NE(tv->GetModel(), nullptr);
        EXPECT_TRUE(tv->IsShown("USERID_MESH_SCREEN_OFF"));
        if (*c.m_Channel != '\0')
            tv->SetTVChannel(Symbol(c.m_Channel));
        // Channel and sound have to be stored before TurnOn, which reads them when it shows the
        // screen and starts the sound.
        tv->SetTVAudio(Symbol("SOUND_TV_TEST"));
        // Clears what set-up logged, so the list compared after TurnOn holds just the sound of
        // switching on.
        tv->m_Sounds.clear();

        tv->TurnOn();
        EXPECT_TRUE(tv->IsTurnedOn());
        EXPECT_EQ(tv->GetStateNumber(), 1);
        EXPECT_TRUE(tv->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
        EXPECT_FALSE(tv->IsShown("USERID_MESH_SCREEN_OFF"));
        EXPECT_EQ(tv->IsShown("USERID_MESH_SCREEN_ON_ACTION"), c.m_Action);
        EXPECT_EQ(tv->IsShown("USERID_MESH_SCREEN_ON_COMEDY"), c.m_Comedy);
        EXPECT_EQ(tv->Player().m_CurrentAnim, Symbol("ANIM_TV"));
        EXPECT_TRUE(tv->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
        EXPECT_EQ(tv->m_Sounds, std::vector<std::string>({ "play SOUND_TV_TEST" }));

        tv->m_Sounds.clear();
        tv->TurnOff();
        EXPECT_FALSE(tv->IsTurnedOn());
        EXPECT_FALSE(tv->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
        EXPECT_TRUE(tv->IsShown("USERID_MESH_SCREEN_OFF"));
        EXPECT_FALSE(tv->IsShown("USERID_MESH_SCREEN_ON_ACTION"));
        EXPECT_FALSE(tv->IsShown("USERID_MESH_SCREEN_ON_COMEDY"));
        EXPECT_EQ(tv->m_Sounds, std::vector<std::string>({ "stop" }));
        EXPECT_EQ(tv->GetPersistentValue("tv_channel", Symbol()), Symbol());
        // The fallback differs from the expected value here, so the check passes only if the entry
        // is still stored and has been emptied, not if it is merely absent.
        EXPECT_EQ(tv->GetPersistentValue("tv_sound", Symbol("unset")), Symbol());
        tv->Destroy();
    }
}

// With automatic light a lamp is on exactly while its room holds someone;
// outside any room it follows the world's night flag; never while build mode
// carries it; a lamp switched by hand stays as it was set.
TEST_F(MapObjectDevicesTest, LampFollowsItsRoomOrTheNight)
{
    // The people, the night and the carried flag are applied after the lamp is set up; m_On is
    // what one call of UpdateLightStatus has to make of them.
    struct Case {
        const char* m_What;
        bool m_InRoom;
        int m_People;
        bool m_Night;
        bool m_Carried;
        bool m_AutoLight;
        bool m_On;
    };
    const Case cases[] = {
        { "empty room at night", true, 0, true, false, true, false },
        { "room with one person by day", true, 1, false, false, true, true },
        { "outside by night", false, 0, true, false, true, true },
        { "outside by day", false, 0, false, false, true, false },
        { "room with a person, carried by build mode", true, 1, false, true, true, false },
        { "switched on by hand, room empty", true, 0, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        // Each case has its own house and room, so neither people nor lights are carried over to
        // the next.
        const test::ShownLotHouse house(m_World, "HOUSE_TEST");
        // The lamp stands on tile (2, 3). A room of 6 by 6 tiles from (0, 0) contains it; the one
        // of 2 by 2 at (8, 8) does not, which makes the lamp an outside one.
        const std::shared_ptr<Room> room =
            test::AddLotRoom(*house, c.m_InRoom ? Footprint(0, 0, 0, 6, 6) : Footprint(0, 8, 8, 2, 2));
        m_World.m_Night = false;
        DeviceObject* lamp = Create("OBJECT_LAMP_FLOOR", 0);
        ASSERT_NE(lamp->GetModel(), nullptr);
        EXPECT_FALSE(lamp->GetRuntimeFlag(MapObject::kRuntimeFlagOn)) << "dark room, daytime";
        // Switching by hand ends the automatic light, and this is why the last case stays lit in
        // an empty room by day while UpdateLightStatus runs.
        if (!c.m_AutoLight)
            lamp->TurnOn();
        room->SetZebCount(c.m_People);
        m_World.m_Night = c.m_Night;
        lamp->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, c.m_Carried);
        lamp->UpdateLightStatus();
        // The runtime flag, the two model nodes and the light count of the room have to change
        // together; the checks below follow the same m_On through each.
        EXPECT_EQ(lamp->GetRuntimeFlag(MapObject::kRuntimeFlagOn), c.m_On);
        EXPECT_EQ(lamp->IsShown("USERID_NODE_MODEL_ON"), c.m_On);
        EXPECT_EQ(lamp->IsShown("USERID_NODE_MODEL_OFF"), !c.m_On);
        // Only a lit lamp inside the room adds to its count. A lamp lit outside by night leaves it
        // at 0.
        EXPECT_EQ(room->GetLightCount(), c.m_InRoom && c.m_On ? 1 : 0);
        EXPECT_EQ(lamp->IsAutoLight(), c.m_AutoLight);
        lamp->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, false);
        lamp->Destroy();
        EXPECT_EQ(room->GetLightCount(), 0) << "a lamp that goes takes its light";
    }
}

// A kicked can falls three tiles' length ahead of its facing and stands up
// where it stood; being kicked and standing up from it move nothing.
TEST_F(MapObjectDevicesTest, KnockedOverTrashCanMovesAlongItsFacingAndBack)
{
    // The states are entered one after the other on a fresh can: 0 is standing, 1 lying, 2 being
    // kicked. The offsets are measured from where the can was created.
    struct Case {
        const char* m_What;
        int m_Facing;
        std::vector<int> m_States;
        float m_DX;
        float m_DZ;
        const char* m_LastAnim;
    };
    // Lying down moves the can by 3 * 32 = 96 units, along x for facing 0 and along z for facing
    // 1. Standing up from lying takes the same 96 off again, while 2 to 0 takes nothing off
    // because the can had not moved yet.
    const Case cases[] = {
        { "kicked over", 0, { 2, 1 }, 96.0f, 0.0f, "ANIM_TRASH_CAN_KICKEDOVER_IDLE_OFFSET" },
        { "kicked over, turned", 1, { 2, 1 }, 0.0f, 96.0f, "ANIM_TRASH_CAN_KICKEDOVER_IDLE_OFFSET" },
        { "kicked over and stood up", 0, { 2, 1, 0 }, 0.0f, 0.0f, "ANIM_TRASH_CAN_IDLE" },
        { "kick interrupted", 3, { 2, 0 }, 0.0f, 0.0f, "ANIM_TRASH_CAN_IDLE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        DeviceObject* can = Create("OBJECT_TRASHCAN_BASIC", c.m_Facing);
        const Point3 start = can->GetPos();
        for (int state : c.m_States)
            can->StateTransition(state);
        EXPECT_FLOAT_EQ(can->GetPos().getX() - start.getX(), c.m_DX);
        EXPECT_FLOAT_EQ(can->GetPos().getZ() - start.getZ(), c.m_DZ);
        EXPECT_EQ(can->m_Anims.back(), c.m_LastAnim);
        EXPECT_FALSE(can->GetRuntimeFlag(MapObject::kRuntimeFlagLoop));
        can->Destroy();
    }
}

// The stereo counts as on only while someone holds it, whatever its switch.
TEST_F(MapObjectDevicesTest, StereoIsOnOnlyWhileHeld)
{
    test::DefinitionsDatabaseBuilder types;
    DeclareEnums(types);
    // The kind of a device is found through its supertypes, so the test type needs no settings of
    // its own. It inherits the two places for users from this abstract type, and without them
    // nobody could hold the stereo.
    serialization::Object abstract = types.Add();
    abstract.Set("typeid", Symbol("OBJECT_ABSTRACT_STEREO"));
    abstract.Set("abstract", true);
    abstract.Set<int32_t>("occupied_count", 2);
    serialization::Object stereoType = types.Add();
    stereoType.Set("typeid", Symbol("OBJECT_STEREO_TEST"));
    stereoType.Set("supertype", Symbol("OBJECT_ABSTRACT_STEREO"));
    LoadTypes(types);
    RecordingStereoMusic music;
    // The manager is a local variable behind a global pointer, so it is taken out again at the end
    // of the test before it goes out of scope.
    sound::MusicManager::Install(&music);

    DeviceObject* stereo = Create("OBJECT_STEREO_TEST", 0);
    stereo->TurnOn();
    EXPECT_TRUE(stereo->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    EXPECT_EQ(stereo->GetStateNumber(), 1);
    EXPECT_FALSE(stereo->IsTurnedOn()) << "switched on, but nobody holds it";
    OccupiedLock lock;
    test::FakeZebObject person;
    // Holding is what counts here: the lock from this capture makes IsTurnedOn true, and handing
    // the same lock back below makes it false, with the switch off in between.
    ASSERT_TRUE(stereo->OccupiedCapture(0, &person, lock));
    EXPECT_TRUE(stereo->IsTurnedOn());
    stereo->TurnOff();
    EXPECT_TRUE(stereo->IsTurnedOn()) << "switched off, but still held";
    stereo->OccupiedRelease(lock);
    EXPECT_FALSE(stereo->IsTurnedOn());
    // Set-up enters state 0, which stops the stereo's music too.
    EXPECT_EQ(music.m_Calls, std::vector<std::string>({ "stop", "play", "stop" }));
    // With no channel chosen yet the stereo answers with its shuffle sound; a channel that has
    // been set takes precedence over it.
    EXPECT_EQ(stereo->GetStereoChannel2D(), Symbol("SOUND_STEREO_2DSHUFFLE"));
    stereo->SetStereoChannels(Symbol("SOUND_STEREO_2D_TEST"), Symbol("SOUND_STEREO_3D_TEST"));
    EXPECT_EQ(stereo->GetStereoChannel2D(), Symbol("SOUND_STEREO_2D_TEST"));
    sound::MusicManager::Install(nullptr);
}

// The other kinds of the state table, on types made here without models:
// what each transition starts, plays and switches.
TEST_F(MapObjectDevicesTest, OtherKindsShowTheirStates)
{
    test::DefinitionsDatabaseBuilder types;
    DeclareEnums(types);
    // Pairs of a type and its supertype, null for a root. The puddle sits two levels below the pee
    // effect, with the transient effect between them, so both have to be recognised from further
    // up the chain.
    const std::pair<const char*, const char*> chain[] = {
        { "OBJECT_ABSTRACT_COMPUTER", nullptr },
        { "OBJECT_COMPUTER_TEST", "OBJECT_ABSTRACT_COMPUTER" },
        { "OBJECT_ABSTRACT_EFFECT_PEE", nullptr },
        { "OBJECT_ABSTRACT_TRANSIENT_EFFECT", "OBJECT_ABSTRACT_EFFECT_PEE" },
        { "OBJECT_PEE_TEST", "OBJECT_ABSTRACT_TRANSIENT_EFFECT" },
        { "OBJECT_ABSTRACT_SHOWER", nullptr },
        { "OBJECT_SHOWER_TEST", "OBJECT_ABSTRACT_SHOWER" },
        { "OBJECT_MOVIE_CAMERA", nullptr },
        { "OBJECT_PLACABLE_CLUB_DANCEFLOOR", nullptr },
        { "OBJECT_ABSTRACT_STEREO", nullptr },
        { "OBJECT_STEREO_TEST", "OBJECT_ABSTRACT_STEREO" },
    };
    for (const auto& [type, super] : chain) {
        serialization::Object entry = types.Add();
        entry.Set("typeid", Symbol(type));
        if (super != nullptr)
            entry.Set("supertype", Symbol(super));
    }
    LoadTypes(types);
    RecordingStereoMusic music;
    sound::MusicManager::Install(&music);

    // m_On is the runtime flag, m_TurnedOn the answer of IsTurnedOn and m_Flagged whether the
    // object waits to be destroyed. They are listed apart because the kinds do not tie them
    // together in the same way.
    struct Case {
        const char* m_What;
        const char* m_Type;
        std::function<void(DeviceObject&)> m_Do;
        std::vector<std::string> m_Anims;
        std::vector<std::string> m_Sounds;
        int m_State;
        bool m_On;
        bool m_Loop;
        bool m_TurnedOn;
        bool m_Flagged;
    };
    // The computer in state 2 carries the On flag and yet does not count as turned on. The
    // dancefloor counts as on while its state number stays 0. Lying in state 1 marks a transient
    // puddle for destruction, while the unknown state 4 shows the same clip without marking it.
    const Case cases[] = {
        { "computer playing", "OBJECT_COMPUTER_TEST", [](DeviceObject& o) { o.PlayZebs(); }, {}, {}, 2, true, true, false,
          false },
        { "computer in an unknown state", "OBJECT_COMPUTER_TEST",
          [](DeviceObject& o) {
              // Switched on first, so that the expected cleared On flag can only come from
              // entering the unknown state 7.
              o.TurnOn();
              o.StateTransition(7);
          },
          {}, {}, 7, false, true, false, false },
        { "transient puddle lying", "OBJECT_PEE_TEST", [](DeviceObject& o) { o.StateTransition(1); },
          { "ANIM_PEE_PUDDLE_APPEAR" }, {}, 1, false, false, false, true },
        { "puddle in an unknown state appears", "OBJECT_PEE_TEST", [](DeviceObject& o) { o.StateTransition(4); },
          { "ANIM_PEE_PUDDLE_APPEAR" }, {}, 4, false, false, false, false },
        { "shower running", "OBJECT_SHOWER_TEST", [](DeviceObject& o) { o.ShowerStart(); }, {},
          { "play SOUND_AMBIENT_SFXSHOWERRUNNING" }, 1, false, true, false, false },
        { "shower running, then closed", "OBJECT_SHOWER_TEST",
          [](DeviceObject& o) {
              // The sound starts with the shower and stops once over the whole sequence; closing
              // adds the clip and no second stop.
              o.ShowerStart();
              o.ShowerEnd();
              o.ShowerClose();
          },
          { "ANIM_SHOWER_CLOSE" }, { "play SOUND_AMBIENT_SFXSHOWERRUNNING", "stop" }, 0, false, false, false, false },
        { "camera taken", "OBJECT_MOVIE_CAMERA", [](DeviceObject& o) { o.StateTransition(1); },
          { "ANIM_IDLE_WITHOUTCAMERA" }, {}, 1, false, true, false, false },
        { "camera back", "OBJECT_MOVIE_CAMERA",
          [](DeviceObject& o) {
              o.StateTransition(1);
              o.FilmCameraSetIdle();
          },
          { "ANIM_IDLE_WITHOUTCAMERA", "ANIM_IDLE" }, {}, 0, false, true, false, false },
        { "dancefloor on", "OBJECT_PLACABLE_CLUB_DANCEFLOOR", [](DeviceObject& o) { o.TurnOn(); }, { "ANIM_ON" }, {},
          0, true, true, true, false },
        { "dancefloor off again", "OBJECT_PLACABLE_CLUB_DANCEFLOOR",
          [](DeviceObject& o) {
              o.TurnOn();
              o.TurnOff();
          },
          { "ANIM_ON", "ANIM_IDLE" }, {}, 0, false, false, false, false },
        { "stereo in an unknown state", "OBJECT_STEREO_TEST", [](DeviceObject& o) { o.StateTransition(5); }, {}, {}, 5,
          false, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        DeviceObject* object = Create(c.m_Type, 0);
        // Set-up has already entered state 0 and left its own clips, sounds and music calls, a
        // "stop" for the stereo among them. Clearing all three lists leaves only what the case
        // does.
        object->m_Anims.clear();
        object->m_Sounds.clear();
        music.m_Calls.clear();
        c.m_Do(*object);
        EXPECT_EQ(object->m_Anims, c.m_Anims);
        EXPECT_EQ(object->m_Sounds, c.m_Sounds);
        EXPECT_EQ(object->GetStateNumber(), c.m_State);
        EXPECT_EQ(object->GetRuntimeFlag(MapObject::kRuntimeFlagOn), c.m_On);
        EXPECT_EQ(object->GetRuntimeFlag(MapObject::kRuntimeFlagLoop), c.m_Loop);
        EXPECT_EQ(object->IsTurnedOn(), c.m_TurnedOn);
        EXPECT_EQ(object->IsFlaggedForDestroy(), c.m_Flagged);
        // Holds for the stereo as well: its case enters state 5, which is neither on nor off and
        // so leaves the music as it is.
        EXPECT_TRUE(music.m_Calls.empty()) << "only the stereo's own states touch its music";
        object->Destroy();
    }
    sound::MusicManager::Install(nullptr);
}

// Progress is the time since depletion divided by the type's recharge time, held at 1 once the
// time is over. A type without a recharge time is not rechargeable and reports 1 from the start.
TEST_F(MapObjectDevicesTest, RechargeProgressRunsFromZeroAfterDepletionToOne)
{
    test::DefinitionsDatabaseBuilder types;
    DeclareEnums(types);
    serialization::Object gym = types.Add();
    gym.Set("typeid", Symbol("OBJECT_RECHARGE_TEST"));
    // The recharge time sits in the type's "extra" object. Its presence is what makes this type
    // rechargeable, as the plain type below differs only in lacking it.
    gym.GetOrCreateObject("extra").Set<int32_t>("recharge_time", 600);
    serialization::Object plain = types.Add();
    plain.Set("typeid", Symbol("OBJECT_PLAIN_TEST"));
    LoadTypes(types);

    DeviceObject* object = Create("OBJECT_RECHARGE_TEST", 0);
    EXPECT_TRUE(object->IsRechargable());
    // Depletion counts from the clock's present value, kDevicesNow, so it has to come before the
    // loop moves the clock on.
    object->DepleteCharge();
    struct Case {
        int64_t m_Later;
        float m_Progress;
    };
    // With a recharge time of 600, 150 later gives 150 / 600 = 0.25 and 600 later gives 1. At 5000
    // the quotient would be above 8, and the result stays 1.
    const Case cases[] = { { 0, 0.0f }, { 150, 0.25f }, { 600, 1.0f }, { 5000, 1.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Later);
        Time::Get().SetFixedNowUTC(kDevicesNow + c.m_Later);
        EXPECT_FLOAT_EQ(object->GetRechargeProgress(), c.m_Progress);
    }
    DeviceObject* plainObject = Create("OBJECT_PLAIN_TEST", 0);
    EXPECT_FALSE(plainObject->IsRechargable());
    EXPECT_FLOAT_EQ(plainObject->GetRechargeProgress(), 1.0f) << "nothing to wait for";
}

// Set-up and every transition from 0 to 0 leave the save alone; any other
// transition stores the state and the game time, and a new object over the
// record comes back in that state.
TEST_F(MapObjectDevicesTest, StateIsSavedExceptFromZeroToZeroAndRestored)
{
    struct Case {
        const char* m_Type;
        int m_State;
    };
    const Case cases[] = { { "OBJECT_DOOR_BASIC", 1 }, { "OBJECT_TV_BASIC", 1 }, { "OBJECT_LAMP_FLOOR", 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        // A time different from the two used below, so a value written too early could be told
        // apart from the expected ones.
        m_Scene.m_GameTime = 500;
        DeviceObject* object = Create(c.m_Type, 0);
        object->StateTransition(0);
        // Accepts a record that has no state object as well as one whose state object has no
        // fields; both mean that the save would hold nothing for this device.
        EXPECT_FALSE(object->GetRecord().GetState().IsValid() && object->GetRecord().GetState().GetFieldCount() > 0)
            << "nothing written";

        m_Scene.m_GameTime = 777;
        object->StateTransition(c.m_State);
        // The fallback of -1 is no valid outcome here, so a missing entry fails the check instead
        // of passing for state 0.
        EXPECT_EQ(object->GetPersistentValue("state", -1), c.m_State);
        EXPECT_EQ(object->GetPersistentValue("time", -1), 777);

        // Taken before Destroy, because the data must outlive the object. It belongs to the
        // fixture's database, which stays for the whole test.
        const ObjectRecord record = object->GetRecord();
        object->Destroy();
        DeviceObject* restored = Create(c.m_Type, 0, &record);
        EXPECT_EQ(restored->GetStateNumber(), c.m_State);

        // Going from the restored state back to 0 is not a 0 to 0 transition, so it has to be
        // written. If it were skipped, the device would come back in its old state on the next
        // load.
        m_Scene.m_GameTime = 900;
        restored->StateTransition(0);
        EXPECT_EQ(restored->GetPersistentValue("state", -1), 0);
        EXPECT_EQ(restored->GetPersistentValue("time", -1), 900);
        restored->Destroy();
    }
}

// A door and a TV restored in state 1 show that state on their models.
TEST_F(MapObjectDevicesTest, RestoredDevicesShowTheirState)
{
    DeviceObject* door = Create("OBJECT_DOOR_BASIC", 0);
    // State 2 is open backward and has a clip of its own, so a restored door that merely showed
    // some open door would be noticed.
    door->StateTransition(2);
    DeviceObject* tv = Create("OBJECT_TV_BASIC", 0);
    // Stored in the record, not just in the object. The restored TV below is never given a channel
    // and can show the comedy screen only by reading it from there.
    tv->SetTVChannel(Symbol("TV_CHANNEL_COMEDY"));
    tv->TurnOn();
    const ObjectRecord doorRecord = door->GetRecord();
    const ObjectRecord tvRecord = tv->GetRecord();
    door->Destroy();
    tv->Destroy();

    DeviceObject* restoredDoor = Create("OBJECT_DOOR_BASIC", 0, &doorRecord);
    EXPECT_EQ(restoredDoor->GetStateNumber(), 2);
    EXPECT_TRUE(restoredDoor->GetRuntimeFlag(MapObject::kRuntimeFlagOn));
    EXPECT_EQ(restoredDoor->Player().m_CurrentAnim, Symbol("ANIM_DOOR_OPEN_BACKWARD"));
    // The restored door stands open at once, with its clip at the end, rather than swinging open
    // again after a load.
    EXPECT_EQ(restoredDoor->Player().m_Time, restoredDoor->Player().m_ClipEnd);
    DeviceObject* restoredTv = Create("OBJECT_TV_BASIC", 0, &tvRecord);
    EXPECT_TRUE(restoredTv->IsTurnedOn());
    EXPECT_TRUE(restoredTv->IsShown("USERID_MESH_SCREEN_ON_COMEDY"));
    EXPECT_FALSE(restoredTv->IsShown("USERID_MESH_SCREEN_OFF"));
}

// The kicked can turns as its kicker faces, the lot hears of it from the
// kicker and the can, and the can falls that way once the kick is over;
// kicked by nobody it keeps its facing.
TEST_F(MapObjectDevicesTest, KickedTrashCanTakesTheKickersFacingAndTellsTheLot)
{
    // m_Facing is the facing the can should have after the kick, and the offsets are those of its
    // fall along that facing.
    struct Case {
        const char* m_What;
        int m_CanFacing;
        int m_KickerFacing; // -1: no kicker
        int m_Facing;
        float m_DX;
        float m_DZ;
    };
    const Case cases[] = {
        { "kicker facing along z", 0, 1, 1, 0.0f, 96.0f },
        { "kicker facing along x", 1, 0, 0, 96.0f, 0.0f },
        { "kicker facing as the can", 1, 1, 1, 0.0f, 96.0f },
        { "no kicker", 1, -1, 1, 0.0f, 96.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        DeviceObject* can = Create("OBJECT_TRASHCAN_BASIC", c.m_CanFacing);
        const Point3 start = can->GetPos();
        qf::Ref<DevicePerson> kicker = new DevicePerson("OBJECT_ADULT", "zeb_kicker");
        kicker->SetFacing(c.m_KickerFacing);
        // A null token is a valid kicker. The event is still advertised, with null as its source,
        // and the can falls along the facing it already had.
        ZebObject* token = c.m_KickerFacing >= 0 ? kicker->ToZebObject() : nullptr;
        can->m_Anims.clear();
        m_Scene.m_Adverts.clear();

        can->TrashCanKick(token);
        // Exactly one event per kick, with the kicker as source, the can as target and a radius of
        // 0.
        EXPECT_EQ(m_Scene.m_Adverts,
                  std::vector<DevicesScene::Advert>({ { "ACTION_EVENT_KICKED_TRASHCAN", token, can, 0 } }));
        EXPECT_EQ(can->GetFacing(), c.m_Facing);
        EXPECT_EQ(can->GetStateNumber(), 2);
        // State 2 starts no clip, so the model goes on showing the standing can until the next
        // update knocks it over.
        EXPECT_TRUE(can->m_Anims.empty()) << "being kicked shows nothing new";

        // The turn happened in the kick, the movement happens here. A can created with facing 0
        // and kicked by someone facing 1 therefore moves 96 along z, not along x.
        can->Update(16);
        EXPECT_EQ(can->GetStateNumber(), 1) << "knocked over once the kick is over";
        EXPECT_FLOAT_EQ(can->GetPos().getX() - start.getX(), c.m_DX);
        EXPECT_FLOAT_EQ(can->GetPos().getZ() - start.getZ(), c.m_DZ);
        can->Destroy();
    }
}

// Only when the closing clip of a running shower has played out and one
// person holds it does that person's censor go.
TEST_F(MapObjectDevicesTest, ClosedRunningShowerRemovesTheCensorOfItsOneUser)
{
    // A row changes one condition at a time against the first one, in which all of them hold.
    struct Case {
        const char* m_What;
        bool m_Running;
        int m_Users;
        const char* m_ClipAfterClose; // nullptr: none
        int m_PlayMs;
        bool m_Removed;
    };
    const Case cases[] = {
        { "closed and played out", true, 1, nullptr, 16, true },
        { "closing clip still playing", true, 1, nullptr, 0, false },
        { "another clip after closing", true, 1, "ANIM_IDLE", 16, false },
        { "shower off", false, 1, nullptr, 16, false },
        { "two users", true, 2, nullptr, 16, false },
        { "nobody", true, 0, nullptr, 16, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        DeviceObject* shower = Create("OBJECT_SHOWER_BASIC", 0);
        ASSERT_NE(shower->GetModel(), nullptr);
        // Nothing stops a second lock.
        shower->SetFlag(MapObject::OccupiedNever);
        qf::Ref<DevicePerson> ann = new DevicePerson("OBJECT_ADULT", "zeb_ann");
        qf::Ref<DevicePerson> bob = new DevicePerson("OBJECT_ADULT", "zeb_bob");
        DevicePerson* users[] = { ann.get(), bob.get() };
        // Each user has a lock of its own, and each has to be released with that same lock at the
        // end of the case.
        std::vector<OccupiedLock> locks(size_t(c.m_Users));
        for (int i = 0; i < c.m_Users; ++i)
            ASSERT_TRUE(shower->OccupiedCapture(0, users[i], locks[size_t(i)]));
        // ShowerStart puts the shower in its running state, and closing does not end that state.
        // In the "shower off" row the same closing clip plays out and still nothing may be
        // removed.
        if (c.m_Running)
            shower->ShowerStart();
        shower->ShowerClose();
        // Replaces the closing clip before it can finish. A clip that has ended is not enough; it
        // must be the closing one.
        if (c.m_ClipAfterClose != nullptr)
            shower->SetAnim3D(Symbol(c.m_ClipAfterClose), false);
        // Advances the model's clip by the given time. With 0 the closing clip has only just
        // begun, so the user has to stay censored.
        if (c.m_PlayMs > 0)
            shower->UpdateAnim3D(c.m_PlayMs);
        // Leaves only removals made by ShowerUpdate itself, the one call under test.
        m_Scene.m_Icons.m_Removed.clear();

        shower->ShowerUpdate();
        EXPECT_EQ(m_Scene.m_Icons.m_Removed,
                  c.m_Removed ? std::vector<const ZebObject*>({ ann->ToZebObject() }) : std::vector<const ZebObject*>());
        for (const OccupiedLock& lock : locks)
            shower->OccupiedRelease(lock);
        shower->Destroy();
    }
}

// Filling, bathing and draining play the bath's clips, a toddler's own for
// a toddler (a type under the toddler's too), the adult's for anyone else
// and for nobody; filling alone makes the bath's sound, bathing alone loops.
TEST_F(MapObjectDevicesTest, BathPlaysTheToddlersOrTheAdultsClips)
{
    test::DefinitionsDatabaseBuilder types;
    DeclareEnums(types);
    // OBJECT_TODDLER_TEST is a step below the toddler type, so the choice of clips has to follow
    // the supertypes and not compare the type alone. The adult shares only the common root with
    // the toddler.
    const std::pair<const char*, const char*> chain[] = {
        { "OBJECT_ABSTRACT_BATH", nullptr },
        { "OBJECT_BATH_TEST", "OBJECT_ABSTRACT_BATH" },
        { "OBJECT_ABSTRACT_ZEB", nullptr },
        { "OBJECT_ADULT", "OBJECT_ABSTRACT_ZEB" },
        { "OBJECT_TODDLER", "OBJECT_ABSTRACT_ZEB" },
        { "OBJECT_TODDLER_TEST", "OBJECT_TODDLER" },
    };
    for (const auto& [type, super] : chain) {
        serialization::Object entry = types.Add();
        entry.Set("typeid", Symbol(type));
        if (super != nullptr)
            entry.Set("supertype", Symbol(super));
    }
    LoadTypes(types);

    enum class Step { Fill, Idle, Drain };
    struct Case {
        Step m_Step;
        const char* m_Person; // nullptr: nobody
        const char* m_Anim;
        bool m_Loop;
        bool m_Sound;
    };
    const Case cases[] = {
        { Step::Fill, "OBJECT_TODDLER", "ANIM_BATH_TODDLER_INTRO", false, true },
        { Step::Fill, "OBJECT_TODDLER_TEST", "ANIM_BATH_TODDLER_INTRO", false, true },
        { Step::Fill, "OBJECT_ADULT", "ANIM_BATH_INTRO", false, true },
        { Step::Fill, nullptr, "ANIM_BATH_INTRO", false, true },
        { Step::Idle, "OBJECT_TODDLER", "ANIM_BATH_TODDLER_LOOP", true, false },
        { Step::Idle, "OBJECT_ADULT", "ANIM_BATH_LOOP", true, false },
        { Step::Idle, nullptr, "ANIM_BATH_LOOP", true, false },
        { Step::Drain, "OBJECT_TODDLER", "ANIM_BATH_TODDLER_OUTRO", false, false },
        { Step::Drain, "OBJECT_ADULT", "ANIM_BATH_OUTRO", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Anim) + " for " + (c.m_Person != nullptr ? c.m_Person : "nobody"));
        DeviceObject* bath = Create("OBJECT_BATH_TEST", 0);
        // A bather is made in every case to keep the code the same, but with nobody in the bath
        // only the null token below is passed on.
        qf::Ref<DevicePerson> bather = new DevicePerson(c.m_Person != nullptr ? c.m_Person : "OBJECT_ADULT", "zeb_bather");
        ZebObject* token = c.m_Person != nullptr ? bather->ToZebObject() : nullptr;
        // Starts from the opposite of the expected value, so each step has to set or clear the
        // loop flag itself; an untouched flag fails the check.
        bath->SetRuntimeFlag(MapObject::kRuntimeFlagLoop, !c.m_Loop);
        bath->m_Anims.clear();
        bath->m_Sounds.clear();
        switch (c.m_Step) {
        case Step::Fill:
            bath->BathFill(token);
            break;
        case Step::Idle:
            bath->BathIdle(token);
            break;
        case Step::Drain:
            bath->BathDrain(token);
            break;
        }
        // One clip per step, with no other clip before it. The name shows both the step and whose
        // set of clips was chosen.
        EXPECT_EQ(bath->m_Anims, std::vector<std::string>({ c.m_Anim }));
        EXPECT_EQ(bath->GetRuntimeFlag(MapObject::kRuntimeFlagLoop), c.m_Loop);
        EXPECT_EQ(bath->m_Sounds,
                  c.m_Sound ? std::vector<std::string>({ "play SOUND_AMBIENT_BATH" }) : std::vector<std::string>());
        bath->Destroy();
    }
}

// The station's cleaner is the scene's person of its stored id; it returns
// to the tile's centre with the facing, centred and shown there, only when
// it is free and at the station.
TEST_F(MapObjectDevicesTest, PeeCleanerReturnsToTheTileOnlyWhenFreeAtItsStation)
{
    test::DefinitionsDatabaseBuilder types;
    DeclareEnums(types);
    for (const char* type : { "OBJECT_PEE_CLEANER_STATION", "OBJECT_PEE_CLEANER" }) {
        serialization::Object entry = types.Add();
        entry.Set("typeid", Symbol(type));
    }
    LoadTypes(types);

    // m_Found is about looking the cleaner up, m_Moved about sending it back. A busy or absent
    // cleaner is still found and just left where it is.
    struct Case {
        const char* m_What;
        const char* m_StoredId; // nullptr: none stored
        bool m_SceneGame;
        bool m_Busy;
        bool m_AtStation;
        bool m_Found;
        bool m_Moved;
    };
    const Case cases[] = {
        { "free at its station", "zeb_cleaner", true, false, true, true, true },
        { "busy", "zeb_cleaner", true, true, true, true, false },
        { "away from its station", "zeb_cleaner", true, false, false, true, false },
        { "no cleaner stored", nullptr, true, false, true, false, false },
        { "cleaner not in the scene", "zeb_gone", true, false, true, false, false },
        { "no game scene", "zeb_cleaner", false, false, true, false, false },
    };
    // Differs from the cleaner's starting tile (1, 1), and the facing 2 used below differs from
    // its 0, so a move that does not happen cannot pass as one that does.
    const Tile tile(5, 4, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        DeviceObject* station = Create("OBJECT_PEE_CLEANER_STATION", 0);
        qf::Ref<DevicePerson> cleaner = new DevicePerson("OBJECT_PEE_CLEANER", "zeb_cleaner");
        cleaner->SetPos(TileToWorld(Tile(1, 1, 0)));
        cleaner->m_Busy = c.m_Busy;
        cleaner->m_AtStation = c.m_AtStation;
        // The station keeps only the id in its record and looks the person up each time. An id
        // such as "zeb_gone", which nobody here has, therefore gives null and not an old pointer.
        if (c.m_StoredId != nullptr)
            station->SetPersistentValue("pee_cleaner_id", Symbol(c.m_StoredId));
        // Without a game scene the stored id cannot be resolved, although the cleaner exists.
        m_Scene.m_HasGame = c.m_SceneGame;

        EXPECT_EQ(station->GetPeeCleaner(), c.m_Found ? static_cast<IZebObject*>(cleaner.get()) : nullptr);
        station->ResetPeeCleanerPositionAndFacing(tile, 2);
        // The order is checked too: the cleaner is moved first and then centred, and only after
        // that are the model and its shadows updated, so they show the final place.
        const std::vector<std::string> moved = { "reposition", "centre", "model", "shadows" };
        EXPECT_EQ(cleaner->m_Calls, c.m_Moved ? moved : std::vector<std::string>());
        EXPECT_EQ(cleaner->GetTilePosition(), c.m_Moved ? tile : Tile(1, 1, 0));
        EXPECT_EQ(cleaner->GetFacing(), c.m_Moved ? 2 : 0);
        // The station question is asked last. A busy cleaner is turned down before it, so it must
        // not have been asked at all.
        EXPECT_EQ(cleaner->m_AskedStation, c.m_Found && !c.m_Busy ? station : nullptr);
        // The scene outlives the case, so the flag is put back for the next one.
        m_Scene.m_HasGame = true;
        station->Destroy();
    }
}

// Runs the kind's own transition to state 1 on the object's behaviour.
template <class B>
void ShowStateOne(MapObject& object)
{
    // GetBehaviour gives null when the object is of another kind, and then the test stops here.
    // Calling the behaviour directly goes around the object's own StateTransition, so neither the
    // state number nor the save is touched.
    B* behaviour = object.GetBehaviour<B>();
    ASSERT_NE(behaviour, nullptr);
    behaviour->StateTransition(1);
}

// The device's type chooses the behaviour that shows its states: each kind's
// behaviour, run on its own, shows state 1 on the object (the object keeps
// its own state number, which its StateTransition sets); a lamp's own is
// for switching, not for states.
TEST_F(MapObjectDevicesTest, EachDeviceKindOwnsTheBehaviourThatShowsItsStates)
{
    RecordingStereoMusic music;
    sound::MusicManager::Install(&music);
    struct Case {
        const char* m_Type;
        MapObjectBehaviour::Kind m_Kind;
        // A plain function pointer, as ShowStateOne for a given behaviour needs no captures. It is
        // null where the kind shows no states.
        void (*m_Show)(MapObject&);
        std::function<void(DeviceObject&)> m_Check;
    };
    const Point3 standing(80.0f, 0.0f, 112.0f);
    const Case cases[] = {
        { "OBJECT_DOOR_BASIC", MapObjectBehaviour::Kind::Door,
          ShowStateOne<DoorBehaviour>,
          [](DeviceObject& o) {
              EXPECT_TRUE(o.GetRuntimeFlag(MapObject::kRuntimeFlagOn));
              EXPECT_EQ(o.m_Anims.back(), "ANIM_DOOR_OPEN");
          } },
        { "OBJECT_SHOWER_BASIC", MapObjectBehaviour::Kind::Shower,
          ShowStateOne<ShowerBehaviour>,
          [](DeviceObject& o) { EXPECT_EQ(o.m_Sounds.back(), "play SOUND_AMBIENT_SFXSHOWERRUNNING"); } },
        { "OBJECT_TRASHCAN_BASIC", MapObjectBehaviour::Kind::TrashCan,
          ShowStateOne<TrashCanBehaviour>,
          [standing](DeviceObject& o) {
              // The can was created with facing 0, so its fall shows as a change of x from 80.
              EXPECT_NE(o.GetPos().getX(), standing.getX()) << "a standing can falls a step along its facing";
              EXPECT_EQ(o.m_Anims.back(), "ANIM_TRASH_CAN_KICKEDOVER_IDLE_OFFSET");
          } },
        { "OBJECT_TV_BASIC", MapObjectBehaviour::Kind::Tv,
          ShowStateOne<TvBehaviour>,
          [](DeviceObject& o) {
              EXPECT_TRUE(o.GetRuntimeFlag(MapObject::kRuntimeFlagOn));
              EXPECT_TRUE(o.IsShown("USERID_MESH_SCREEN_ON_ACTION"));
          } },
        { "OBJECT_LAMP_FLOOR", MapObjectBehaviour::Kind::Lamp, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Type);
        DeviceObject* object = Create(c.m_Type, 0);
        EXPECT_EQ(MapObjectBehaviour::KindOf(*object), c.m_Kind);
        // Two kinds are asked for on each object to show that a behaviour is handed out only to
        // its own kind and is null for the others.
        EXPECT_EQ(object->GetBehaviour<DoorBehaviour>() != nullptr, c.m_Kind == MapObjectBehaviour::Kind::Door);
        EXPECT_EQ(object->GetBehaviour<TvBehaviour>() != nullptr, c.m_Kind == MapObjectBehaviour::Kind::Tv);
        // The lamp ends here after its kind has been checked, because it has no state display to
        // run.
        if (!c.m_Show)
            continue;
        c.m_Show(*object);
        // The model shows state 1 by now while the object still counts as being in state 0, the
        // split between behaviour and object that this test is about.
        EXPECT_EQ(object->GetStateNumber(), 0);
        c.m_Check(*object);
    }

    // The stereo, on a type made here.
    test::DefinitionsDatabaseBuilder types;
    DeclareEnums(types);
    serialization::Object abstract = types.Add();
    abstract.Set("typeid", Symbol("OBJECT_ABSTRACT_STEREO"));
    abstract.Set("abstract", true);
    serialization::Object stereoType = types.Add();
    stereoType.Set("typeid", Symbol("OBJECT_STEREO_TEST"));
    stereoType.Set("supertype", Symbol("OBJECT_ABSTRACT_STEREO"));
    // Here the puddle is directly under the pee effect, without the transient type between them;
    // the basin has neither clip nor flag to show for state 1.
    const std::pair<const char*, const char*> others[] = {
        { "OBJECT_ABSTRACT_EFFECT_PEE", nullptr },
        { "OBJECT_PEE_TEST", "OBJECT_ABSTRACT_EFFECT_PEE" },
        { "OBJECT_ABSTRACT_BASIN", nullptr },
        { "OBJECT_BASIN_TEST", "OBJECT_ABSTRACT_BASIN" },
        { "OBJECT_ABSTRACT_COMPUTER", nullptr },
        { "OBJECT_COMPUTER_TEST", "OBJECT_ABSTRACT_COMPUTER" },
        { "OBJECT_MOVIE_CAMERA", nullptr },
    };
    for (const auto& [type, super] : others) {
        serialization::Object entry = types.Add();
        entry.Set("typeid", Symbol(type));
        if (super != nullptr)
            entry.Set("supertype", Symbol(super));
    }
    // Takes the shipped types away, so the cases that use them have to stay above this line.
    LoadTypes(types);
    DeviceObject* stereo = Create("OBJECT_STEREO_TEST", 0);
    ASSERT_NE(stereo->GetBehaviour<StereoBehaviour>(), nullptr);
    // Drops the "stop" that set-up logged on entering state 0.
    music.m_Calls.clear();
    stereo->GetBehaviour<StereoBehaviour>()->StateTransition(1);
    EXPECT_EQ(music.m_Calls, std::vector<std::string>({ "play" }));
    EXPECT_EQ(stereo->GetStateNumber(), 0);

    // The other kinds whose model work the state transition hands on: each
    // shows state 1 on its own, the object's state number untouched.
    struct Other {
        const char* m_Type;
        MapObjectBehaviour::Kind m_Kind;
        std::function<void(DeviceObject&)> m_Show;
        std::vector<std::string> m_Anims;
        bool m_On;
    };
    // Of these four kinds only the computer sets the On flag in state 1. The puddle and the camera
    // show a clip, and the basin's empty list says that its state 1 starts none.
    const Other kinds[] = {
        { "OBJECT_PEE_TEST", MapObjectBehaviour::Kind::PeePuddle,
          [](DeviceObject& o) { o.GetBehaviour<PeePuddleBehaviour>()->StateTransition(1); },
          { "ANIM_PEE_PUDDLE_APPEAR" }, false },
        { "OBJECT_BASIN_TEST", MapObjectBehaviour::Kind::Basin,
          [](DeviceObject& o) { o.GetBehaviour<BasinBehaviour>()->StateTransition(1); }, {}, false },
        { "OBJECT_COMPUTER_TEST", MapObjectBehaviour::Kind::Computer,
          [](DeviceObject& o) { o.GetBehaviour<ComputerBehaviour>()->StateTransition(1); }, {}, true },
        { "OBJECT_MOVIE_CAMERA", MapObjectBehaviour::Kind::MovieCamera,
          [](DeviceObject& o) { o.GetBehaviour<MovieCameraBehaviour>()->StateTransition(1); },
          { "ANIM_IDLE_WITHOUTCAMERA" }, false },
    };
    for (const Other& c : kinds) {
        SCOPED_TRACE(c.m_Type);
        DeviceObject* object = Create(c.m_Type, 0);
        ASSERT_EQ(MapObjectBehaviour::KindOf(*object), c.m_Kind);
        // Set-up may already have shown state 0, so the list is emptied before the behaviour runs
        // alone.
        object->m_Anims.clear();
        c.m_Show(*object);
        EXPECT_EQ(object->m_Anims, c.m_Anims);
        EXPECT_EQ(object->GetRuntimeFlag(MapObject::kRuntimeFlagOn), c.m_On);
        EXPECT_EQ(object->GetStateNumber(), 0);
        object->Destroy();
    }
    sound::MusicManager::Install(nullptr);
}

} // namespace
} // namespace qf::app
