// The shops' costs, each against the same work without the shop's own:
// - a shop tab's sort: SortWithSpecificOrder over 400 object types, some of
//   them tagged for display and some in an explicit ordering, against
//   std::stable_sort of the same types by a key tuple computed beforehand;
// - opening the shipped supermarket's screen with three tabs over 150 object
//   types, against making the same screen and list items from the tabs'
//   type lists found and sorted beforehand;
// - a frame of the shipped car yard, browsing its turning car, against
//   updating the same layout as a plain layout layer that turns the same
//   car model and plays its animations.
#include "BenchSupport.h"
#include "DroppedInformation.h"

#include "TestAppEngine.h"
#include "game/IGameApplication.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/SaveGame.h"
#include "store/ui/CaryardLayer.h"
#include "toolkit/LayoutLayer.h"
#include "toolkit/UILayoutFactory.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"
#include "microedition/m3g/Node.h"

#include "buildmode/ui/BuildModeData.h"
#include "buildmode/ui/BuildModeDataTestSupport.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectType.h"
#include "store/ui/ListItemSorting.h"
#include "store/ui/ShopBrowseLayer.h"
#include "toolkit/UIList.h"
#include "symbols/UpdatableDatabase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using qf::app::BuildModeData;
using qf::app::ObjectFactory;
using qf::app::ObjectType;
using qf::app::Symbol;

// PrepareShopBench makes this many types for the two sort benchmarks. Its final check demands that
// all 400 are found again after loading, so a type lost on the way stops the run.
constexpr int kShopBenchTypeCount = 400;
// Must stay a multiple of three: the types are dealt to three categories by index % 3, and
// OpenShopWorld expects exactly a third of them, here 50, in each tab.
constexpr int kOpenShopTypeCount = 150;

std::unique_ptr<ObjectFactory> g_Factory;
std::unique_ptr<BuildModeData> g_Data;
std::vector<const ObjectType*> g_Types;
// The first type of each kind of ten, in ascending order: 0, 10, 20 up to 390. A kind's position
// here is therefore its index divided by ten, which the baseline's keys rely on.
std::vector<Symbol> g_Ordering;
// The baseline's keys, one per type in g_Types' order: lock, tag rank,
// ordering position, price, data position.
std::vector<std::tuple<bool, int, int, int, int>> g_Keys;

void BM_SortWithSpecificOrder(benchmark::State& state)
{
    for (auto _ : state) {
        // The sort works in place, so each iteration starts from a new copy of g_Types; otherwise
        // every pass after the first would get input that is already sorted. The baseline also
        // builds a vector of pointers in each iteration.
        std::vector<const ObjectType*> types = g_Types;
        qf::app::ListItemSorting::SortWithSpecificOrder(g_Ordering, {}, types, *g_Data);
        benchmark::DoNotOptimize(types.data());
    }
}

// Sorts positions instead of pointers, because g_Keys runs parallel to g_Types and is looked up by
// position. The pointers are gathered in sorted order afterwards, so both benchmarks end with the
// same kind of vector.
void BM_StableSortByKeyTuple(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<int> order(g_Types.size());
        for (size_t index = 0; index < order.size(); ++index)
            order[index] = int(index);
        // Tuples compare field by field from the left, and false sorts before true, so types
        // without an unlock level come first. Type 30 has the key (false, 0, 3, 111, 30) and type
        // 20 has (false, 1, 2, 241, 20): the tag rank puts 30 ahead although its ordering position
        // is later.
        std::stable_sort(order.begin(), order.end(), [](int a, int b) { return g_Keys[a] < g_Keys[b]; });
        std::vector<const ObjectType*> types;
        types.reserve(order.size());
        for (int index : order)
            types.push_back(g_Types[index]);
        benchmark::DoNotOptimize(types.data());
    }
}

BENCHMARK(BM_SortWithSpecificOrder);
BENCHMARK(BM_StableSortByKeyTuple);

// The game's whole table of widget class names, the program's screen and
// the object cache that the yard's models come through.
class ShopBenchApplication final : public qf::app::IGameApplication {
public:
    ShopBenchApplication() { RegisterApplication(this); }
    ~ShopBenchApplication() { DeregisterApplication(this); }
    // A copied object would not have registered itself, yet its destructor would still deregister,
    // so copying is ruled out.
    ShopBenchApplication(const ShopBenchApplication&) = delete;
    ShopBenchApplication& operator=(const ShopBenchApplication&) = delete;

    qf::app::MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    qf::app::UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    int GetWidth() const override { return 1024; }
    int GetHeight() const override { return 768; }
    qf::m3g::ObjectCache* GetObjectCache() const override { return &m_Cache; }

private:
    qf::app::UILayoutFactory m_Factory;
    // Mutable because GetObjectCache is const but hands out a pointer through which the cache can
    // be changed.
    mutable qf::m3g::ObjectCache m_Cache;
};

// The shipped content's new game, object types and interface, made when a
// model-shop benchmark first runs (after the sorts, which see no save).
struct ModelShopWorld {
    ModelShopWorld()
    {
        // The shipped content over the sorts' catalogue, which they no
        // longer read.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        // The fonts, layouts, save and object database below are all read from paths under
        // /published, so the mount above has to come first.
        qf::scene2d_new::layouts::LayoutCache* cache = qf::scene2d_new::layouts::LayoutCache::GetLayoutCache();
        cache->LoadFonts("/published/fonts/fonts.sb", "/published/fonts");
        cache->LoadLayouts("/published/layouts/layouts.sb", false);
        m_Save = std::make_shared<qf::app::SaveGame>(
            qf::VFS::GetVFS()->OpenInputStream(qf::CString("/published/savegames/default.sb")));
        m_Engine.SetSaveGame(m_Save);
        m_Objects.GetObjectsDatabase().Reload(qf::CString("/published/data/objects.sb"));
        m_Stack.SetSize(1024, 768);
    }
    ~ModelShopWorld()
    {
        // The layers go while the application, engine, save and factory still exist. Members are
        // destroyed in reverse order, m_Save before m_Engine, so the engine is parted from the
        // save here first.
        m_Stack.Clear();
        m_Engine.SetSaveGame(nullptr);
    }

    ShopBenchApplication m_Application;
    qf::app::TestAppEngine m_Engine;
    std::shared_ptr<qf::app::SaveGame> m_Save;
    ObjectFactory m_Objects;
    qf::LayerStack m_Stack;
};

std::unique_ptr<ModelShopWorld> g_ModelShop;

// Makes the world on the first call and returns the same one afterwards, so its loading is paid
// once and stays outside the timed loops.
ModelShopWorld& BenchModelShop()
{
    if (!g_ModelShop)
        g_ModelShop = std::make_unique<ModelShopWorld>();
    // Set on every call, not only when the world is made, because BenchOpenShop points the same
    // instance at its own factory and the benchmarks share one process.
    ObjectFactory::m_Instance = &g_ModelShop->m_Objects;
    return *g_ModelShop;
}

// The layout the yard shows and one model turned as the yard turns its own,
// its animations played, without the shop's states, selection or refresh.
class PlainModelLayer final : public qf::app::LayoutLayer {
public:
    PlainModelLayer(const qf::CString& layout, const qf::CString& mesh) : LayoutLayer("Plain"), m_Model(new qf::app::Model())
    {
        AddLayoutChild(layout);
        m_Model->AssembleObject(mesh, qf::CString(), Symbol(), false, false);
    }
    bool OnUpdate(const qf::Timestep& timestep) override
    {
        // The phase is a fraction of a full turn. One subtraction brings it back into range as
        // long as a single step adds less than a whole turn; a phase of 0.25 becomes 90 degrees
        // about the y axis below.
        m_Phase += float(timestep.GetMilliseconds()) * qf::app::ModelShopLayer::kTurnPerMs;
        if (m_Phase > 1.0f)
            m_Phase -= 1.0f;
        if (::m3g::Node* node = m_Model->GetNode())
            node->SetOrientation(m_Phase * 360.0f, 0.0f, 1.0f, 0.0f);
        if (qf::app::AnimPlayer3D* player = m_Model->GetAnimPlayer())
            player->UpdateAnim(int32_t(timestep.GetMilliseconds()), false);
        return LayoutLayer::OnUpdate(timestep);
    }

    // Lets the benchmark skip with an error when assembling gave no node; otherwise OnUpdate would
    // pass over the turning and the baseline would measure too little work.
    bool HasModel() const { return m_Model->GetNode() != nullptr; }

private:
    midp::ReferenceCountedPointer<qf::app::Model> m_Model;
    float m_Phase = 0.0f;
};

// Times the yard only once it has settled: the opening frames run through the stack before the
// loop, and the loop then updates the yard directly, as the baseline does with its own layer.
void BM_ModelShopFrame(benchmark::State& state)
{
    ModelShopWorld& world = BenchModelShop();
    auto yard = std::make_shared<qf::app::CaryardLayer>();
    world.m_Stack.Push(yard);
    // Runs at most 100 steps of 50 ms, five seconds of game time, and stops early once the yard is
    // browsing with no transition under way. The bound keeps a yard that never gets there from
    // hanging the program.
    for (int frame = 0; frame < 100 && (yard->GetState() != qf::app::ModelShopLayer::Browsing ||
                                        yard->GetTransition().IsTransitioning());
         ++frame)
        world.m_Stack.OnUpdate(qf::Timestep(50));
    if (yard->GetState() != qf::app::ModelShopLayer::Browsing || !yard->GetModel()) {
        state.SkipWithError("the car yard did not open on its car");
        world.m_Stack.Clear();
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(yard->OnUpdate(qf::Timestep(16)));
    // The stack belongs to the shared world and the library may call this function several times,
    // so the yard is taken off again before returning, as on the error path.
    world.m_Stack.Clear();
}

void BM_PlainLayoutWithOneModelFrame(benchmark::State& state)
{
    ModelShopWorld& world = BenchModelShop();
    const ObjectType* car = world.m_Objects.GetObjectType(Symbol("OBJECT_CAR_PRIUS"));
    auto layer = std::make_shared<PlainModelLayer>(qf::CString("store_caryard"),
                                                   car && car->m_Mesh ? *car->m_Mesh : qf::CString());
    // This layer is never pushed on a stack, so it is given the size of the world's stack by hand.
    layer->SetSize(1024, 768);
    if (!layer->HasModel()) {
        state.SkipWithError("the yard's car did not load");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(layer->OnUpdate(qf::Timestep(16)));
}

BENCHMARK(BM_ModelShopFrame);
BENCHMARK(BM_PlainLayoutWithOneModelFrame);

// A three-tab shop's types: 150 in three categories, every seventh locked,
// their prices spread; each tab lists one category.
struct OpenShopTab {
    const char* m_Id;
    const char* m_Layout;
    qf::app::BuyCategory m_Category;
    // Filled by OpenShopWorld's constructor from an opened shop, and read by the baseline as its
    // list of types, already chosen and ordered.
    std::vector<const ObjectType*> m_Shown;
};

struct OpenShopWorld {
    OpenShopWorld() : m_Objects(std::make_unique<ObjectFactory>())
    {
        // m_Ready starts from the database load and is then combined with each tab's count, so one
        // failure anywhere leaves it false and BenchOpenShop skips the benchmark.
        m_Ready = m_Objects->GetObjectsDatabase().Reload("/bench/shop_open.sb");
        // The types each tab shows, in the order it shows them, for the
        // baseline.
        for (OpenShopTab& tab : m_Tabs) {
            // Opens a shop with this one tab alone, so entry 0 of its scroll data can only belong
            // to it. The items' identifiers are then looked up as object types.
            const std::shared_ptr<qf::app::ShopBrowseLayer> layer = Open(tab);
            if (layer && !layer->GetScrollWidgetData().empty() && layer->GetScrollWidgetData()[0].m_List)
                for (const auto& item : layer->GetScrollWidgetData()[0].m_List->GetChildren())
                    tab.m_Shown.push_back(m_Objects->GetObjectType(Symbol(item->GetIdentifier().c_str())));
            m_Ready = m_Ready && tab.m_Shown.size() == std::size_t(kOpenShopTypeCount / 3);
        }
    }

    // Opens the shop with every tab when the argument's m_Id is null, as in a default OpenShopTab,
    // and otherwise with the one tab given. That tab is recognised by address, so the argument
    // must be an element of m_Tabs itself; a copy of one would match nothing and give a shop
    // without tabs.
    std::shared_ptr<qf::app::ShopBrowseLayer> Open(const OpenShopTab& only) const
    {
        auto layer = qf::app::ShopBrowseLayer::Create(Symbol("OBJECT_MM_SUPERMARKET"), kLayout);
        for (const OpenShopTab& tab : m_Tabs)
            if (only.m_Id == nullptr || &tab == &only)
                layer->AddTab(Symbol(tab.m_Id), qf::CString(tab.m_Layout), kItemLayout,
                              qf::app::ShopItemPredicate(tab.m_Category, {}), tab.m_Category, false, qf::CString());
        return layer;
    }

    static inline const qf::CString kLayout{"store_supermarket"};
    static inline const qf::CString kItemLayout{"store_supermarket_item"};
    std::unique_ptr<ObjectFactory> m_Objects;
    // The three categories are the ones PrepareShopBench writes into shop_open.sb; changing one
    // side alone would leave a tab short of its 50 types and m_Ready false.
    OpenShopTab m_Tabs[3] = {{"TAB_SUPERMARKET_FOOD", "store_supermarket_tab_food", qf::app::BuyCategory::Kitchen, {}},
                             {"TAB_SUPERMARKET_SEEDS", "store_supermarket_tab_seeds", qf::app::BuyCategory::Living, {}},
                             {"TAB_SUPERMARKET_FURNITURE", "store_supermarket_tab_furniture",
                              qf::app::BuyCategory::Social, {}}};
    bool m_Ready = false;
};

std::unique_ptr<OpenShopWorld> g_OpenShop;

// The shipped layouts come with the model shops' world; the shop's types
// are its own.
OpenShopWorld* BenchOpenShop(benchmark::State& state)
{
    BenchModelShop();
    if (!g_OpenShop)
        g_OpenShop = std::make_unique<OpenShopWorld>();
    // Must follow both steps above: BenchModelShop sets the instance to its own factory on every
    // call, and the shop needs the one holding its 150 types.
    ObjectFactory::m_Instance = g_OpenShop->m_Objects.get();
    if (!g_OpenShop->m_Ready) {
        state.SkipWithError("the three-tab shop did not list its 150 types");
        return nullptr;
    }
    return g_OpenShop.get();
}

// Each opening writes its line to the information channel; the benchmark's
// output keeps only its figures.
using zt::bench::DroppedInformation;

void BM_OpenThreeTabShop(benchmark::State& state)
{
    // Declared before the world is fetched, because making the world for the first time opens a
    // shop for each tab as well.
    const DroppedInformation quiet;
    const OpenShopWorld* world = BenchOpenShop(state);
    if (world == nullptr)
        return;
    // The default tab has a null m_Id, so all three tabs are added. The returned pointer is
    // dropped within the iteration, as the baseline's layer is.
    for (auto _ : state)
        benchmark::DoNotOptimize(world->Open(OpenShopTab{}).get());
}

void BM_ShopOfListItemsMadeFromKnownTypes(benchmark::State& state)
{
    const DroppedInformation quiet;
    const OpenShopWorld* world = BenchOpenShop(state);
    if (world == nullptr)
        return;
    for (auto _ : state) {
        auto layer = qf::app::ShopBrowseLayer::Create(Symbol("OBJECT_MM_SUPERMARKET"), OpenShopWorld::kLayout);
        // Hands over the type list that the tab was seen to show, so this shop needs neither a
        // predicate nor a sort but still creates its scroll data and list items.
        for (const OpenShopTab& tab : world->m_Tabs)
            layer->CreateScrollWidgetData(Symbol(tab.m_Id), qf::CString(tab.m_Layout), OpenShopWorld::kItemLayout,
                                          tab.m_Shown, false, qf::CString());
        benchmark::DoNotOptimize(layer.get());
    }
}

BENCHMARK(BM_OpenThreeTabShop);
BENCHMARK(BM_ShopOfListItemsMadeFromKnownTypes);

// Creates the parent folders first, since the catalogue goes into a nested one. If the file can't
// be opened, the stream is left in a failed state, the write does nothing and the result is false.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// 400 types in kinds of ten, every seventh locked, their prices spread; one
// in twenty tagged new, one in thirty on a countdown, forty in an ordering
// by their kind.
bool PrepareShopBench(const std::string& folder)
{
    qf::app::test::ObjectsDatabaseBuilder objects;
    std::vector<std::string> ids;
    std::vector<std::string> newIds;
    std::vector<std::string> countdownIds;
    for (int index = 0; index < kShopBenchTypeCount; ++index) {
        ids.push_back("OBJECT_SHOP_BENCH_" + std::to_string(index));
        // Rounds down to the kind's first index: 37 gives 30. That first type gets no parent
        // itself, and as the loop ascends it is added before the nine that name it.
        const std::string kind = "OBJECT_SHOP_BENCH_" + std::to_string(index - index % 10);
        qf::serialization::Object entry = objects.AddType(ids.back().c_str(), index % 10 == 0 ? nullptr : kind.c_str());
        entry.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Living"}));
        // Gives prices from 1 to 500. As 37 and 500 share no factor, no two of the 400 types have
        // the same price.
        entry.Set<int32_t>("buy_price_zebcoins", (index * 37) % 500 + 1);
        // The added 1 keeps a locked type's level above zero, which is what the keys test for:
        // type 7 gets level 3, type 35 gets level 1, and type 8 stays at 0.
        entry.Set<int32_t>("unlocked_at_level", index % 7 == 0 ? 1 + index % 5 : 0);
        if (index % 20 == 0)
            newIds.push_back(ids.back());
        if (index % 30 == 0)
            countdownIds.push_back(ids.back());
    }
    qf::app::test::BuildModeDatabaseBuilder catalogue;
    // The pointers lead into the strings of the vector passed in, so that vector must stay alive
    // and unchanged while they are in use.
    const auto pointers = [](const std::vector<std::string>& texts) {
        std::vector<const char*> out;
        for (const std::string& text : texts)
            out.push_back(text.c_str());
        return out;
    };
    catalogue.AddDisplayType("SHOP_DISPLAY_NEW", "NEW_IDLE", "NEW_SELECTED", "STRING_NEW", pointers(newIds));
    catalogue.AddDisplayType("SHOP_DISPLAY_COUNTDOWN", "CD_IDLE", "CD_SELECTED", "STRING_CD", pointers(countdownIds));
    qf::app::test::ObjectsDatabaseBuilder shop;
    const char* const kinds[] = {"Kitchen", "Living", "Social"};
    for (int index = 0; index < kOpenShopTypeCount; ++index) {
        const std::string id = "OBJECT_SHOP_OPEN_" + std::to_string(index);
        qf::serialization::Object entry = shop.AddType(id.c_str(), nullptr);
        entry.Set<int32_t>("buy_category", shop.Bits("BuyCategory", {kinds[index % 3]}));
        entry.Set<int32_t>("buy_price_zebcoins", (index * 37) % 500 + 1);
        entry.Set<int32_t>("unlocked_at_level", index % 7 == 0 ? 1 + index % 5 : 0);
    }
    if (!WriteFile(folder + "/objects.sb", objects.Image()) ||
        !WriteFile(folder + "/shop_open.sb", shop.Image()) ||
        !WriteFile(folder + "/published/data/build_mode.sb", catalogue.Image()))
        return false;
    qf::VFS* vfs = qf::VFS::GetVFS();
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/bench");
    vfs->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString((folder + "/published").c_str()), "/published");
    g_Factory = std::make_unique<ObjectFactory>();
    if (!g_Factory->GetObjectsDatabase().Reload("/bench/objects.sb"))
        return false;
    g_Data = std::make_unique<BuildModeData>();
    // Goes from the last type to the first, so both sorts receive their input in reverse data
    // order. A type that can't be found is left out here and caught by the size check at the end.
    for (int index = kShopBenchTypeCount - 1; index >= 0; --index)
        if (const ObjectType* type = g_Factory->GetObjectType(Symbol(ids[index].c_str())))
            g_Types.push_back(type);
    for (int index = 0; index < kShopBenchTypeCount; index += 10)
        g_Ordering.push_back(Symbol(ids[index].c_str()));
    for (const ObjectType* type : g_Types) {
        const int index = type->GetIndex();
        // Multiples of 60 are in both the countdown and the new list; testing 30 first ranks them
        // as countdown. So 60 gets 0, 20 gets 1 and 7 gets 3.
        const int tag = index % 30 == 0 ? 0 : index % 20 == 0 ? 1 : 3;
        g_Keys.emplace_back(type->m_UnlockedAtLevel > 0, tag, index / 10, type->m_Price.GetCurrentPrice().m_Zebcoins,
                            index);
    }
    // Type 0 is on both display lists, so an empty tag for it means that the catalogue's tags did
    // not reach g_Data.
    return g_Types.size() == std::size_t(kShopBenchTypeCount) && g_Data->GetDisplayTag(Symbol(ids[0].c_str()), false) != Symbol();
}

} // namespace

// The quoted benchmark names must match the registered functions, since each ratio names its two
// sides by them. The last function drops the globals in the reverse order of their making.
int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv, PrepareShopBench, "the benchmark's object types and catalogue could not be made and loaded",
        {{"SortWithSpecificOrder / stable_sort by a precomputed key tuple", "BM_SortWithSpecificOrder",
          "BM_StableSortByKeyTuple", zt::bench::AtMost(1.5)},
         {"car yard frame / plain layout frame with one turning model", "BM_ModelShopFrame",
          "BM_PlainLayoutWithOneModelFrame", zt::bench::AtMost(1.2)},
         {"opening a three-tab shop of 150 types / the same list items without predicate or sort",
          "BM_OpenThreeTabShop", "BM_ShopOfListItemsMadeFromKnownTypes", zt::bench::AtMost(1.3)}},
        [] {
            g_OpenShop.reset();
            g_ModelShop.reset();
            g_Data.reset();
            g_Factory.reset();
        });
}
