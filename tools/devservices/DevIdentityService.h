// The dev services' identity services: the user service under "/user/api/"
// (log-in by e-mail and password or by the encrypted token, the auth token,
// user infos, user search by name or by e-mail addresses, documents; JSON),
// the friends service under "/friends/" (friend ids and list, invitations
// both ways, blocked state, profile visibility; XML) and the avatar service
// under "/avatar/" (galleries, a gallery's avatars, users' avatars; XML),
// answered from a small account store read from "identity/accounts.json"
// and the gallery files beside it, which registrations, account set-ups and
// profile changes then change in memory (passwords kept as salted hashes
// only), and the country of the requests' address (the IP location).
// Friends and avatars want a known account's "AuthToken". The answer of every later request is switchable to
// a failure. Safe to call from several connection threads.
#pragma once

#include "HttpService.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zt {

// How the identity services answer: as the store says, a JSON result code
// (-5 a server error, -20001 a call's own error, -20020 not fetched), an
// XML "error" element of code 500, an HTML page, or a connection closed
// without an answer.
enum class IdentityAnswer { Ok, Code5, Code20001, Code20020, XmlError, Html, Close };
// "ok", "-5", "-20001", "-20020", "xml-error", "html", "close"; false for
// anything else.
bool ParseIdentityAnswer(const std::string& text, IdentityAnswer& answer);

class DevIdentityService {
public:
    // Reads the store; without a readable one every route answers 503.
    explicit DevIdentityService(const std::string& answersFolder);
    ~DevIdentityService();
    DevIdentityService(const DevIdentityService&) = delete;
    DevIdentityService& operator=(const DevIdentityService&) = delete;

    // False, and no store, when the text is not a store object.
    bool LoadStore(const std::string& json);
    // Whether the request is for these services.
    static bool IsIdentityRequest(const HttpRequest& request);
    HttpAnswer Answer(const HttpRequest& request);
    // The latest user id of a device the store lists under "devices" (the
    // account last logged in on it, not anonymous); nothing for any other
    // request or device, which the services' fixed answer then takes.
    std::optional<HttpAnswer> AnswerLatestUid(const HttpRequest& request);
    // "answer=VARIANT" of ParseIdentityAnswer, or "country=XX" for the IP
    // location; 400 for anything else.
    HttpAnswer AnswerControl(const std::string& body);
    // The country the IP location answers ("US" until set); false, and
    // unchanged, for anything but two letters.
    bool SetCountry(const std::string& country);

    // The accounts and their lists, as read.
    struct Store;

private:
    HttpAnswer AnswerUser(const HttpRequest& request, const std::string& path, const std::string& query);
    HttpAnswer AnswerFriends(const HttpRequest& request, const std::string& path, const std::string& query);
    HttpAnswer AnswerAvatars(const HttpRequest& request, const std::string& path);

    std::string m_Folder;
    std::mutex m_Lock;
    std::unique_ptr<Store> m_Store;
    IdentityAnswer m_Answer = IdentityAnswer::Ok;
    std::string m_Country = "US";
};

// The line with the value of every password in it ("password=...",
// "newPassword=..." and their JSON forms) masked, for logs of requests.
std::string MaskIdentitySecrets(const std::string& line);

} // namespace zt
