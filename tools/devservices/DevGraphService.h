// The dev services' social network under "/graph": one account read from
// "facebook/account.json" of the answers folder (the user, its granted
// permissions, friends, received app requests and the next photo id), its
// Graph routes ("me", "me/permissions", "me/apprequests", "me/friends",
// "me/photos", DELETE of an object, the "batch" form, the token extension
// "oauth/extend_token") and its dialogs
// ("dialog/oauth" and the others), each answered as JSON. The account's
// changes (requests deleted, permissions granted, photos) stay in memory.
// The next authorisation's or dialog's outcome is switchable. Safe to call
// from several connection threads.
#pragma once

#include "HttpService.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zt {

// What the player does in the next authorisation or dialog: accepts,
// cancels, meets an error, or comes back to the game without answering.
enum class GraphOutcome { Allow, Cancel, Fail, NoAnswer };
// "allow", "cancel", "fail", "none"; false for anything else.
bool ParseGraphOutcome(const std::string& text, GraphOutcome& outcome);

class DevGraphService {
public:
    static constexpr const char* kPrefix = "/graph";
    // A photo upload may carry this much (form-encoded); every other request
    // keeps the server's small limit.
    static constexpr size_t kMaxPhotoRequestBytes = 24u * 1024u * 1024u;

    // Reads the account; without a readable one every route answers 503.
    explicit DevGraphService(const std::string& answersFolder);
    ~DevGraphService();
    DevGraphService(const DevGraphService&) = delete;
    DevGraphService& operator=(const DevGraphService&) = delete;

    // False, and no account, when the text is not an account object.
    bool LoadAccount(const std::string& json);

    // Whether the request is for these routes ("/graph" and below).
    static bool IsGraphRequest(const HttpRequest& request);
    HttpAnswer Answer(const HttpRequest& request);
    // "authorise=OUTCOME" and/or "dialog=OUTCOME" for the next of each;
    // 400 for anything else, which changes nothing.
    HttpAnswer AnswerControl(const std::string& body);
    // The body limit of a request, read before its body.
    static size_t BodyLimit(const HttpRequest& head);

    // What the account holds now, for tests: its app requests and photos.
    size_t GetAppRequestCount();
    size_t GetPhotoCount();

private:
    struct Account;
    struct Call;

    HttpAnswer AnswerGraph(const std::string& method, const std::string& path, const Call& call);
    HttpAnswer AnswerBatch(const Call& call);
    HttpAnswer AnswerOAuth(const Call& call);
    HttpAnswer AnswerDialog(const std::string& name);
    GraphOutcome TakeOutcome(std::optional<GraphOutcome>& next);

    std::mutex m_Lock;
    std::unique_ptr<Account> m_Account;
    std::optional<GraphOutcome> m_NextAuthorise;
    std::optional<GraphOutcome> m_NextDialog;
};

} // namespace zt
