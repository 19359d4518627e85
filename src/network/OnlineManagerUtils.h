// What the save game, the layer host and build mode ask of the online
// manager: whether a cloud transfer runs (no save may start meanwhile), its
// debug switch for social gifts and the player's friend count. Tests mark a
// transfer running and set the friend count.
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

// The number of friends the online layer knows of; 0 until it is told.
// Social items unlock by it; nothing here is checked with a server.
int GetLatestFriendCount();
// What the friend list's refresh (or a test) reports; a negative count is
// taken as 0.
void SetLatestFriendCount(int count);

} // namespace qf::app::OnlineManagerUtils
