// The social network's client over HTTP. Parameters travel form-encoded (the
// query of a GET or DELETE, the body of a POST, the photo's bytes too); the
// access token travels in the "Authorization" header and never in an
// address, so that neither this client's log nor a server's shows it.
#include "platform/linux/facebook/LoopbackFacebookClient.h"

#include "facebook/BatchRequestBuilder.h"
#include "facebook/Facebook.h"
#include "facebook/FutureDelegate.h"
#include "facebook/URLParameters.h"

#include "netlibs/RuckusLibraries.h"

#include "qf/IPlatformDelegate.h"
#include "qf/LogBuffer.h"
#include "qf/MainThreadQueue.h"
#include "qf/Platform.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace qf {

namespace {

using ruckus::RuckusCurl;

// Carries login, token extension, Graph requests and dialogs as libcurl exchanges on one multi
// handle. Each operation builds an address and gives Start a completion; a repeating timer on the
// main thread's queue calls Pump, which drives the transfers and hands the outcome of each ended
// one to its completion, and that informs the session or delegate. When Start returns false the
// completion is not called, so the caller reports the failure itself. The token and its expiry are
// guarded by m_SessionLock, while the transfers, the multi handle and the timer have no lock of
// their own.
log::LogBuffer s_FacebookClientLog("facebook", nullptr, true, false);

// An answer may not grow past the largest Graph body the module reads.
constexpr size_t kMaxAnswerBytes = facebook::BatchRequestBuilder::kMaxBodyBytes;

// Wall-clock time, because expiry dates are kept as seconds since 1970.
double SecondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Works byte by byte, so a UTF-8 letter becomes several escapes: U+00E9 gives "%C3%A9". A space
// becomes "%20", not "+".
std::string FormEncoded(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        // A negative char would be outside what isalnum accepts and would index before the start
        // of kHex. As unsigned, 0xE9 gives the digits 14 and 9, "E9".
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

std::string FormOf(const facebook::Parameters& parameters)
{
    std::string form;
    for (const auto& [name, value] : parameters) {
        // After the first pair the form holds at least "=", so this is true for every later pair,
        // even when names and values are empty.
        if (!form.empty())
            form += '&';
        form += FormEncoded(name) + "=" + FormEncoded(value);
    }
    return form;
}

// An address that already has a query is extended with "&": "me?fields=id" and "a=b" give
// "me?fields=id&a=b".
std::string WithQuery(const std::string& url, const std::string& query)
{
    return query.empty() ? url : url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t length = std::char_traits<char>::length(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// The answer as JSON; null when it is none.
std::shared_ptr<rapidjson::Document> ParsedJson(const std::string& body)
{
    auto document = std::make_shared<rapidjson::Document>();
    document->Parse(body.c_str(), body.size());
    if (document->HasParseError())
        return nullptr;
    return document;
}

// Checks the type first because FindMember may only be called on an object. The pointer leads into
// the document and is good only while that document lives.
const rapidjson::Value* MemberOf(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Accepts null so that it can wrap MemberOf directly. An empty result can mean an absent member,
// one that is not a string or an empty string.
std::string TextOf(const rapidjson::Value* value)
{
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : std::string();
}

// The Graph error of a refused answer ("error" with its "type" and
// "message"), else a failure of the client's own.
facebook::ClientError ErrorOf(const LoopbackFacebookClient::Answer& answer)
{
    // A failed exchange comes first, since it has no body to look into.
    if (answer.m_Failure)
        return facebook::ClientError{ LoopbackFacebookClient::kErrorDomain, "", *answer.m_Failure };
    if (const auto json = ParsedJson(answer.m_Body)) {
        if (const rapidjson::Value* error = MemberOf(*json, "error"); error && error->IsObject())
            return facebook::ClientError{ "facebookErrDomain", TextOf(MemberOf(*error, "type")),
                                          TextOf(MemberOf(*error, "message")) };
    }
    // Reached for a body that is not JSON or has no "error" object: an HTML page with status 502
    // gives "answer 502 is not a Graph answer".
    return facebook::ClientError{ LoopbackFacebookClient::kErrorDomain, "",
                                  "answer " + std::to_string(answer.m_Status) + " is not a Graph answer" };
}

// Redirects are not followed, so a 3xx status ends up here and counts as a failure.
bool IsSuccess(const LoopbackFacebookClient::Answer& answer)
{
    return !answer.m_Failure && answer.m_Status >= 200 && answer.m_Status < 300;
}

} // namespace

// One libcurl exchange of the client's multi handle.
class LoopbackFacebookClient::Transfer {
public:
    Transfer(const RuckusCurl& curl, Completion completion) : m_Curl(curl), m_Completion(std::move(completion)) {}
    // The easy handle goes first because it still refers to the header list. By this point it must
    // be out of the multi handle, which Pump and the client's destructor see to.
    ~Transfer()
    {
        if (m_Easy)
            m_Curl.m_EasyCleanup(m_Easy);
        if (m_Headers)
            m_Curl.m_SlistFreeAll(m_Headers);
    }

    // Gives libcurl pointers to this object and its error buffer, so a transfer must stay at its
    // address from here on; the client holds it through a unique_ptr. The timeout is fixed here
    // for the whole exchange.
    bool Prepare(const std::string& url, const std::string& method, const std::string& body, const std::string& token,
                 float timeoutSeconds)
    {
        m_Easy = m_Curl.m_EasyInit();
        if (!m_Easy)
            return false;
        const RuckusCurl& c = m_Curl;
        c.m_EasySetOpt(m_Easy, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        c.m_EasySetOpt(m_Easy, CURLOPT_NOSIGNAL, 1L);
        c.m_EasySetOpt(m_Easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000.0f));
        // Start checks only the address it is given, so a redirect is taken as the answer and not
        // followed elsewhere.
        c.m_EasySetOpt(m_Easy, CURLOPT_FOLLOWLOCATION, 0L);
        c.m_EasySetOpt(m_Easy, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 makes libcurl require that the certificate names the host being contacted.
        c.m_EasySetOpt(m_Easy, CURLOPT_SSL_VERIFYHOST, 2L);
        c.m_EasySetOpt(m_Easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        c.m_EasySetOpt(m_Easy, CURLOPT_WRITEDATA, this);
        c.m_EasySetOpt(m_Easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
        if (!token.empty())
            m_Headers = c.m_SlistAppend(m_Headers, ("Authorization: Bearer " + token).c_str());
        // Without it libcurl would wait for the server's go-ahead before a
        // larger body (the photo's).
        m_Headers = c.m_SlistAppend(m_Headers, "Expect:");
        c.m_EasySetOpt(m_Easy, CURLOPT_HTTPHEADER, m_Headers);
        if (method == "POST") {
            c.m_EasySetOpt(m_Easy, CURLOPT_POST, 1L);
            // The size must be set before the body, because CURLOPT_COPYPOSTFIELDS uses it to know
            // how many bytes to copy.
            c.m_EasySetOpt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            // The copying option is needed because the caller's string is gone before the exchange
            // runs.
            c.m_EasySetOpt(m_Easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        } else if (!method.empty() && method != "GET") {
            // For a method such as DELETE only the verb changes; its parameters are already in the
            // address.
            c.m_EasySetOpt(m_Easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        return true;
    }

    CURL* GetEasy() const { return m_Easy; }

    // Hands the outcome to the completion, which may start other exchanges.
    void Finish(CURLcode result)
    {
        Answer answer;
        // Tested before the result code, because stopping in OnBody makes libcurl report a plain
        // write error that would hide the real reason.
        if (m_TooLarge) {
            answer.m_Failure = "the answer passed " + std::to_string(kMaxAnswerBytes) + " bytes";
        } else if (result != CURLE_OK) {
            // libcurl may leave the buffer empty; the general text for the code then stands in.
            answer.m_Failure = m_ErrorBuffer[0] ? std::string(m_ErrorBuffer) : std::string(m_Curl.m_EasyStrError(result));
        } else {
            m_Curl.m_EasyGetInfo(m_Easy, CURLINFO_RESPONSE_CODE, &answer.m_Status);
            // The body is moved out, so a transfer can be finished only once.
            answer.m_Body = std::move(m_Body);
        }
        if (m_Completion)
            m_Completion(answer);
    }

private:
    // Static because libcurl calls it as a plain C function; the object comes back through the
    // last argument. It runs once for each piece of the body.
    static size_t OnBody(char* bytes, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t length = size * count;
        // Checks the total before appending, so the stored body never passes the limit.
        if (transfer->m_Body.size() + length > kMaxAnswerBytes) {
            transfer->m_TooLarge = true;
            // Returning a different count than was delivered makes libcurl end the transfer.
            return 0;
        }
        transfer->m_Body.append(bytes, length);
        return length;
    }

    const RuckusCurl& m_Curl;
    Completion m_Completion;
    CURL* m_Easy = nullptr;
    curl_slist* m_Headers = nullptr;
    std::string m_Body;
    bool m_TooLarge = false;
    char m_ErrorBuffer[CURL_ERROR_SIZE] = {};
};

LoopbackFacebookClient::LoopbackFacebookClient(std::string appId, std::string graphURL,
                                               facebook::SessionDelegate& session)
    : m_AppId(std::move(appId)), m_GraphURL(std::move(graphURL)), m_Session(session)
{
    while (!m_GraphURL.empty() && m_GraphURL.back() == '/')
        m_GraphURL.pop_back();
}

LoopbackFacebookClient::~LoopbackFacebookClient()
{
    // The timer goes first because its callback holds this object.
    StopTimer();
    const RuckusCurl* curl = RuckusCurl::Get();
    for (auto& [easy, transfer] : m_Transfers) {
        // Each easy handle leaves the multi handle before either is freed. Completions of
        // exchanges still under way are dropped, not called.
        if (curl && m_Multi)
            curl->m_MultiRemoveHandle(static_cast<CURLM*>(m_Multi), static_cast<CURL*>(easy));
    }
    m_Transfers.clear();
    if (curl && m_Multi)
        curl->m_MultiCleanup(static_cast<CURLM*>(m_Multi));
}

// Without a platform the Graph address is empty. Addresses built from it have no scheme, so Start
// refuses them and every operation reports failure.
std::unique_ptr<facebook::IClient> LoopbackFacebookClient::Create(const String& appId,
                                                                  facebook::SessionDelegate& session)
{
    Platform* platform = Platform::IsInitialized() ? Platform::GetPlatform() : nullptr;
    const String graph = platform ? platform->GetApplicationPropertyString(L"FacebookGraphURL") : String();
    return std::make_unique<LoopbackFacebookClient>(StringToCString(appId).c_str(), StringToCString(graph).c_str(),
                                                    session);
}

void LoopbackFacebookClient::Install()
{
    facebook::SetClientFactory(&LoopbackFacebookClient::Create);
}

// Start calls this before any exchange. It accepts https to any host and plain http only to the
// local host names compared at the end.
bool LoopbackFacebookClient::IsSendableURL(const std::string& url)
{
    size_t skip;
    if (StartsWithNoCase(url, "https://"))
        skip = 8;
    else if (StartsWithNoCase(url, "http://"))
        skip = 7;
    else
        return false;
    const std::string authority = url.substr(skip, url.find_first_of("/?#", skip) - skip);
    // A user part could make "127.0.0.1@elsewhere" look local.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    if (skip == 8)
        return true;
    std::string host = authority;
    const size_t colon = host.rfind(':');
    // The colons inside an IPv6 literal are no port separator: in "[::1]" a "]" follows the last
    // colon, so nothing is cut, while "[::1]:8080" loses its port.
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos)
        host = host.substr(0, colon);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// --- the session -----------------------------------------------------------

std::string LoopbackFacebookClient::GetAccessToken() const
{
    // The copy to return is made while the lock is held.
    std::lock_guard<std::mutex> hold(m_SessionLock);
    return m_Token;
}

void LoopbackFacebookClient::SetAccessToken(const std::string& token)
{
    std::lock_guard<std::mutex> hold(m_SessionLock);
    m_Token = token;
}

std::optional<double> LoopbackFacebookClient::GetExpirationDate() const
{
    std::lock_guard<std::mutex> hold(m_SessionLock);
    return m_Expiry;
}

void LoopbackFacebookClient::SetExpirationDate(std::optional<double> secondsSince1970)
{
    std::lock_guard<std::mutex> hold(m_SessionLock);
    m_Expiry = secondsSince1970;
}

bool LoopbackFacebookClient::IsSessionValid() const
{
    std::lock_guard<std::mutex> hold(m_SessionLock);
    // A token without an expiry date does not count as a valid session.
    return !m_Token.empty() && m_Expiry && *m_Expiry > SecondsNow();
}

void LoopbackFacebookClient::InvalidateSession()
{
    // No login site keeps cookies here: the session is all there is.
    std::lock_guard<std::mutex> hold(m_SessionLock);
    m_Token.clear();
    m_Expiry.reset();
}

// --- authorisation -----------------------------------------------------------

void LoopbackFacebookClient::Authorize(const std::vector<std::string>& permissions)
{
    std::string scope;
    for (const std::string& permission : permissions)
        scope += (scope.empty() ? "" : ",") + permission;
    const facebook::Parameters parameters{
        { "client_id", m_AppId }, { "redirect_uri", AuthorizeURL() }, { "scope", scope }, { "response_type", "token" }
    };
    const std::string url = WithQuery(m_GraphURL + "/dialog/oauth", FormOf(parameters));
    // Only the path is logged, not the query with the application's parameters.
    s_FacebookClientLog.GetStream() << "Graph GET /dialog/oauth\n";
    // Holding this in the completion relies on the destructor discarding unfinished transfers
    // without running them.
    if (!Start(url, "GET", "", [this](const Answer& answer) { OnAuthorizeAnswer(answer); })) {
        s_FacebookClientLog.GetStream() << "The authorisation could not be asked for\n";
        m_Session.clientDidNotLogin(false);
    }
}

// Ends a login attempt. A failed exchange or an answer that is not an object means no login, an
// object without a "url" means no redirect came, and a "url" is passed on like an address opened
// from outside.
void LoopbackFacebookClient::OnAuthorizeAnswer(const Answer& answer)
{
    if (!IsSuccess(answer)) {
        s_FacebookClientLog.GetStream() << "The authorisation failed: " << ErrorOf(answer).m_Message << "\n";
        m_Session.clientDidNotLogin(false);
        return;
    }
    const auto json = ParsedJson(answer.m_Body);
    const std::string redirect = json ? TextOf(MemberOf(*json, "url")) : std::string();
    if (!json || !json->IsObject()) {
        m_Session.clientDidNotLogin(false);
    } else if (redirect.empty()) {
        // The player came back to the game without answering.
        m_Session.appResumedNoRedirect();
    } else {
        HandOpenURL(redirect);
    }
}

// With a platform the address goes out as its OnOpenURL event; otherwise it is handled here
// directly.
void LoopbackFacebookClient::HandOpenURL(const std::string& url)
{
    if (Platform::IsInitialized()) {
        if (Platform* platform = Platform::GetPlatform()) {
            platform->OnPlatformEvent(&IPlatformDelegate::OnOpenURL, StringFromCString(CString(url.c_str())));
            return;
        }
    }
    HandleOpenURL(url);
}

void LoopbackFacebookClient::Logout()
{
    // This takes and releases the lock before the session is told, so the callback can use the
    // client's accessors.
    InvalidateSession();
    m_Session.clientDidLogout();
}

// The result tells whether the address belongs to this client, not whether the login succeeded: a
// refused login also returns true.
bool LoopbackFacebookClient::HandleOpenURL(const std::string& url)
{
    if (url.rfind(AuthorizeURL(), 0) != 0)
        return false;
    const std::optional<facebook::URLParameterMap> parameters = facebook::ParseURLParameters(url);
    const auto value = [&](const char* name) {
        if (!parameters)
            return std::string();
        const auto found = parameters->find(name);
        return found == parameters->end() ? std::string() : found->second;
    };
    const std::string token = value("access_token");
    const std::string expiresIn = value("expires_in");
    char* end = nullptr;
    // When "expires_in" is missing, end stays null and the test below fails.
    const long long seconds = expiresIn.empty() ? 0 : std::strtoll(expiresIn.c_str(), &end, 10);
    // The whole text must be a positive number: "3600" passes, while "3600x" leaves end on the "x"
    // and "0" is no lifetime.
    if (!token.empty() && end && *end == '\0' && seconds > 0) {
        {
            // The lock ends with this block. The mutex is not recursive, so a clientDidLogin that
            // asked for the token under it would block forever.
            std::lock_guard<std::mutex> hold(m_SessionLock);
            m_Token = token;
            m_Expiry = SecondsNow() + static_cast<double>(seconds);
        }
        m_Session.clientDidLogin();
    } else {
        // The argument is true only when the address says that the user refused.
        m_Session.clientDidNotLogin(value("error_reason") == "user_denied");
    }
    return true;
}

// Calls done once on each path. Without a token, or when nothing could be sent, that happens
// before this method returns.
void LoopbackFacebookClient::ExtendAccessToken(ExtendCompletion done)
{
    // Remembered so that the answer can be matched with the session it was asked for.
    const std::string asked = GetAccessToken();
    if (asked.empty()) {
        done(false);
        return;
    }
    auto answered = [this, asked, done](const Answer& answer) {
        if (!IsSuccess(answer)) {
            s_FacebookClientLog.GetStream() << "The token extension failed: " << ErrorOf(answer).m_Message << "\n";
            done(false);
            return;
        }
        const auto json = ParsedJson(answer.m_Body);
        const std::string token = json ? TextOf(MemberOf(*json, "access_token")) : std::string();
        const rapidjson::Value* expiresIn = json ? MemberOf(*json, "expires_in") : nullptr;
        // The lifetime must be a positive JSON integer here; the string "3600" is refused, unlike
        // in the login address, where it is text.
        if (token.empty() || !expiresIn || !expiresIn->IsInt64() || expiresIn->GetInt64() <= 0) {
            s_FacebookClientLog.GetStream() << "The token extension's answer is not a token\n";
            done(false);
            return;
        }
        bool extended = false;
        {
            std::lock_guard<std::mutex> hold(m_SessionLock);
            // A logout or another login while the extension was out wins:
            // the answer must not bring back a session that was ended.
            if (m_Token == asked) {
                m_Token = token;
                m_Expiry = SecondsNow() + static_cast<double>(expiresIn->GetInt64());
                extended = true;
            }
        }
        if (extended)
            s_FacebookClientLog.GetStream() << "The token was extended\n";
        // False also when the server granted a token but the session had changed meanwhile. Called
        // after the lock is released.
        done(extended);
    };
    // The token to extend is not in the form, because Start sends it in the header.
    if (!Start(m_GraphURL + "/oauth/extend_token", "POST", FormOf({ { "client_id", m_AppId } }), answered))
        done(false);
}

// --- Graph requests and dialogs ------------------------------------------------

void LoopbackFacebookClient::SendRequest(const facebook::GraphRequest& request, facebook::RequestDelegate* delegate)
{
    const std::string method = request.m_Method.empty() ? "GET" : request.m_Method;
    const std::string form = FormOf(request.m_Parameters);
    const std::string url = m_GraphURL + "/" + request.m_Path;
    // The request is copied, but the delegate is only pointed to and must live until the exchange
    // ends.
    auto answered = [request, delegate](const Answer& answer) {
        if (!IsSuccess(answer)) {
            delegate->requestFailed(request, ErrorOf(answer));
            return;
        }
        std::shared_ptr<rapidjson::Document> json = ParsedJson(answer.m_Body);
        // Any JSON value is passed on, an array or a number too; judging its shape is left to the
        // delegate.
        if (!json) {
            delegate->requestFailed(request, facebook::ClientError{ kErrorDomain, "", "the answer is not JSON" });
            return;
        }
        delegate->requestLoaded(request, std::move(json));
    };
    s_FacebookClientLog.GetStream() << "Graph " << method << " /" << request.m_Path << "\n";
    // A POST carries its parameters in the body, any other method in the query.
    if (!Start(method == "POST" ? url : WithQuery(url, form), method, method == "POST" ? form : std::string(),
               answered)) {
        delegate->requestFailed(request, facebook::ClientError{ kErrorDomain, "", "the request could not be sent" });
    }
}

void LoopbackFacebookClient::OpenDialog(const std::string& name, const facebook::Parameters& parameters,
                                        facebook::DialogDelegate* delegate)
{
    facebook::Parameters query{ { "app_id", m_AppId } };
    query.insert(query.end(), parameters.begin(), parameters.end());
    // The name is encoded because it becomes a path segment; a "/" in it turns into "%2F".
    const std::string url = WithQuery(m_GraphURL + "/dialog/" + FormEncoded(name), FormOf(query));
    auto answered = [name, delegate](const Answer& answer) {
        if (!IsSuccess(answer)) {
            // A failure is reported by this call alone; dialogClosed follows only an answer that
            // is a JSON object.
            delegate->dialogFailed(name, ErrorOf(answer));
            return;
        }
        const auto json = ParsedJson(answer.m_Body);
        if (!json || !json->IsObject()) {
            delegate->dialogFailed(name, facebook::ClientError{ kErrorDomain, "", "the answer is not a dialog's" });
            return;
        }
        // A result address completes the dialog; a cancel or a dialog closed
        // without one does not.
        const std::string result = TextOf(MemberOf(*json, "url"));
        if (!result.empty())
            delegate->dialogCompleted(result);
        else
            delegate->dialogNotCompleted(std::nullopt);
        delegate->dialogClosed(name);
    };
    if (!Start(url, "GET", "", answered))
        delegate->dialogFailed(name, facebook::ClientError{ kErrorDomain, "", "the dialog could not be opened" });
}

void LoopbackFacebookClient::SetRequestTimeout(float seconds)
{
    // Zero, negative and NaN values all fail the comparison and give the default. Exchanges
    // already started keep their old limit.
    m_TimeoutSeconds = seconds > 0.0f ? seconds : kDefaultTimeoutSeconds;
}

void LoopbackFacebookClient::ResetRequestTimeout()
{
    m_TimeoutSeconds = kDefaultTimeoutSeconds;
}

// --- the exchanges -------------------------------------------------------------

bool LoopbackFacebookClient::Start(const std::string& url, const std::string& method, const std::string& body,
                                   Completion completion)
{
    // Checked before libcurl or the token is touched, so a refused address causes no traffic.
    if (!IsSendableURL(url)) {
        s_FacebookClientLog.GetStream() << "Refused to send to an address that is not https or loopback http\n";
        return false;
    }
    const RuckusCurl* curl = RuckusCurl::Get();
    if (!curl)
        return false;
    // The multi handle is made at the first exchange and kept until the destructor. The global
    // setup must come before it.
    if (!m_Multi) {
        curl->m_GlobalInit(CURL_GLOBAL_DEFAULT);
        m_Multi = curl->m_MultiInit();
        if (!m_Multi)
            return false;
    }
    auto transfer = std::make_unique<Transfer>(*curl, std::move(completion));
    // On failure the transfer is destroyed on return, together with the completion it holds.
    if (!transfer->Prepare(url, method, body, GetAccessToken(), m_TimeoutSeconds)
        || curl->m_MultiAddHandle(static_cast<CURLM*>(m_Multi), transfer->GetEasy()) != CURLM_OK)
        return false;
    // Read before the move below empties the pointer. The handle is the key by which Pump finds
    // the transfer again.
    CURL* easy = transfer->GetEasy();
    m_Transfers[easy] = std::move(transfer);
    EnsureTimer();
    return true;
}

// One step of all the exchanges. Returns whether any remain, which the timer uses to decide
// whether to go on.
bool LoopbackFacebookClient::Pump(int waitMs)
{
    const RuckusCurl* curl = RuckusCurl::Get();
    if (!curl || !m_Multi || m_Transfers.empty())
        return false;
    auto* multi = static_cast<CURLM*>(m_Multi);
    // Waits up to waitMs for network activity. The timer passes 0, so the main thread is not held
    // up.
    if (waitMs > 0)
        curl->m_MultiPoll(multi, nullptr, 0, waitMs, nullptr);
    int running = 0;
    curl->m_MultiPerform(multi, &running);
    // The ended ones are taken out first and answered after, outside
    // libcurl's calls: an answer may start the next exchange.
    std::vector<std::pair<std::unique_ptr<Transfer>, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* message = curl->m_MultiInfoRead(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto found = m_Transfers.find(message->easy_handle);
        if (found == m_Transfers.end())
            continue;
        curl->m_MultiRemoveHandle(multi, message->easy_handle);
        ended.emplace_back(std::move(found->second), message->data.result);
        m_Transfers.erase(found);
    }
    for (auto& [transfer, result] : ended)
        transfer->Finish(result);
    // Looked at after the completions have run, so an exchange started by one of them keeps the
    // timer going.
    return !m_Transfers.empty();
}

void LoopbackFacebookClient::EnsureTimer()
{
    MainThreadQueue& queue = MainThreadQueue::Get();
    // A timer that the queue no longer knows is replaced, so a stale id cannot leave new exchanges
    // undriven.
    if (m_Timer && queue.IsTimerValid(*m_Timer))
        return;
    // Drives the exchanges about 60 times a second and stops itself once none are left; the next
    // Start makes a new timer.
    m_Timer = queue.AddTimer(1.0 / 60.0, true, [this] {
        if (!Pump(0))
            StopTimer();
    });
}

void LoopbackFacebookClient::StopTimer()
{
    if (m_Timer)
        MainThreadQueue::Get().CancelTimer(*m_Timer);
    // Forgetting the id makes a second call harmless and lets EnsureTimer add a new timer.
    m_Timer.reset();
}

} // namespace qf
