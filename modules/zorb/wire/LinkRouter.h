// Where the SDK sends a link it opens. The SDK's link handling (foreground,
// background and links) fills the routing to the social overlay later.
#pragma once

#include <string>

namespace zorb {

// http and https go to the system; this app's own scheme ("vn<sell id>://"
// or "vn<product id>://") to the SDK's link handling; anything else is
// refused with a log line, since the link comes from a server. False when
// refused.
bool OpenURLFromZORB(const std::string& url);

} // namespace zorb
