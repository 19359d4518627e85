// What the save game and the layer host ask of the online manager: whether a
// cloud transfer runs (no save may start meanwhile) and its debug switch for
// social gifts. Tests mark a transfer running.
#pragma once

#include <cstdint>

namespace qf {
class Timestep;
}

namespace qf::app::OnlineManagerUtils {

// The per-frame update of the online actions, with the frame's raw time.
// Until the online services exist it only counts the frames and keeps the
// last time step.
void OnUpdate(const Timestep& timestep);
int GetUpdateCount();
int32_t GetLastUpdateMilliseconds();

// False while a cloud upload or download has not finished.
bool CanSaveNow();
// Marks a cloud transfer running (true) or finished (false).
void SetTransferRunning(bool running);
// The debug setting that marks social gifts as ready; off in normal play.
bool DebugSocialGiftsReady();

} // namespace qf::app::OnlineManagerUtils
