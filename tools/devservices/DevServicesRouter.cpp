// The dev services' answers. Asset files are read by exact name and only when
// their resolved path still lies inside the answers folder, so neither a path
// trick nor a link in the folder serves anything from outside it.
#include "DevServicesRouter.h"

#include "qf/Base64.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>
#include <strings.h>
#include <sys/stat.h>

namespace zt {

namespace {

// Answers the requests of the dev services from files of the answers folder, from state in memory
// and through the services it owns. Route tries the handlers in a fixed order, and the order
// matters where two of them know the same path; a handler that returns nothing passes the request
// on, and 404 comes last. Posts under "/_control/" change the answer modes that later requests
// meet. m_Lock guards the modes, users, saves, ad balance and tracked events; it is a plain mutex,
// so a method that holds it must not call one that takes it.
HttpAnswer DevServicesStatus(int status)
{
    HttpAnswer answer;
    answer.m_Status = status;
    return answer;
}

// The ad tracker's post: one JSON object.
bool IsJsonObject(const std::string& body)
{
    rapidjson::Document post;
    post.Parse(body.data(), body.size());
    // A text that parses but is an array, a number or a string is refused as well.
    return !post.HasParseError() && post.IsObject();
}

// Links and ".." are resolved by realpath, which fails for a path that does not exist. The empty
// string stands for that failure, and the caller has to test for it.
std::string DevServicesRealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Fifteen characters at most keep std::stoll within 64 bits, and leave room for AnswerTime to add
// the present time to the offset. A refusal leaves `value` as it was.
bool DevServicesParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty() || text.size() > 15)
        return false;
    size_t start = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused here; std::stoll would throw on it.
    if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos)
        return false;
    value = std::stoll(text);
    return true;
}

// "%XX" as the byte it names; anything else as it stands.
std::string DevServicesDecode(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there: "%41" is decoded, while "%4" at the end of the text and "%zz"
        // are copied as they are. A "+" is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // "41" read in base 16 is 65, the letter A. The extra step of two and the loop's own
            // step then pass all three characters.
            decoded += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Every "{base}" of `body` becomes the address `request` came to.
void PointAtThisAddress(std::string& body, const HttpRequest& request)
{
    static const std::string kBase = "{base}";
    const std::string base = "http://" + request.GetHeader("Host");
    // The search goes on behind the inserted address, so a Host header that itself holds "{base}"
    // cannot keep the loop running.
    for (size_t at = body.find(kBase); at != std::string::npos; at = body.find(kBase, at + base.size()))
        body.replace(at, kBase.size(), base);
}

// The value of `name` in "a=1&b=2" (or in CR LF separated lines).
bool DevServicesField(const std::string& text, const std::string& name, const char* separator, std::string& value)
{
    size_t start = 0;
    // With no further separator `end` is the text's size, and the step behind it makes `start`
    // larger than the size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        const std::string field = text.substr(start, end - start);
        // The "=" is part of the comparison, so asking for "application" does not match
        // "applicationUserId=5". The first field with the name wins, and its value is returned
        // without decoding.
        if (field.compare(0, name.size() + 1, name + "=") == 0) {
            value = field.substr(name.size() + 1);
            return true;
        }
        start = end + std::char_traits<char>::length(separator);
    }
    return false;
}

HttpAnswer DevServicesXml(const std::string& body)
{
    HttpAnswer answer;
    answer.m_ContentType = "text/xml";
    answer.m_Body = body;
    return answer;
}

// "/users/" and the id alone: the SDK's back-end answers take the id as the
// text after that prefix, and the game network's client reads the last path
// segment, so both read the same id.
HttpAnswer DevServicesUser(int64_t id)
{
    return DevServicesXml("<Resources><URI>/users/" + std::to_string(id) + "</URI></Resources>");
}

} // namespace

// An unknown text returns false and leaves `answer` alone, so a caller must not use an
// uninitialised one after a refusal.
bool ParseTimeAnswer(const std::string& text, TimeAnswer& answer)
{
    if (text == "ok")
        answer = TimeAnswer::Ok;
    else if (text == "no-number")
        answer = TimeAnswer::NoNumber;
    else if (text == "status-500")
        answer = TimeAnswer::Status500;
    else if (text == "close")
        answer = TimeAnswer::Close;
    else
        return false;
    return true;
}

bool ParseSdkAnswer(const std::string& text, SdkAnswer& answer)
{
    // The numbers are the result codes AnswerSdk writes into its JSON for these modes; they are
    // matched as text here, so "-05" is unknown.
    static const std::pair<const char*, SdkAnswer> kNames[] = {
        {"ok", SdkAnswer::Ok},           {"-5", SdkAnswer::Generic},      {"-70002", SdkAnswer::DirectorUnavailable},
        {"-10001", SdkAnswer::CallError}, {"404", SdkAnswer::Status404}, {"close", SdkAnswer::Close},
    };
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            answer = value;
            return true;
        }
    }
    return false;
}

// The later members are built from m_AnswersFolder, because the parameter has been moved from by
// then. Members are initialised in the order the class declares them, so m_AnswersFolder has to
// stay declared before the others.
DevServicesRouter::DevServicesRouter(std::string answersFolder)
    : m_AnswersFolder(std::move(answersFolder)), m_StoreFolder(m_AnswersFolder + "/../published/server/store"),
      m_Nimbox(m_AnswersFolder), m_Graph(m_AnswersFolder),
      m_Identity(m_AnswersFolder), m_GamesFeeds(m_AnswersFolder)
{
    // The answer's form comes from the answers folder when it holds one.
    std::ifstream in(m_AnswersFolder + "/rux/time.xml", std::ios::binary);
    std::ostringstream text;
    if (in && text << in.rdbuf()) {
        std::string form = text.str();
        // A form without the placeholder is passed over and m_TimeForm keeps its value. AnswerTime
        // replaces the placeholder without testing that it was found, and would throw on such a
        // form.
        if (form.find(kTimePlaceholder) != std::string::npos)
            m_TimeForm = form;
    }
}

bool ParseBackendAnswer(const std::string& text, BackendAnswer& answer)
{
    // These names are what a post to "/_control/backend" may carry after "answer=".
    static const std::pair<const char*, BackendAnswer> kNames[] = {
        {"ok", BackendAnswer::Ok},
        {"401-once", BackendAnswer::Unauthorized401Once},
        {"status-500", BackendAnswer::Status500},
        {"close", BackendAnswer::Close},
        {"wrong-checksum", BackendAnswer::WrongChecksum},
        {"bulk-status-1", BackendAnswer::BulkStatus1},
        {"status-403", BackendAnswer::Status403},
    };
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            answer = value;
            return true;
        }
    }
    return false;
}

// Takes m_Lock itself, so it must be called without it, as AnswerBackendControl does.
void DevServicesRouter::SetBackendAnswer(BackendAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_BackendAnswer = answer;
}

void DevServicesRouter::SetPanelPageAnswer(PanelPageAnswer answer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_PanelPageAnswer = answer;
}

// Hands out a copy, so Route can go on to call the cloud save service without holding the router's
// lock.
BackendAnswer DevServicesRouter::GetBackendAnswer()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_BackendAnswer;
}

// True means that `answer` replaces the usual one and Route stops there. False leaves the request
// to the usual handlers, also when the mode is set but does not concern this path.
bool DevServicesRouter::AnswerBackendVariant(const HttpRequest& request, HttpAnswer& answer)
{
    const std::string& target = request.m_Target;
    const bool lobby = target.compare(0, 5, "/rux/") == 0;
    const bool storage = target.compare(0, 9, "/storage/") == 0;
    const bool nimbox = target == "/QTL_Sync.php";
    const std::string key = request.GetHeader("rux_session_key");
    // The lock covers the whole switch because one mode is both read and reset in it: of two
    // requests arriving together, just one can get the 401.
    std::lock_guard<std::mutex> lock(m_Lock);
    switch (m_BackendAnswer) {
    case BackendAnswer::Ok:
        return false;
    case BackendAnswer::Unauthorized401Once:
        // An empty key travels as two double quotes.
        if (!lobby || key.empty() || key == "\"\"")
            return false;
        // The mode falls back to Ok with the first 401, so a client that logs in again and repeats
        // its request gets the usual answer.
        m_BackendAnswer = BackendAnswer::Ok;
        answer = DevServicesXml("<error code=\"401\"/>");
        return true;
    case BackendAnswer::Status500:
        // The time request is left out, so it goes on following its own mode set through
        // "/_control/time".
        if (!(storage || nimbox || (lobby && target != "/rux/time")))
            return false;
        answer = DevServicesStatus(500);
        return true;
    case BackendAnswer::Close:
        if (!(storage || nimbox || (lobby && target != "/rux/time")))
            return false;
        answer = HttpAnswer();
        answer.m_Close = true;
        return true;
    case BackendAnswer::Status403:
        // Just the storage fails in this mode; the lobby and the cloud save service answer as
        // usual.
        if (!storage)
            return false;
        answer = DevServicesStatus(403);
        return true;
    // Route carries out both of these later: one as the bulk status it passes on, the other on the
    // finished body.
    case BackendAnswer::WrongChecksum:
    case BackendAnswer::BulkStatus1:
        // The cloud save service's own answer is changed.
        return false;
    }
    return false;
}

HttpAnswer DevServicesRouter::AnswerBackendControl(const std::string& body)
{
    static const std::string kField = "answer=";
    BackendAnswer answer;
    // The rest of the body is the name, whole: "answer=ok" is taken, while "answer=ok&x=1" is
    // refused because "ok&x=1" is no known name.
    if (body.compare(0, kField.size(), kField) != 0 || !ParseBackendAnswer(body.substr(kField.size()), answer))
        return DevServicesStatus(400);
    SetBackendAnswer(answer);
    return DevServicesStatus(204);
}

// Mode and offset change under one lock, so AnswerTime cannot pair a new mode with an old offset.
void DevServicesRouter::SetTimeAnswer(TimeAnswer answer, int64_t offsetMilliseconds)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_TimeAnswer = answer;
    m_OffsetMilliseconds = offsetMilliseconds;
}

// A name may hold letters, digits and "_", ".", "/" and "-". Two dots in a row are refused
// anywhere, even in "a..b", and so are a slash at either end and a double slash. AnswerStorage
// uses the same rule for the names of saves.
bool DevServicesRouter::IsAssetPathAllowed(const std::string& path)
{
    if (path.empty() || path.size() > kMaxAssetPathBytes || path.find("..") != std::string::npos
        || path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        return false;
    for (char c : path) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
                       || c == '.' || c == '/' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

HttpAnswer DevServicesRouter::Route(const HttpRequest& request)
{
    // The target is matched as sent: no decoding, so "%2e%2e" is just a name
    // the asset rule refuses.
    const std::string& target = request.m_Target;
    static const std::string kAssetPrefix = "/assets/";
    HttpAnswer variant;
    // This comes before every other handler, so that a mode set through the control can stand in
    // for any lobby, storage or cloud save answer.
    if (AnswerBackendVariant(request, variant))
        return variant;
    if (request.m_Method == "GET" && target == "/rux/time")
        return AnswerTime();
    static const std::string kLookupPrefix = "/rux/users?";
    static const std::string kUserPrefix = "/rux/users/";
    static const std::string kTokenSuffix = "/token?game=lobby";
    if (request.m_Method == "GET" && target.compare(0, kLookupPrefix.size(), kLookupPrefix) == 0)
        return AnswerUserLookup(target.substr(kLookupPrefix.size()));
    // The SDK's creation carries its version and language as a query.
    if (request.m_Method == "POST" && request.GetPath() == "/rux/users")
        return AnswerUserCreation(request);
    // The target must be longer than prefix and suffix together, which keeps the two from
    // overlapping and the id from being empty: "/rux/users/7/token?game=lobby" gives "7".
    if (request.m_Method == "GET" && target.compare(0, kUserPrefix.size(), kUserPrefix) == 0
        && target.size() > kUserPrefix.size() + kTokenSuffix.size()
        && target.compare(target.size() - kTokenSuffix.size(), kTokenSuffix.size(), kTokenSuffix) == 0)
        return AnswerToken(target.substr(kUserPrefix.size(), target.size() - kUserPrefix.size() - kTokenSuffix.size()));
    // AnswerSdkBackend takes any GET of a user's "/token" and answers it from a file, so it has to
    // come after the lobby's token request above.
    if (std::optional<HttpAnswer> backend = AnswerSdkBackend(request))
        return *backend;

    static const std::string kStoragePrefix = "/storage/";
    // No method is tested here; AnswerStorage sorts out PUT, GET and HEAD and refuses the rest.
    if (target.compare(0, kStoragePrefix.size(), kStoragePrefix) == 0)
        return AnswerStorage(request, target.substr(kStoragePrefix.size()));
    if (request.m_Method == "POST" && target == "/QTL_Sync.php") {
        const BackendAnswer mode = GetBackendAnswer();
        // In the bulk status mode the service answers with status 1 alone. In the checksum mode
        // its finished answer is changed below: exclusive-or with a value other than 0 never
        // leaves a byte as it was. A refusal is left alone, as it holds no box.
        HttpAnswer answer = m_Nimbox.Answer(request, mode == BackendAnswer::BulkStatus1 ? 1 : 0);
        // The checksum is the first four bytes of the outer box.
        if (mode == BackendAnswer::WrongChecksum && answer.m_Status == 200 && !answer.m_Body.empty())
            answer.m_Body[0] = char(answer.m_Body[0] ^ 0x5a);
        return answer;
    }
    if (request.m_Method == "POST" && target == "/_control/time")
        return AnswerControl(request.m_Body);
    if (request.m_Method == "POST" && target == "/_control/backend")
        return AnswerBackendControl(request.m_Body);
    if (request.m_Method == "GET" && target.compare(0, kAssetPrefix.size(), kAssetPrefix) == 0) {
        // The more-games service's images go with it when it is offline.
        if (std::optional<HttpAnswer> moreGames = AnswerMoreGames(request))
            return *moreGames;
        return AnswerAsset(target.substr(kAssetPrefix.size()));
    }
    if (request.m_Method == "POST" && target == "/_control/sdk")
        return AnswerSdkControl(request.m_Body);
    if (request.m_Method == "GET" && target == "/_control/tracking")
        return AnswerTrackedEvents();
    // The table in AnswerSdk also knows the path of the latest uid. The identity service is asked
    // first, and the table's file is used when it has no answer.
    if (std::optional<HttpAnswer> latest = m_Identity.AnswerLatestUid(request))
        return *latest;
    if (std::optional<HttpAnswer> sdk = AnswerSdk(request))
        return *sdk;
    // Asked a second time, now for its control post, its login and its page; the call above is
    // reached by asset paths only.
    if (std::optional<HttpAnswer> moreGames = AnswerMoreGames(request))
        return *moreGames;
    if (request.m_Method == "POST" && target == "/_control/identity")
        return m_Identity.AnswerControl(request.m_Body);
    if (DevIdentityService::IsIdentityRequest(request))
        return m_Identity.Answer(request);
    if (DevGamesFeedsService::IsGamesFeedsRequest(request))
        return m_GamesFeeds.Answer(request);
    // Comes without a method test, because AnswerAdBalance answers other methods with its own 405.
    if (target == "/ads/balance")
        return AnswerAdBalance(request);
    if (request.m_Method == "POST" && target == "/_control/facebook")
        return m_Graph.AnswerControl(request.m_Body);
    if (DevGraphService::IsGraphRequest(request))
        return m_Graph.Answer(request);
    if (request.m_Method == "GET" && target.compare(0, kContactsPrefix.size(), kContactsPrefix) == 0)
        return AnswerContacts(request);
    return DevServicesStatus(404);
}

HttpAnswer DevServicesRouter::AnswerContacts(const HttpRequest& request)
{
    // The one account's name and password, "name:password" on one line.
    std::ifstream account(m_AnswersFolder + "/contacts/account.txt", std::ios::binary);
    std::string expected;
    // If the file is missing, `expected` stays empty, and the test for that below then refuses
    // everybody, an empty login included.
    std::getline(account, expected);
    const std::string header = request.GetHeader("Authorization");
    constexpr std::string_view kBasic = "Basic ";
    qf::CString given;
    // The order counts: the prefix is tested before it is cut off, and `given` is filled by the
    // decoding before it is compared. The comparison uses the decoded length, so a zero byte does
    // not end it early.
    if (header.compare(0, kBasic.size(), kBasic) != 0 ||
        qf::base64::Decode(qf::CString(header.substr(kBasic.size()).c_str()), given) < 0 || expected.empty() ||
        std::string(given.c_str(), given.size()) != expected) {
        HttpAnswer refused = DevServicesStatus(401);
        // HTTP asks for this header with a 401. The line brings its own line end, as
        // m_ExtraHeaders takes whole header lines.
        refused.m_ExtraHeaders = "WWW-Authenticate: Basic realm=\"contacts\"\r\n";
        return refused;
    }
    // The path is judged after the login, so a request without a valid one gets 401 for every path
    // under the prefix.
    if (request.GetPath() != std::string(kContactsPrefix) + "default/thin")
        return DevServicesStatus(404);
    std::ifstream in(m_AnswersFolder + "/contacts/feed.xml", std::ios::binary);
    // A missing feed is told as 503, apart from the 404 of a wrong path.
    if (!in)
        return DevServicesStatus(503);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HttpAnswer answer;
    answer.m_ContentType = "application/atom+xml";
    answer.m_Body = std::move(body);
    return answer;
}

HttpAnswer DevServicesRouter::AnswerAdBalance(const HttpRequest& request)
{
    if (request.m_Method != "GET" && request.m_Method != "POST")
        return DevServicesStatus(405);
    // Reading, changing and answering are one step, so each caller gets the balance its own post
    // left. Posting "balance=50" and then "decrease=20" answers "balance=30".
    std::lock_guard<std::mutex> lock(m_Lock);
    if (request.m_Method == "POST") {
        const std::string& body = request.m_Body;
        const size_t equals = body.find('=');
        // Without a "=" the whole body is the name and the digits stay empty, which the test below
        // refuses.
        const std::string name = body.substr(0, equals);
        const std::string digits = equals == std::string::npos ? std::string() : body.substr(equals + 1);
        // Digits only, at most ten, within the 32-bit amounts the game pays.
        if ((name != "balance" && name != "decrease") || digits.empty() || digits.size() > 10
            || digits.find_first_not_of("0123456789") != std::string::npos)
            return DevServicesStatus(400);
        // Ten digits are 9999999999 at most, which fits 64 bits, so std::stoll cannot throw; the
        // next line then refuses what does not fit 32 bits.
        const int64_t amount = std::stoll(digits);
        if (amount > INT32_MAX)
            return DevServicesStatus(400);
        // A decrease stops at 0: taking 50 from 30 leaves 0. The amounts are compared before the
        // subtraction, so it never goes below zero.
        if (name == "balance")
            m_AdBalance = static_cast<int32_t>(amount);
        else
            m_AdBalance = amount >= m_AdBalance ? 0 : static_cast<int32_t>(m_AdBalance - amount);
    }
    HttpAnswer answer;
    answer.m_ContentType = "text/plain";
    answer.m_Body = "balance=" + std::to_string(m_AdBalance);
    return answer;
}

HttpAnswer DevServicesRouter::AnswerTime()
{
    TimeAnswer mode;
    int64_t offset;
    {
        // Both values are copied together, and the lock is gone before the answer is built.
        std::lock_guard<std::mutex> lock(m_Lock);
        mode = m_TimeAnswer;
        offset = m_OffsetMilliseconds;
    }
    HttpAnswer answer;
    answer.m_ContentType = "application/xml";
    switch (mode) {
    case TimeAnswer::Ok: {
        int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
        answer.m_Body = m_TimeForm;
        // The time is in milliseconds since the epoch plus the offset, so an offset of 60000 sets
        // the clock one minute ahead and a negative one sets it back. The constructor took care
        // that a form read from the folder holds the placeholder.
        answer.m_Body.replace(answer.m_Body.find(kTimePlaceholder), kTimePlaceholder.size(), std::to_string(now + offset));
        break;
    }
    case TimeAnswer::NoNumber:
        // The answer keeps its success status and is well-formed XML, so a client notices the
        // missing number only when it reads the element.
        answer.m_Body = "<Time><epochMilliseconds></epochMilliseconds></Time>";
        break;
    case TimeAnswer::Status500:
        answer.m_Status = 500;
        answer.m_Body = "<Error>unavailable</Error>";
        break;
    case TimeAnswer::Close:
        answer.m_Close = true;
        break;
    }
    return answer;
}

HttpAnswer DevServicesRouter::AnswerControl(const std::string& body)
{
    TimeAnswer mode;
    int64_t offset;
    {
        // The present values are the starting point, which is how a field left out of the body
        // keeps its setting. An empty body therefore changes nothing and still gets 204.
        std::lock_guard<std::mutex> lock(m_Lock);
        mode = m_TimeAnswer;
        offset = m_OffsetMilliseconds;
    }
    // "answer=status-500&offset-ms=0": either field may be left out; any
    // unknown field or value refuses the whole request and changes nothing.
    std::istringstream fields(body);
    std::string field;
    while (std::getline(fields, field, '&')) {
        size_t equals = field.find('=');
        if (equals == std::string::npos)
            return DevServicesStatus(400);
        std::string key = field.substr(0, equals);
        std::string value = field.substr(equals + 1);
        if (key == "answer") {
            // The parsed values go into the local copies. Nothing reaches the router before
            // SetTimeAnswer at the end, so an error in the second field also drops the first.
            if (!ParseTimeAnswer(value, mode))
                return DevServicesStatus(400);
        } else if (key == "offset-ms") {
            if (!DevServicesParseInteger(value, offset))
                return DevServicesStatus(400);
        } else {
            return DevServicesStatus(400);
        }
    }
    SetTimeAnswer(mode, offset);
    return DevServicesStatus(204);
}

HttpAnswer DevServicesRouter::AnswerAsset(const std::string& path)
{
    // The name is judged before the file system is touched; the resolved path is judged below.
    if (!IsAssetPathAllowed(path))
        return DevServicesStatus(404);
    std::string folder = DevServicesRealPath(m_AnswersFolder + "/assets");
    std::string file = DevServicesRealPath(m_AnswersFolder + "/assets/" + path);
    struct stat info {};
    // The folder is compared together with a closing slash, so a neighbour such as "assets-old"
    // does not pass as "assets". An empty path means that realpath failed, and a directory is
    // refused because it is not a regular file.
    if (folder.empty() || file.empty() || file.compare(0, folder.size() + 1, folder + "/") != 0
        || stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return DevServicesStatus(404);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only a failed open shows here. An empty file is served as an empty body, because copying
    // nothing sets the fail bit of `bytes` and not of `in`.
    if (!in)
        return DevServicesStatus(404);
    HttpAnswer answer;
    answer.m_ContentType = "application/octet-stream";
    answer.m_Body = bytes.str();
    return answer;
}

HttpAnswer DevServicesRouter::AnswerUserLookup(const std::string& query)
{
    std::string application;
    std::string applicationUserId;
    // The two names begin alike, but the search compares the "=" too, so their order in the query
    // does not matter.
    if (!DevServicesField(query, "application", "&", application)
        || !DevServicesField(query, "applicationUserId", "&", applicationUserId))
        return DevServicesStatus(400);
    std::lock_guard<std::mutex> lock(m_Lock);
    // The key joins both parts with a line feed, so "ab" with "c" and "a" with "bc" stay two
    // users. The query is decoded to match the form in which AnswerUserCreation stores its keys.
    auto user = m_Users.find(DevServicesDecode(application) + "\n" + DevServicesDecode(applicationUserId));
    return user == m_Users.end() ? DevServicesStatus(404) : DevServicesUser(user->second);
}

HttpAnswer DevServicesRouter::AnswerUserCreation(const HttpRequest& request)
{
    // The game network's client sends one field a line, as it is; the SDK a
    // form of escaped fields.
    const bool lines = request.m_Body.find("\r\n") != std::string::npos;
    std::string application;
    std::string applicationUserId;
    if (!DevServicesField(request.m_Body, "application", lines ? "\r\n" : "&", application)
        || !DevServicesField(request.m_Body, "applicationUserId", lines ? "\r\n" : "&", applicationUserId))
        return DevServicesStatus(400);
    // The line form is taken as it stands, so a "%41" in it stays three characters, while in the
    // escaped form it becomes "A".
    if (!lines) {
        application = DevServicesDecode(application);
        applicationUserId = DevServicesDecode(applicationUserId);
    }
    // The header has to name the same application as the body, and is compared with the decoded
    // name.
    if (request.GetHeader("rux_auth_method") != application)
        return DevServicesStatus(400);
    std::lock_guard<std::mutex> lock(m_Lock);
    // For a user that is already there nothing is inserted, and `inserted.first` points at the old
    // entry, so a repeated creation answers the same id. The counter moves on just for a new user.
    auto inserted = m_Users.emplace(application + "\n" + applicationUserId, m_NextUser);
    if (inserted.second)
        ++m_NextUser;
    return DevServicesUser(inserted.first->second);
}

HttpAnswer DevServicesRouter::AnswerToken(const std::string& userId)
{
    int64_t id = 0;
    if (!DevServicesParseInteger(userId, id))
        return DevServicesStatus(404);
    std::lock_guard<std::mutex> lock(m_Lock);
    // The map is keyed by application and name, so an id has to be searched among the values. An
    // id that was never given out gets 404.
    for (const auto& user : m_Users) {
        // The session key is made from the id alone, so user 7 gets "dev-session-7" each time and
        // nothing needs to be kept.
        if (user.second == id)
            return DevServicesXml("<Token><sessionKey>dev-session-" + userId + "</sessionKey></Token>");
    }
    return DevServicesStatus(404);
}

HttpAnswer DevServicesRouter::AnswerStorage(const HttpRequest& request, const std::string& name)
{
    // A save's name is only a key of the map here, and no file is opened for it.
    if (!IsAssetPathAllowed(name))
        return DevServicesStatus(404);
    std::lock_guard<std::mutex> lock(m_Lock);
    if (request.m_Method == "PUT") {
        // A PUT builds a new save, so bytes and metadata of an earlier one under the same name are
        // replaced together.
        StoredSave save;
        save.m_Bytes = request.m_Body;
        for (const auto& [header, value] : request.m_Headers) {
            // The prefix is 11 characters long, and at least one more must follow. Case is
            // ignored, as it is in HTTP header names. The lines are kept ready to be sent back as
            // extra headers.
            if (header.size() > 11 && strncasecmp(header.c_str(), "x-amz-meta-", 11) == 0)
                save.m_Metadata += header + ": " + value + "\r\n";
        }
        m_Storage[name] = std::move(save);
        return DevServicesStatus(200);
    }
    // A HEAD takes the same way as a GET from here on and gets the same answer, body and metadata
    // headers included.
    if (request.m_Method != "GET" && request.m_Method != "HEAD")
        return DevServicesStatus(405);
    auto stored = m_Storage.find(name);
    if (stored == m_Storage.end()) {
        HttpAnswer missing = DevServicesXml("<Error><Code>NoSuchKey</Code></Error>");
        // The status is set afterwards because DevServicesXml leaves it at its default.
        missing.m_Status = 404;
        return missing;
    }
    HttpAnswer answer;
    answer.m_ContentType = "application/octet-stream";
    answer.m_Body = stored->second.m_Bytes;
    answer.m_ExtraHeaders = stored->second.m_Metadata;
    return answer;
}

namespace {

// The message of the template a body names ("templateTypeCode"), from
// sdk/templates/<code>.json, with each "%NAME%" replaced by the body's
// override of that name; none for a template without a file of its own.
std::optional<HttpAnswer> AnswerNamedTemplate(const std::string& answersFolder, const std::string& body)
{
    rapidjson::Document document;
    document.Parse(body.c_str(), body.size());
    // Every refusal in this function returns nothing instead of an error, and AnswerSdkBackend
    // then falls back to the general template file.
    if (document.HasParseError() || !document.IsObject())
        return std::nullopt;
    auto code = document.FindMember("templateTypeCode");
    if (code == document.MemberEnd() || !code->value.IsString())
        return std::nullopt;
    const std::string name = code->value.GetString();
    // A code names a file of the folder and nothing else.
    if (name.empty() || name.size() > 64 ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        return std::nullopt;
    std::ifstream in(answersFolder + "/sdk/templates/" + name + ".json", std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()))
        return std::nullopt;
    rapidjson::Document stored;
    const std::string text = bytes.str();
    stored.Parse(text.c_str(), text.size());
    // HasMember is asked before the brackets are used, since rapidjson asserts on a name that is
    // missing.
    if (stored.HasParseError() || !stored.IsObject() || !stored.HasMember("message") || !stored["message"].IsString())
        return std::nullopt;
    std::string message = stored["message"].GetString();
    auto overrides = document.FindMember("overrideValues");
    if (overrides != document.MemberEnd() && overrides->value.IsArray())
        for (const auto& entry : overrides->value.GetArray()) {
            // An entry that lacks a name or a value, or has one that is no text, is passed over;
            // the other overrides still count.
            if (!entry.IsObject() || !entry.HasMember("name") || !entry["name"].IsString() || !entry.HasMember("value") ||
                !entry["value"].IsString())
                continue;
            const std::string placeholder = std::string("%") + entry["name"].GetString() + "%";
            const std::string value = entry["value"].GetString();
            // The search goes on behind the inserted value, so a value that holds its own
            // placeholder is not replaced again and again.
            for (size_t at = message.find(placeholder); at != std::string::npos;
                 at = message.find(placeholder, at + value.size()))
                message.replace(at, placeholder.size(), value);
        }
    rapidjson::StringBuffer buffer;
    // The message goes through the writer because override values come from the request: quotes
    // and line breaks in them are escaped.
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("resultCode");
    out.Int(0);
    out.Key("message");
    out.String(message.c_str(), static_cast<rapidjson::SizeType>(message.size()));
    out.EndObject();
    HttpAnswer answer;
    answer.m_ContentType = "application/json";
    answer.m_Body = buffer.GetString();
    return answer;
}

} // namespace

std::optional<HttpAnswer> DevServicesRouter::AnswerSdkBackend(const HttpRequest& request)
{
    const std::string path = request.GetPath();
    const auto startsWith = [&path](const std::string& prefix) { return path.compare(0, prefix.size(), prefix) == 0; };
    // The size is tested first, because the subtraction is unsigned and would wrap for a path
    // shorter than the suffix.
    const auto endsWith = [&path](const std::string& suffix) {
        return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    const bool get = request.m_Method == "GET";
    const bool post = request.m_Method == "POST";
    // The search starts at 11, the length of "/rux/users/", so something must follow the id:
    // "/rux/users/7/stats" counts, "/rux/users/7" does not.
    const bool user = startsWith("/rux/users/") && path.find('/', 11) != std::string::npos;
    const char* file = nullptr;
    if (get && path == "/rux/stats")
        file = "backend_leaderboard.xml";
    else if (get && startsWith("/rux/userlist/") && endsWith("/stats"))
        file = "backend_friends_stats.xml";
    else if (post && path == "/rux/userlist")
        file = "backend_user_list.xml";
    else if (get && user && endsWith("/token"))
        file = "backend_token.xml";
    else if (post && user && endsWith("/stats"))
        file = "backend_post_stat.xml";
    else if (get && user && endsWith("/achievement"))
        file = "backend_achievements.xml";
    else if (post && user && endsWith("/achievement"))
        file = "backend_award.xml";
    else if (get && path == "/rux/achievementtypes")
        file = "backend_achievement_types.xml";
    else if (get && path == "/rux/iplocation")
        file = "ip_location.xml";
    else if (post && path == "/m2u/api/iphone/getMessageFromTemplate") {
        // A template with a file of its own is answered with the overrides filled in; without one
        // the general file is used as it stands.
        if (std::optional<HttpAnswer> named = AnswerNamedTemplate(m_AnswersFolder, request.m_Body))
            return named;
        file = "stream_post_template.json";
    }
    // No file means that the path is not one of these, and Route goes on. A path that is known but
    // whose file is missing or empty gets 404 below and goes no further.
    if (!file)
        return std::nullopt;
    std::ifstream in(m_AnswersFolder + "/sdk/" + file, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()))
        return DevServicesStatus(404);
    HttpAnswer answer = DevServicesXml(bytes.str());
    // The answer was made as XML, so the type is put right for the one JSON file of the chain.
    if (std::string(file).find(".json") != std::string::npos)
        answer.m_ContentType = "application/json";
    return answer;
}

std::optional<HttpAnswer> DevServicesRouter::AnswerSdk(const HttpRequest& request)
{
    // The services' methods and paths and the file each answers with;
    // messages come in the asked language, English when there is no file
    // for it.
    struct SdkRoute {
        const char* m_Method;
        const char* m_Path;
        const char* m_File;
    };
    // Method and path must both match. A file that ends in "_en.json" is looked for in the asked
    // language first; the others are read by the name given here.
    static const SdkRoute kRoutes[] = {
        {"GET", "/director/api/iphone/getDirectionByBundle", "direction.json"},
        {"GET", "/director/api/core/getSwitchesBasedOnSellId", "switches.json"},
        {"GET", "/tracking/api/core/getSellIdStatus", "sell_id_status.json"},
        {"POST", "/tracking/api/core/logEvent", "log_event.json"},
        {"GET", "/user/api/iphone/getDeviceID", "device_id.json"},
        {"GET", "/user/api/iphone/validateDeviceID", "validate_device_id.json"},
        {"GET", "/user/api/iphone/getLatestUid", "user_id.json"},
        {"GET", "/user/api/iphone/getAnonUid", "user_id.json"},
        {"GET", "/user/api/iphone/getEncryptedToken", "encrypted_token.json"},
        {"GET", "/m2u/api/core/getMessage", "messages_en.json"},
        // The account screens' welcome (type 10) and registration (type 11)
        // messages in the asked language.
        {"GET", "/m2u/api/core/getRegistrationMessages", "registration_messages_en.json"},
        // The registration form's optional fields (types 1, 2, 3 and 7).
        {"GET", "/m2u/api/core/getOptionalRegistrationFields", "optional_fields_en.json"},
        // Marketing: tickers and banners in the asked language; the ad
        // tracker's posting rules and its event posts.
        {"GET", "/m2u/api/core/getTickers", "tickers_en.json"},
        // The corner logo's messages in the asked language.
        {"GET", "/m2u/api/core/getLogoMessages", "logo_messages_en.json"},
        {"GET", "/m2u/api/core/getBanner", "banners_en.json"},
        {"GET", "/m2u/api/iphone/storePushToken", "push_token.json"},
        // A story posted and a push sent for another user, as an accepted
        // friend request makes them: taken, shown nowhere.
        {"POST", "/m2u/api/core/postStory", "story_posted.json"},
        {"POST", "/m2u/api/iphone/sendPushNotificationTemplateByUid", "push_sent.json"},
        {"GET", "/s2s/api/core/getEventPostingRules", "ad_posting_rules.json"},
        {"POST", "/s2s/api/core/postEvents", "ad_events_posted.json"},
    };
    const std::string path = request.GetPath();
    const char* file = nullptr;
    for (const SdkRoute& route : kRoutes) {
        if (path == route.m_Path && request.m_Method == route.m_Method)
            file = route.m_File;
    }
    // The store is asked only when the table has no match. Its requests then share the failure
    // modes below with the table's.
    const bool store = !file && IsStoreRequest(request);
    if (!file && !store)
        return std::nullopt;
    SdkAnswer mode;
    {
        // The lock is held for the copy only, since RecordTrackingPost takes it again further
        // down.
        std::lock_guard<std::mutex> lock(m_Lock);
        mode = m_SdkAnswer;
    }
    HttpAnswer answer;
    answer.m_ContentType = "application/json";
    // The modes are judged before a post is looked at, so a tracking post that meets a failure
    // mode is not recorded.
    switch (mode) {
    case SdkAnswer::Ok:
        break;
    case SdkAnswer::Generic:
        answer.m_Body = "{\"resultCode\":-5}";
        return answer;
    case SdkAnswer::DirectorUnavailable:
        answer.m_Body = "{\"resultCode\":-70002}";
        return answer;
    case SdkAnswer::CallError:
        answer.m_Body = "{\"resultCode\":-10001}";
        return answer;
    case SdkAnswer::Status404:
        return DevServicesStatus(404);
    case SdkAnswer::Close:
        answer.m_Close = true;
        return answer;
    }
    if (store)
        return AnswerStore(request);
    // This call also keeps the events of the post, so it must run once for each request. A post
    // that does not read as the SDK writes it gets 400.
    if (path == "/tracking/api/core/logEvent" && !RecordTrackingPost(request.m_Body))
        return DevServicesStatus(400);
    if (path == "/s2s/api/core/postEvents" && !IsJsonObject(request.m_Body))
        return DevServicesStatus(400);
    std::string name = file;
    // The query starts one character behind the path, after the "?". Without a query that position
    // lies past the end, where substr would throw, so it is cut back to the target's size.
    const std::string query = request.m_Target.substr(std::min(request.m_Target.size(), path.size() + 1));
    std::string language;
    static const std::string kEnglish = "_en.json";
    const bool localised = name.size() > kEnglish.size() && name.ends_with(kEnglish);
    // The language becomes part of a file name, so it must be two letters and nothing else: "fr"
    // turns "messages_en.json" into "messages_fr.json", while "../x" leaves the English name.
    if (localised && DevServicesField(query, "language", "&", language) &&
        language.size() == 2 && std::isalpha(static_cast<unsigned char>(language[0])) &&
        std::isalpha(static_cast<unsigned char>(language[1])))
        name = name.substr(0, name.size() - kEnglish.size()) + "_" + language + ".json";
    std::ifstream in(m_AnswersFolder + "/sdk/" + name, std::ios::binary);
    // A successful open clears the fail bit the first attempt left, so the English file can be
    // read through the same stream.
    if (!in && name != file)
        in.open(m_AnswersFolder + "/sdk/" + file, std::ios::binary);
    std::ostringstream bytes;
    // An empty file counts as missing here, because copying nothing sets the fail bit of `bytes`.
    if (!in || !(bytes << in.rdbuf()))
        return DevServicesStatus(404);
    answer.m_Body = bytes.str();
    // The direction points every service back at these services, at the
    // address the request came to.
    PointAtThisAddress(answer.m_Body, request);
    return answer;
}

bool DevServicesRouter::RecordTrackingPost(const std::string& body)
{
    // The post as the SDK sends it: the sender's fields, each a text, and
    // its events, each a record of texts.
    static const char* const kHeader[] = {"uid",         "sellId",  "now_timestamp", "timezone",
                                          "networkAccess", "buildId", "hwId",          "firmwareVer",
                                          "sdkVer",      "sdkCfg",  "carrier",       "deviceId"};
    static const char* const kRecord[] = {"eventType",      "step",           "session",      "eventKeyType01",
                                          "eventValue01",   "eventKeyType02", "eventValue02", "timestamp"};
    rapidjson::Document post;
    post.Parse(body.data(), body.size());
    if (post.HasParseError() || !post.IsObject())
        return false;
    // Used for the sender's fields and for those of each event: a field that is absent and one
    // that holds a number both fail.
    const auto isText = [](const rapidjson::Value& object, const char* key) {
        auto member = object.FindMember(key);
        return member != object.MemberEnd() && member->value.IsString();
    };
    for (const char* key : kHeader)
        if (!isText(post, key))
            return false;
    // The events are gathered here and handed over at the end, so one bad record refuses the post
    // without leaving its earlier records behind.
    std::vector<TrackedEvent> events;
    auto list = post.FindMember("events");
    // A post without "events" is accepted and adds nothing, but one whose "events" is no array is
    // refused.
    if (list != post.MemberEnd()) {
        if (!list->value.IsArray())
            return false;
        for (const rapidjson::Value& record : list->value.GetArray()) {
            if (!record.IsObject())
                return false;
            for (const char* key : kRecord)
                if (!isText(record, key))
                    return false;
            // Just the type and the first value are kept; the other fields are checked and
            // dropped.
            events.push_back({record["eventType"].GetString(), record["eventValue01"].GetString()});
        }
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    for (TrackedEvent& event : events) {
        // Once the limit is reached, further events are dropped and the oldest stay. The post
        // still counts as accepted, so the client sees no difference.
        if (m_TrackedEvents.size() >= kMaxTrackedEvents)
            break;
        m_TrackedEvents.push_back(std::move(event));
    }
    return true;
}

HttpAnswer DevServicesRouter::AnswerTrackedEvents()
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    {
        // The lock covers the walk over the events, in the order they came. With none recorded the
        // answer is an empty array.
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const TrackedEvent& event : m_TrackedEvents) {
            writer.StartObject();
            writer.Key("eventType");
            writer.String(event.m_Type.c_str());
            writer.Key("eventValue01");
            writer.String(event.m_Value1.c_str());
            writer.EndObject();
        }
    }
    writer.EndArray();
    HttpAnswer answer;
    answer.m_ContentType = "application/json";
    answer.m_Body.assign(buffer.GetString(), buffer.GetSize());
    return answer;
}

HttpAnswer DevServicesRouter::AnswerSdkControl(const std::string& body)
{
    std::string value;
    SdkAnswer mode;
    // `mode` has a value only after both tests have passed. Other fields in the body are ignored,
    // unlike in AnswerControl, which refuses them.
    if (!DevServicesField(body, "answer", "&", value) || !ParseSdkAnswer(value, mode))
        return DevServicesStatus(400);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_SdkAnswer = mode;
    return DevServicesStatus(204);
}

bool ParseLoginAnswer(const std::string& text, LoginAnswer& answer)
{
    static const std::pair<const char*, LoginAnswer> kNames[] = {
        {"ok", LoginAnswer::Ok}, {"status-500", LoginAnswer::Status500}, {"close", LoginAnswer::Close}};
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            answer = value;
            return true;
        }
    }
    return false;
}

// Returns false for an unknown name and leaves `answer` unset, which is why the caller uses its
// page only inside the successful branch.
bool ParsePanelPageAnswer(const std::string& text, PanelPageAnswer& answer)
{
    static const std::pair<const char*, PanelPageAnswer> kNames[] = {{"ok", PanelPageAnswer::Ok},
                                                                     {"http-error", PanelPageAnswer::HttpError},
                                                                     {"fail", PanelPageAnswer::Fail},
                                                                     {"offline", PanelPageAnswer::Offline}};
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            answer = value;
            return true;
        }
    }
    return false;
}

std::optional<HttpAnswer> DevServicesRouter::AnswerMoreGames(const HttpRequest& request)
{
    const std::string path = request.GetPath();
    if (request.m_Method == "POST" && path == "/_control/moregames") {
        std::string value;
        LoginAnswer mode;
        PanelPageAnswer page;
        // The login field is tried first and ends the request, so "login=ok&page=fail" changes the
        // login alone. The page is looked at when the login is absent or unknown.
        if (DevServicesField(request.m_Body, "login", "&", value) && ParseLoginAnswer(value, mode)) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_LoginAnswer = mode;
            return DevServicesStatus(204);
        }
        if (DevServicesField(request.m_Body, "page", "&", value) && ParsePanelPageAnswer(value, page)) {
            // Called without the lock, since the setter takes it.
            SetPanelPageAnswer(page);
            return DevServicesStatus(204);
        }
        return DevServicesStatus(400);
    }
    PanelPageAnswer page;
    {
        // One copy of the mode serves both the images and the page of this request.
        std::lock_guard<std::mutex> lock(m_Lock);
        page = m_PanelPageAnswer;
    }
    static const std::string kPanelImages = "/assets/moregames/";
    // In the other modes an image request falls through to the end, returns nothing, and Route
    // reads the file as an ordinary asset.
    if (request.m_Method == "GET" && page == PanelPageAnswer::Offline &&
        path.compare(0, kPanelImages.size(), kPanelImages) == 0) {
        HttpAnswer closed;
        closed.m_Close = true;
        return closed;
    }
    if (request.m_Method == "POST" && path == "/tarnix-rest/auth/login") {
        LoginAnswer mode;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            mode = m_LoginAnswer;
        }
        HttpAnswer answer;
        switch (mode) {
        case LoginAnswer::Ok: {
            // The guest is the device the login names.
            std::string device;
            // The device is asked for in this mode only; the failing modes answer without looking
            // at the body.
            if (!DevServicesField(request.m_Body, "socialid", "&", device) || device.empty())
                return DevServicesStatus(400);
            answer.m_ContentType = "application/json";
            answer.m_Body = "{\"status\":\"ok\",\"screenname\":\"guest\"}";
            return answer;
        }
        case LoginAnswer::Status500:
            return DevServicesStatus(500);
        case LoginAnswer::Close:
            answer.m_Close = true;
            return answer;
        }
    }
    if (request.m_Method == "GET" && path == "/tarnix-iphone-gameframe/moregames.jsp") {
        // Only the Ok mode leaves the switch and goes on to read the page; the other three return
        // from it.
        switch (page) {
        case PanelPageAnswer::Ok:
            break;
        case PanelPageAnswer::HttpError: {
            // What the service's front answers when the games behind it
            // fail: a page of its own, with a success status.
            HttpAnswer failed;
            failed.m_ContentType = "text/html";
            failed.m_Body = "<html><body><h2>HTTP ERROR 503</h2><p>Service unavailable</p></body></html>";
            return failed;
        }
        case PanelPageAnswer::Fail:
            return DevServicesStatus(500);
        case PanelPageAnswer::Offline: {
            HttpAnswer closed;
            closed.m_Close = true;
            return closed;
        }
        }
        // The page is read anew for each request, so a changed file shows without a restart.
        std::ifstream in(m_AnswersFolder + "/moregames/moregames.html", std::ios::binary);
        std::ostringstream bytes;
        if (!in || !(bytes << in.rdbuf()))
            return DevServicesStatus(404);
        HttpAnswer answer;
        answer.m_ContentType = "text/html";
        answer.m_Body = bytes.str();
        // The page's images come from these services' assets.
        PointAtThisAddress(answer.m_Body, request);
        return answer;
    }
    // Reached by every request that is not for this service, and by its images while it is not
    // offline.
    return std::nullopt;
}

} // namespace zt
