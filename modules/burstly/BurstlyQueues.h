// The two queues the ad views hand work over by: the main thread's, where
// the views live, and the game thread's, where their callbacks and the
// currency's reports reach the game. Both are made on first use and live
// with the process.
#pragma once

namespace qf {
class FutureQueue;
}

namespace qf::burstly {

FutureQueue& GetMainThreadQueue();
// Flushed at every run-loop tick; a test flushes it itself.
FutureQueue& GetGameThreadQueue();

} // namespace qf::burstly
