// Sharing on the short-message network as the reward screens ask for it:
// whether a message can go out now, the notice when it cannot, the message
// itself and the callback that logs the share.
#pragma once

#include "qf/String.h"
#include "social/FacebookShare.h"

namespace qf::app {

// Whether a message can be sent now: only once the player's short-message
// account is set up ("TwitterAccount" in the application's properties).
bool CanShareTweet();
// Queues the message box telling the player that messages cannot be sent
// from this device now; it comes before the queue's usual boxes.
void ShowNoTwitterDialog();
// Sends the text with the game's share link as an online action; the
// callback gets the action's result.
void ShareTweet(const String& text, const ShareTelemetryCallback& callback);
// The callback that logs a share of the "BTN_TWITTER" button with the
// context text.
ShareTelemetryCallback TwitterShareTelemetryCallback(const CString& context);

} // namespace qf::app
