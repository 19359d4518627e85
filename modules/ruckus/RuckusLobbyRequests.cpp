// The lobby's texts and answers. Values from the session go into the query
// percent-encoded, and a line break in a body value refuses the request, so
// that no value can add parameters, lines or headers of its own.
#include "ruckus/RuckusLobbyRequests.h"

#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusSession.h"
#include "ruckus/XMLNode.h"
#include "zorb/ServerSettings.h"
#include "zorb/Velora.h"

#include <utility>

namespace qf::ruckus {

// Builds the requests that find the back-end and log the player in, and takes in their answers.
// CreateRequest writes the address, body and headers; SetDocument stores the result and returns
// false when the text it looks for is empty. Most results travel through the session: the server
// address becomes its base, and the user id stored there goes into the token request's path. The
// user lookup keeps its id to itself. The two local requests send nothing and do their work in
// SetDocument.
std::string TrimURI(const std::string& uri)
{
    std::string trimmed = uri;
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    // For "/users/123/" the trailing slash is gone by now, the last one is at 6, and the text from
    // 7 on is "123". A slash at the very end gives an empty result, which callers treat as a
    // failure.
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

RuckusRequestGetUserIndirect::RuckusRequestGetUserIndirect(std::string application, std::string applicationUserId)
    : RuckusRequest<RuckusRequestGetUserIndirect>(0), m_Application(std::move(application)),
      m_ApplicationUserID(std::move(applicationUserId))
{
}

void RuckusRequestGetUserIndirect::CreateRequest(RequestBuilder& builder)
{
    builder.SetURI("/users?application=" + EscapeQueryValue(m_Application)
                   + "&applicationUserId=" + EscapeQueryValue(m_ApplicationUserID));
}

bool RuckusRequestGetUserIndirect::SetDocument(const XMLNode& node)
{
    // A missing element reads as empty text and trims to an empty id, so the check below covers
    // that case as well.
    m_UserID = TrimURI(node["Resources"]["URI"].GetValue());
    return !m_UserID.empty();
}

RuckusRequestPostUser::RuckusRequestPostUser(RuckusSession& session)
    : RuckusRequest<RuckusRequestPostUser>(0), m_Session(session)
{
}

void RuckusRequestPostUser::CreateRequest(RequestBuilder& builder)
{
    // A copy, so that the checks, the body and the headers all use the same values.
    const RuckusSession::Credentials credentials = m_Session.GetCredentials();
    builder.SetURI("/users");
    // The body holds one "name=value" pair per line and is not percent-encoded, so a line break
    // inside a value would start a pair of its own. m_AuthParams needs no check here, because
    // SetHeader refuses line breaks itself.
    if (HasLineBreak(credentials.m_Application) || HasLineBreak(credentials.m_ApplicationUserID))
        builder.Refuse("a login value holds a line break");
    // This text is never empty, which is what makes GetMethod choose POST.
    builder.m_Body = "application=" + credentials.m_Application + "\r\napplicationUserId="
                     + credentials.m_ApplicationUserID + "\r\n";
    builder.SetHeader("rux_auth_method", credentials.m_Application);
    builder.SetHeader("rux_auth_params", credentials.m_AuthParams);
}

bool RuckusRequestPostUser::SetDocument(const XMLNode& node)
{
    m_Session.SetUserID(TrimURI(node["Resources"]["URI"].GetValue()));
    // Reads the id back from the session, so success means that the session now holds one.
    return !m_Session.GetCredentials().m_UserID.empty();
}

// RequiresUser because the path is built from the session's user id; without one it would read
// "/users//token".
RuckusRequestGetToken::RuckusRequestGetToken(RuckusSession& session)
    : RuckusRequest<RuckusRequestGetToken>(RequiresUser), m_Session(session)
{
}

void RuckusRequestGetToken::CreateRequest(RequestBuilder& builder)
{
    builder.SetURI("/users/" + EscapeQueryValue(m_Session.GetCredentials().m_UserID) + "/token?game=lobby");
    builder.SetHeader("rux_auth_method", "junit");
    builder.SetHeader("rux_auth_params", "");
}

bool RuckusRequestGetToken::SetDocument(const XMLNode& node)
{
    // An answer without a key fails the step: an empty key would go out
    // with the next authenticated request as if it were one.
    const XMLNode key = node["Token"]["sessionKey"];
    const std::string value = key.GetValue();
    // Covers a missing sessionKey element as well as one that is there but holds no text.
    if (key.IsEmpty() || value.empty())
        return false;
    m_Session.SetSessionKey(value);
    return true;
}

RuckusRequestZORBServerURL::RuckusRequestZORBServerURL(RuckusSession& session)
    : RuckusRequest<RuckusRequestZORBServerURL>(LocalOnly | CancelQueueOnFailure), m_Session(session)
{
}

void RuckusRequestZORBServerURL::CreateRequest(RequestBuilder&) {}

bool RuckusRequestZORBServerURL::SetDocument(const XMLNode&)
{
    // The address is asked for anew on each pass, so one that the SDK learns between two passes is
    // still picked up.
    std::string server = zorb::GetRuckusServerURL();
    if (server.empty())
        return false;
    if (server.back() == '/')
        server.pop_back();
    m_Session.SetBaseURL(server + "/rux");
    return true;
}

RuckusRequestZORBAuthentication::RuckusRequestZORBAuthentication(RuckusSession& session)
    : RuckusRequest<RuckusRequestZORBAuthentication>(LocalOnly | CancelQueueOnFailure), m_Session(session)
{
}

void RuckusRequestZORBAuthentication::CreateRequest(RequestBuilder&) {}

bool RuckusRequestZORBAuthentication::SetDocument(const XMLNode&)
{
    const std::string key = zorb::GetRuckusSessionKey();
    if (key.empty())
        return false;
    // The user id and the key go to the session in one call. The pointer is tested because there
    // may be no current user; the session is then left as it is.
    if (const zorb::SocialUser* user = zorb::GetCurrentUser())
        m_Session.AuthenticateRuckus(user->GetRuckusUserID(), key);
    return true;
}

} // namespace qf::ruckus
