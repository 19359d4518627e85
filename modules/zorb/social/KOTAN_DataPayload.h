// Readers of the SDK's event payloads that the data event handler and the
// friend search share. Payloads are untrusted: a missing entry or one of
// another kind reads as empty.
#pragma once

#include "zorb/core/SocialUser.h"
#include "zorb/core/Value.h"

#include <string>
#include <vector>

namespace zorb {

class KOTAN_DataManager;

// A user record of a payload: the SDK's keyed archive, or the chains' user
// form (its names and avatar), whichever keys it has.
SocialUser DataUserOf(const Value& record);
// The user records of a payload's list; records that are not dictionaries
// are skipped.
std::vector<SocialUser> DataUsersOf(const Value& payload, const char* key);
// Asks for the avatars of these identity ids (none: nothing is sent).
void DataRequestAvatars(KOTAN_DataManager& manager, const std::vector<std::string>& nodusIds);

} // namespace zorb
