// The avatar service's avatar element as a record (libxml2's nodes stay
// inside the module's answer reading).
#pragma once

#include "zorb/core/IdentityAvatar.h"

#include <libxml/tree.h>

namespace zorb {

// Each child present fills its field; "link" "a;b;c" gives the three
// addresses.
IdentityAvatar CreateIdentityAvatarFromXML(const xmlNode* element);

} // namespace zorb
