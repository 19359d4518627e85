// The core's flat entries that drive the platform SDK's social overlay: its
// controller, the game's window, the UI mode and orientation, the overlay and
// its corner logo, and logo messages. All run on the main thread.
#pragma once

namespace zorb {

// Stores the orientation as the one the overlay first displays in, and turns
// the corner logo to it when a controller exists.
void GameOrientationChanged(int orientation);
int GetFirstDisplayOrientation();

} // namespace zorb
