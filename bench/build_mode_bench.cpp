// Build mode's rules on a lot: the spiral search for a free tile from a
// blocked one on a full lot against a plain scan of the same tiles' attribute
// words, and the judgement of a room resize on the furnished starter lot (run
// every half second of a drag) against one pass over the placed objects'
// footprints; the catalogue's refill of 60 item buttons from its pool
// against building the 60 buttons from their layout; the item list's whole
// refill as the player switches category (the buttons from the pool, then
// their texts, prices and pictures) against the same fill of a new list, whose
// buttons are all built; and the phone screen's refresh of a 40-item category
// against that category's fill alone.
#include "BenchSupport.h"
// ---- catalogue: the pooled item buttons ----
#include "LayoutFactoryTestSupport.h"
#include "buildmode/live/BuildModeList.h"
#include "toolkit/LayoutPool.h"
#include "definitions/IObjectFactory.h"
#include "savegame/BuyCategory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "toolkit/Scrollable.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
// ---- end catalogue ----
// ---- phone screen: a category's refresh ----
#include "buildmode/IBuildMode.h"
#include "buildmode/live/BuildModeLayerIPhone.h"
#include "buildmode/live/BuildModeListIPhone.h"
#include "buildmode/ui/FloorSelectWidget.h"
#include "qf/LayerEvents.h"
#include "qf/PlatformSettings.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "toolkit/Scrollable.h"

#include <fstream>
// ---- end phone screen ----

#include "buildmode/Footprint.h"
#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeState.h"
#include "buildmode/live/HouseEditFootprint.h"
#include "house/live/House.h"
#include "house/live/Room.h"
#include "house/live/RoomWall.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/GameDefinitions.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "worldgrid/Tile.h"
#include "world/live/ZebWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using qf::app::BuildMode;
using qf::app::Footprint;
using qf::app::HouseEditFootprint;
using qf::app::MapObject;
using qf::app::Symbol;
using qf::app::Tile;
using qf::app::TileToWorld;
using qf::app::ZebWorld;

// The full lot's layer reaches past the search's 25 rings on every side.
constexpr int32_t kBuildModeBenchFullLotTiles = 64;
// The spiral's legs: 1, 1, 2, 2, ... 50, 50 tiles.
constexpr int kBuildModeBenchSpiralPositions = 2550;

// The scene a lot stands in: its world and its placed objects in order.
class BuildModeBenchScene final : public qf::app::IPlacedObjectScene {
public:
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    ZebWorld* GetZebWorld() const override { return m_World; }
    void VisitMapObjects(const std::function<void(MapObject&)>& visit) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            visit(*object);
    }
    MapObject* GetObjectAt(const Tile& tile, bool) const override
    {
        for (const qf::Ref<MapObject>& object : m_Objects)
            if (object->ContainsTile(tile))
                return object.get();
        return nullptr;
    }

    ZebWorld* m_World = nullptr;
    std::vector<qf::Ref<MapObject>> m_Objects;
};

// The state whose filter the edit asks: the standard one.
class BuildModeBenchState final : public qf::app::BuildModeState {
public:
    explicit BuildModeBenchState(BuildMode* buildMode) : BuildModeState(buildMode, "bench") {}
    bool DisplayMainUI() const override { return false; }
    bool DisplayMainUiIphone() const override { return false; }
    bool DisplayOverlay() const override { return false; }
    bool CategoriesControlFloorSelect() const override { return false; }
};

// A lot whose every tile is room floor walled in on all four sides: no
// object fits anywhere.
struct FullLot {
    FullLot()
    {
        m_World.SetAttributeLayer(0, kBuildModeBenchFullLotTiles, kBuildModeBenchFullLotTiles);
        const int32_t half = kBuildModeBenchFullLotTiles / 2;
        for (int32_t z = -half; z < half; ++z)
            for (int32_t x = -half; x < half; ++x)
                m_World.SetAttribute(Tile(x, z, 0), BuildMode::kTileRoomFloor | BuildMode::kTileWalls);
        m_Scene.m_World = &m_World;
        // The tiles the search visits, in its order.
        static constexpr int kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        int32_t x = 0;
        int32_t z = 0;
        int length = 1;
        int direction = 0;
        for (int leg = 0; leg < BuildMode::kSpiralLegs; ++leg) {
            for (int step = 0; step < length; ++step) {
                x += kSteps[direction][0];
                z += kSteps[direction][1];
                m_Spiral.push_back(Tile(x, z, 0));
            }
            direction = (direction + 1) % 4;
            if (leg % 2 == 1)
                ++length;
        }
    }

    ZebWorld m_World;
    BuildModeBenchScene m_Scene;
    std::vector<Tile> m_Spiral;
};

// The starter household's house built over its lot, its objects placed with
// their footprints, a build mode with a state on top, and a resize of one
// of its ground rooms through an outer wall by a tile.
struct StarterLot {
    // Null once loaded; else what is missing.
    const char* Load()
    {
        // The house record lives in the save's database: the save is kept.
        m_Game = std::make_unique<qf::app::SaveGame>(
            qf::VFS::GetVFS()->OpenInputStream(qf::CString("/published/savegames/default.sb")));
        if (!m_Game->IsLoaded())
            return "the starter save did not load";
        m_Record = m_Game->GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
        const qf::app::ObjectFactory* types = qf::app::ObjectFactory::GetInstance();
        if (!m_Record || !types)
            return "the starter house or the object types are missing";
        m_Scene.m_World = &m_World;
        qf::app::IPlacedObjectScene::SetCurrent(&m_Scene);
        for (int32_t storey = 0; storey < std::max(m_Record->GetFloors(), 1); ++storey)
            if (!m_World.SetAttributeLayer(storey, m_Record->GetLotWidth(), m_Record->GetLotHeight()))
                return "the lot has no size";
        m_House = std::make_shared<qf::app::House>(m_Record, &m_World);
        m_World.SetHouse(m_House);
        m_House->Create(nullptr);
        for (int i = 0; i < m_Record->GetObjectCount(); ++i) {
            const qf::app::ObjectRecord record = m_Record->GetObject(i);
            const qf::app::ObjectType* type = types->GetObjectType(record.GetType());
            qf::Ref<MapObject> object(new MapObject(record.GetType(), Symbol()));
            object->SetObjectType(type);
            object->SetObjectFlags(type ? type->GetFlags() : 0);
            object->SetFacing(record.GetFacingEnum());
            object->SetPos(TileToWorld(record.GetPosition()));
            object->CenterObject();
            object->ApplyFootprint(true);
            m_Scene.m_Objects.push_back(object);
        }
        m_Mode = std::make_unique<BuildMode>();
        m_Mode->Init(nullptr, &m_World);
        m_Mode->PushState(new BuildModeBenchState(m_Mode.get()));
        return ChooseResize() ? nullptr : "no ground room of the starter house can be resized";
    }

    // The first outer ground wall whose room grows by a tile validly; else
    // the first that makes an edit at all.
    bool ChooseResize()
    {
        bool found = false;
        for (const std::shared_ptr<qf::app::RoomWall>& wall : m_House->GetWalls()) {
            if (!wall || !wall->IsExterior() || wall->GetFloor() != 0)
                continue;
            const std::shared_ptr<qf::app::Room> room = wall->GetRoom(0) ? wall->GetRoom(0) : wall->GetRoom(1);
            if (!room)
                continue;
            Footprint grown = room->GetFootprint();
            const Tile from = wall->GetFrom();
            if (from.m_X == wall->GetTo().m_X) {
                if (from.m_X == grown.m_X)
                    --grown.m_X;
                ++grown.m_Width;
            } else {
                if (from.m_Z == grown.m_Z)
                    --grown.m_Z;
                ++grown.m_Depth;
            }
            const Footprint both[2] = {grown, grown};
            HouseEditFootprint edit;
            edit.ResizeRoomFootprint(wall, both);
            if (edit.m_EditType == HouseEditFootprint::EDIT_NONE)
                continue;
            if (!found || (edit.m_Valid && !m_Edit.m_Valid)) {
                m_Edit = edit;
                found = true;
            }
            if (m_Edit.m_Valid)
                break;
        }
        return found;
    }

    ~StarterLot()
    {
        m_Mode.reset();
        m_Scene.m_Objects.clear();
        m_World.SetHouse(nullptr);
        m_House.reset();
        m_Record.reset();
        m_Game.reset();
        if (qf::app::IPlacedObjectScene::GetCurrent() == &m_Scene)
            qf::app::IPlacedObjectScene::SetCurrent(nullptr);
    }

    ZebWorld m_World;
    BuildModeBenchScene m_Scene;
    std::unique_ptr<qf::app::SaveGame> m_Game;
    std::shared_ptr<qf::app::HouseRecord> m_Record;
    std::shared_ptr<qf::app::House> m_House;
    std::unique_ptr<BuildMode> m_Mode;
    HouseEditFootprint m_Edit;
};

// Made by the preparation and dropped before the content goes.
std::unique_ptr<FullLot> s_FullLot;
std::unique_ptr<StarterLot> s_StarterLot;

FullLot& GetFullLot()
{
    return *s_FullLot;
}

StarterLot& GetStarterLot()
{
    return *s_StarterLot;
}

// The search from the lot's centre walks every ring and finds nothing.
void BM_FindValidObjectPosition(benchmark::State& state)
{
    FullLot& lot = GetFullLot();
    qf::app::IPlacedObjectScene::SetCurrent(&lot.m_Scene);
    const qf::app::ObjectType* bed = qf::app::ObjectFactory::GetInstance()->GetObjectType(Symbol("OBJECT_BED_DOUBLE"));
    bool found = false;
    for (auto _ : state) {
        Tile tile(0, 0, 0);
        found = BuildMode::FindValidObjectPosition(bed, tile) || found;
        benchmark::DoNotOptimize(tile);
    }
    if (found || bed == nullptr || lot.m_Spiral.size() != size_t(kBuildModeBenchSpiralPositions))
        state.SkipWithError("the full lot had room, or the search walked other tiles");
}
BENCHMARK(BM_FindValidObjectPosition);

// The same tiles' attribute words read in the same order.
void BM_ScanSpiralAttributes(benchmark::State& state)
{
    FullLot& lot = GetFullLot();
    for (auto _ : state) {
        int blocked = 0;
        for (const Tile& tile : lot.m_Spiral)
            blocked += (lot.m_World.GetAttribute(tile) & BuildMode::kTileWalls) == BuildMode::kTileWalls;
        benchmark::DoNotOptimize(blocked);
    }
}
BENCHMARK(BM_ScanSpiralAttributes);

// One judgement of the chosen resize, as a drag asks for it.
void BM_ValidateRoomResize(benchmark::State& state)
{
    StarterLot& lot = GetStarterLot();
    qf::app::IPlacedObjectScene::SetCurrent(&lot.m_Scene);
    HouseEditFootprint& edit = lot.m_Edit;
    for (auto _ : state) {
        edit.Validate();
        benchmark::DoNotOptimize(edit.m_Valid);
    }
    state.counters["valid"] = edit.m_Valid ? 1.0 : 0.0;
    state.counters["objects"] = double(lot.m_Scene.m_Objects.size());
}
BENCHMARK(BM_ValidateRoomResize);

// One pass over the placed objects' footprints against the edit's margin.
void BM_ObjectFootprintPass(benchmark::State& state)
{
    StarterLot& lot = GetStarterLot();
    qf::app::IPlacedObjectScene::SetCurrent(&lot.m_Scene);
    const Footprint region = lot.m_Edit.m_ExpandedRegion;
    const auto common = [](int64_t a, int64_t aLength, int64_t b, int64_t bLength) {
        return std::min(a + aLength, b + bLength) - std::max(a, b);
    };
    for (auto _ : state) {
        int touching = 0;
        lot.m_Scene.VisitMapObjects([&](MapObject& object) {
            const Footprint& f = object.GetFootprint();
            touching += common(f.m_Floor, f.m_FloorCount, region.m_Floor, region.m_FloorCount) > 0 &&
                        common(f.m_X, f.m_Width, region.m_X, region.m_Width) > 0 &&
                        common(f.m_Z, f.m_Depth, region.m_Z, region.m_Depth) > 0;
        });
        benchmark::DoNotOptimize(touching);
    }
}
BENCHMARK(BM_ObjectFootprintPass);

// ---- catalogue: the pooled item buttons ----
constexpr int kCatalogueBenchButtons = 60;

// The application whose factory makes the item button's widgets; made once.
qf::app::LayoutFactoryTestApplication& CatalogueBenchApplication()
{
    static qf::app::LayoutFactoryTestApplication* s_Application = new qf::app::LayoutFactoryTestApplication{
        {"UIButton", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::UIButton>},
        {"Thumbnail", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::Thumbnail>}};
    return *s_Application;
}

std::vector<Symbol> CatalogueBenchIds()
{
    std::vector<Symbol> ids;
    for (int i = 0; i < kCatalogueBenchButtons; ++i)
        ids.emplace_back(("OBJECT_BENCH_" + std::to_string(i)).c_str());
    return ids;
}

// A refill: the 60 shown buttons go back to the pool and 60 come out again,
// each set back to a fresh state.
void BM_CatalogueRefillFromPool(benchmark::State& state)
{
    CatalogueBenchApplication();
    const std::vector<Symbol> ids = CatalogueBenchIds();
    qf::app::LayoutPool<qf::app::UIButton> pool(qf::CString("btn_item_store_build_buy"));
    std::vector<std::shared_ptr<qf::app::UIButton>> shown;
    for (const Symbol& id : ids)
        shown.push_back(pool.Get(id));
    for (auto _ : state) {
        for (const std::shared_ptr<qf::app::UIButton>& button : shown)
            pool.Add(button);
        shown.clear();
        for (const Symbol& id : ids)
            shown.push_back(pool.Get(id));
        benchmark::DoNotOptimize(shown.data());
    }
    if (shown.empty() || !shown.front() || pool.GetFreeCount() != 0)
        state.SkipWithError("the item button's layout could not be made, or the pool made new buttons");
}
BENCHMARK(BM_CatalogueRefillFromPool);

// The same 60 buttons built anew from their layout.
void BM_CatalogueCreateButtons(benchmark::State& state)
{
    CatalogueBenchApplication();
    const std::vector<Symbol> ids = CatalogueBenchIds();
    std::vector<std::shared_ptr<qf::app::UIButton>> shown;
    for (auto _ : state) {
        shown.clear();
        for (const Symbol& id : ids)
            shown.push_back(qf::app::UILayoutFactory::CreateLayoutOfType<qf::app::UIButton>(
                id, qf::CString("btn_item_store_build_buy")));
        benchmark::DoNotOptimize(shown.data());
    }
    if (shown.empty() || !shown.front())
        state.SkipWithError("the item button's layout could not be made");
}
BENCHMARK(BM_CatalogueCreateButtons);

// The published content lists only a few types in each category: the list
// benchmarks fill from a factory of their own, with 60 build-mode types in
// the kitchen and 60 in the living room, made by the preparation.
constexpr int kCatalogueBenchListedTypes = 60;
const qf::app::BuyCategory kCatalogueBenchCategories[2] = {qf::app::BuyCategory::Kitchen,
                                                           qf::app::BuyCategory::Living};
std::unique_ptr<qf::app::ObjectFactory> s_CatalogueFactory;

// Writes the catalogue's types into `folder` and loads them into a factory of
// their own; the published factory stays the game's.
bool PrepareCatalogueFactory(const std::string& folder)
{
    qf::app::ObjectFactory* published = qf::app::ObjectFactory::GetInstance();
    qf::app::test::DefinitionsDatabaseBuilder types;
    types.DeclareEnum("ObjectFlags", {"Object", "BuildSelectable"});
    types.DeclareEnum("FootprintFlags", {"Static", "None"});
    types.DeclareEnum("BuyCategory", {"Kitchen", "Living"});
    types.DeclareEnum("BuyCategoryExt", {"Floors"});
    for (const char* category : {"Kitchen", "Living"}) {
        const int32_t bits = types.Bits("BuyCategory", {category});
        for (int i = 0; i < kCatalogueBenchListedTypes; ++i) {
            const std::string id = std::string("OBJECT_BENCH_") + category + "_" + std::to_string(i);
            qf::serialization::Object type = types.AddObjectType(id.c_str(), nullptr, {"Object", "BuildSelectable"});
            type.Set<int32_t>("buy_category", bits);
            type.Set<int32_t>("buy_price_zebcoins", 100 + i);
        }
    }
    const std::string image = types.Image("object_types", 1);
    std::FILE* file = std::fopen((folder + "/catalogue_objects.sb").c_str(), "wb");
    const bool written = file && std::fwrite(image.data(), 1, image.size(), file) == image.size();
    if (file)
        std::fclose(file);
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), folder.c_str(), "/bench_catalogue");
    s_CatalogueFactory = std::make_unique<qf::app::ObjectFactory>();
    const qf::CString path("/bench_catalogue/catalogue_objects.sb");
    const bool loaded = written && !image.empty() && s_CatalogueFactory->GetObjectsDatabase().Reload(path);
    qf::app::ObjectFactory::m_Instance = published;
    qf::app::RegisterObjectFactory(published);
    return loaded;
}

// The catalogue's factory is the game's while a list benchmark runs.
class CatalogueBenchFactoryScope {
public:
    CatalogueBenchFactoryScope() : m_Published(qf::app::ObjectFactory::m_Instance)
    {
        qf::app::ObjectFactory::m_Instance = s_CatalogueFactory.get();
        qf::app::RegisterObjectFactory(s_CatalogueFactory.get());
    }
    ~CatalogueBenchFactoryScope()
    {
        qf::app::ObjectFactory::m_Instance = m_Published;
        qf::app::RegisterObjectFactory(m_Published);
    }
    CatalogueBenchFactoryScope(const CatalogueBenchFactoryScope&) = delete;
    CatalogueBenchFactoryScope& operator=(const CatalogueBenchFactoryScope&) = delete;

private:
    qf::app::ObjectFactory* m_Published;
};

// The list on the starter lot's build mode filled with the other category
// each time: refilled, the one list takes its buttons back from its pool;
// with fresh lists, a new list fills for each and builds every button.
void CatalogueListFills(benchmark::State& state, bool freshLists)
{
    CatalogueBenchApplication();
    StarterLot& lot = GetStarterLot();
    qf::app::IPlacedObjectScene::SetCurrent(&lot.m_Scene);
    const CatalogueBenchFactoryScope factory;
    const auto scrollable = std::make_shared<qf::app::Scrollable>(nullptr, qf::app::Scrollable::OptionHorizontal);
    auto list = std::make_shared<qf::app::BuildModeList>(lot.m_Mode.get(), scrollable);
    int buttons = list->PopulateItems(kCatalogueBenchCategories[0]);
    size_t next = 1;
    for (auto _ : state) {
        if (freshLists) {
            // The old list goes once the new one is filled, as a refill
            // keeps its packs until then: only the buttons' making differs.
            auto fresh = std::make_shared<qf::app::BuildModeList>(lot.m_Mode.get(), scrollable);
            buttons = fresh->PopulateItems(kCatalogueBenchCategories[next]);
            list = std::move(fresh);
        } else {
            buttons = list->PopulateItems(kCatalogueBenchCategories[next]);
        }
        next ^= 1;
        benchmark::DoNotOptimize(buttons);
    }
    state.counters["buttons"] = double(buttons);
    if (buttons != kCatalogueBenchListedTypes || (freshLists && list->GetButtonPool().GetFreeCount() != 0))
        state.SkipWithError("the list did not show the category's 60 types, or a new list had pooled buttons");
}

void BM_CatalogueListRefill(benchmark::State& state)
{
    CatalogueListFills(state, false);
}
BENCHMARK(BM_CatalogueListRefill);

void BM_CatalogueListFreshFill(benchmark::State& state)
{
    CatalogueListFills(state, true);
}
BENCHMARK(BM_CatalogueListFreshFill);
// ---- end catalogue ----

// ---- phone screen: a category's refresh ----
constexpr int kPhoneBenchItems = 40;
const qf::app::BuyCategory kPhoneBenchCategory(qf::app::BuyCategory::Kitchen);

qf::app::UILayoutFactory::WidgetPtr MakePhoneBenchScroller(const qf::app::UILayoutFactory::EntityPtr& entity)
{
    return std::make_shared<qf::app::Scrollable>(entity, qf::app::Scrollable::OptionHorizontal);
}

// The phone screen over a build mode whose catalogue's kitchen holds 40
// object types, on the phones' published layouts, showing the kitchen.
struct PhoneBenchScreen {
    explicit PhoneBenchScreen(const std::string& folder)
        : m_Application{{"UIButton", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::UIButton>},
                        {"Thumbnail", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::Thumbnail>},
                        {"FloorSelectWidget", &qf::app::UILayoutFactory::CreateWidgetOfType<qf::app::FloorSelectWidget>},
                        {"ScrollH", &MakePhoneBenchScroller}}
    {
        const int32_t idiom = qf::PlatformSettings::Get().m_Idiom;
        qf::PlatformSettings::Get().m_Idiom = 0;
        const std::string published = ZT_PUBLISHED_CONTENT_DIR;
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(),
                                 qf::CString((published.substr(0, published.find_last_of('/')) + "/published_iphone").c_str()),
                                 "/published_iphone");
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published_iphone/layouts/layouts.sb",
                                                                           false);
        qf::app::test::DefinitionsDatabaseBuilder types;
        types.DeclareEnum("ObjectFlags", {"Object", "BuildSelectable"});
        types.DeclareEnum("FootprintFlags", {"Static", "None"});
        types.DeclareEnum("BuyCategory", {"Kitchen"});
        types.DeclareEnum("BuyCategoryExt", {"Floors"});
        for (int i = 0; i < kPhoneBenchItems; ++i)
            types.AddObjectType(("OBJECT_PHONE_BENCH_" + std::to_string(i)).c_str(), nullptr, {"Object", "BuildSelectable"})
                .Set<int32_t>("buy_category", types.Bits("BuyCategory", {"Kitchen"}));
        const std::string path = folder + "/phone_bench_types.sb";
        const std::string image = types.Image("object_types", 1);
        std::ofstream(path, std::ios::binary).write(image.data(), std::streamsize(image.size()));
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/phone_bench");
        m_Before = qf::app::ObjectFactory::m_Instance;
        qf::app::ObjectFactory::m_Instance = &m_Factory;
        m_Loaded = m_Factory.GetObjectsDatabase().Reload(qf::CString("/phone_bench/phone_bench_types.sb"));
        // The lots' controllers stay the registered one.
        qf::app::IBuildMode* registered = qf::app::IBuildMode::GetCurrent();
        m_Mode = std::make_unique<BuildMode>();
        m_Mode->Init(nullptr, nullptr);
        qf::app::IBuildMode::SetCurrent(registered);
        m_Screen = std::make_shared<qf::app::BuildModeLayerIPhone>(m_Mode.get());
        m_Screen->OnEvent(qf::LayerInsertEvent());
        m_Screen->OnCategoryClick(kPhoneBenchCategory);
        qf::app::ObjectFactory::m_Instance = m_Before;
        qf::PlatformSettings::Get().m_Idiom = idiom;
    }
    ~PhoneBenchScreen()
    {
        m_Screen.reset();
        m_Mode.reset();
    }

    // The screen's types and a phone's idiom are the ones in use while it
    // is measured.
    struct UseTypes {
        explicit UseTypes(PhoneBenchScreen& screen)
            : m_Before(qf::app::ObjectFactory::m_Instance), m_Idiom(qf::PlatformSettings::Get().m_Idiom)
        {
            qf::app::ObjectFactory::m_Instance = &screen.m_Factory;
            qf::PlatformSettings::Get().m_Idiom = 0;
        }
        ~UseTypes()
        {
            qf::app::ObjectFactory::m_Instance = m_Before;
            qf::PlatformSettings::Get().m_Idiom = m_Idiom;
        }
        qf::app::ObjectFactory* m_Before;
        int32_t m_Idiom;
    };

    bool Shows40Items() const
    {
        return m_Loaded && m_Screen->GetItemList() &&
               m_Screen->GetItemList()->GetButtons().size() == size_t(kPhoneBenchItems) &&
               m_Screen->GetCurrentCategory() == kPhoneBenchCategory;
    }

    qf::app::LayoutFactoryTestApplication m_Application;
    qf::app::ObjectFactory m_Factory;
    qf::app::ObjectFactory* m_Before = nullptr;
    bool m_Loaded = false;
    std::unique_ptr<BuildMode> m_Mode;
    std::shared_ptr<qf::app::BuildModeLayerIPhone> m_Screen;
};

std::unique_ptr<PhoneBenchScreen> s_PhoneScreen;
std::string s_PhoneBenchFolder;

// Made at its first use, after the lots' benchmarks: with the screen's own
// object types loaded before them, the full lot's search found no bed.
PhoneBenchScreen& GetPhoneScreen()
{
    if (!s_PhoneScreen)
        s_PhoneScreen = std::make_unique<PhoneBenchScreen>(s_PhoneBenchFolder);
    return *s_PhoneScreen;
}

// The refresh the screen runs after a notification or a guide change: the
// category panel rebuilt, then the kitchen's 40 items again at their offset.
void BM_PhoneRefreshCategory(benchmark::State& state)
{
    PhoneBenchScreen& screen = GetPhoneScreen();
    const PhoneBenchScreen::UseTypes types(screen);
    for (auto _ : state) {
        screen.m_Screen->RefreshInternal();
        benchmark::DoNotOptimize(screen.m_Screen.get());
    }
    if (!screen.Shows40Items())
        state.SkipWithError("the phone screen did not show the 40 kitchen items again");
}
BENCHMARK(BM_PhoneRefreshCategory);

// The item list's fill of the same category alone.
void BM_PhonePopulateItems(benchmark::State& state)
{
    PhoneBenchScreen& screen = GetPhoneScreen();
    const PhoneBenchScreen::UseTypes types(screen);
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.m_Screen->GetItemList()->PopulateItems(kPhoneBenchCategory));
    if (!screen.Shows40Items())
        state.SkipWithError("the item list did not hold the 40 kitchen items");
}
BENCHMARK(BM_PhonePopulateItems);
// ---- end phone screen ----

// The published content mounted, the definitions made, the starter lot
// built and the list's types written into the run's folder.
bool PrepareBuildModeBench(const std::string& folder)
{
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::app::CreateGameDefinitionsFirstPart();
    if (!qf::app::ObjectFactory::GetInstance())
        return false;
    // ---- catalogue: the published layouts and the list's types ----
    qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    if (!PrepareCatalogueFactory(folder))
        return false;
    // ---- end catalogue ----
    // ---- phone screen ----
    s_PhoneBenchFolder = folder;
    // ---- end phone screen ----
    s_FullLot = std::make_unique<FullLot>();
    s_StarterLot = std::make_unique<StarterLot>();
    if (const char* missing = s_StarterLot->Load()) {
        std::fprintf(stderr, "%s\n", missing);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareBuildModeBench, "the published content or the starter lot could not be loaded",
        {
            {"the spiral search over a full lot / a scan of the same tiles' attribute words",
             "BM_FindValidObjectPosition", "BM_ScanSpiralAttributes", zt::bench::AtMost(3)},
            {"a room resize judged on the starter lot / one pass over its objects' footprints",
             "BM_ValidateRoomResize", "BM_ObjectFootprintPass", zt::bench::AtMost(3)},
            // ---- catalogue ----
            {"a catalogue refill of 60 item buttons from the pool / building the 60 buttons",
             "BM_CatalogueRefillFromPool", "BM_CatalogueCreateButtons", zt::bench::AtMost(0.5)},
            {"the item list refilled as the category switches / the same fill of a new list",
             "BM_CatalogueListRefill", "BM_CatalogueListFreshFill", zt::bench::AtMost(0.5)},
            // ---- end catalogue ----
            // ---- phone screen ----
            {"the phone screen's refresh of a 40-item category / that category's fill alone",
             "BM_PhoneRefreshCategory", "BM_PhonePopulateItems", zt::bench::AtMost(1.3)},
            // ---- end phone screen ----
        },
        [] {
            // ---- phone screen ----
            s_PhoneScreen.reset();
            // ---- end phone screen ----
            s_CatalogueFactory.reset();
            s_StarterLot.reset();
            s_FullLot.reset();
            qf::VFS::GetVFS()->Clear();
        });
}
