// The base addresses of the thirteen services the SDK talks to. Until the
// director answers only its own address is real; every other service has a
// placeholder base, which queued requests carry until the real addresses
// arrive and the queue is rewritten.
#pragma once

#include "zorb/core/Value.h"

#include <functional>
#include <string>
#include <string_view>

namespace zorb {

enum class ZorbService { M2u, User, Product, Drm, Tracking, Director, Ruckus, Cipgl, Friends, Avatars, Akamai, Pvq, S2s };
inline constexpr int kZorbServiceCount = 13;

// "m2u", "user", … as the SDK names its services.
const char* GetServiceName(ZorbService service);
// The text by which a request address of the service is recognised.
const char* GetServicePathMarker(ZorbService service);

// The placeholder base of every service the director has not named yet.
inline constexpr const char* kNotSpecifiedBase = "http://<not-specified>";

// The four director addresses are deployment settings, read from the
// application's properties with these keys and defaults.
inline constexpr const char* kDirectorDevKey = "ZORBDirectorDev";
inline constexpr const char* kDirectorIntKey = "ZORBDirectorInt";
inline constexpr const char* kDirectorStageKey = "ZORBDirectorStage";
inline constexpr const char* kDirectorLiveKey = "ZORBDirectorLive";

// The director of "test" and "dev" (the development services), of "int", of
// "stage", and of every other environment ("live"); the other services'
// placeholder bases ("akamai" with its path).
std::string GetDefaultServerAddress(std::string_view environment, std::string_view serviceName);

// Sets every base to its default for `environment` (start-up).
void ResetServerAddresses(std::string_view environment);
const std::string& GetServerEnvironmentName();
const std::string& GetServerBase(ZorbService service);
// Takes a base the director named. Plain HTTP is refused unless it goes to
// the loopback address: false, and the base stays as it was.
bool SetServerBase(ZorbService service, std::string_view base);
// Whether an address may be used as a base: https, or http to loopback.
bool IsAllowedServerBase(std::string_view base);

// What the controller rewrites in its queue: in every request whose address
// holds `marker`, `from` becomes `to`.
using ReplaceServerURL = std::function<void(const std::string& marker, const std::string& from, const std::string& to)>;
// For each service whose base no longer equals its default, in the SDK's
// order, asks `replace` to move queued requests onto the real base.
void UpdateServerURLsInPendingRequests(const ReplaceServerURL& replace);

// Logs, with debug output on, a framed notice naming each module address the
// director's answer lacks. Always 1.
int CheckModuleURLs(const Value& serverData);

std::string MTX_GetUserServerAddress();
std::string GetFriendsServerAddress();
std::string GetAvatarsServerAddress();
std::string GetMoreGamesServerAddress();
std::string GetRuckusServerUrl();

} // namespace zorb
