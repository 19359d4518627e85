// What the save game, the layer host and build mode ask of the online
// manager: its per-frame update, whether the game may save now, its debug
// switch for social gifts, the player's display name and friend count. Each
// answer is the installed manager's; tests of the lower code mark a transfer
// running and set the friend count of the plain manager.
#pragma once

#include <cstdint>
#include <string>

namespace qf {
class Timestep;
}

namespace qf::app::OnlineManagerUtils {

// The per-frame update of the online actions, with the frame's raw time;
// the frames are counted and the last time step kept for the host's tests.
void OnUpdate(const Timestep& timestep);
int GetUpdateCount();
int32_t GetLastUpdateMilliseconds();

// False while an online action that forbids saving is current or
// suspended.
bool CanSaveNow();
// For tests: marks a cloud transfer running (true) or finished.
void SetTransferRunning(bool running);
// The debug setting that marks social gifts as ready; off in normal play.
bool DebugSocialGiftsReady();

// The name of the first logged-in account that has one; empty if none.
std::wstring GetDisplayName();
// The number of friends the online layer knows of. Social items unlock by
// it; nothing here is checked with a server.
int GetLatestFriendCount();
// The plain manager's friend count, for tests; a negative count is taken
// as 0.
void SetLatestFriendCount(int count);

} // namespace qf::app::OnlineManagerUtils
