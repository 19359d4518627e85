// The social network's client as the module drives it: session and token,
// authorisation, Graph requests and web dialogs. The host installs the real
// one at start-up; tests install a scripted one. Every call is made on the
// main thread, and the client answers the delegate it was given there too.
#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qf::facebook {

class SessionDelegate;
class RequestDelegate;
class DialogDelegate;

// A failure the client reports. Graph errors carry the domain
// "facebookErrDomain" and the "type" and "message" of the error answer.
struct ClientError {
    std::string m_Domain;
    std::string m_Type;
    std::string m_Message;
};

// Ordered (name, value) parameters of a request or a dialog.
using Parameters = std::vector<std::pair<std::string, std::string>>;

// One Graph request as sent: path, parameters and method ("" for GET).
struct GraphRequest {
    std::string m_Path;
    Parameters m_Parameters;
    std::string m_Method;
};

class IClient {
public:
    virtual ~IClient() = default;

    // The session: access token (empty when none) and its expiry in seconds
    // since 1970 (none when unset). Valid means a token and a later expiry.
    virtual std::string GetAccessToken() const = 0;
    virtual void SetAccessToken(const std::string& token) = 0;
    virtual std::optional<double> GetExpirationDate() const = 0;
    virtual void SetExpirationDate(std::optional<double> secondsSince1970) = 0;
    virtual bool IsSessionValid() const = 0;
    // Clears token and expiry and the login site's cookies.
    virtual void InvalidateSession() = 0;

    // Asks the user for the named permissions; the answer comes back as an
    // opened URL (HandleOpenURL), which reports to the session delegate.
    virtual void Authorize(const std::vector<std::string>& permissions) = 0;
    // Clears the session and reports to the session delegate at once.
    virtual void Logout() = 0;
    // Whether the URL was the client's own; a login answer sets the session
    // and reports to the session delegate.
    virtual bool HandleOpenURL(const std::string& url) = 0;
    // Asks the network to extend the session's token. `done` gets true once
    // the session holds the renewed token and expiry; on any failure, or
    // when the session changed meanwhile (a logout, another login), the
    // session is left as it is and `done` gets false. A client destroyed
    // first drops it unanswered.
    using ExtendCompletion = std::function<void(bool extended)>;
    virtual void ExtendAccessToken(ExtendCompletion done) = 0;

    virtual void SendRequest(const GraphRequest& request, RequestDelegate* delegate) = 0;
    virtual void OpenDialog(const std::string& name, const Parameters& parameters, DialogDelegate* delegate) = 0;

    // Overrides the time-out of requests created from now on; Reset puts
    // the client's default back.
    virtual void SetRequestTimeout(float seconds) = 0;
    virtual void ResetRequestTimeout() = 0;
};

} // namespace qf::facebook
