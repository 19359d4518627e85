// The social network module as the game calls it: the login, logout and
// session, the access-token record kept in the caller's save, and whether
// the game was opened from one of the network's links. Long operations are
// queued requests whose futures complete on the game thread; the network's
// client (IClient) is installed by the host or a test before Init.
#pragma once

#include "facebook/IClient.h"
#include "facebook/Permission.h"
#include "facebook/ResultInfo.h"

#include "qf/Future.h"
#include "qf/RefCounted.h"
#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qf::serialization {
class Object;
}

namespace qf::facebook {

// Which application id Init reads; any value but Stage counts as Live.
enum FacebookEnvironment : int32_t {
    FacebookEnvironment_Stage = 0,
    FacebookEnvironment_Live = 1,
};
constexpr int32_t kEnvironmentStaging = FacebookEnvironment_Stage;
constexpr int32_t kEnvironmentLive = FacebookEnvironment_Live;

class FacebookUser : public RefCounted {
public:
    int64_t m_Id = 0;
    String m_Name;
    String m_FirstName;
    bool m_Installed = false;
};

class FacebookFuture : public Future<FacebookFuture>, public ResultInfo {
};

class LoginFuture : public Future<LoginFuture>, public ResultInfo {
public:
    // Set when the login finished; kept even after the current user changes.
    Ref<FacebookUser> m_User;
};

// Makes the client for an application id; the client reports its session
// outcomes to `session`.
using ClientFactory = std::function<std::unique_ptr<IClient>(const String& appId, SessionDelegate& session)>;
// Installed before Init; without one, Init uses a client that has no
// session and fails every request.
void SetClientFactory(ClientFactory factory);
// The installed factory (empty when none), for other sessions of the
// network's client than the module's own.
ClientFactory GetClientFactory();

// Creates the module's state and client for the environment. A later call
// replaces the earlier state (the application calls it once; tests again).
void Init(int32_t environment);
// The environment of the last Init; -1 before any.
int32_t GetEnvironment();

// Queues a login; with `noAuthorise` a login that needs the authorisation
// screen fails with Error_LoginIncomplete instead.
Ref<LoginFuture> Login(bool noAuthorise);
// Queues a logout, which always finishes.
Ref<FacebookFuture> Logout();

bool IsAuthenticated();
std::string GetAuthToken();
Ref<FacebookUser> GetUser();
// The invites counted since the last call; reading clears them.
int32_t GetInviteCount();

// The token record under "accessToken" and "expirationDate". The token is
// stored sealed with the device key (without a key it is not stored);
// loading resets the session first, and a token that does not open counts
// as none.
void SaveAccessToken(serialization::Object& object);
void LoadAccessToken(const serialization::Object& object);

void ClearAdditionalPermissions();
void AddAdditionalPermission(Permission permission);

// The start-up facts of an opening link; each read clears what it returns.
bool StartedFromFacebook();
String GetStartupContext();
String GetStartupContextExtra();
// Sets the three start-up facts, as an opened link does.
void SetStartup(bool startedFromFacebook, const String& context, const String& extra);

String FacebookIdToString(const int64_t& id);

} // namespace qf::facebook
