// Person loads: the building is the scene's; the loader chooses when and
// where, and counts the loads it defers.
#include "world/live/ZebLoader.h"

#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"

#include <utility>

namespace qf::app {

ZebLoader* ZebLoader::GetInstance()
{
    static ZebLoader s_Instance;
    return &s_Instance;
}

void ZebLoader::LoadZeb(const Symbol& id, const Vectormath::Aos::Point3& point, int facing, Completion completion,
                        bool background)
{
    Load load;
    load.m_ID = id;
    load.m_Point = point;
    load.m_Facing = facing;
    load.m_Completion = std::move(completion);
    Start(std::move(load), background);
}

void ZebLoader::LoadZebOnObjectInterestPoint(const Symbol& id, MapObject* object, Completion completion,
                                             bool background)
{
    Load load;
    load.m_ID = id;
    load.m_Support = object;
    load.m_OnInterestPoint = true;
    load.m_Completion = std::move(completion);
    Start(std::move(load), background);
}

void ZebLoader::PreloadZebModel(const Symbol& id, bool background)
{
    Load load;
    load.m_ID = id;
    load.m_Place = false;
    Start(std::move(load), background);
}

void ZebLoader::Start(Load load, bool background)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene || !scene->FindZebToLoad(load.m_ID))
        return;
    // A preload readies a person for the next lot, so it runs on the town
    // map too; placing someone there does not.
    if (load.m_Place && scene->IsTownMapView())
        return;
    if (!background) {
        Finish(load);
        return;
    }
    scene->ChangeBackgroundZebLoads(1);
    m_Pending.push_back(std::move(load));
}

void ZebLoader::Update()
{
    // Loads queued by a completion run on the next update.
    std::vector<Load> ready;
    ready.swap(m_Pending);
    for (const Load& load : ready) {
        Finish(load);
        if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
            scene->ChangeBackgroundZebLoads(-1);
    }
}

void ZebLoader::Reset()
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    for (size_t i = 0; scene && i < m_Pending.size(); ++i)
        scene->ChangeBackgroundZebLoads(-1);
    m_Pending.clear();
}

void ZebLoader::Finish(const Load& load)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene)
        return;
    // The person may have left the scene while its load waited.
    qf::Ref<MapObject> zeb = scene->FindZebToLoad(load.m_ID);
    if (!zeb || (load.m_Place && scene->IsTownMapView()))
        return;
    scene->BuildZebModels(*zeb);
    if (load.m_Place) {
        Vectormath::Aos::Point3 point = load.m_Point;
        int facing = load.m_Facing;
        if (load.m_OnInterestPoint && load.m_Support) {
            const MapObject& support = *load.m_Support;
            const int index = support.GetWalkableInterestPoint();
            if (index >= 0) {
                point = support.GetInterestPoint(index);
                facing = support.GetInterestPointFacing(index);
            } else if (scene->FindWalkableSpotInRoomOf(support, *zeb, point)) {
                facing = 0;
            } else {
                // Neither an interest point nor the room has room for the
                // person: it stands where the object stands.
                point = support.GetPos();
                facing = support.GetFacing();
            }
        }
        scene->PlaceLoadedZeb(*zeb, point, facing, load.m_OnInterestPoint ? load.m_Support.get() : nullptr);
    }
    if (load.m_Completion)
        load.m_Completion();
}

} // namespace qf::app
