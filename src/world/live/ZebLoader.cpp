// Person loads: one model build at a time on the worker thread, everything
// else on the game thread. The two threads share only the current task and
// the worker's monitor: the worker reads the current task only while the
// monitor is 1, the game thread changes it only while the monitor is 0.
#include "world/live/ZebLoader.h"

#include "house/live/House.h"
#include "people/IZebObject.h"
#include "qf/SystemShutdownItem.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <mutex>
#include <utility>

namespace qf::app {

namespace {

constexpr int32_t kZebLoaderIdle = 0;
constexpr int32_t kZebLoaderGiven = 1;

} // namespace

// ---- The worker ------------------------------------------------------------

bool ZebModelLoadingWorker::StartThread()
{
    // Held from before the thread exists, so that a loader deleted before
    // the thread first runs cannot take the worker with it.
    m_KeepAlive = shared_from_this();
    if (Start())
        return true;
    m_KeepAlive.reset();
    return false;
}

void ZebModelLoadingWorker::Run()
{
    while (!m_Stop.load()) {
        m_Monitor.Wait(kZebLoaderGiven, kZebLoaderGiven);
        if (m_Stop.load()) {
            // Woken to leave, or given a task as the loader went: the loader
            // waits for the monitor to come back to idle.
            m_Monitor.Set(kZebLoaderIdle);
            break;
        }
        {
            const std::shared_ptr<ZebLoader::TaskInfo> task = m_Loader->m_Current;
            if (task)
                RunInCallingThread(*task);
            // The reference goes before the hand-back: the game thread
            // releases the task, and with it the person, on its own thread.
        }
        m_Monitor.Set(kZebLoaderIdle);
    }
    // The last reference may be this one: the worker ends with its thread.
    std::shared_ptr<ZebModelLoadingWorker> self = std::move(m_KeepAlive);
}

void ZebModelLoadingWorker::RunInCallingThread(ZebLoader::TaskInfo& task)
{
    if (task.person)
        task.person->LoadZebModelsBackgroundThread();
    task.done = true;
}

void ZebModelLoadingWorker::Stop()
{
    m_Stop.store(true);
    // Waits for a task being built to be handed back, then wakes an idle
    // worker, which sees the stop and leaves.
    m_Monitor.Wait(kZebLoaderIdle, kZebLoaderGiven);
}

// ---- The loader ------------------------------------------------------------

ZebLoader* ZebLoader::GetInstance()
{
    // The shutdown deletes the loader, not its item; a caller after the
    // shutdown gets a new loader rather than none.
    static std::mutex s_Mutex;
    static SystemShutdownPointer<ZebLoader>* s_Item = nullptr;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Item == nullptr || s_Item->Get() == nullptr)
        s_Item = new SystemShutdownPointer<ZebLoader>(new ZebLoader());
    return s_Item->Get();
}

ZebLoader::ZebLoader() : m_Worker(std::make_shared<ZebModelLoadingWorker>(this))
{
    m_Threaded = m_Worker->StartThread();
}

ZebLoader::~ZebLoader()
{
    if (m_Threaded)
        m_Worker->Stop();
    m_Queue.clear();
    m_Current.reset();
    m_Worker.reset();
}

void ZebLoader::LoadZeb(const Symbol& id, const Vectormath::Aos::Point3& position, int facing, Completion completion,
                        bool background)
{
    StartBackgroundModelLoad(
        id,
        [this, position, facing, completion = std::move(completion)] { FinishLoadZeb(position, facing, completion); },
        background);
}

void ZebLoader::LoadZebOnObjectInterestPoint(const Symbol& id, MapObject* object, Completion completion,
                                             bool background)
{
    // The task holds the object: the caller's reference may go meanwhile.
    StartBackgroundModelLoad(
        id,
        [this, held = qf::Ref<MapObject>(object), completion = std::move(completion)] {
            FinishLoadZebOnObjectInterestPoint(held.get(), completion);
        },
        background);
}

void ZebLoader::PreloadZebModel(const Symbol& id, bool background)
{
    StartBackgroundModelLoad(id, [this] { FinishLoad(Completion()); }, background);
}

void ZebLoader::StartBackgroundModelLoad(const Symbol& id, Completion taskCompletion, bool background)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (!scene || scene->IsTownMapView())
        return;
    // Only a person the scene holds is loaded: anything else would be
    // counted and never placed.
    MapObject* zeb = scene->FindZebToLoad(id);
    IZebObject* person = dynamic_cast<IZebObject*>(zeb);
    if (!person)
        return;
    scene->ChangeBackgroundZebLoads(1);
    zeb->SetRuntimeFlag(MapObject::kRuntimeFlagZebLoading, true);
    person->PrepareBackgroundLoadParams();

    auto task = std::make_shared<TaskInfo>();
    task->zeb = zeb;
    task->person = person;
    task->completion = std::move(taskCompletion);

    if (!background && !m_Current && m_Queue.empty()) {
        m_Current = task;
        ZebModelLoadingWorker::RunInCallingThread(*task);
        task->completion();
        return;
    }
    // A foreground request while another task runs or waits cannot be
    // built at once without two builds in flight: it waits its turn.
    m_Queue.push_back(std::move(task));
    StartNextTaskIfOk();
}

void ZebLoader::StartNextTaskIfOk()
{
    if (m_Queue.empty() || m_Current)
        return;
    if (!m_Threaded) {
        // No worker: the game thread builds, and Update completes.
        m_Current = m_Queue.front();
        m_Queue.pop_front();
        ZebModelLoadingWorker::RunInCallingThread(*m_Current);
        return;
    }
    // Change, not Poll: the worker holds the monitor's lock only for a
    // moment, never during a build, and a missed moment would hold the task
    // back to the next frame.
    if (!m_Worker->GetMonitor().Change(kZebLoaderIdle, kZebLoaderIdle))
        return;
    m_Current = m_Queue.front();
    m_Queue.pop_front();
    m_Worker->GetMonitor().Set(kZebLoaderGiven);
}

void ZebLoader::Update()
{
    if (!m_Current) {
        if (!m_Queue.empty())
            StartNextTaskIfOk();
        return;
    }
    if (m_Threaded && !m_Worker->GetMonitor().Change(kZebLoaderIdle, kZebLoaderIdle))
        return;
    // The completion drops the loader's reference; this one keeps the task
    // and its completion alive until it returns.
    const std::shared_ptr<TaskInfo> task = m_Current;
    task->completion();
}

void ZebLoader::Reset()
{
    if (m_Current && m_Threaded)
        m_Worker->GetMonitor().Wait(kZebLoaderIdle, kZebLoaderIdle);
    std::list<std::shared_ptr<TaskInfo>> dropped;
    dropped.swap(m_Queue);
    if (m_Current)
        dropped.push_front(std::move(m_Current));
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    for (const std::shared_ptr<TaskInfo>& task : dropped) {
        task->person->FinishThreadedLoad();
        if (scene)
            scene->ChangeBackgroundZebLoads(-1);
    }
}

void ZebLoader::FinishLoad(const Completion& completion)
{
    if (m_Current)
        m_Current->person->FinishThreadedLoad();
    m_Current.reset();
    if (!m_Queue.empty())
        StartNextTaskIfOk();
    if (IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent())
        scene->ChangeBackgroundZebLoads(-1);
    if (completion)
        completion();
}

void ZebLoader::FinishLoadZeb(const Vectormath::Aos::Point3& position, int facing, const Completion& completion)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    if (scene && m_Current) {
        // Only a seat beside a table or a dance floor holds a person placed
        // on it from the start.
        MapObject* support = scene->GetObjectAt(WorldToTile(position), false);
        if (support && !support->IsType(Symbol(OBJECT_ABSTRACT_SIDE_CHAIR)) &&
            !support->IsType(Symbol(OBJECT_DANCEFLOOR)))
            support = nullptr;
        const ZebWorld* world = scene->GetZebWorld();
        const Symbol house = world ? world->GetHouseID() : Symbol("TOWN");
        if (m_Current->person->IsPersistenceValid(house))
            scene->RestoreLoadedZeb(*m_Current->zeb);
        else
            scene->PlaceLoadedZeb(*m_Current->zeb, position, facing, support);
        m_Current->person->MaybeInspireOnLoad();
    }
    FinishLoad(completion);
}

void ZebLoader::FinishLoadZebOnObjectInterestPoint(MapObject* object, const Completion& completion)
{
    IPlacedObjectScene* scene = IPlacedObjectScene::GetCurrent();
    const ZebWorld* world = scene ? scene->GetZebWorld() : nullptr;
    if (!scene || !object || !m_Current) {
        FinishLoad(completion);
        return;
    }
    for (int index = 0; index < object->GetInterestPointCount(); ++index) {
        const Vectormath::Aos::Point3 point = object->GetInterestPoint(index);
        if (world && world->IsWorldPointWalkable(point) && !scene->IsZebAt(point, nullptr)) {
            FinishLoadZeb(point, 0, completion);
            return;
        }
    }
    const std::shared_ptr<House> house = world ? world->GetHouse() : nullptr;
    Vectormath::Aos::Point3 spot;
    if (house && !house->GetRooms().empty() &&
        world->FindWalkableLocationInRoom(house->GetRooms().front(), m_Current->person, spot)) {
        FinishLoadZeb(spot, 0, completion);
        return;
    }
    FinishLoadZeb(object->GetPos(), 0, completion);
}

} // namespace qf::app
