// Keeps the set of resident resource groups and brings it to what a loading
// task wishes: unloads what is no longer wanted, runs the one-shot delete and
// reset actions, and loads what is missing.
#pragma once

#include <cstdint>
#include <memory>

namespace qf {
class Task;
}

namespace qf::app {

class ILoadingHost;

class LoadingTaskManager {
public:
    // The bits of a resource group mask.
    static constexpr uint16_t kDefinitions = 0x01;
    static constexpr uint16_t kSingletonData = 0x02;
    static constexpr uint16_t kSounds = 0x04;
    static constexpr uint16_t kDeleteAllAction = 0x08;
    static constexpr uint16_t kResetAllAction = 0x10;
    static constexpr uint16_t kGenericPack = 0x20;
    static constexpr uint16_t kScene = 0x40;
    static constexpr uint16_t kPortraits = 0x80;
    static constexpr uint16_t kEditorMarker = 0x100;

    // The masks of the loads: an ordinary one, a reset of all data, a
    // downloaded save replacing the local one, and the character editor.
    static constexpr uint16_t kOrdinaryLoad = 0x67;
    static constexpr uint16_t kResetLoad = 0x6F;
    static constexpr uint16_t kDownloadedSaveLoad = 0x77;
    static constexpr uint16_t kEditorLoad = 0x107;

    // Unloads the resident groups of `unloadMask` that `loadMask` does not
    // keep, runs the actions and loads the groups of `loadMask` not yet
    // resident, through the installed host (nothing without one). The scene
    // and portraits load only for a game loading task; `task` may be null.
    static void loadUnload(Task* task, uint16_t unloadMask, uint16_t loadMask);

    // The host that loads; the application installs it, null uninstalls.
    // Whoever gets it shares its ownership, so a loading thread never holds
    // a host that is gone.
    static void SetHost(std::shared_ptr<ILoadingHost> host);
    static std::shared_ptr<ILoadingHost> GetHost();

    // The groups currently resident; only the loading thread changes it.
    static uint16_t loadedFlags;

    // Starts `task` on a thread of its own that shares the task's ownership
    // until it ends, so whoever drops the task (a loading screen destroyed
    // early) never frees it under its thread. False when no thread started.
    static bool StartTask(std::shared_ptr<Task> task);
    // Whether a thread started by StartTask has not ended yet.
    static bool IsTaskRunning();
    // Waits until every thread started by StartTask has ended and is joined,
    // its thread-local objects destroyed too; the caller first makes sure
    // their waits stop (the host withdrawn).
    static void WaitForTasks();
};

} // namespace qf::app
