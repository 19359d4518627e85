// The services' base addresses per environment and the director's answer.
#include "zorb/core/ServerAddresses.h"

#include "zorb/core/CoreRoutines.h"

#include "qf/Platform.h"

#include <array>

namespace zorb {

namespace {

struct ServiceInfo {
    const char* m_Name;
    const char* m_Marker;
};

// Indexed by the value of ZorbService, so the rows must keep the order of that enum. The marker
// can't be derived from the name: ruckus uses "/rux/", avatars "/avatar/" and pvq "/tarnix-".
constexpr ServiceInfo kServices[kZorbServiceCount] = {
    {"m2u", "/m2u/"},           {"user", "/user/"},       {"product", "/product/"}, {"drm", "/drm/"},
    {"tracking", "/tracking/"}, {"director", "/director/"}, {"ruckus", "/rux/"},     {"cipgl", "/cipgl/"},
    {"friends", "/friends/"},   {"avatars", "/avatar/"},  {"akamai", "/akamai/"},   {"pvq", "/tarnix-"},
    {"s2s", "/s2s/"},
};

// The bases are empty texts until ResetServerAddresses fills them, so that call has to come before
// any base is read or compared. The environment is kept beside them because the defaults are
// worked out from it again later.
struct Addresses {
    std::string m_Environment = "live";
    std::array<std::string, kZorbServiceCount> m_Bases;
};

Addresses& TheAddresses() {
    static Addresses addresses;
    return addresses;
}

// An empty property counts as a missing one, so a setting can't blank out an address.
std::string Property(const char* key, const char* fallback) {
    std::string value = ApplicationProperty(key);
    return value.empty() ? std::string(fallback) : value;
}

// The fallback is returned unchecked, so it must itself be a base that IsAllowedServerBase
// accepts.
std::string AllowedOr(std::string address, const char* fallback) {
    return IsAllowedServerBase(address) ? address : std::string(fallback);
}

} // namespace

const char* GetServiceName(ZorbService service) {
    return kServices[int(service)].m_Name;
}

const char* GetServicePathMarker(ZorbService service) {
    return kServices[int(service)].m_Marker;
}

// Only the director's address depends on the environment. An unknown environment such as "qa"
// falls through to the live director, and an unknown service name gets the bare placeholder.
std::string GetDefaultServerAddress(std::string_view environment, std::string_view serviceName) {
    if (serviceName == "director") {
        // A setting that names plain HTTP beyond this machine is not taken.
        if (environment == "test" || environment == "dev")
            return AllowedOr(Property(kDirectorDevKey, "http://127.0.0.1:8079"), "http://127.0.0.1:8079");
        if (environment == "int")
            return AllowedOr(Property(kDirectorIntKey, "http://127.0.0.1:8081"), "http://127.0.0.1:8081");
        if (environment == "stage")
            return AllowedOr(Property(kDirectorStageKey, "https://director.stage.zorb.invalid"),
                             "https://director.stage.zorb.invalid");
        return AllowedOr(Property(kDirectorLiveKey, "https://director.zorb.invalid"), "https://director.zorb.invalid");
    }
    if (serviceName == "akamai")
        return std::string(kNotSpecifiedBase) + "/akamai/";
    return kNotSpecifiedBase;
}

// Also discards every base taken through SetServerBase, so the director's answer has to be applied
// after this call.
void ResetServerAddresses(std::string_view environment) {
    Addresses& addresses = TheAddresses();
    addresses.m_Environment = std::string(environment);
    for (int i = 0; i < kZorbServiceCount; ++i)
        addresses.m_Bases[size_t(i)] = GetDefaultServerAddress(environment, kServices[i].m_Name);
}

const std::string& GetServerEnvironmentName() {
    return TheAddresses().m_Environment;
}

// Refers to the stored text itself, so a reference kept by the caller shows later changes by
// SetServerBase or ResetServerAddresses.
const std::string& GetServerBase(ZorbService service) {
    return TheAddresses().m_Bases[size_t(service)];
}

bool SetServerBase(ZorbService service, std::string_view base) {
    if (!IsAllowedServerBase(base))
        return false;
    TheAddresses().m_Bases[size_t(service)] = std::string(base);
    return true;
}

bool IsAllowedServerBase(std::string_view base) {
    if (base.rfind("https://", 0) == 0)
        return base.size() > 8;
    if (base.rfind("http://", 0) != 0)
        return false;
    std::string_view host = base.substr(7);
    // Drops path, query and fragment: "localhost/x" becomes "localhost". Without any of these the
    // text stays whole.
    host = host.substr(0, host.find_first_of("/?#"));
    if (size_t colon = host.rfind(':'); colon != std::string_view::npos && host.find(']') == std::string_view::npos)
        host = host.substr(0, colon);
    else if (host.size() > 2 && host.front() == '[')
        host = host.substr(1, host.find(']') - 1);
    // The whole host is compared, so "127.0.0.1.evil" fails although it begins like the loopback
    // address. The IPv6 form arrives without its brackets: "[::1]:80" has become "::1".
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

// The marker goes along because most services share one placeholder: `from` alone could not tell a
// queued user request from a drm one. A service still on its default is skipped, so calling this
// straight after a reset asks for nothing.
void UpdateServerURLsInPendingRequests(const ReplaceServerURL& replace) {
    const Addresses& addresses = TheAddresses();
    for (int i = 0; i < kZorbServiceCount; ++i) {
        const std::string defaultBase = GetDefaultServerAddress(addresses.m_Environment, kServices[i].m_Name);
        if (addresses.m_Bases[size_t(i)] != defaultBase)
            replace(kServices[i].m_Marker, defaultBase, addresses.m_Bases[size_t(i)]);
    }
}

int CheckModuleURLs(const Value& serverData) {
    // Twelve keys for thirteen services: the director is left out, being the one that answers.
    static constexpr const char* kKeys[] = {"confluo.m2u", "confluo.user", "confluo.product", "confluo.tracking",
                                            "confluo.drm", "confluo.cipgl", "ruckus.url",     "akamai.url",
                                            "pvq.url",     "friends.url",  "avatars.url",    "confluo.s2s"};
    static constexpr const char* kFrame = "******************************************************************************";
    bool framed = false;
    for (const char* key : kKeys) {
        // An address that is present but empty is reported like a missing one.
        if (!serverData.TextOf(key).empty())
            continue;
        // The heading waits for the first missing key, so a complete answer logs nothing, and the
        // closing line is printed only when the heading was.
        if (!framed) {
            PRINT_LOG(kFrame);
            PRINT_LOG("MODULE URLS ARE MISSING FROM GETDIRECTIONBYBUNDLE RESPONSE !!!");
            PRINT_LOG("ruckus.url may be optional for your game. All others are required!");
            PRINT_LOG("Please submit a support request to register these module URLs for your");
            PRINT_LOG("bundle ID.");
            PRINT_LOG(kFrame);
            framed = true;
        }
        PRINT_LOG(std::string("***     Missing URL for (") + key + ")");
    }
    if (framed)
        PRINT_LOG(kFrame);
    return 1;
}

std::string MTX_GetUserServerAddress() { return GetServerBase(ZorbService::User); }
std::string GetFriendsServerAddress() { return GetServerBase(ZorbService::Friends); }
std::string GetAvatarsServerAddress() { return GetServerBase(ZorbService::Avatars); }
// The "more games" address is the base of the Pvq service.
std::string GetMoreGamesServerAddress() { return GetServerBase(ZorbService::Pvq); }
std::string GetRuckusServerUrl() { return GetServerBase(ZorbService::Ruckus); }

} // namespace zorb
