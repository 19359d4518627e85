/*
 * Turns calls about accounts, friends, invites, avatars and privacy into requests, and passes the
 * answers to one event callback. A public method packs its arguments into a dictionary and queues
 * it under a state number. PrepareRequest replaces that dictionary with a description of the
 * request, built from the table row for the state: server, path, version, headers and body. An
 * argument therefore has to be stored under the key its row reads, whether that is a path key, the
 * ready query under "params", or the whole dictionary as the body. Answers come back through
 * OnNetworkDone or OnNetworkError, while two of the methods refuse an empty token themselves and
 * report that to the callback without queuing anything.
 */
#include "zorb/social/VNMTX_KOTANModule.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/wire/RequestEngine.h"

#include <algorithm>
#include <cctype>

namespace zorb {

namespace {

// Every caller-given text in a query goes through the GET encoder, "@"
// kept, so that no value can add or end a parameter of its own; the
// services decode it.
std::string Get(const std::optional<std::string>& text)
{
    // A missing text becomes an empty one, so the parameter name still appears in the query with
    // nothing after the equals sign. Callers that want the parameter left out have to test for
    // that first, as Optional does.
    return text ? stringURLEncode(*text, "@") : std::string();
}

std::string Id(uint64_t id)
{
    // Gives decimal digits only, so the result can go into a query or a path without the encoder.
    return std::to_string(id);
}

Value TextList(const std::vector<std::string>& texts)
{
    // Keeps order and duplicates, and an empty input gives an empty array rather than no value.
    Value list = Value::MakeArray();
    for (const std::string& text : texts)
        list.Append(Value::MakeText(text));
    return list;
}

// Wraps a finished query under "params", the key PrepareRequest copies into the description.
// Nothing is encoded here, so the caller's texts must have gone through Get before they are
// joined.
Value Params(std::string query)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("params", std::move(query));
    return parameters;
}

// The two words used in the queries for discoverability and email visibility. The profile privacy
// request spells its values differently and does not use this.
const char* Visibility(bool everyone)
{
    return everyone ? "EVERYONE" : "NO_ONE";
}

// Selects the base address in ServerAddress. The path in a row is relative to it, so both must be
// changed together.
enum class Server { User, Friends, Avatars };
// Decides what PrepareRequest puts under "postdict". None leaves the key out, Parameters and Raw
// hand over the whole given dictionary, and Empty sets a dictionary with nothing in it, for a POST
// whose data is all in the path.
enum class Body { None, Parameters, Raw, Empty };

// One row of the request table. Placeholders "%@" in the path take the
// named parameters in order.
struct RequestRow {
    // The module state this row describes, and the key RowOf searches for. It is also the index of
    // the state's name in kStateNames.
    int state;
    const char* method;
    Server server;
    const char* path;
    // Names of the given parameters that fill the placeholders, first to first. There must be as
    // many as there are placeholders, because a placeholder without a key stays in the path as it
    // is written.
    std::vector<const char*> pathKeys;
    // In this table the POST rows carry "1.0.2", and the GET and PUT rows "1.0.0".
    const char* version;
    // Makes PrepareRequest add an empty "initParams" text. Leaving the key out and setting it to
    // empty are two different things here, so the flag is not a default.
    bool noInitParams;
    // Adds the JSON content type header. It does not choose the body, which the last field does.
    bool json;
    // Sends the "authToken" parameter as a header. Rows without this whose service needs a token
    // get it inside the query, put there by the public method.
    bool token;
    Body body;
};

const std::vector<RequestRow>& RequestTable()
{
    // Built at the first call and kept for the rest of the run, so pointers into it from RowOf
    // stay valid. The rows are found by their number and not by position, so gaps are allowed:
    // states 7, 13, 14, 16 and 19 have a name but no row, and PrepareRequest gives them its plain
    // fallback description.
    static const std::vector<RequestRow> s_Rows = {
        {0, "GET", Server::User, "/user/api/core/isEmailRegistered", {}, "1.0.0", false, false, false, Body::None},
        {1, "GET", Server::User, "/user/api/iphone/authenticateUser", {}, "1.0.0", false, false, false, Body::None},
        {2, "POST", Server::User, "/user/api/core/setUserName", {}, "1.0.2", false, true, false, Body::Parameters},
        {3, "GET", Server::User, "/user/api/core/getAuthToken", {}, "1.0.0", false, false, false, Body::None},
        {4, "GET", Server::User, "/user/api/core/getAuthToken", {}, "1.0.0", false, false, false, Body::None},
        {5, "POST", Server::User, "/user/api/core/getRegisteredUsersByEmail", {}, "1.0.2", false, true, false,
         Body::Parameters},
        {6, "GET", Server::User, "/user/api/core/isUsernameAvailableWithProfanity", {}, "1.0.0", false, false, false,
         Body::None},
        {8, "POST", Server::User, "/user/api/core/getUserInfo", {}, "1.0.2", false, true, false, Body::Parameters},
        {9, "GET", Server::User, "/user/api/core/searchUserByEmailOrUsername", {}, "1.0.0", false, false, false,
         Body::None},
        {10, "GET", Server::User, "/user/api/core/forgotPassword", {}, "1.0.0", false, false, false, Body::None},
        {11, "GET", Server::User, "/user/api/core/suggestUserName", {}, "1.0.0", false, false, false, Body::None},
        {12, "GET", Server::User, "/user/api/core/getUserOptinStatus", {}, "1.0.0", false, false, false, Body::None},
        {15, "GET", Server::User, "/user/api/core/getDocument", {}, "1.0.0", false, false, false, Body::None},
        {17, "POST", Server::User, "/user/api/core/registerUser", {}, "1.0.2", false, true, false, Body::Parameters},
        {18, "POST", Server::User, "/user/api/core/mapFacebookUser", {}, "1.0.2", false, false, true,
         Body::Parameters},
        {20, "PUT", Server::User, "/user/api/core/changeUserOptinStatus", {}, "1.0.0", false, false, false,
         Body::None},
        {21, "PUT", Server::User, "/user/api/core/changeUserName", {}, "1.0.0", false, false, false, Body::None},
        {22, "PUT", Server::User, "/user/api/core/changeUserPassword", {}, "1.0.0", false, false, false, Body::None},
        {23, "GET", Server::Friends, "/friends/deleteFriend", {}, "1.0.0", true, false, true, Body::None},
        {24, "GET", Server::Friends, "/friends/inviteFriend", {}, "1.0.0", true, false, true, Body::None},
        {25, "GET", Server::Friends, "/friends/confirmInvitation", {}, "1.0.0", true, false, true, Body::None},
        {26, "GET", Server::Friends, "/friends/rejectInvitation", {}, "1.0.0", true, false, true, Body::None},
        {27, "GET", Server::Friends, "/friends/retrieveInvitation", {}, "1.0.0", true, false, true, Body::None},
        {28, "GET", Server::Friends, "/friends/user/%@/pendingfriends", {"nodusId"}, "1.0.0", true, false, true,
         Body::None},
        {29, "GET", Server::Friends, "/friends/user/%@/friendscount", {"nodusId"}, "1.0.0", true, false, true,
         Body::None},
        {30, "GET", Server::Friends, "/friends/blockUser", {}, "1.0.0", true, false, true, Body::None},
        {31, "GET", Server::Friends, "/friends/unblockUser", {}, "1.0.0", true, false, true, Body::None},
        {32, "GET", Server::Friends, "/friends/user/%@/blockedfriendIds", {"nodusId"}, "1.0.0", true, false, true,
         Body::None},
        {33, "POST", Server::User, "/user/api/core/searchUserByFacebookIds", {}, "1.0.2", false, true, false,
         Body::Parameters},
        {34, "GET", Server::User, "/user/api/core/getFacebookOptinStatus", {}, "1.0.0", false, false, false,
         Body::None},
        {35, "PUT", Server::User, "/user/api/core/changeFacebookOptinStatus", {}, "1.0.0", false, false, false,
         Body::None},
        {36, "GET", Server::Avatars, "/avatar/galleries/frontend", {}, "1.0.0", true, false, true, Body::None},
        {37, "GET", Server::Avatars, "/avatar/gallery/%@/avatars", {"galleryId"}, "1.0.0", true, false, true,
         Body::None},
        {38, "GET", Server::Avatars, "/avatar/user/%@/avatars", {"userIds"}, "1.0.0", true, false, true, Body::None},
        {39, "POST", Server::Avatars, "/avatar/%@/user/%@", {"avatarId", "nodusId"}, "1.0.2", false, false, true,
         Body::Empty},
        {40, "GET", Server::User, "/user/api/core/getEmailOptinStatus", {}, "1.0.0", false, false, false, Body::None},
        {41, "PUT", Server::User, "/user/api/core/changeEmailOptinStatus", {}, "1.0.0", false, false, false,
         Body::None},
        {42, "PUT", Server::User, "/user/api/core/changeEmailOptinStatus", {}, "1.0.0", false, false, false,
         Body::None},
        {43, "POST", Server::User, "/user/api/core/searchUserByEmails", {}, "1.0.2", false, true, false,
         Body::Parameters},
        {44, "POST", Server::User, "/user/api/core/reportUser", {}, "1.0.2", false, false, true, Body::Parameters},
        {45, "GET", Server::Friends, "/friends/user/%@/visibility/friend/%@", {"nodusId", "friendNodusId"}, "1.0.0",
         true, false, true, Body::None},
        {46, "GET", Server::Friends, "/friends/user/%@/visibility", {"nodusId"}, "1.0.0", true, false, true,
         Body::None},
        {47, "POST", Server::Friends, "/friends/user/%@/visibility", {"nodusId"}, "1.0.2", true, false, true,
         Body::Raw},
        {48, "GET", Server::User, "/user/api/core/getAvailableUsername", {}, "1.0.0", false, false, false, Body::None},
        {49, "GET", Server::Friends, "/friends/user/%@/globalgroup/friendIds", {"nodusId"}, "1.0.0", true, false,
         true, Body::None},
        {50, "GET", Server::Friends, "/friends/user/%@/mutedStateWith/%@", {"nodusId", "otherNodusId"}, "1.0.0",
         true, false, true, Body::None},
        {51, "GET", Server::Friends, "/friends/getFriendsList?nodusId=%@", {"nodusId"}, "1.0.0", true, false, true,
         Body::None},
    };
    return s_Rows;
}

// Searches the table from the start, which is short enough for one search per request. Returns
// null for a state without a row, and the caller has to handle that.
const RequestRow* RowOf(int state)
{
    for (const RequestRow& row : RequestTable())
        if (row.state == state)
            return &row;
    return nullptr;
}

std::string ServerAddress(Server server)
{
    switch (server) {
    case Server::Friends:
        return GetFriendsServerAddress();
    case Server::Avatars:
        return GetAvatarsServerAddress();
    // Leaves the switch for the return below, so a value outside the enumeration also gets the
    // user server instead of running off the end of the function.
    case Server::User:
        break;
    }
    return MTX_GetUserServerAddress();
}

// The path with its ids. An id is the caller's text: it is escaped like a
// query value (";" kept, as it joins the ids of one request), so that it
// names one path piece and nothing beside it.
std::string FillPath(const RequestRow& row, const Value& parameters)
{
    // Copies the path character by character and replaces each placeholder with the next key's
    // value. With "/avatar/user/%@/avatars" and "11;12" under "userIds" the result is
    // "/avatar/user/11;12/avatars".
    std::string path;
    size_t key = 0;
    for (const char* at = row.path; *at; ++at) {
        // The second character can be read even at the last position, because the text ends with a
        // zero. Once the keys are used up, a further placeholder is copied like ordinary text.
        if (at[0] == '%' && at[1] == '@' && key < row.pathKeys.size()) {
            // The key index moves on with each replacement, so two placeholders in one path never
            // take the same key.
            path += stringURLEncode(CheckNullString(parameters.Find(row.pathKeys[key++])), ";@");
            // Steps over the first character of the placeholder, and the loop's own step then
            // passes the second.
            ++at;
            continue;
        }
        path += *at;
    }
    return path;
}

// Indexed by the state number, from 0 to 51. The order is therefore fixed: a name taken out or put
// in the middle would shift all names after it, and that is why states without a table row keep
// their place.
const char* const kStateNames[] = {
    "MTX_STATE_IS_EMAIL_REGISTERED",
    "MTX_STATE_AUTHENTICATE_KOTAN_USER",
    "MTX_STATE_AUTHENTICATE_NODUS_ONLY_USER",
    "MTX_STATE_GET_AUTH_TOKEN",
    "MTX_STATE_RENEW_AUTH_TOKEN",
    "MTX_STATE_GET_REGISTERED_USERS_BY_EMAIL",
    "MTX_STATE_IS_USERNAME_AVAILABLE",
    "MTX_STATE_CHECK_AGE",
    "MTX_STATE_GET_USER_INFO",
    "MTX_STATE_SEARCH_USER",
    "MTX_STATE_FORGOT_PASSWORD",
    "MTX_STATE_SUGGEST_USERNAME",
    "MTX_STATE_GET_USER_OPTIN_STATUS",
    "MTX_STATE_GET_IDENTITIES_BY_UID",
    "MTX_STATE_GET_IDENTITY_BY_UID",
    "MTX_STATE_GET_DOCUMENT",
    "MTX_STATE_GET_AVAILABLE_PROFILE_PICTURES",
    "MTX_STATE_REGISTER_KOTAN_USER",
    "MTX_STATE_MAP_FACEBOOK_USER",
    "MTX_STATE_MAP_GAMECENTER_USER",
    "MTX_STATE_CHANGE_USER_OPTIN_STATUS",
    "MTX_STATE_CHANGE_USERNAME",
    "MTX_STATE_CHANGE_PASSWORD",
    "MTX_STATE_DELETE_FRIEND",
    "MTX_STATE_INVITE_KOTAN_FRIEND",
    "MTX_STATE_ACCEPT_INVITE",
    "MTX_STATE_DECLINE_INVITE",
    "MTX_STATE_GET_RECEIVED_INVITES",
    "MTX_STATE_GET_SENT_INVITES",
    "MTX_STATE_GET_TOTAL_FRIENDS_COUNT",
    "MTX_STATE_BLOCK_USER",
    "MTX_STATE_UNBLOCK_USER",
    "MTX_STATE_GET_BLOCKED_USER_IDS",
    "MTX_STATE_GET_REGISTERED_USERS_BY_FACEBOOKID",
    "MTX_STATE_GET_DISCOVERABLE_BY_FACEBOOK_STATUS",
    "MTX_STATE_CHANGE_DISCOVERABLE_BY_FACEBOOK_STATUS",
    "MTX_STATE_GET_FRONTEND_GALLERIES",
    "MTX_STATE_GET_AVATARS_BY_GALLERY_ID",
    "MTX_STATE_GET_AVATARS_BY_USER_IDS",
    "MTX_STATE_SET_USER_AVATAR",
    "MTX_STATE_GET_EMAIL_OPTIN_STATUS",
    "MTX_STATE_CHANGE_DISCOVERABLE_BY_EMAIL",
    "MTX_STATE_CHANGE_EMAIL_VISIBILITY",
    "MTX_STATE_SEARCH_USERS_BY_EMAIL",
    "MTX_STATE_REPORT_USER",
    "MTX_STATE_CHECK_PROFILE_VISIBILITY",
    "MTX_STATE_GET_PROFILE_PRIVACY",
    "MTX_STATE_SET_PROFILE_PRIVACY",
    "MTX_STATE_GET_AVAILABLE_USERNAME",
    "MTX_STATE_GET_KOTAN_FRIEND_IDS_PRIVATE",
    "MTX_STATE_GET_BLOCKED_STATUS",
    "MTX_STATE_GET_KOTAN_FRIEND_LIST_WITH_VELORA_INFO",
};

} // namespace

// Replaces the queued parameters with the description of the request. The order matters inside:
// token, headers, path and query are read from the given dictionary first, and only then may it be
// moved into the body. A state without a row leaves early with a plain GET description.
void VNMTX_KOTANModule::PrepareRequest(int moduleState, Value& parameters)
{
    // The given parameters are read here and replaced at every exit, so they
    // move rather than copy: a request is described many times a session.
    Value given = std::move(parameters);
    Value description = Value::MakeDictionary();
    Value headers = Value::MakeDictionary();
    // Stays empty when no token was given. A row that asks for the header then sends it with an
    // empty value.
    std::string token;
    if (const Value* authToken = given.Find("authToken")) {
        token = CheckNullString(authToken);
        // Removes the marker wherever it occurs, 11 being its length, so "/authtoken/abc" becomes
        // "abc". The search starts over after each removal, because cutting one marker out can
        // join the text around it into another; each pass shortens the text, so the loop ends.
        // Only this copy changes: a token inside the query or the body goes out as it was given.
        for (size_t at; (at = token.find("/authtoken/")) != std::string::npos;)
            token.erase(at, 11);
    }
    const RequestRow* row = RowOf(moduleState);
    // The fallback for an unknown state: a GET to the user server with an empty call and no body.
    // The caller still gets a complete description with headers, and a query if one was given.
    if (!row) {
        description.SetText("requestType", "GET");
        description.SetText("server", MTX_GetUserServerAddress());
        description.SetText("apiCall", "");
        description.SetText("apiVersion", "1.0.0");
        description.Set("requestHeaders", std::move(headers));
        if (const Value* query = given.Find("params"))
            description.Set("params", *query);
        parameters = std::move(description);
        return;
    }
    if (row->json)
        headers.SetText("Content-Type", "application/json");
    if (row->token)
        headers.SetText("AuthToken", token);
    // Only an invite carries this header. InviteFriend stores the source just when it has text, so
    // finding the key is enough of a test.
    if (moduleState == MTX_STATE_INVITE_KOTAN_FRIEND)
        if (const Value* source = given.Find("source"))
            headers.SetText("source", CheckNullString(source));
    // The locale travels as a header, not in the query. An empty one is left out.
    if (moduleState == MTX_STATE_GET_FRONTEND_GALLERIES) {
        const std::string locale = given.TextOf("locale");
        if (!locale.empty())
            headers.SetText("locale", locale);
    }
    description.SetText("requestType", row->method);
    description.SetText("server", ServerAddress(row->server));
    // Has to happen before the switch below, which moves the given parameters away and would leave
    // no ids for the path.
    description.SetText("apiCall", FillPath(*row, given));
    description.SetText("apiVersion", row->version);
    // The headers are moved here, so a new header has to be added above this line to reach the
    // request.
    description.Set("requestHeaders", std::move(headers));
    if (row->noInitParams)
        description.SetText("initParams", "");
    // Copied, not moved, since the dictionary it sits in may still become the body.
    if (const Value* query = given.Find("params"))
        description.Set("params", *query);
    // The body is the last use of the given parameters. With Parameters and Raw the whole
    // dictionary goes in, including entries already used for the path or a header, such as
    // "nodusId" and "authToken".
    switch (row->body) {
    case Body::Parameters:
    case Body::Raw:
        // The raw text travels under "BYPASS_POST_DATA", which the core sends
        // as it stands.
        description.Set("postdict", std::move(given));
        break;
    case Body::Empty:
        // Setting the user's avatar has both ids in its path, so the body has nothing to carry,
        // yet the key is still set.
        description.Set("postdict", Value::MakeDictionary());
        break;
    case Body::None:
        break;
    }
    // Until here the caller's dictionary is in its moved-from state, so it must be filled on this
    // path as on the early one.
    parameters = std::move(description);
}

// Hands the answer to ReadAnswer, which turns state and answer into an event number and a result,
// and reports these under the request's id. With no callback set, the answer is dropped unread.
void VNMTX_KOTANModule::OnNetworkDone(int moduleState, int requestId, const Value& answer)
{
    if (!m_EventCallback)
        return;
    Answer read = ReadAnswer(moduleState, answer);
    m_EventCallback(read.event, requestId, read.result, false);
}

void VNMTX_KOTANModule::OnNetworkError(int /*moduleState*/, int requestId, const Value& answer)
{
    // All failed requests share event 111, whatever their state, and the answer is passed on as it
    // came. The listener has to use the request id to tell which call failed.
    if (m_EventCallback)
        m_EventCallback(111, requestId, answer, false);
}

std::string VNMTX_KOTANModule::GetStateName(int moduleState) const
{
    // Checks both ends before indexing. State 52 is the first one past the table and gives the
    // text with its number, so a log line stays useful for a state nobody named.
    if (moduleState >= 0 && moduleState < int(std::size(kStateNames)))
        return kStateNames[moduleState];
    return "UNKNOWN KOTAN MODULE STATE, " + std::to_string(moduleState);
}

// The single way into the core's queue for the methods below. They return its result unchanged,
// and that number lets the caller match a later event to the call.
int VNMTX_KOTANModule::Queue(int moduleState, const Value& parameters)
{
    return MTX_AddModuleState(m_ModuleId, moduleState, parameters, -1);
}

// Signs in with a stored token. Without a token nothing is sent: the callback, if set, gets event
// 168 with request id 0 before this method returns, so a listener must be ready for it while the
// call is still running. The return value is then 0, with or without a callback.
int VNMTX_KOTANModule::AuthenticateKotanUser(const std::string& uid, const std::optional<std::string>& encryptedToken)
{
    if (!encryptedToken || encryptedToken->empty()) {
        if (m_EventCallback) {
            Value refusal = Value::MakeDictionary();
            // The refusal has the form of a result, with a code and "authenticated" at 0, so the
            // listener needs no separate case for it. The last argument is true here, while the
            // reports of network answers pass false.
            refusal.SetNumber("resultCode", -1009);
            refusal.SetNumber("authenticated", 0);
            m_EventCallback(168, 0, refusal, true);
        }
        return 0;
    }
    // Queues the same state as the overload with email and password; the two differ only in the
    // query. The token is encoded like any text, so characters with a meaning in a query reach the
    // service intact.
    return Queue(MTX_STATE_AUTHENTICATE_KOTAN_USER,
                 Params("uid=" + Get(uid) + "&encryptedToken=" + Get(encryptedToken) +
                        "&vndeviceid=" + Get(CoreController::Get().GetDeviceId())));
}

// The email and password are not checked here. Empty ones are sent as empty parameters, and the
// service decides.
int VNMTX_KOTANModule::AuthenticateKotanUser(const std::string& uid, const std::string& email,
                                             const std::string& password)
{
    return Queue(MTX_STATE_AUTHENTICATE_KOTAN_USER,
                 Params("uid=" + Get(uid) + "&email=" + Get(email) + "&password=" + Get(password) +
                        "&vndeviceid=" + Get(CoreController::Get().GetDeviceId())));
}

// The values go into a JSON body rather than a query, so they are stored as given, without the
// encoder. A missing value becomes empty text, which means the service finds all four keys in each
// request.
int VNMTX_KOTANModule::AuthenticateNodusOnlyUser(const std::optional<std::string>& uid,
                                                 const std::optional<std::string>& email,
                                                 const std::optional<std::string>& password,
                                                 const std::optional<std::string>& userName)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("uid", uid.value_or(""));
    parameters.SetText("email", email.value_or(""));
    parameters.SetText("password", password.value_or(""));
    parameters.SetText("userName", userName.value_or(""));
    return Queue(MTX_STATE_AUTHENTICATE_NODUS_ONLY_USER, parameters);
}

// Refuses a missing token in the same way as the token sign-in, but as event 271 with code -1 and
// with the last argument false. The callback again runs before the method returns 0.
int VNMTX_KOTANModule::GetAuthToken(const std::string& uid, const std::optional<std::string>& encryptedToken)
{
    if (!encryptedToken || encryptedToken->empty()) {
        if (m_EventCallback) {
            Value refusal = Value::MakeDictionary();
            refusal.SetNumber("resultCode", -1);
            m_EventCallback(271, 0, refusal, false);
        }
        return 0;
    }
    return Queue(MTX_STATE_GET_AUTH_TOKEN, Params("uid=" + Get(uid) + "&encryptedToken=" + Get(encryptedToken)));
}

// Sends the addresses exactly as given, in one list. SearchUsersByEmail uses another state and
// lowers the case first.
int VNMTX_KOTANModule::GetRegisteredUsersByEmail(const std::vector<std::string>& emails)
{
    Value parameters = Value::MakeDictionary();
    parameters.Set("emails", TextList(emails));
    return Queue(MTX_STATE_GET_REGISTERED_USERS_BY_EMAIL, parameters);
}

// Both texts are encoded before they are joined, so a user name such as "a&b" is checked as a
// whole and does not start a parameter "b".
int VNMTX_KOTANModule::IsUsernameAvailable(const std::string& userName, const std::string& nameSpace)
{
    return Queue(MTX_STATE_IS_USERNAME_AVAILABLE, Params("userName=" + Get(userName) + "&namespace=" + Get(nameSpace)));
}

// Users can be asked for by either kind of id or by both in one request. An empty list is left out
// instead of being sent as an empty array; if both are empty, the request is still queued with an
// empty body.
int VNMTX_KOTANModule::GetUserInfo(const std::vector<std::string>& nodusIds, const std::vector<std::string>& uids)
{
    Value parameters = Value::MakeDictionary();
    if (!nodusIds.empty())
        parameters.Set("nodusIds", TextList(nodusIds));
    if (!uids.empty())
        parameters.Set("uids", TextList(uids));
    return Queue(MTX_STATE_GET_USER_INFO, parameters);
}

// Pages count from 1. A page of 0 or below is raised to 1, while 1 and above are sent unchanged.
int VNMTX_KOTANModule::SearchUser(const std::string& text, int pageNumber)
{
    return Queue(MTX_STATE_SEARCH_USER,
                 Params("searchString=" + Get(text) + "&pageNumber=" + std::to_string(pageNumber <= 0 ? 1 : pageNumber)));
}

int VNMTX_KOTANModule::ForgotPassword(const std::string& email)
{
    // The encoder leaves "@" as it is, so the address stays readable in the query.
    return Queue(MTX_STATE_FORGOT_PASSWORD, Params("email=" + Get(email)));
}

// The service's name for the first parameter is "docType", unlike the argument's name.
int VNMTX_KOTANModule::GetDocument(const std::string& documentType, const std::string& language)
{
    return Queue(MTX_STATE_GET_DOCUMENT, Params("docType=" + Get(documentType) + "&language=" + Get(language)));
}

// The values travel as a JSON body. A missing uid is left out altogether, whereas the other
// missing texts are sent empty, so the service can tell "no uid" from an empty one. Several keys
// differ from the argument names, such as "dob", "tosVersion" and "thirdPartyOptin".
int VNMTX_KOTANModule::RegisterKotanUser(
    const std::optional<std::string>& uid, const std::optional<std::string>& email,
    const std::optional<std::string>& password, const std::optional<std::string>& birthDate,
    const std::optional<std::string>& country, const std::optional<std::string>& language,
    const std::optional<std::string>& termsVersion, const std::optional<std::string>& status, bool globalOptIn,
    bool partnerOptIn, const std::optional<std::string>& userName)
{
    Value parameters = Value::MakeDictionary();
    if (uid)
        parameters.SetText("uid", *uid);
    parameters.SetText("email", email.value_or(""));
    parameters.SetText("password", password.value_or(""));
    parameters.SetText("dob", birthDate.value_or(""));
    parameters.SetText("country", country.value_or(""));
    parameters.SetText("language", language.value_or(""));
    parameters.SetText("tosVersion", termsVersion.value_or(""));
    parameters.SetText("status", status.value_or(""));
    // The two consents are stored as booleans and not as text, so they are always present, and
    // false is sent explicitly.
    parameters.Set("globalOptin", Value::MakeBool(globalOptIn));
    parameters.Set("thirdPartyOptin", Value::MakeBool(partnerOptIn));
    parameters.SetText("userName", userName.value_or(""));
    return Queue(MTX_STATE_REGISTER_KOTAN_USER, parameters);
}

// The token goes out twice. The row asks for a header, for which PrepareRequest strips the marker,
// and the whole dictionary including the token as given becomes the body.
int VNMTX_KOTANModule::MapFacebookUser(const std::string& uid, const std::string& facebookId,
                                       const std::string& authToken)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("uid", uid);
    parameters.SetText("facebookId", facebookId);
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_MAP_FACEBOOK_USER, parameters);
}

int VNMTX_KOTANModule::ChangePassword(const std::string& uid, const std::string& newPassword,
                                      const std::string& authToken)
{
    // The row has no token header, so the token has to be part of the query here. It is sent as
    // given, since the marker is stripped only for the header.
    return Queue(MTX_STATE_CHANGE_PASSWORD,
                 Params("uid=" + Get(uid) + "&newPassword=" + Get(newPassword) + "&authToken=" + Get(authToken)));
}

namespace {

// Shared by the friend requests that name two users. Ids 11 and 12 give "nodusId=11&friendId=12",
// followed by the rest. The rest must be empty or begin with "&" and be encoded already, as the
// result of Optional is. The token is stored beside the query and not in it, because the rows of
// these states send it as a header.
Value TwoIds(uint64_t nodusId, uint64_t friendId, const std::string& authToken, std::string rest = {})
{
    Value parameters = Params("nodusId=" + Id(nodusId) + "&friendId=" + Id(friendId) + rest);
    parameters.SetText("authToken", authToken);
    return parameters;
}

// Builds one query piece with its leading "&", so pieces can simply be added one after another:
// "comment" with "hi" gives "&comment=hi". A missing and an empty value both give no piece at all.
// The name is not encoded and so has to be a plain literal.
std::string Optional(const char* name, const std::optional<std::string>& value)
{
    if (!value || value->empty())
        return {};
    return std::string("&") + name + "=" + Get(value);
}

} // namespace

// The acting user comes first and the friend second. Both are the same type, so the compiler does
// not notice if they are swapped.
int VNMTX_KOTANModule::DeleteFriend(uint64_t nodusId, uint64_t friendId, const std::string& authToken)
{
    return Queue(MTX_STATE_DELETE_FRIEND, TwoIds(nodusId, friendId, authToken));
}

// Comment and email template become part of the query, but the source is stored as a parameter of
// its own, because PrepareRequest sends it as a header for this state alone.
int VNMTX_KOTANModule::InviteFriend(uint64_t nodusId, uint64_t friendId, const std::optional<std::string>& comment,
                                    const std::optional<std::string>& emailTemplate,
                                    const std::optional<std::string>& source, const std::string& authToken)
{
    // With ids 11 and 12, the comment "hi" and no template, the query is
    // "nodusId=11&friendId=12&comment=hi".
    Value parameters =
        TwoIds(nodusId, friendId, authToken, Optional("comment", comment) + Optional("emailtemplate", emailTemplate));
    if (source && !source->empty())
        parameters.SetText("source", *source);
    return Queue(MTX_STATE_INVITE_KOTAN_FRIEND, parameters);
}

// The inviter is sent under the name "friendId", as in the other requests with two ids. The
// accepting user is the first id.
int VNMTX_KOTANModule::AcceptInvite(uint64_t nodusId, uint64_t inviterId,
                                    const std::optional<std::string>& emailTemplate, const std::string& authToken)
{
    return Queue(MTX_STATE_ACCEPT_INVITE, TwoIds(nodusId, inviterId, authToken, Optional("emailtemplate", emailTemplate)));
}

// Takes the same ids in the same order as accepting, but has no email template to add.
int VNMTX_KOTANModule::DeclineInvite(uint64_t nodusId, uint64_t inviterId, const std::string& authToken)
{
    return Queue(MTX_STATE_DECLINE_INVITE, TwoIds(nodusId, inviterId, authToken));
}

// This path has no placeholder, so the user's id goes into the query. The sent invites below need
// it as a separate parameter instead.
int VNMTX_KOTANModule::GetPendingReceivedInvites(uint64_t nodusId, const std::string& authToken)
{
    Value parameters = Params("nodusId=" + Id(nodusId));
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_GET_RECEIVED_INVITES, parameters);
}

int VNMTX_KOTANModule::GetPendingSentInvites(uint64_t nodusId, const std::string& authToken)
{
    // The query is set but empty, as the id belongs into the path. FillPath finds it under
    // "nodusId".
    Value parameters = Params("");
    // As decimal text: a number would round ids past 2^53.
    parameters.SetText("nodusId", Id(nodusId));
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_GET_SENT_INVITES, parameters);
}

// The user to block is sent as "friendId", although the two need not be friends for this method.
// Blocking and unblocking take identical parameters and differ only in state.
int VNMTX_KOTANModule::BlockUser(uint64_t nodusId, uint64_t otherId, const std::string& authToken)
{
    return Queue(MTX_STATE_BLOCK_USER, TwoIds(nodusId, otherId, authToken));
}

int VNMTX_KOTANModule::UnblockUser(uint64_t nodusId, uint64_t otherId, const std::string& authToken)
{
    return Queue(MTX_STATE_UNBLOCK_USER, TwoIds(nodusId, otherId, authToken));
}

// Sent as a JSON body, so the list can be long without growing the address of the request.
int VNMTX_KOTANModule::GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds)
{
    Value parameters = Value::MakeDictionary();
    parameters.Set("facebookIds", TextList(facebookIds));
    return Queue(MTX_STATE_GET_REGISTERED_USERS_BY_FACEBOOKID, parameters);
}

// The service calls this parameter "nodusUid" and not "nodusId", as the friend requests do.
// Reading the status takes no token.
int VNMTX_KOTANModule::GetDiscoverableByFacebookStatus(uint64_t nodusId)
{
    return Queue(MTX_STATE_GET_DISCOVERABLE_BY_FACEBOOK_STATUS, Params("nodusUid=" + Id(nodusId)));
}

// The row sends no token header, so the token ends the query. For id 11 and false the query starts
// with "nodusUid=11&discoverable=NO_ONE".
int VNMTX_KOTANModule::ChangeDiscoverableByFacebookStatus(uint64_t nodusId, bool discoverable,
                                                          const std::string& authToken)
{
    return Queue(MTX_STATE_CHANGE_DISCOVERABLE_BY_FACEBOOK_STATUS,
                 Params("nodusUid=" + Id(nodusId) + "&discoverable=" + Visibility(discoverable) +
                        "&authToken=" + Get(authToken)));
}

// The locale is kept out of the query, since PrepareRequest turns it into a header and leaves out
// an empty one. It is therefore not encoded either.
int VNMTX_KOTANModule::GetFrontEndGalleries(const std::string& locale, const std::string& authToken)
{
    Value parameters = Params("");
    parameters.SetText("authToken", authToken);
    parameters.SetText("locale", locale);
    return Queue(MTX_STATE_GET_FRONTEND_GALLERIES, parameters);
}

// A missing list of sizes means the three sizes 0, 1 and 2. A list that is present but empty means
// no size parameter at all, so the two are not the same to a caller.
int VNMTX_KOTANModule::GetAvatarsByGalleryId(int galleryId, const std::string& authToken,
                                             const std::optional<std::vector<int>>& sizes,
                                             const std::optional<std::string>& status)
{
    const std::vector<int> asked = sizes.value_or(std::vector<int>{0, 1, 2});
    std::string query;
    // The first size opens the parameter and the others follow after commas, so {1, 2} gives
    // "size=1,2". The commas are written directly and stay unencoded.
    for (size_t index = 0; index < asked.size(); ++index)
        query += (index == 0 ? "size=" : ",") + std::to_string(asked[index]);
    // The "&" is added only when sizes came before, because the status may also be the first
    // parameter. A present but empty status is still sent, unlike the values that go through
    // Optional.
    if (status)
        query += std::string(query.empty() ? "" : "&") + "status=" + Get(status);
    Value parameters = Params(query);
    // Stored as text for the path, where FillPath puts it between "/avatar/gallery/" and
    // "/avatars".
    parameters.SetText("galleryId", std::to_string(galleryId));
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_GET_AVATARS_BY_GALLERY_ID, parameters);
}

int VNMTX_KOTANModule::GetAvatarsByUserIds(const std::vector<std::string>& nodusIds, const std::string& authToken)
{
    // Joins the ids with ";" so that one request covers several users: "11" and "12" become
    // "11;12". The separator survives because FillPath keeps ";" when it escapes the path.
    std::string joined;
    for (const std::string& id : nodusIds)
        joined += (joined.empty() ? "" : ";") + id;
    // The sizes are fixed here and equal the default in GetAvatarsByGalleryId.
    Value parameters = Params("size=0,1,2");
    parameters.SetText("userIds", joined);
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_GET_AVATARS_BY_USER_IDS, parameters);
}

// Both ids end up in the path, the avatar first and the user second, and the body stays empty. The
// order comes from the table row and not from the order of the calls below.
int VNMTX_KOTANModule::SetUserAvatar(const std::string& nodusId, int avatarId, const std::string& authToken)
{
    Value parameters = Value::MakeDictionary();
    // A number is fine for this id, because an int fits exactly where a 64-bit id might be
    // rounded.
    parameters.SetNumber("avatarId", avatarId);
    parameters.SetText("nodusId", nodusId);
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_SET_USER_AVATAR, parameters);
}

int VNMTX_KOTANModule::GetEmailOptInStatus(uint64_t nodusId)
{
    return Queue(MTX_STATE_GET_EMAIL_OPTIN_STATUS, Params("nodusUid=" + Id(nodusId)));
}

// Shares its service path with ChangeEmailVisibility. The two requests are told apart by the
// parameter, "discoverable" here and "visible" there, so the names must not be merged.
int VNMTX_KOTANModule::ChangeDiscoverableByEmail(uint64_t nodusId, bool discoverable, const std::string& authToken)
{
    return Queue(MTX_STATE_CHANGE_DISCOVERABLE_BY_EMAIL,
                 Params("nodusUid=" + Id(nodusId) + "&discoverable=" + Visibility(discoverable) +
                        "&authToken=" + Get(authToken)));
}

// Only kRelationEveryone gives "EVERYONE". Any other relation is sent as "NO_ONE", so a finer
// setting is not passed on.
int VNMTX_KOTANModule::ChangeEmailVisibility(uint64_t nodusId, MTX_UserRelation relation, const std::string& authToken)
{
    return Queue(MTX_STATE_CHANGE_EMAIL_VISIBILITY,
                 Params("nodusUid=" + Id(nodusId) + "&visible=" + Visibility(relation == kRelationEveryone) +
                        "&authToken=" + Get(authToken)));
}

int VNMTX_KOTANModule::SearchUsersByEmail(const std::vector<std::string>& emails)
{
    // Works on a copy, since the caller's list is const and keeps its spelling.
    std::vector<std::string> lowered = emails;
    for (std::string& email : lowered)
        std::transform(email.begin(), email.end(), email.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
    Value parameters = Value::MakeDictionary();
    parameters.Set("emails", TextList(lowered));
    return Queue(MTX_STATE_SEARCH_USERS_BY_EMAIL, parameters);
}

// The country is left out when missing, while the other fields are always set. The row uses both
// the token header and the dictionary as body, so the token is sent in both places.
int VNMTX_KOTANModule::ReportUser(const std::string& nodusId, const std::string& targetNodusId,
                                  const std::optional<std::string>& country, const std::string& language,
                                  const std::string& message, const std::string& authToken)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("nodusId", nodusId);
    parameters.SetText("targetNodusId", targetNodusId);
    parameters.SetText("message", message);
    if (country)
        parameters.SetText("country", *country);
    parameters.SetText("language", language);
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_REPORT_USER, parameters);
}

// Both ids go into the path. For "11" and "12" it becomes "/friends/user/11/visibility/friend/12".
// No query is stored, so the description has no "params" key either.
int VNMTX_KOTANModule::CheckProfileVisibility(const std::string& nodusId, const std::string& friendNodusId,
                                              const std::string& authToken)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("nodusId", nodusId);
    parameters.SetText("friendNodusId", friendNodusId);
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_CHECK_PROFILE_VISIBILITY, parameters);
}

// Uses the same path as SetProfilePrivacy; the GET in one row and the POST in the other make the
// difference.
int VNMTX_KOTANModule::GetProfilePrivacy(const std::string& nodusId, const std::string& authToken)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("nodusId", nodusId);
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_GET_PROFILE_PRIVACY, parameters);
}

// The body is one bare word instead of a set of fields, stored under the key for raw text. As
// before, only kRelationEveryone opens the profile, and any other relation closes it.
int VNMTX_KOTANModule::SetProfilePrivacy(const std::string& nodusId, MTX_UserRelation relation,
                                         const std::string& authToken)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("nodusId", nodusId);
    // These spellings differ from the "EVERYONE" and "NO_ONE" of the query requests, so Visibility
    // cannot be used in their place.
    parameters.SetText("BYPASS_POST_DATA", relation == kRelationEveryone ? "Everyone" : "NoOne");
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_SET_PROFILE_PRIVACY, parameters);
}

int VNMTX_KOTANModule::GetAvailableUsername(const std::string& uid)
{
    // The id comes as text from the caller and so needs the encoder, unlike the numeric ids that
    // are sent under the same parameter name elsewhere.
    return Queue(MTX_STATE_GET_AVAILABLE_USERNAME, Params("nodusUid=" + Get(uid)));
}

// Works like the request for sent invites: an empty query, the id for the path and the token for
// the header.
int VNMTX_KOTANModule::GetFriendIdListPrivate(uint64_t nodusId, const std::string& authToken)
{
    Value parameters = Params("");
    // As decimal text: a number would round ids past 2^53.
    parameters.SetText("nodusId", Id(nodusId));
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_GET_KOTAN_FRIEND_IDS_PRIVATE, parameters);
}

// Asks how the first user stands to the second. The table row lists "nodusId" before
// "otherNodusId", which gives "/friends/user/11/mutedStateWith/12" for "11" and "12".
int VNMTX_KOTANModule::GetBlockedStatus(const std::string& nodusId, const std::string& otherNodusId,
                                        const std::string& authToken)
{
    Value parameters = Params("");
    parameters.SetText("authToken", authToken);
    parameters.SetText("nodusId", nodusId);
    parameters.SetText("otherNodusId", otherNodusId);
    return Queue(MTX_STATE_GET_BLOCKED_STATUS, parameters);
}

// The path of this row already contains its own query, ending in the placeholder for the id.
// FillPath puts the escaped id there, and the separate query stays empty so that the id is not
// sent twice.
int VNMTX_KOTANModule::GetFriendListWithVeloraInfo(const std::string& nodusId, const std::string& authToken)
{
    Value parameters = Params("");
    parameters.SetText("nodusId", nodusId);
    parameters.SetText("authToken", authToken);
    return Queue(MTX_STATE_GET_KOTAN_FRIEND_LIST_WITH_VELORA_INFO, parameters);
}

} // namespace zorb
