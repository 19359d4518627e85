// Runs the person-model loader's frames until every task it holds has been
// built on its worker and completed: tests of the scene wait on that
// condition instead of a fixed number of frames.
#pragma once

#include "world/live/ZebLoader.h"

#include <chrono>
#include <thread>

namespace qf::app {

// False when tasks remain after ten seconds.
inline bool FinishZebLoads(ZebLoader& loader = *ZebLoader::GetInstance())
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    loader.Update();
    while (loader.GetPendingCount() > 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
        loader.Update();
    }
    return true;
}

} // namespace qf::app
