// The user info of older product archives ("mtxprods"), written under a
// class name of its own: read once into the core's user info so that an
// update keeps what the player's earlier version stored.
#pragma once

#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Value.h"

#include <string>

namespace zorb {

// Reads the archived user info's keys into `info` (every field the old class
// wrote; the hardware id becomes 0). False, with `info` untouched, when
// `archived` is not a dictionary. The old "passcode" is never kept in the
// user info: it is handed to `migrationPasscode` (when given) so that the
// caller can move it to the key chain, and nowhere else.
bool DecodeLegacyUserInfo(const Value& archived, CoreUserInfo& info, std::string* migrationPasscode = nullptr);

} // namespace zorb
