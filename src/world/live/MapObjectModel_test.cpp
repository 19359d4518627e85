// The placed object's model: the highlight's timing and colours, the tint by
// world, room, unlit states and wall faces, particle effects on locators,
// placement of the drawn node, and the sound handle.
#include "world/live/MapObject.h"

#include "buildmode/IBuildMode.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/NodeInstance.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactory.h"
#include "world/live/PublishedObjectTypesTestSupport.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "sound/GameSoundsTestSupport.h"
#include "symbols/Tweaks.h"
#include "world/live/CornerGridTestSupport.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/LotHouseTestSupport.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "world/model/ModelTestSupport.h"
#include "worldgrid/AttributeLayer.h"
#include "world/live/ZebWorld.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace qf::app {
namespace {

using Point3 = MapObject::Point3;

// The world's day/night tint as the test sets it.
class TintWorld final : public ZebWorld {
public:
    uint32_t GetTint() const override { return m_Tint; }
    uint32_t m_Tint = 0xFFFFFFFF;
};

// Build mode as far as the house asks it which wall an object hangs in: the
// one wall the test names.
class WallBuildMode final : public IBuildMode {
public:
    WallBuildMode(const Tile& start, const Tile& end) : m_Start(start), m_End(end) { SetCurrent(this); }
    ~WallBuildMode() { SetCurrent(nullptr); }
    WallBuildMode(const WallBuildMode&) = delete;
    WallBuildMode& operator=(const WallBuildMode&) = delete;

    int GetState() const override { return 0; }
    void SetCameraTarget(const Point3&, bool) override {}
    void OnHouseFloorChanged() override {}
    void ClearValidState(MapObject*) override {}
    bool IsObjectOnWall(MapObject*, const Tile& start, const Tile& end, bool) const override
    {
        return start == m_Start && end == m_End;
    }

private:
    Tile m_Start;
    Tile m_End;
};

class ModelScene final : public IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    int64_t GetSceneClockMs() const override { return m_Now; }
    bool IsMinigameActive() const override { return m_Minigame; }
    // The placed objects, as the house counts their haunted levels.
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (MapObject* object : m_Objects)
            visit(*object);
    }

    ZebWorld* m_World = nullptr;
    int64_t m_Now = 0;
    bool m_Minigame = false;
    std::vector<MapObject*> m_Objects;
};

// A placed object whose tap highlight the test starts as the context menu
// does: the effect, the scene's clock, an end not yet known.
class TappableObject final : public MapObject {
public:
    TappableObject() : MapObject(Symbol("OBJECT_TEST"), Symbol("test")) {}
    void StartTapHighlight(int64_t now)
    {
        m_HighlightEffect = kHighlightSuccessfulTap;
        m_HighlightStart = now;
        m_HighlightEnd = 0;
    }
};

// The four times and MIN_CYCLES of the tap and en-route blocks.
void SetTapBlock(int phase, int minCycles)
{
    Tweaks::HIGHLIGHT_SUCCESSFUL_TAP_FADE_IN_TIME = phase;
    Tweaks::HIGHLIGHT_SUCCESSFUL_TAP_HOLD_IN_TIME = phase;
    Tweaks::HIGHLIGHT_SUCCESSFUL_TAP_FADE_OUT_TIME = phase;
    Tweaks::HIGHLIGHT_SUCCESSFUL_TAP_HOLD_OUT_TIME = phase;
    Tweaks::HIGHLIGHT_SUCCESSFUL_TAP_MIN_CYCLES = minCycles;
}

void SetEnRouteBlock(int phase, int minCycles)
{
    Tweaks::HIGHLIGHT_EN_ROUTE_FADE_IN_TIME = phase;
    Tweaks::HIGHLIGHT_EN_ROUTE_HOLD_IN_TIME = phase;
    Tweaks::HIGHLIGHT_EN_ROUTE_FADE_OUT_TIME = phase;
    Tweaks::HIGHLIGHT_EN_ROUTE_HOLD_OUT_TIME = phase;
    Tweaks::HIGHLIGHT_EN_ROUTE_MIN_CYCLES = minCycles;
}

// The haunting's timing while a test runs: hauntings of 30 s that flicker,
// the gaps between them from 120 to 600 s.
class ModelHauntingTweaks {
public:
    ModelHauntingTweaks()
    {
        Tweaks::MAX_HAUNTED_CAP = 10;
        Tweaks::HAUNT_LENGTH = 30;
        Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = 20;
        Tweaks::HAUNTED_FREAKOUT_FREQ = 10;
        Tweaks::HAUNTED_MIN_FREQ = 120;
        Tweaks::HAUNTED_MAX_FREQ = 600;
    }
    ~ModelHauntingTweaks()
    {
        Tweaks::MAX_HAUNTED_CAP = m_Cap;
        Tweaks::HAUNT_LENGTH = m_Length;
        Tweaks::HAUNTED_LIGHT_FLICKER_FREQ = m_Flicker;
        Tweaks::HAUNTED_FREAKOUT_FREQ = m_Freakout;
        Tweaks::HAUNTED_MIN_FREQ = m_MinFreq;
        Tweaks::HAUNTED_MAX_FREQ = m_MaxFreq;
    }
    ModelHauntingTweaks(const ModelHauntingTweaks&) = delete;
    ModelHauntingTweaks& operator=(const ModelHauntingTweaks&) = delete;

private:
    int m_Cap = Tweaks::MAX_HAUNTED_CAP;
    int m_Length = Tweaks::HAUNT_LENGTH;
    int m_Flicker = Tweaks::HAUNTED_LIGHT_FLICKER_FREQ;
    int m_Freakout = Tweaks::HAUNTED_FREAKOUT_FREQ;
    int m_MinFreq = Tweaks::HAUNTED_MIN_FREQ;
    int m_MaxFreq = Tweaks::HAUNTED_MAX_FREQ;
};

int UserID(const char* name)
{
    return int(Symbol(name));
}

// The colour the appearance shows, as 0xAARRGGBB.
uint32_t ColourOf(const ::m3g::Appearance* appearance, bool highlight)
{
    float rgba[4] = {};
    if (highlight)
        appearance->GetHighlight(rgba);
    else
        appearance->GetColor(rgba);
    const auto byte = [](float v) { return uint32_t(std::lround(v * 255.0f)); };
    return byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
}

class MapObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SceneBefore = IPlacedObjectScene::GetCurrent();
        m_Scene.m_World = &m_World;
        IPlacedObjectScene::SetCurrent(&m_Scene);
        // Blocks of 100 ms per phase: a cycle of 400 ms.
        SetTapBlock(100, 2);
        SetEnRouteBlock(100, 1);
        Tweaks::HIGHLIGHT_EN_ROUTE_R = 0x10;
        Tweaks::HIGHLIGHT_EN_ROUTE_G = 0x20;
        Tweaks::HIGHLIGHT_EN_ROUTE_B = 0x30;
        Tweaks::HIGHLIGHT_EN_ROUTE_A_MAX = 0xC0;
        Tweaks::HIGHLIGHT_EN_ROUTE_A_MIN = 0x00;
        Tweaks::EN_ROUTE_UNLIT = false;
    }
    void TearDown() override
    {
        IPlacedObjectScene::SetCurrent(m_SceneBefore);
        Tweaks::EN_ROUTE_UNLIT = false;
    }

    // A model whose root holds one mesh: tinted and highlighted as a whole.
    midp::ReferenceCountedPointer<Model> MakeModel(::m3g::Group*& root)
    {
        midp::ReferenceCountedPointer<Model> model(new Model());
        root = test::AddGroup(nullptr, "object");
        m_Mesh = test::AddMesh(root, "body", {0, 0, 0, 1, 1, 1}, {test::MakeAppearance()});
        model->AssembleObject(root, false, false);
        return model;
    }

    qf::Ref<TappableObject> MakeObject(const midp::ReferenceCountedPointer<Model>& model,
                                       const Tile& tile = Tile(2, 2, 0))
    {
        qf::Ref<TappableObject> object(new TappableObject());
        object->SetModel(model.get());
        object->SetPos(TileToWorld(tile));
        return object;
    }

    // The community centre's window (a window) and a haunted mirror.
    static bool LoadTestTypes(ObjectFactory& factory)
    {
        test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object"});
        types.DeclareEnum("FootprintFlags", {"Static"});
        types.DeclareEnum("BuyCategory", {"Kitchen"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        types.DeclareEnum("RepositionFlags", {"OffsetOrigin"});
        serialization::Object abstract = types.Add();
        abstract.Set("typeid", Symbol("OBJECT_ABSTRACT_WINDOW"));
        abstract.Set("abstract", true);
        serialization::Object centre = types.Add();
        centre.Set("typeid", Symbol("OBJECT_WINDOW_COMMUNITY_CENTER"));
        centre.Set("supertype", Symbol("OBJECT_ABSTRACT_WINDOW"));
        serialization::Object mirror = types.Add();
        mirror.Set("typeid", Symbol("OBJECT_HAUNTED_MIRROR"));
        mirror.GetOrCreateObject("extra").Set<int32_t>("haunted_value", 2);
        const std::string folder = zt::MakeTempDir("model-types");
        {
            std::ofstream out(folder + "/objects.sb", std::ios::binary);
            out << types.Image("object_types", 1);
        }
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(folder.c_str()), "/model_types");
        return factory.GetObjectsDatabase().Reload(CString("/model_types/objects.sb"));
    }

    // Declared first: the records outlive the houses the world holds.
    test::LotHouseRecords m_Records;
    TintWorld m_World;
    ModelScene m_Scene;
    IPlacedObjectScene* m_SceneBefore = nullptr;
    ::m3g::Mesh* m_Mesh = nullptr;
};

// Drives a highlight through the scene's clock: the object is updated at
// each listed time, the en-route flag cleared at `clearAt` (never for a
// tap); the effect runs until `endsAt` and is over then.
TEST_F(MapObjectModelTest, HighlightsRunWholeCyclesAndEndOnTime)
{
    struct Case {
        const char* m_Name;
        MapObject::HighlightEffect m_Effect;
        int m_MinCycles;
        int m_ClearAt; // ms after the start
        int m_EndsAt;  // ms after the start
    };
    const Case cases[] = {
        // Two cycles less the last hold-out, however short the tap.
        {"tap, MIN_CYCLES 2", MapObject::kHighlightSuccessfulTap, 2, 0, 700},
        // Cleared in each phase of the fifth cycle: the end of that cycle
        // less its hold-out; in the hold-out itself, at once.
        {"en route cleared fading in", MapObject::kHighlightEnRoute, 1, 1650, 1900},
        {"en route cleared holding in", MapObject::kHighlightEnRoute, 1, 1750, 1900},
        {"en route cleared fading out", MapObject::kHighlightEnRoute, 1, 1850, 1900},
        {"en route cleared holding out", MapObject::kHighlightEnRoute, 1, 1950, 1950},
        // Not before MIN_CYCLES cycles less the hold-out.
        {"en route cleared early, MIN_CYCLES 3", MapObject::kHighlightEnRoute, 3, 50, 1100},
    };
    constexpr int64_t kStart = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        SetTapBlock(100, c.m_MinCycles);
        SetEnRouteBlock(100, c.m_MinCycles);
        ::m3g::Group* root = nullptr;
        const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
        const qf::Ref<TappableObject> object = MakeObject(model);
        m_Scene.m_Now = kStart;
        const bool tap = c.m_Effect == MapObject::kHighlightSuccessfulTap;
        if (tap) {
            object->StartTapHighlight(kStart);
        } else {
            object->SetRuntimeFlag(MapObject::kRuntimeFlagEnRoute, true);
        }
        for (int t = 0; t < c.m_EndsAt; t += 50) {
            m_Scene.m_Now = kStart + t;
            if (!tap && t >= c.m_ClearAt)
                object->SetRuntimeFlag(MapObject::kRuntimeFlagEnRoute, false);
            object->UpdateHighlight();
            ASSERT_EQ(object->GetHighlightEffect(), c.m_Effect) << "at " << t;
            ASSERT_TRUE(test::AppearanceOf(m_Mesh)->IsHighlightEnabled()) << "at " << t;
        }
        m_Scene.m_Now = kStart + c.m_EndsAt;
        object->SetRuntimeFlag(MapObject::kRuntimeFlagEnRoute, false);
        object->UpdateHighlight();
        EXPECT_EQ(object->GetHighlightEffect(), MapObject::kHighlightNone);
        EXPECT_FALSE(test::AppearanceOf(m_Mesh)->IsHighlightEnabled());
    }
}

TEST_F(MapObjectModelTest, HighlightColourEasesFromFadedOutToFadedIn)
{
    struct Case {
        int m_At;
        uint32_t m_Colour;
    };
    // Fading in over 100 ms: eased, half way is half way; then held in.
    const Case cases[] = {
        {0, 0x00102030},
        {50, 0x60102030},
        {150, 0xC0102030},
        {350, 0x00102030},
    };
    EXPECT_EQ(MapObject::GetFadedInColorForHighlightEffect(MapObject::kHighlightEnRoute), 0xC0102030u);
    for (const Case& c : cases) {
        ::m3g::Group* root = nullptr;
        const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
        const qf::Ref<TappableObject> object = MakeObject(model);
        object->SetRuntimeFlag(MapObject::kRuntimeFlagEnRoute, true);
        m_Scene.m_Now = 5000;
        object->UpdateHighlight();
        m_Scene.m_Now = 5000 + c.m_At;
        object->UpdateHighlight();
        EXPECT_EQ(ColourOf(test::AppearanceOf(m_Mesh), true), c.m_Colour) << "at " << c.m_At;
    }
    // Outside 1-5: white both ways.
    EXPECT_EQ(MapObject::GetFadedOutColorForHighlightEffect(7), 0xFFFFFFFFu);
}

TEST_F(MapObjectModelTest, AHighlightBlockWithoutTimesEndsAtOnce)
{
    // The tuning data lacks the en-route block's times; the flag stays set.
    SetEnRouteBlock(0, 1);
    SetTapBlock(0, 2);
    EXPECT_EQ(MapObject::GetLinearFadeAmountForHighlightEffect(MapObject::kHighlightEnRoute, 123), 0.0f);
    EXPECT_EQ(MapObject::GetMinimumDurationForHighlightEffect(MapObject::kHighlightSuccessfulTap, 40), 40);

    ::m3g::Group* root = nullptr;
    const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
    const qf::Ref<TappableObject> object = MakeObject(model);
    object->SetRuntimeFlag(MapObject::kRuntimeFlagEnRoute, true);
    for (int64_t now : {0, 1000, 1016}) {
        m_Scene.m_Now = now;
        object->UpdateHighlight();
        EXPECT_EQ(object->GetHighlightEffect(), MapObject::kHighlightNone) << now;
        EXPECT_FALSE(test::AppearanceOf(m_Mesh)->IsHighlightEnabled()) << now;
    }
}

TEST_F(MapObjectModelTest, TintFollowsWorldRoomAndUnlitStates)
{
    struct Case {
        const char* m_Name;
        const char* m_Type;
        bool m_HauntedHouse;
        uint32_t m_RoomTint; // 0: no room
        uint32_t m_RuntimeFlags;
        bool m_EnRouteUnlit;
        uint32_t m_Tint;       // m_Tint; 0: the haunting's flicker
        uint32_t m_ModelColour; // the model's appearance colour; 0: the flicker
    };
    // World tint 0xFF112233 (red in the low byte); a room's inside tint is
    // ARGB; a haunted house flickers its haunted objects.
    const char* const plain = "OBJECT_TEST";
    const char* const mirror = "OBJECT_HAUNTED_MIRROR";
    const Case cases[] = {
        {"world tint", plain, false, 0, 0, false, 0xFF112233, 0xFF332211},
        {"room tint", plain, false, 0xFF0000AA, 0, false, 0xFFAA0000, 0xFF0000AA},
        {"en route, EN_ROUTE_UNLIT", plain, false, 0, MapObject::kRuntimeFlagEnRoute, true, 0xFF112233, 0xFFFFFFFF},
        {"en route, lit", plain, false, 0, MapObject::kRuntimeFlagEnRoute, false, 0xFF112233, 0xFF332211},
        {"unlit 0x1000000", plain, false, 0xFF0000AA, MapObject::kRuntimeFlagUnlit, false, 0xFFAA0000, 0xFFFFFFFF},
        {"haunted object, haunted house", mirror, true, 0xFF0000AA, 0, false, 0, 0},
        {"haunted object, quiet house", mirror, false, 0xFF0000AA, 0, false, 0xFFAA0000, 0xFF0000AA},
        {"plain object, haunted house", plain, true, 0xFF0000AA, 0, false, 0xFFAA0000, 0xFF0000AA},
    };
    ObjectFactory factory;
    ASSERT_TRUE(LoadTestTypes(factory));
    m_World.m_Tint = 0xFF112233;
    const ModelHauntingTweaks haunting;
    const std::shared_ptr<House> house = m_Records.NewHouse(m_World, "HOUSE_TEST");
    m_World.AddTownHouse({Symbol("HOUSE_TEST"), Symbol(), nullptr, house});
    m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
    const std::shared_ptr<Room> room = test::AddLotRoom(*house, Footprint(0, 0, 0, 4, 4));
    // A haunted mirror elsewhere on the lot gives the house its haunted
    // level; the world's frame runs the haunting.
    const qf::Ref<TappableObject> ghostly = new TappableObject();
    ghostly->SetObjectType(factory.GetObjectType(Symbol(mirror)));
    m_Scene.m_Objects.push_back(ghostly.get());
    house->RefreshHauntedLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        Tweaks::EN_ROUTE_UNLIT = c.m_EnRouteUnlit;
        if (c.m_HauntedHouse && !house->IsHaunted())
            house->StartHauntingRightNow();
        else if (!c.m_HauntedHouse && house->IsHaunted())
            house->StopHaunting();
        m_World.Update(1);
        ASSERT_EQ(house->IsHaunted(), c.m_HauntedHouse);
        // The room's own tint, after the haunting has flickered the house.
        room->SetDayNightTint(c.m_RoomTint, c.m_RoomTint);
        ::m3g::Group* root = nullptr;
        const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
        const qf::Ref<TappableObject> object = MakeObject(model, c.m_RoomTint != 0 ? Tile(1, 1, 0) : Tile(9, 9, 0));
        object->SetObjectType(factory.GetObjectType(Symbol(c.m_Type)));
        object->SetRuntimeFlag(c.m_RuntimeFlags, true);
        object->UpdateTint();
        // The flicker is ARGB; the object keeps red in the low byte.
        const uint32_t flickerArgb = house->GetHauntingTintForHaunted();
        const uint32_t flickerTint =
            (flickerArgb & 0xFF00FF00u) | ((flickerArgb & 0xFFu) << 16) | ((flickerArgb >> 16) & 0xFFu);
        EXPECT_EQ(object->GetTint(), c.m_Tint != 0 ? c.m_Tint : flickerTint);
        EXPECT_EQ(ColourOf(test::AppearanceOf(m_Mesh), false), c.m_ModelColour != 0 ? c.m_ModelColour : flickerArgb);
    }
}

TEST_F(MapObjectModelTest, ADoorTakesTheWallFacesAroundIt)
{
    ObjectFactory factory;
    ASSERT_TRUE(test::LoadPublishedObjectTypes(factory, "/content_model"));
    const ObjectType* door = factory.GetObjectType(Symbol("OBJECT_DOOR_BASIC"));
    ASSERT_NE(door, nullptr);

    // Two rooms share the wall along x on the grid line z = 3; the door
    // stands on (2, 2) facing +z, so the face in front looks towards (2, 3).
    // The rooms' tints differ, so each face has its own.
    const std::shared_ptr<HouseRecord> record = m_Records.Record("HOUSE_TEST");
    record->AddRoom(Footprint(0, 0, 0, 4, 3), Symbol(), Symbol());
    record->AddRoom(Footprint(0, 0, 3, 4, 3), Symbol(), Symbol());
    const std::shared_ptr<House> house = std::make_shared<House>(record, &m_World);
    m_World.AddTownHouse({Symbol("HOUSE_TEST"), Symbol(), nullptr, house});
    m_World.PrepareWorldHouse(Symbol("HOUSE_TEST"));
    ASSERT_EQ(house->GetRooms().size(), 2u);
    house->GetRooms()[0]->SetDayNightTint(0xFF0000AA, 0xFF0000AA);
    house->GetRooms()[1]->SetDayNightTint(0xFF00BB00, 0xFF00BB00);

    midp::ReferenceCountedPointer<Model> model(new Model());
    ::m3g::Group* root = test::AddGroup(nullptr, "door");
    ::m3g::Mesh* north = test::AddMesh(root, "north", {0, 0, 0}, {test::MakeAppearance()});
    ::m3g::Mesh* south = test::AddMesh(root, "south", {0, 0, 0}, {test::MakeAppearance()});
    north->SetUserID(UserID("USERID_MESH_DOOR_NORTHFACES_FRAME"));
    south->SetUserID(UserID("USERID_MESH_DOOR_SOUTHFACES_FRAME"));
    model->AssembleObject(root, false, false);
    const qf::Ref<TappableObject> object = MakeObject(model);
    object->SetObjectType(door);
    object->SetFacing(1);
    // Build mode places the door in the shared wall, which the house built.
    const WallBuildMode buildMode(Tile(0, 3, 0), Tile(4, 3, 0));
    const std::shared_ptr<RoomWall> wall = house->FindWall(object.get());
    ASSERT_NE(wall, nullptr);
    const uint32_t base = m_World.GetTint();
    const uint32_t front = wall->GetFace(Tile(2, 3, 0)).GetTint(base);
    const uint32_t own = wall->GetFace(Tile(2, 2, 0)).GetTint(base);
    ASSERT_NE(front & 0xFFFFFF, own & 0xFFFFFF);
    object->UpdateTint();
    EXPECT_EQ(ColourOf(test::AppearanceOf(north), false) & 0xFFFFFF, front & 0xFFFFFF);
    EXPECT_EQ(ColourOf(test::AppearanceOf(south), false) & 0xFFFFFF, own & 0xFFFFFF);

    // Carried by build mode: the base tint instead.
    m_World.m_Tint = 0xFF445566;
    object->SetRuntimeFlag(MapObject::kRuntimeFlagBuildModeCarried, true);
    object->UpdateTint();
    EXPECT_EQ(object->GetTint(), 0xFF445566u);
}

// Stairs span two storeys: the walls beside them on each storey decide
// their shadows, the storey above their upper walls and corner shadows, and
// the storey viewed whether their upstairs part shows.
TEST_F(MapObjectModelTest, WallShadowsAndUpstairsPartsFollowTheWallsAndTheStoreyViewed)
{
    const char* const names[] = {
        "USERID_MESH_SHADOW_NORTHWALL", "USERID_MESH_SHADOW_EASTWALL", "USERID_MESH_SHADOW_SOUTHWALL",
        "USERID_MESH_SHADOW_WESTWALL", "USERID_NODE_NORTHWALL", "USERID_NODE_EASTWALL", "USERID_NODE_SOUTHWALL",
        "USERID_NODE_WESTWALL", "USERID_MESH_SHADOW_UP_NORTHWALL", "USERID_MESH_SHADOW_UP_EASTWALL",
        "USERID_MESH_SHADOW_UP_SOUTHWALL", "USERID_MESH_SHADOW_UP_WESTWALL", "USERID_MESH_SHADOW_UP_EASTNORTHWALL",
        "USERID_MESH_SHADOW_UP_WESTSOUTHWALL", "USERID_LOCATOR_UPSTAIRS",
    };
    struct Case {
        const char* m_Name;
        uint32_t m_Walls;   // on the stairs' tile, storey 0
        uint32_t m_WallsUp; // storey 1
        const char* m_Shown; // one letter per name above: 1 shown, 0 hidden
    };
    // Facing 0: the status reads sides +x, +z, -x, -z as north, east, south, west.
    const Case cases[] = {
        {"no walls", 0, 0, "0000" "1111" "0000" "00"},
        {"north wall below", ATTRIB_WALL_POS_X, 0, "1000" "1111" "0000" "00"},
        {"south wall above", 0, ATTRIB_WALL_NEG_X, "0000" "1101" "0010" "00"},
        {"east and north above: a corner", 0, ATTRIB_WALL_POS_X | ATTRIB_WALL_POS_Z, "0000" "0011" "0000" "10"},
    };
    ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 0, 8, 8));
    ASSERT_TRUE(test::SetCornerAttributeLayer(m_World, 1, 8, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        midp::ReferenceCountedPointer<Model> model(new Model());
        ::m3g::Group* root = test::AddGroup(nullptr, "stairs");
        std::vector<::m3g::Group*> parts;
        for (const char* name : names) {
            parts.push_back(test::AddGroup(root, name));
            parts.back()->SetUserID(UserID(name));
        }
        model->AssembleObject(root, false, false);
        qf::Ref<MapObject> stairs(new MapObject(Symbol("OBJECT_ABSTRACT_STAIRS"), Symbol("stairs")));
        stairs->SetModel(model.get());
        stairs->SetPos(TileToWorld(Tile(2, 2, 0)));
        ASSERT_EQ(stairs->GetFootprint().m_FloorCount, 2);
        m_World.SetAttribute(Tile(2, 2, 0), c.m_Walls);
        m_World.SetAttribute(Tile(2, 2, 1), c.m_WallsUp);
        stairs->UpdateModelShadows();
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            EXPECT_EQ(parts[i]->IsRenderingEnabled(), c.m_Shown[i] == '1') << names[i];
    }

    // The upstairs part shows only while the storey above is viewed.
    midp::ReferenceCountedPointer<Model> model(new Model());
    ::m3g::Group* root = test::AddGroup(nullptr, "stairs");
    ::m3g::Group* upstairs = test::AddGroup(root, "up");
    upstairs->SetUserID(UserID("USERID_LOCATOR_UPSTAIRS"));
    model->AssembleObject(root, false, false);
    qf::Ref<MapObject> stairs(new MapObject(Symbol("OBJECT_ABSTRACT_STAIRS"), Symbol("stairs")));
    stairs->SetModel(model.get());
    stairs->SetPos(TileToWorld(Tile(2, 2, 0)));
    for (int floor : {1, 0, 1}) {
        m_World.SetCurrentFloor(floor);
        stairs->UpdateModel();
        EXPECT_EQ(upstairs->IsRenderingEnabled(), floor == 1) << floor;
    }
}

// The house's wall fading: the halo and wall-replacing faces show above
// alpha 0; a window hides itself at 0, except the community centre's while
// a minigame runs.
TEST_F(MapObjectModelTest, FadedWallsHideHalosAndWindows)
{
    struct Case {
        const char* m_Type;
        bool m_Minigame;
        int m_Alpha;
        bool m_PartsShown;
        bool m_Hidden;
    };
    ObjectFactory factory;
    ASSERT_TRUE(LoadTestTypes(factory));
    const Case cases[] = {
        {"OBJECT_ABSTRACT_WINDOW", false, 0, false, true},
        {"OBJECT_ABSTRACT_WINDOW", false, 255, true, false},
        {"OBJECT_WINDOW_COMMUNITY_CENTER", true, 0, false, false},
        {"OBJECT_WINDOW_COMMUNITY_CENTER", false, 0, false, true},
        {"OBJECT_TEST", false, 0, false, false},
    };
    const char* const parts[] = {"USERID_MESH_HALO_SHADOW", "USERID_MESH_WALL_REPLACE_SOUTHFACES",
                                 "USERID_MESH_WALL_REPLACE_NORTHFACES"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Type << ", minigame " << c.m_Minigame << ", alpha " << c.m_Alpha);
        m_Scene.m_Minigame = c.m_Minigame;
        midp::ReferenceCountedPointer<Model> model(new Model());
        ::m3g::Group* root = test::AddGroup(nullptr, "window");
        std::vector<::m3g::Group*> nodes;
        for (const char* part : parts) {
            nodes.push_back(test::AddGroup(root, part));
            nodes.back()->SetUserID(UserID(part));
        }
        model->AssembleObject(root, false, false);
        qf::Ref<MapObject> window(new MapObject(Symbol(c.m_Type), Symbol("window")));
        window->SetObjectType(factory.GetObjectType(Symbol(c.m_Type)));
        window->SetModel(model.get());
        window->WallFadableSetAlpha(255 - c.m_Alpha);
        window->WallFadableSetAlpha(c.m_Alpha);
        for (const ::m3g::Group* node : nodes)
            EXPECT_EQ(node->IsRenderingEnabled(), c.m_PartsShown);
        EXPECT_EQ(window->IsHidden(), c.m_Hidden);
    }
}

TEST_F(MapObjectModelTest, EffectsHangOnEveryGroupLocatorAndLeaveByID)
{
    midp::ReferenceCountedPointer<Model> model(new Model());
    ::m3g::Group* root = test::AddGroup(nullptr, "stereo");
    // Locators are found by name; the mesh is no place for an effect.
    ::m3g::Group* left = test::AddGroup(root, "USERID_NODE_SPEAKER_FX");
    ::m3g::Group* right = test::AddGroup(root, "USERID_NODE_SPEAKER_FX");
    test::AddMesh(root, "USERID_NODE_SPEAKER_FX", {0, 0, 0}, {test::MakeAppearance()});
    ::m3g::Group* flame = test::AddGroup(root, "USERID_NODE_FLAME");
    model->AssembleObject(root, false, false);
    const qf::Ref<TappableObject> object = MakeObject(model);

    object->AddParticleFXOnUserID(Symbol("USERID_NODE_SPEAKER_FX"), Symbol("FX_MUSIC"), CString("music_fx.bin"), 10.0f);
    object->AddParticleFXOnUserID(Symbol("USERID_NODE_FLAME"), Symbol("FX_FIRE"), CString("fire_fx.bin"), 2.0f);
    object->AddParticleFXOnNode(nullptr, Symbol("FX_NOWHERE"), CString("x.bin"), 1.0f);
    EXPECT_EQ(object->GetParticleFXCount(), 3u); // the mesh takes none
    EXPECT_EQ(left->GetChildCount(), 1);
    EXPECT_EQ(right->GetChildCount(), 1);
    EXPECT_EQ(flame->GetChildCount(), 1);
    EXPECT_TRUE(object->HasFX(Symbol("FX_MUSIC")));
    EXPECT_FALSE(object->HasFX(Symbol("FX_NOWHERE")));

    object->RemoveFX(Symbol("FX_MUSIC"));
    EXPECT_FALSE(object->HasFX(Symbol("FX_MUSIC")));
    EXPECT_TRUE(object->HasFX(Symbol("FX_FIRE")));
    EXPECT_EQ(left->GetChildCount(), 0);
    EXPECT_EQ(right->GetChildCount(), 0);

    object->RemoveAllParticleFx();
    EXPECT_EQ(object->GetParticleFXCount(), 0u);
    EXPECT_EQ(flame->GetChildCount(), 0);
}

TEST_F(MapObjectModelTest, TheDrawnNodeStandsAtThePositionAndFacing)
{
    ::m3g::Group* root = nullptr;
    const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
    const qf::Ref<TappableObject> object = MakeObject(model, Tile(3, 5, 0));
    object->SetFacing(0); // a quarter turn: 90 degrees
    object->InstanceModel();
    ASSERT_NE(object->GetModelInstance(), nullptr);
    object->UpdateModel();
    ::m3g::NodeInstance* node = object->GetModelInstance();
    float xyz[3] = {};
    node->GetTranslation(xyz);
    EXPECT_FLOAT_EQ(xyz[0], 3 * 32 + 16);
    EXPECT_FLOAT_EQ(xyz[2], 5 * 32 + 16);
    float q[4] = {};
    node->GetOrientationQuat(q);
    EXPECT_NEAR(q[1], std::sin(90.0f * 0.008726645f), 1e-6f);
    EXPECT_NEAR(q[3], std::cos(90.0f * 0.008726645f), 1e-6f);
    EXPECT_FALSE(object->IsTransformDirty());
}

// SetAnim3D restarts the clip at normal speed, looping only under runtime
// 0x80, clears runtime 0x10000 and lets the support model go.
TEST_F(MapObjectModelTest, SetAnim3DRestartsAtNormalSpeedAndLoopsOnlyWhenAsked)
{
    struct Case {
        bool m_Loop;
        bool m_NoFade;
    };
    const Case cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.m_Loop << ", no fade " << c.m_NoFade);
        ::m3g::Group* root = nullptr;
        const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
        const qf::Ref<TappableObject> object = MakeObject(model);
        const midp::ReferenceCountedPointer<Model> support(new Model());
        model->SetSupportModel(support.get(), Model::SUPPORT_END_START, 0);
        AnimPlayer3D& player = *model->GetAnimPlayer();
        player.m_Speed = 90;
        object->SetRuntimeFlag(MapObject::kRuntimeFlagAnimStarted, true);
        object->SetRuntimeFlag(MapObject::kRuntimeFlagLoop, c.m_Loop);
        object->SetAnim3D(Symbol("ANIM_IDLE"), c.m_NoFade);
        EXPECT_EQ(player.m_CurrentAnim, Symbol("ANIM_IDLE"));
        EXPECT_EQ(player.m_Speed, 128);
        EXPECT_EQ((player.m_StateFlags & AnimPlayer3D::FLAG_LOOP) != 0, c.m_Loop);
        EXPECT_FALSE(object->GetRuntimeFlag(MapObject::kRuntimeFlagAnimStarted));
        EXPECT_EQ(model->GetSupportModel(), nullptr);
    }
}

// A support model is attached and its clip started as the object's loop
// flag says; none given changes nothing; releasing lets it go.
TEST_F(MapObjectModelTest, SupportModelsPlayTheirClipAndLeaveOnRelease)
{
    ::m3g::Group* root = nullptr;
    const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
    const qf::Ref<TappableObject> object = MakeObject(model);
    object->SetSupportModel(static_cast<Model*>(nullptr), Symbol("ANIM_MOP"), Model::SUPPORT_END_START,
                            Model::SUPPORT_ON_END_APART);
    EXPECT_EQ(model->GetSupportModel(), nullptr);

    for (bool loop : {false, true}) {
        const midp::ReferenceCountedPointer<Model> support(new Model());
        object->SetRuntimeFlag(MapObject::kRuntimeFlagLoop, loop);
        object->SetSupportModel(support.get(), Symbol("ANIM_MOP"), Model::SUPPORT_END_START,
                                Model::SUPPORT_ON_END_APART);
        ASSERT_EQ(model->GetSupportModel(), support.get());
        const AnimPlayer3D& player = *support->GetAnimPlayer();
        EXPECT_EQ(player.m_CurrentAnim, Symbol("ANIM_MOP"));
        EXPECT_EQ((player.m_StateFlags & AnimPlayer3D::FLAG_LOOP) != 0, loop);
        object->ReleaseSupportModel();
        EXPECT_EQ(model->GetSupportModel(), nullptr);
    }
}

TEST_F(MapObjectModelTest, SoundStopsOnSoundStopAndVolumeIsClamped)
{
    sound::test::GameSoundsFixture sounds;
    sounds.m_Kit.AddEvent("sound/ambient/smallfire", 2000);
    sounds.Start();
    ::m3g::Group* root = nullptr;
    const midp::ReferenceCountedPointer<Model> model = MakeModel(root);
    const qf::Ref<TappableObject> object = MakeObject(model, Tile(1, 2, 0));

    object->PlaySound(Symbol("SOUND_AMBIENT_SMALLFIRE"));
    EXPECT_EQ(object->GetSoundHandle().GetSound(), Symbol("SOUND_AMBIENT_SMALLFIRE"));
    ASSERT_NE(sounds.m_Kit.FindEvent("sound/ambient/smallfire"), nullptr);
    EXPECT_FLOAT_EQ(sounds.m_Kit.FindEvent("sound/ambient/smallfire")->m_Position.x, 48.0f);
    for (const char* silence : {"SOUND_STOP", ""}) {
        object->PlaySound(Symbol("SOUND_AMBIENT_SMALLFIRE"));
        object->PlaySound(Symbol(silence));
        EXPECT_TRUE(object->GetSoundHandle().IsEmpty()) << silence;
    }
    EXPECT_EQ(sounds.m_Kit.m_Events.size(), 3u); // silencing plays nothing

    struct Case {
        float m_Volume;
        float m_Expected;
    };
    const Case cases[] = {
        {1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        object->SetSoundVolume(c.m_Volume);
        EXPECT_EQ(object->GetSoundHandle().GetVolume(), c.m_Expected) << c.m_Volume;
    }
}

} // namespace
} // namespace qf::app
