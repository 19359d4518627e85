// Sharing on the short-message network as the reward screens ask for it:
// whether a message can go out now, the notice when it cannot, the message
// itself and the completion that logs the share.
#pragma once

#include "network/OnlineAction.h"
#include "qf/String.h"
#include "social/FacebookShare.h"

namespace qf::app {

// Whether the device supports messages and the composer can send one now.
bool CanShareTweet();
// Queues the message box telling the player why no message can be sent: the
// device does not support it, or no account can send now. It comes before
// the queue's usual boxes.
void ShowNoTwitterDialog();
// Runs the tweet of the text with the game's share link, no picture;
// `callback` gets the ended action.
void ShareTweet(const String& text, const OnlineActionCallback& callback);
// The completion that logs a share of the "BTN_TWITTER" button.
OnlineActionCallback TwitterShareTelemetryCallback(const CString& value);

} // namespace qf::app
