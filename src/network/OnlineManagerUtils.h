// What the save game and the layer host ask of the online manager: whether a
// cloud transfer runs (no save may start meanwhile) and its debug switch for
// social gifts. Tests mark a transfer running.
#pragma once

namespace qf::app::OnlineManagerUtils {

// False while a cloud upload or download has not finished.
bool CanSaveNow();
// Marks a cloud transfer running (true) or finished (false).
void SetTransferRunning(bool running);
// The debug setting that marks social gifts as ready; off in normal play.
bool DebugSocialGiftsReady();

} // namespace qf::app::OnlineManagerUtils
