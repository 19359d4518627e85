// Sharing to the social network's feed as the reward screens ask for it: a
// post with the game's headline, a text and a picture, and the completions
// that log a share once it went out.
#pragma once

#include "network/OnlineAction.h"
#include "qf/String.h"

namespace qf::app {

// Runs the feed post with the localised share headline, the text as its
// caption, the game's share link and the picture at the share pictures'
// folder followed by `imageName`; `callback` gets the ended action.
void ShareFacebookPost(const String& text, const CString& imageName, const OnlineActionCallback& callback);
// Logs the share of `button` with `value` when the action finished: event
// 1793, and 80062 ("Wall") too for "BTN_FACEBOOK". Nothing otherwise.
void ShareTelemetryCallback(const OnlineAction& action, const CString& button, const CString& value);
// The completion that logs a share of the "BTN_FACEBOOK" button.
OnlineActionCallback FacebookShareTelemetryCallback(const CString& value);

} // namespace qf::app
