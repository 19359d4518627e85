// The town map's icon costs, and a find's walk over its collection, against
// the same work done plainly; the program prints the ratios.
// - One frame of the town-map icon layer with 60 building icons that follow
//   the map (the layer's walk and sort, each icon's alpha at its box centre,
//   its fade level and intro-fade hold, the update's placement and the
//   draw's) against a plain loop that projects the same anchors, places the
//   same boxes, computes the same alphas and fade levels and sorts the boxes.
// - A first find that completes the last of 5 sets of 8 items (the save's
//   count, the item's look-up, the walk over the sets and the progress, the
//   dialogs asked of builders that make nothing) against a plain loop that
//   counts the find and walks the same saved counts in a hash map.
#include "BenchSupport.h"
#include "TestAppEngine.h"
#include "WorldspaceBenchCamera.h"

#include "data/Triggers.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/IGameApplication.h"
#include "goals/Collectibles.h"
#include "notifications/ui/NotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectType.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameCollections.h"

#include "worldview/ui/ITownMapScene.h"
#include "worldview/ui/TownMapIcon.h"
#include "worldview/ui/TownMapIconLayer.h"
#include "worldview/ui/WorldspaceTestScene.h"

#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
#include "vectormath/Matrix4.h"
#include "vectormath/Vector4.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Point3;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

constexpr int kBuildings = 60;
constexpr float kIconSize = 48.0f;
constexpr float kScale = 0.49f;

// A perspective camera over the town, 480 x 320 points.
class TownCameraScene : public zt::bench::WorldspaceBenchCamera {
public:
    TownCameraScene() : WorldspaceBenchCamera(Point3(0, 900, 900), 5000.0f) {}
    bool IsMapMode() const override { return true; }
};

// Buildings that answer nothing: every icon stays in its mode.
class QuietTown final : public qf::app::ITownMapScene {
public:
    QuietTown() { Install(this); }
    ~QuietTown() override { Install(nullptr); }
};

Point3 BuildingPosition(int i)
{
    return Point3(float(i % 10) * 120.0f - 540.0f, 0.0f, float(i / 10) * 120.0f - 300.0f);
}

struct TownScene {
    TownScene()
    {
        m_Layer->SetSize(480, 320);
        m_Layer->OnEvent(qf::LayerInsertEvent());
        for (int i = 0; i < kBuildings; ++i) {
            auto icon = std::make_shared<qf::app::TownMapIcon>(qf::app::WorldspaceTestEntity({{"INTRO_FADE", 1.0f}}));
            icon->SetBox(0, 0, kIconSize, kIconSize, false);
            icon->Setup();
            icon->SetWorldPosition(BuildingPosition(i));
            icon->SetMapObject(reinterpret_cast<qf::app::MapObject*>(&m_Objects[size_t(i)]));
            m_Layer->AddTownMapIcon(icon);
            icon->SetMode(qf::app::TownMapIcon::Active);
            m_Icons.push_back(icon);
        }
        // Settle into following the map.
        for (int frame = 0; frame < 90; ++frame)
            Frame();
    }
    void Frame()
    {
        m_Layer->OnUpdate(qf::Timestep(16));
        // The draw's placement.
        for (const auto& icon : m_Icons)
            icon->UpdatePosition();
    }

    TownCameraScene m_Scene;
    QuietTown m_Town;
    int m_Objects[kBuildings] = {};
    std::shared_ptr<qf::app::TownMapIconLayer> m_Layer = std::make_shared<qf::app::TownMapIconLayer>();
    std::vector<std::shared_ptr<qf::app::TownMapIcon>> m_Icons;
};

void BM_TownIconLayerFrame(benchmark::State& state)
{
    TownScene scene;
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBuildings);
}
BENCHMARK(BM_TownIconLayerFrame);

struct PlainBox {
    float m_Left, m_Top, m_Width, m_Height;
};

// The layer's alpha rule over the centre half of 480 x 320.
float PlainAlpha(float x, float y)
{
    const float fx = 120.0f, fy = 80.0f, fw = 240.0f, fh = 160.0f, w = 480.0f, h = 320.0f;
    if (int(x) - int(fx) >= 0 && int(x) - int(fx) < int(fw) && int(y) - int(fy) >= 0 && int(y) - int(fy) < int(fh))
        return 1.0f;
    if (x < 0.0f || x > w || y < 0.0f || y > h)
        return 0.0f;
    const float ax = x < fx ? x / fx : (x < fx + fw ? 1.0f : (w - x) / (w - fx - fw));
    const float ay = y < fy ? y / fy : (y < fy + fh ? 1.0f : (h - y) / (h - fy - fh));
    return std::min(ax, ay);
}

// Each anchor projected twice (update and draw), the box at the phones'
// scale on the bottom centre, the alpha at its centre, the fade level, and
// the sort by vertical centre.
void BM_TownIconPlainLoop(benchmark::State& state)
{
    TownCameraScene camera;
    std::vector<Point3> anchors;
    for (int i = 0; i < kBuildings; ++i)
        anchors.push_back(BuildingPosition(i));
    std::vector<PlainBox> boxes(anchors.size());
    std::vector<float> levels(anchors.size(), 0.5f);
    for (auto _ : state) {
        std::sort(boxes.begin(), boxes.end(), [](const PlainBox& a, const PlainBox& b) {
            return int(a.m_Top) + int(a.m_Height) / 2 < int(b.m_Top) + int(b.m_Height) / 2;
        });
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < anchors.size(); ++i) {
                const Point3 a = TownCameraScene::Project(camera.m_ViewProjection, anchors[i]);
                const float size = kIconSize * kScale;
                boxes[i] = {a.getX() - size * 0.5f, a.getY() - size, size, size};
            }
        }
        for (size_t i = 0; i < anchors.size(); ++i) {
            const PlainBox& box = boxes[i];
            const float alpha = PlainAlpha(box.m_Left + box.m_Width * 0.5f, box.m_Top + box.m_Height * 0.5f);
            levels[i] = alpha >= 0.3f ? std::min(levels[i] + 0.016f, 1.0f) : std::max(levels[i] - 0.016f, 0.0f);
        }
        benchmark::DoNotOptimize(boxes.data());
        benchmark::DoNotOptimize(levels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBuildings);
}
BENCHMARK(BM_TownIconPlainLoop);

const zt::bench::RegisterRatio s_TownIconRatio(
    "town-map icon layer frame of 60 building icons / the same alphas, fades and projections in a loop",
    "BM_TownIconLayerFrame", "BM_TownIconPlainLoop", zt::bench::AtMost(1.5));

// ---- a find's walk over its collection ----

constexpr int kSets = 5;
constexpr int kItemsPerSet = 8;
constexpr const char* kWalkHobby = "HOBBY_BENCH";

std::string WalkItemId(int set, int item)
{
    return "OBJECT_BENCH_FIND_" + std::to_string(set) + "_" + std::to_string(item);
}

std::string WalkImage(qf::serialization::Database& database)
{
    qf::MemoryBuffer buffer;
    qf::MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

bool WalkWriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// The application of the find: a director whose collectible builders make
// nothing, so the walk's dialogs cost only their asking.
class WalkApplication final : public qf::app::IGameApplication {
public:
    WalkApplication() { qf::app::RegisterApplication(this); }
    ~WalkApplication() { qf::app::DeregisterApplication(this); }
    qf::app::MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    const std::shared_ptr<qf::app::NotificationDirector>& GetNotificationDirector() const override
    {
        return m_Director;
    }

private:
    std::shared_ptr<qf::app::NotificationDirector> m_Director = std::make_shared<qf::app::NotificationDirector>();
};

// One collection of 5 sets of 8 items, every item but the last of the last
// set found once, over a save as the game keeps it (indexed).
struct WalkWorld {
    bool Prepare(const std::string& folder)
    {
        using namespace qf::app::test;
        qf::serialization::Database data;
        qf::serialization::Object collection =
            AppendObject(ObjectArray(data.GetRoot(), "collections"));
        collection.Set("collectionid", qf::app::Symbol("COLLECTION_BENCH"));
        collection.Set("hobby", qf::app::Symbol(kWalkHobby));
        qf::serialization::Array items = ObjectArray(collection, "hobby_items");
        qf::serialization::Array sets = ObjectArray(collection, "sets");
        qf::app::test::ObjectsDatabaseBuilder types;
        for (int set = 0; set < kSets; ++set) {
            qf::serialization::Object entry = AppendObject(sets);
            entry.Set("set_id", qf::app::Symbol(("SET_BENCH_" + std::to_string(set)).c_str()));
            qf::serialization::Array ids = entry.GetOrCreateArray(
                "items", qf::serialization::FieldType(qf::serialization::TYPE_SYMBOL, 0), kItemsPerSet);
            for (int item = 0; item < kItemsPerSet; ++item) {
                const std::string id = WalkItemId(set, item);
                ids.Set(item, qf::app::Symbol(id.c_str()));
                AppendObject(items).Set("itemid", qf::app::Symbol(id.c_str()));
                types.AddType(id.c_str());
            }
        }
        if (!WalkWriteFile(folder + "/collectibles.sb", WalkImage(data)) ||
            !WalkWriteFile(folder + "/objects.sb", types.Image()))
            return false;
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(folder.c_str()), "/bench");

        m_PreviousCollectibles = qf::app::Collectibles::m_Instance;
        m_PreviousTypes = qf::app::ObjectFactory::m_Instance;
        m_Collectibles = std::make_unique<qf::app::Collectibles>();
        m_Types = std::make_unique<qf::app::ObjectFactory>();
        qf::app::Collectibles::m_Instance = m_Collectibles.get();
        qf::app::ObjectFactory::m_Instance = m_Types.get();
        if (!m_Collectibles->Reload("/bench/collectibles.sb") || !m_Types->GetObjectsDatabase().Reload("/bench/objects.sb"))
            return false;

        auto database = std::make_shared<qf::serialization::Database>();
        database->CreateObject();
        database->EnableIndexing(true);
        m_Save = std::make_shared<qf::app::SaveGame>(database, qf::app::SaveGame::WithoutInit());
        m_Engine.SetSaveGame(m_Save);
        qf::app::Triggers::Get().ReloadTriggers();
        qf::app::NotificationDirector::InstallCollectibleDialogBuilders(
            { [](const qf::app::Symbol&, const qf::app::Symbol&) { return nullptr; },
              [](const qf::app::Collection&) { return nullptr; },
              [](const qf::app::Collection&, const qf::app::CollectibleItemSet&) { return nullptr; },
              [](const qf::app::Collection&, const qf::app::CollectibleItem&, int) { return nullptr; } });

        for (int set = 0; set < kSets; ++set)
            for (int item = 0; item < kItemsPerSet; ++item) {
                const qf::app::Symbol id(WalkItemId(set, item).c_str());
                m_Ids.push_back(int(id));
                const bool last = set == kSets - 1 && item == kItemsPerSet - 1;
                if (!last)
                    m_Save->GetCollections().AddFoundCollectible(id);
                m_Counts[int(id)] = m_Save->GetCollections().GetCollectibleCount(id);
            }
        m_Found = m_Types->GetObjectType(qf::app::Symbol(WalkItemId(kSets - 1, kItemsPerSet - 1).c_str()));
        return m_Found != nullptr && m_Collectibles->GetCollection(qf::app::Symbol(kWalkHobby)).IsValid();
    }
    void Release()
    {
        qf::app::NotificationDirector::InstallCollectibleDialogBuilders({});
        m_Engine.SetSaveGame(nullptr);
        m_Save.reset();
        qf::app::ObjectFactory::m_Instance = m_PreviousTypes;
        qf::app::Collectibles::m_Instance = m_PreviousCollectibles;
        m_Types.reset();
        m_Collectibles.reset();
    }

    WalkApplication m_Application;
    qf::app::TestAppEngine m_Engine;
    std::shared_ptr<qf::app::SaveGame> m_Save;
    std::unique_ptr<qf::app::Collectibles> m_Collectibles;
    std::unique_ptr<qf::app::ObjectFactory> m_Types;
    qf::app::Collectibles* m_PreviousCollectibles = nullptr;
    qf::app::ObjectFactory* m_PreviousTypes = nullptr;
    const qf::app::ObjectType* m_Found = nullptr;
    // The items in set order, and their saved counts by symbol number.
    std::vector<int> m_Ids;
    std::unordered_map<int, int> m_Counts;
};

std::unique_ptr<WalkWorld> s_Walk;

// The find, then its count back to 0, so that every find is a first.
void BM_CollectibleFirstFindWalk(benchmark::State& state)
{
    WalkWorld& walk = *s_Walk;
    qf::app::Collectibles& collectibles = *walk.m_Collectibles;
    qf::app::SaveGameCollections& records = walk.m_Save->GetCollections();
    const qf::app::Symbol hobby(kWalkHobby);
    const qf::app::Symbol found = walk.m_Found->GetID();
    for (auto _ : state) {
        benchmark::DoNotOptimize(collectibles.ItemCollected(hobby, walk.m_Found, qf::app::Collectibles::FOUND_IN_PLAY));
        records.ClearCollectibleCount(found);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSets * kItemsPerSet);
}
BENCHMARK(BM_CollectibleFirstFindWalk);

// The same count, walk and progress over the counts in a hash map.
void BM_CollectibleWalkPlainLoop(benchmark::State& state)
{
    WalkWorld& walk = *s_Walk;
    std::unordered_map<int, int> counts = walk.m_Counts;
    const int found = int(walk.m_Found->GetID());
    for (auto _ : state) {
        const int count = ++counts[found];
        int progress = 0;
        int completeSets = 0;
        int dialogs = count >= 2 ? 1 : 2;
        bool allSoFar = true;
        for (int set = 0; set < kSets; ++set) {
            bool containsFound = false;
            int inRow = 0;
            bool complete = true;
            for (int item = 0; item < kItemsPerSet; ++item) {
                const int id = walk.m_Ids[size_t(set * kItemsPerSet + item)];
                containsFound = containsFound || id == found;
                if (counts[id] == 0) {
                    complete = false;
                    break;
                }
                ++inRow;
            }
            if (allSoFar)
                progress += inRow;
            allSoFar = allSoFar && complete;
            completeSets += complete ? 1 : 0;
            dialogs += complete && containsFound ? 1 : 0;
        }
        dialogs += completeSets == kSets ? 1 : 0;
        counts[found] = 0;
        benchmark::DoNotOptimize(progress);
        benchmark::DoNotOptimize(dialogs);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSets * kItemsPerSet);
}
BENCHMARK(BM_CollectibleWalkPlainLoop);

const zt::bench::RegisterRatio s_CollectibleWalkRatio(
    "first find's set and progress walk over 5 sets of 8 items / the same walk over the counts in a loop",
    "BM_CollectibleFirstFindWalk", "BM_CollectibleWalkPlainLoop", zt::bench::AtMost(2));

} // namespace

int main(int argc, char** argv)
{
    return zt::bench::RunPreparedBenchmarks(
        argc, argv,
        [](const std::string& folder) {
            s_Walk = std::make_unique<WalkWorld>();
            return s_Walk->Prepare(folder);
        },
        "the collection of the find's walk did not load", zt::bench::GetRegisteredRatios(),
        [] {
            if (s_Walk)
                s_Walk->Release();
            s_Walk.reset();
        });
}
