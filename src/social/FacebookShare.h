// Sharing to the social network's feed as the screens below the social
// module ask for it: a post with the game's headline, a text and a picture,
// and the callback that logs the share.
#pragma once

#include "qf/String.h"

#include <functional>

namespace qf::app {

// Called once a post has gone out, with whether it went out, to log the
// share.
using ShareTelemetryCallback = std::function<void(bool succeeded)>;

// Posts the text with the localised headline, the game's share link and the
// picture at the image base address followed by `imageName`.
void ShareFacebookPost(const String& text, const CString& imageName, const ShareTelemetryCallback& callback);
// The callback that logs a share of the "BTN_FACEBOOK" button with the
// context text.
ShareTelemetryCallback FacebookShareTelemetryCallback(const CString& context);

} // namespace qf::app
