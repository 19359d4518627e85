// What the dev services answer: the back-end's time, the lobby's users and
// tokens under "/rux/users", cloud saves put, read and asked about under
// "/storage/" (kept in memory with their metadata headers), the cloud save
// service's bulk requests on "/QTL_Sync.php", files of the answers folder
// under "/assets/", the platform SDK's services (direction pointing back at
// these services, switches, sell-id status, device and user ids, token,
// messages by language) from the answers folder's "sdk/", the identity
// services' users, friends and avatars from its "identity/", the games
// catalogue, owned games and feed stories beside them, the social
// network's Graph routes and dialogs under "/graph", the ad network's
// earned balance on "/ads/balance", the contacts feed of one mail account
// under "/contacts/" ("contacts/feed.xml", HTTP basic credentials of
// "contacts/account.txt", 401 for others), the more-games service's guest
// login and panel page, and 404 for
// everything else. The time, the back-end routes and the SDK's services have
// switchable failure variants. Safe to call from several connection threads.
#pragma once

#include "DevGamesFeedsService.h"
#include "DevGraphService.h"
#include "DevIdentityService.h"
#include "DevNimboxService.h"
#include "HttpService.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

namespace zt {

enum class TimeAnswer {
    Ok,
    // A 200 answer without a number in it.
    NoNumber,
    Status500,
    // The connection closes without an answer.
    Close,
};

// "ok", "no-number", "status-500", "close"; false for anything else.
bool ParseTimeAnswer(const std::string& text, TimeAnswer& answer);

// How the back-end routes (the lobby, the cloud save service, the storage)
// answer, so that each failure of the client can be reached.
enum class BackendAnswer {
    Ok,
    // The next "/rux" request that carries a session key is answered with
    // an "error" element of code 401; then Ok again.
    Unauthorized401Once,
    // The lobby, the cloud save service and the storage answer 500.
    Status500,
    // They hang up without an answer.
    Close,
    // The cloud save service's answer fails its checksum.
    WrongChecksum,
    // The cloud save service's answer has bulk status 1 and nothing else.
    BulkStatus1,
    // The storage answers 403.
    Status403,
};

// "ok", "401-once", "status-500", "close", "wrong-checksum",
// "bulk-status-1", "status-403"; false for anything else.
bool ParseBackendAnswer(const std::string& text, BackendAnswer& answer);

// How the SDK's services answer: their files, one of the failure result
// codes (-5 a generic failure, -70002 the director unavailable, -10001 a
// call's own error), a 404, or a connection closed without an answer.
enum class SdkAnswer { Ok, Generic, DirectorUnavailable, CallError, Status404, Close };
// "ok", "-5", "-70002", "-10001", "404", "close"; false for anything else.
bool ParseSdkAnswer(const std::string& text, SdkAnswer& answer);

// How the more-games service answers the guest login: 200, 500, or a
// connection closed without an answer.
enum class LoginAnswer { Ok, Status500, Close };
// "ok", "status-500", "close"; false for anything else.
bool ParseLoginAnswer(const std::string& text, LoginAnswer& answer);

// How the more-games service answers its panel page: the page, a page that
// reports "HTTP ERROR", a status 500, or (offline) the page and the
// service's images under "/assets/moregames/" closed without an answer.
enum class PanelPageAnswer { Ok, HttpError, Fail, Offline };
// "ok", "http-error", "fail", "offline"; false for anything else.
bool ParsePanelPageAnswer(const std::string& text, PanelPageAnswer& answer);

class DevServicesRouter {
public:
    static constexpr size_t kMaxAssetPathBytes = 200;

    explicit DevServicesRouter(std::string answersFolder);

    void SetTimeAnswer(TimeAnswer answer, int64_t offsetMilliseconds);
    void SetBackendAnswer(BackendAnswer answer);
    void SetPanelPageAnswer(PanelPageAnswer answer);
    // The country of the IP location ("XX"); false for anything else.
    bool SetIpCountry(const std::string& country) { return m_Identity.SetCountry(country); }
    BackendAnswer GetBackendAnswer();
    HttpAnswer Route(const HttpRequest& request);
    // The folder of the local store's "products.json" and packs, which the
    // product service answers from: the published one beside the answers
    // folder unless set.
    void SetStoreFolder(std::string folder);
    // The largest body a request may carry: the photo upload's is larger.
    static size_t BodyLimit(const HttpRequest& head) { return DevGraphService::BodyLimit(head); }
    DevGraphService& GetGraph() { return m_Graph; }
    // Whether PATH of "/assets/PATH" may name a file: 1 to 200 characters of
    // [A-Za-z0-9_./-], no "..", no empty segment.
    static bool IsAssetPathAllowed(const std::string& path);

private:
    HttpAnswer AnswerTime();
    HttpAnswer AnswerControl(const std::string& body);
    // "answer=VARIANT" of ParseBackendAnswer.
    HttpAnswer AnswerBackendControl(const std::string& body);
    // The failure variant's answer for a back-end route, if it has one.
    bool AnswerBackendVariant(const HttpRequest& request, HttpAnswer& answer);
    HttpAnswer AnswerAsset(const std::string& path);
    // GET "/contacts/default/thin": the feed, for the account's credentials.
    HttpAnswer AnswerContacts(const HttpRequest& request);
    static constexpr std::string_view kContactsPrefix = "/contacts/";
    // The lobby: a lookup by login finds a user made by a creation; a
    // token is given to a known user.
    HttpAnswer AnswerUserLookup(const std::string& query);
    HttpAnswer AnswerUserCreation(const HttpRequest& request);
    HttpAnswer AnswerToken(const std::string& userId);
    HttpAnswer AnswerStorage(const HttpRequest& request, const std::string& name);

    // The game back-end's answers to the SDK's social requests (lists of
    // users, leaderboards, friends' stats, achievements, a token with an
    // expiry, the stream-post template) and the IP location, each from its
    // file of the SDK's answers; null for any other request.
    std::optional<HttpAnswer> AnswerSdkBackend(const HttpRequest& request);
    // Null when `request` is not one of the SDK's services.
    std::optional<HttpAnswer> AnswerSdk(const HttpRequest& request);
    // The product and purchase-record services of the SDK's store: the
    // catalogue (state 26) from the local store's products, its packs, the
    // categories (36), the purchased, revoked and confirmed lists (28, 31,
    // 32), the badge count (37) and the purchase records (30, 34), which the
    // purchased list then names.
    static bool IsStoreRequest(const HttpRequest& request);
    HttpAnswer AnswerStore(const HttpRequest& request);
    // "answer=-5" (or any value ParseSdkAnswer takes) for every later SDK
    // answer.
    HttpAnswer AnswerSdkControl(const std::string& body);
    // The more-games service: the guest login (POST
    // "/tarnix-rest/auth/login", answered as "/_control/moregames" set it
    // with "login=VARIANT") and the panel page
    // ("/tarnix-iphone-gameframe/moregames.jsp", the answers folder's
    // "moregames/moregames.html" pointing at these services, answered as
    // "page=VARIANT" set it), and its images while it is offline; null for
    // any other request.
    std::optional<HttpAnswer> AnswerMoreGames(const HttpRequest& request);
    // Keeps the events of a telemetry post; false when the body is not a
    // post of the tracking service's form.
    bool RecordTrackingPost(const std::string& body);
    // GET "/_control/tracking": every kept event's type and first value, in
    // the order they were posted.
    HttpAnswer AnswerTrackedEvents();
    // What the player has earned with the ad network and not yet been paid:
    // GET answers "balance=N"; POST "balance=N" sets it (0 to 2147483647);
    // POST "decrease=N" takes N off, never below 0, and answers what is left.
    HttpAnswer AnswerAdBalance(const HttpRequest& request);

    static constexpr std::string_view kTimePlaceholder = "{epochMilliseconds}";

    std::string m_AnswersFolder;
    std::string m_StoreFolder;
    // The sell ids recorded as bought (not restored), in order.
    std::vector<int64_t> m_RecordedSellIds;
    std::string m_TimeForm = "<Time><epochMilliseconds>{epochMilliseconds}</epochMilliseconds></Time>";
    std::mutex m_Lock;
    TimeAnswer m_TimeAnswer = TimeAnswer::Ok;
    SdkAnswer m_SdkAnswer = SdkAnswer::Ok;
    LoginAnswer m_LoginAnswer = LoginAnswer::Ok;
    PanelPageAnswer m_PanelPageAnswer = PanelPageAnswer::Ok;
    int32_t m_AdBalance = 0;
    int64_t m_OffsetMilliseconds = 0;
    BackendAnswer m_BackendAnswer = BackendAnswer::Ok;
    // Users by "application\napplicationUserId".
    std::map<std::string, int64_t> m_Users;
    int64_t m_NextUser = 1;
    struct StoredSave {
        std::string m_Bytes;
        // The "x-amz-meta-" header lines it was put with.
        std::string m_Metadata;
    };
    std::map<std::string, StoredSave> m_Storage;
    DevNimboxService m_Nimbox;
    DevGraphService m_Graph;
    DevIdentityService m_Identity;
    DevGamesFeedsService m_GamesFeeds;
    struct TrackedEvent {
        std::string m_Type;
        std::string m_Value1;
    };
    // Bounded: a long run posts for as long as it lasts.
    static constexpr size_t kMaxTrackedEvents = 100000;
    std::vector<TrackedEvent> m_TrackedEvents;
};

} // namespace zt
