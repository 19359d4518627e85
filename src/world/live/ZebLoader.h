// The person-model loader: builds people's models one at a time on a worker
// thread while the scene keeps running, and on the game thread places each
// person (at a point, on an object's interest point, or not at all for a
// preload) and calls the caller's completion. It keeps the scene's count of
// loads in progress. On the town map it does nothing.
#pragma once

#include "qf/IThread.h"
#include "qf/RefCounted.h"
#include "qf/ThreadMonitor.h"
#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>

namespace qf::app {

class IZebObject;
class MapObject;
class ZebModelLoadingWorker;

class ZebLoader {
public:
    using Completion = std::function<void()>;

    // One person's load, shared by the game thread and the worker.
    struct TaskInfo {
        // The person's placed object and the same person as the people
        // simulation sees it.
        qf::Ref<MapObject> zeb;
        IZebObject* person = nullptr;
        // Set by the thread that built the models.
        bool done = false;
        // Runs on the game thread once the models are built.
        Completion completion;
    };

    // Made on first use with its worker thread running, and deleted by the
    // system's ordered shutdown.
    static ZebLoader* GetInstance();

    // Starts the worker thread; the destructor stops it.
    ZebLoader();
    ~ZebLoader();
    ZebLoader(const ZebLoader&) = delete;
    ZebLoader& operator=(const ZebLoader&) = delete;

    // Loads the person's models and places it at the point with the facing.
    void LoadZeb(const Symbol& id, const Vectormath::Aos::Point3& position, int facing, Completion completion,
                 bool background);
    // The same, placing the person on one of the object's interest points.
    void LoadZebOnObjectInterestPoint(const Symbol& id, MapObject* object, Completion completion, bool background);
    // Builds the person's models without placing it.
    void PreloadZebModel(const Symbol& id, bool background);
    // The entry of the three above: a background task is queued; a
    // foreground one is built and completed at once when the loader is idle,
    // else queued like a background one. Nothing happens on the town map or
    // for an id the scene holds no person for.
    void StartBackgroundModelLoad(const Symbol& id, Completion taskCompletion, bool background);
    // Per frame, on the game thread: starts the next task, or completes the
    // current one once the worker has built it.
    void Update();

    // The worker; its thread keeps it until the thread ends.
    const std::shared_ptr<ZebModelLoadingWorker>& GetWorker() const { return m_Worker; }
    // The tasks waiting or being built.
    int GetPendingCount() const { return int(m_Queue.size()) + (m_Current ? 1 : 0); }
    // Drops every task without completing it (the scene ends): the person's
    // loading flag is cleared and the scene's count lowered for each. A
    // task the worker is building is waited for first.
    void Reset();

private:
    void StartNextTaskIfOk();
    // The ends of the current task, on the game thread: the models taken
    // into the scene (and the person placed), then the caller's completion.
    void FinishLoad(const Completion& completion);
    void FinishLoadZeb(const Vectormath::Aos::Point3& position, int facing, const Completion& completion);
    void FinishLoadZebOnObjectInterestPoint(MapObject* object, const Completion& completion);

    friend class ZebModelLoadingWorker;

    std::shared_ptr<ZebModelLoadingWorker> m_Worker;
    std::shared_ptr<TaskInfo> m_Current;
    std::list<std::shared_ptr<TaskInfo>> m_Queue;
    // False when no worker thread could be started: tasks are then built on
    // the game thread.
    bool m_Threaded = false;
};

// The loader's worker thread. Its monitor is the hand-off: 0 while the
// worker is idle or has finished the current task, 1 once it has been given
// the current task.
class ZebModelLoadingWorker : public qf::IThread, public std::enable_shared_from_this<ZebModelLoadingWorker> {
public:
    explicit ZebModelLoadingWorker(ZebLoader* loader) : m_Loader(loader) {}

    void Run() override;
    // Builds the task's models on the calling thread and marks it done.
    static void RunInCallingThread(ZebLoader::TaskInfo& task);

    // Starts the thread, which keeps the worker alive until it ends; false
    // when no thread could be made.
    bool StartThread();
    // Makes the thread leave at its next check, waking it when idle. A task
    // being built is finished first; the caller waits for that.
    void Stop();

    qf::ThreadMonitor& GetMonitor() { return m_Monitor; }

private:
    qf::ThreadMonitor m_Monitor{0};
    ZebLoader* m_Loader;
    std::atomic<bool> m_Stop{false};
    std::shared_ptr<ZebModelLoadingWorker> m_KeepAlive;
};

} // namespace qf::app
