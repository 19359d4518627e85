// The requests with which the back-end client finds the back-end and logs
// the player in: the server address from the platform SDK, and the lobby's
// user lookup, user creation and token. The worker makes them inside its
// authentication chain; they read and write their session's credentials.
#pragma once

#include "ruckus/RuckusRequestBase.h"

#include <string>

namespace qf::ruckus {

class RuckusSession;

// The last path segment of a resource URI: one trailing "/" dropped, then
// the text after the last "/" (all of it when there is none).
std::string TrimURI(const std::string& uri);

// GET "/users?application=…&applicationUserId=…": the back-end user of the
// session's login.
class RuckusRequestGetUserIndirect : public RuckusRequest<RuckusRequestGetUserIndirect> {
public:
    RuckusRequestGetUserIndirect(std::string application, std::string applicationUserId);
    void CreateRequest(RequestBuilder& builder) override;
    bool SetDocument(const XMLNode& node) override;
    const std::string& GetUserID() const { return m_UserID; }

private:
    const std::string m_Application;
    const std::string m_ApplicationUserID;
    std::string m_UserID;
};

// POST "/users": creates the back-end user and stores its id in the session.
class RuckusRequestPostUser : public RuckusRequest<RuckusRequestPostUser> {
public:
    explicit RuckusRequestPostUser(RuckusSession& session);
    void CreateRequest(RequestBuilder& builder) override;
    bool SetDocument(const XMLNode& node) override;

private:
    RuckusSession& m_Session;
};

// GET "/users/{id}/token?game=lobby": stores the session key in the session.
class RuckusRequestGetToken : public RuckusRequest<RuckusRequestGetToken> {
public:
    explicit RuckusRequestGetToken(RuckusSession& session);
    void CreateRequest(RequestBuilder& builder) override;
    bool SetDocument(const XMLNode& node) override;

private:
    RuckusSession& m_Session;
};

// No transfer: the platform SDK's back-end server address, with "/rux", as
// the session's base; fails while the SDK does not know it yet.
class RuckusRequestZORBServerURL : public RuckusRequest<RuckusRequestZORBServerURL> {
public:
    explicit RuckusRequestZORBServerURL(RuckusSession& session);
    void CreateRequest(RequestBuilder& builder) override;
    bool SetDocument(const XMLNode& node) override;
    int GetRetryCount() const override { return 12; }

private:
    RuckusSession& m_Session;
};

// No transfer: the platform SDK's own back-end key (and its player's
// back-end user id) as the session's credentials; fails while the SDK has no
// key.
class RuckusRequestZORBAuthentication : public RuckusRequest<RuckusRequestZORBAuthentication> {
public:
    explicit RuckusRequestZORBAuthentication(RuckusSession& session);
    void CreateRequest(RequestBuilder& builder) override;
    bool SetDocument(const XMLNode& node) override;

private:
    RuckusSession& m_Session;
};

} // namespace qf::ruckus
