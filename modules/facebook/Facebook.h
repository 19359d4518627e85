// The social network module as the game calls it: started once with its
// environment, and telling whether the game was opened from the network's
// own app, with that start-up's context. Until the network's client exists
// the start-up facts are settings that the host or a test fills in.
#pragma once

#include "qf/String.h"

#include <cstdint>

namespace qf::facebook {

// The failures the module's futures end with.
enum Error : int32_t {
    Error_TokenInvalid = 1,
    Error_PermissionDenied = 2,
    Error_UserCancelled = 4,
    Error_LoginIncomplete = 5,
    Error_GeneralError = 6,
};

// The environments Init takes.
constexpr int32_t kEnvironmentStaging = 0;
constexpr int32_t kEnvironmentLive = 1;

// Starts the module for an environment; a later call replaces the earlier.
void Init(int32_t environment);
// The environment of the last Init; -1 before any.
int32_t GetEnvironment();

// Whether the game was opened from the network's app, and that opening's
// context and its extra text (both empty unless set).
bool StartedFromFacebook();
String GetStartupContext();
String GetStartupContextExtra();
// Sets the three start-up facts above.
void SetStartup(bool startedFromFacebook, const String& context, const String& extra);

} // namespace qf::facebook
