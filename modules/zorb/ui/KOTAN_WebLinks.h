// Which links of a page shown inside the overlay may go anywhere: pages come
// from servers, so only web addresses ever leave for the system browser and
// only jumps within the page stay; anything else (a file of the
// application, a script, another application's scheme) is never opened.
#pragma once

#include <string>

namespace zorb {

// An address whose scheme, before "://", is http or https in any case.
bool KOTAN_IsWebAddress(const std::string& address);
// A reference to a place in the page itself ("#part").
bool KOTAN_IsInPageAnchor(const std::string& address);

} // namespace zorb
