// The dev services' social network. Parameters come form-encoded (the query
// of a GET, the body otherwise); the access token comes in the
// "Authorization: Bearer" header, so that the server's request log, which
// prints targets, never shows it.
#include "DevGraphService.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace zt {

namespace {

using Fields = std::map<std::string, std::string>;

// A batch may not hold more sub-requests than this.
constexpr size_t kMaxBatchRequests = 50;

// Undoes form encoding: "a%2Cb+c" becomes "a,b c". A "%" without two hex digits after it, as in
// "50%" or "%zz", is kept as it stands instead of failing the request.
std::string GraphDecode(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                   && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Both digits were checked above, so stoi cannot throw here. The two digits are then
            // skipped, and the loop's own step passes the last of the three characters.
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

// Keeps letters, digits and "-_.~" and writes any other byte as "%" and two hex digits, so "/"
// (0x2F) becomes "%2F". A space becomes "%20" and not "+", which GraphDecode reads back just as
// well.
std::string GraphEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char ch : text) {
        // Without the unsigned type a byte above 0x7F would be negative, which isalnum does not
        // accept and which would index before the start of kHex.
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

// Splits at "&" and "=" before decoding, so an encoded "%26" or "%3D" stays part of its name or
// value. Only the first "=" divides: "a=b=c" gives "a" the value "b=c". A part without "=" is
// dropped, and of a repeated name the last value stays.
Fields GraphFields(const std::string& text)
{
    Fields fields;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        const size_t equals = part.find('=');
        if (equals != std::string::npos)
            fields[GraphDecode(part.substr(0, equals))] = GraphDecode(part.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

// A missing field and an empty one both give an empty text; callers treat the two alike.
std::string GraphField(const Fields& fields, const std::string& name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

std::string GraphText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    value.Accept(writer);
    return std::string(text.GetString(), text.GetSize());
}

HttpAnswer GraphJson(int status, std::string body)
{
    HttpAnswer answer;
    answer.m_Status = status;
    answer.m_ContentType = "application/json";
    answer.m_Body = std::move(body);
    return answer;
}

// The message goes through the JSON writer and is not pasted into a text, since it may hold a path
// taken from the request, with quotes in it.
HttpAnswer GraphError(int status, const char* type, const std::string& message)
{
    rapidjson::Document error(rapidjson::kObjectType);
    rapidjson::Value inner(rapidjson::kObjectType);
    auto& allocator = error.GetAllocator();
    inner.AddMember("type", rapidjson::Value(type, allocator), allocator);
    inner.AddMember("message", rapidjson::Value(message.c_str(), allocator), allocator);
    error.AddMember("error", inner, allocator);
    return GraphJson(status, GraphText(error));
}

HttpAnswer GraphTokenRejected()
{
    return GraphError(400, "OAuthException", "Error validating access token: the session is not valid");
}

// The list is copied because AddMember takes over the value it is given, and the lists passed here
// mostly belong to the account, which must keep them for the next request.
HttpAnswer GraphData(const rapidjson::Value& list)
{
    rapidjson::Document data(rapidjson::kObjectType);
    data.AddMember("data", rapidjson::Value(list, data.GetAllocator()), data.GetAllocator());
    return GraphJson(200, GraphText(data));
}

HttpAnswer GraphUrl(const std::string& url)
{
    rapidjson::Document answer(rapidjson::kObjectType);
    answer.AddMember("url", rapidjson::Value(url.c_str(), answer.GetAllocator()), answer.GetAllocator());
    return GraphJson(200, GraphText(answer));
}

// Accepts 1 to 64 letters, digits, "_" and ".". A slash is not among them, so a path of several
// parts is never taken for an id or a dialog's name.
bool GraphIsName(const std::string& text)
{
    if (text.empty() || text.size() > 64)
        return false;
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
            return false;
    }
    return true;
}

} // namespace

// The names must match exactly, case included. On false the outcome is left as it was, so a caller
// may not read it then.
bool ParseGraphOutcome(const std::string& text, GraphOutcome& outcome)
{
    static const std::pair<const char*, GraphOutcome> kNames[] = {
        {"allow", GraphOutcome::Allow},
        {"cancel", GraphOutcome::Cancel},
        {"fail", GraphOutcome::Fail},
        {"none", GraphOutcome::NoAnswer},
    };
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            outcome = value;
            return true;
        }
    }
    return false;
}

// The account as loaded and as requests have changed it since. It is reached through m_Account
// under m_Lock, and loading an account replaces it whole, with the photo count and the object ids
// starting over.
struct DevGraphService::Account {
    rapidjson::Document m_Json;
    std::string m_Token;
    // Stays when the account file has no whole number for "expires_in"; the photo id below works
    // the same way.
    int64_t m_ExpiresIn = 86400;
    int64_t m_NextPhotoId = 1;
    int64_t m_NextObjectId = 1;
    size_t m_Photos = 0;

    // Gives the named member, first putting an empty value of the wanted type in place of one that
    // is missing or of another type, so callers need no checks of their own. Even a call that only
    // means to read may therefore change the document. Adding a member can move the others in
    // memory, so a reference from an earlier call should not be kept across a later one.
    rapidjson::Value& Member(const char* name, rapidjson::Type type)
    {
        auto found = m_Json.FindMember(name);
        if (found == m_Json.MemberEnd() || found->value.GetType() != type) {
            m_Json.RemoveMember(name);
            m_Json.AddMember(rapidjson::Value(name, m_Json.GetAllocator()), rapidjson::Value(type),
                             m_Json.GetAllocator());
            // Looked up again because removing and adding members makes the earlier iterator
            // invalid.
            found = m_Json.FindMember(name);
        }
        return found->value;
    }
    // Falls back to "0" when the user has no id or one that is not a string, so a post id can be
    // built in any case.
    std::string UserId()
    {
        const rapidjson::Value& user = Member("user", rapidjson::kObjectType);
        const auto id = user.FindMember("id");
        return id != user.MemberEnd() && id->value.IsString() ? id->value.GetString() : std::string("0");
    }
};

// One Graph call: its parameters and whether it carried the account's token.
struct DevGraphService::Call {
    Fields m_Fields;
    // Set once in Answer from the request's header; the requests within a batch inherit it with
    // the copy of their call.
    bool m_Authorised = false;
};

DevGraphService::DevGraphService(const std::string& answersFolder)
{
    std::ifstream in(answersFolder + "/facebook/account.json", std::ios::binary);
    std::ostringstream text;
    // Reading an empty file sets the stream's fail state, so it counts as no file. Without an
    // account the service still stands, and Answer gives 503 until LoadAccount succeeds.
    if (in && text << in.rdbuf())
        LoadAccount(text.str());
}

DevGraphService::~DevGraphService() = default;

// Parses before taking the lock, so requests wait only for the exchange. The old account is
// dropped first: a text that cannot be used leaves no account at all, not the one before.
bool DevGraphService::LoadAccount(const std::string& json)
{
    auto account = std::make_unique<Account>();
    account->m_Json.Parse(json.c_str(), json.size());
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Account.reset();
    if (account->m_Json.HasParseError() || !account->m_Json.IsObject())
        return false;
    const rapidjson::Value& root = account->m_Json;
    const auto token = root.FindMember("token");
    // A token is the one member an account must have. An empty one is refused because it would
    // equal the empty text left after "Bearer " in a header without a token.
    if (token == root.MemberEnd() || !token->value.IsString() || token->value.GetStringLength() == 0)
        return false;
    account->m_Token = token->value.GetString();
    if (const auto expires = root.FindMember("expires_in"); expires != root.MemberEnd() && expires->value.IsInt64())
        account->m_ExpiresIn = expires->value.GetInt64();
    if (const auto next = root.FindMember("next_photo_id"); next != root.MemberEnd() && next->value.IsInt64())
        account->m_NextPhotoId = next->value.GetInt64();
    // Put in place last, when all its fields are set; the references above point into the account
    // itself, which does not move when its pointer does.
    m_Account = std::move(account);
    return true;
}

// The prefix must be followed by a slash or by nothing, so a longer word that merely begins with
// it belongs to someone else.
bool DevGraphService::IsGraphRequest(const HttpRequest& request)
{
    const std::string path = request.GetPath();
    const std::string prefix = kPrefix;
    return path == prefix || path.compare(0, prefix.size() + 1, prefix + "/") == 0;
}

// Decided from the head alone, before there is a body to look at. Only a direct photo upload gets
// the photo limit; a batch is held to the general one, whatever its requests are.
size_t DevGraphService::BodyLimit(const HttpRequest& head)
{
    if (head.m_Method == "POST" && head.GetPath() == std::string(kPrefix) + "/me/photos")
        return kMaxPhotoRequestBytes;
    return HttpRequestParser::kMaxBodyBytes;
}

// An outcome set by the control request serves once. After "dialog=cancel" the next dialog is
// cancelled and the one after it is allowed again, as is any dialog for which nothing was set.
GraphOutcome DevGraphService::TakeOutcome(std::optional<GraphOutcome>& next)
{
    const GraphOutcome outcome = next.value_or(GraphOutcome::Allow);
    next.reset();
    return outcome;
}

// Reads the whole body into local values before it touches the members, so a body with one bad
// part changes nothing. "authorise=cancel&dialog=fail" sets both outcomes; a key that is not named
// leaves the outcome waiting there as it was.
HttpAnswer DevGraphService::AnswerControl(const std::string& body)
{
    std::optional<GraphOutcome> authorise;
    std::optional<GraphOutcome> dialog;
    size_t start = 0;
    // Unlike in GraphFields, the end of the body is still a part: an empty body, or one that ends
    // in "&", yields an empty part and is answered with 400.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string part = body.substr(start, end - start);
        const size_t equals = part.find('=');
        GraphOutcome outcome;
        if (equals == std::string::npos || !ParseGraphOutcome(part.substr(equals + 1), outcome))
            return GraphJson(400, "");
        const std::string key = part.substr(0, equals);
        if (key == "authorise")
            authorise = outcome;
        else if (key == "dialog")
            dialog = outcome;
        else
            return GraphJson(400, "");
        start = end + 1;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    if (authorise)
        m_NextAuthorise = authorise;
    if (dialog)
        m_NextDialog = dialog;
    HttpAnswer answer;
    answer.m_Status = 204;
    return answer;
}

HttpAnswer DevGraphService::Answer(const HttpRequest& request)
{
    // Held for the whole request, so the Answer methods called below run under it. They must not
    // take the lock again, nor call the public counters that do, since a std::mutex locked twice
    // by one thread is an error.
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Account)
        return GraphError(503, "GraphMethodException", "No account is served");
    const std::string path = request.GetPath();
    // The path behind the prefix and its slash, such as "me/friends"; empty for the prefix alone,
    // with or without the slash, which is how a batch is addressed.
    std::string relative = path.size() > std::string(kPrefix).size() + 1 ? path.substr(std::string(kPrefix).size() + 1) : "";
    Call call;
    const size_t query = request.m_Target.find('?');
    call.m_Fields = GraphFields(query == std::string::npos ? std::string() : request.m_Target.substr(query + 1));
    // Body fields are laid over those of the query, so a name given in both has the body's value.
    for (auto& [name, value] : GraphFields(request.m_Body))
        call.m_Fields[name] = std::move(value);
    const std::string bearer = "Bearer ";
    const std::string authorization = request.GetHeader("Authorization");
    // The prefix is compared first, which also ensures that the header is long enough for substr;
    // with a shorter one it would throw.
    call.m_Authorised = authorization.compare(0, bearer.size(), bearer) == 0
        && authorization.substr(bearer.size()) == m_Account->m_Token;
    // This must come before the general dialogs, whose prefix it shares. Neither asks for the
    // token: a client that signs in has none yet and gets it from this answer.
    if (relative == "dialog/oauth" && request.m_Method == "GET")
        return AnswerOAuth(call);
    static const std::string kDialog = "dialog/";
    if (relative.compare(0, kDialog.size(), kDialog) == 0 && request.m_Method == "GET")
        return AnswerDialog(relative.substr(kDialog.size()));
    if (relative.empty() && request.m_Method == "POST")
        return AnswerBatch(call);
    return AnswerGraph(request.m_Method, relative, call);
}

// Serves direct calls and the requests of a batch alike. The path comes without a leading slash
// and without a query, and the token is checked before the path is looked at, so an unknown path
// without a token gets the token error and not a 404.
HttpAnswer DevGraphService::AnswerGraph(const std::string& method, const std::string& path, const Call& call)
{
    if (!call.m_Authorised)
        return GraphTokenRejected();
    Account& account = *m_Account;
    if (method == "GET" && path == "me")
        return GraphJson(200, GraphText(account.Member("user", rapidjson::kObjectType)));
    if (method == "POST" && path == "oauth/extend_token") {
        // The account keeps its one token, which the game's own session
        // shares: an extension renews its lifetime rather than replacing it.
        rapidjson::Document extended(rapidjson::kObjectType);
        auto& allocator = extended.GetAllocator();
        extended.AddMember("access_token", rapidjson::Value(account.m_Token.c_str(), allocator), allocator);
        extended.AddMember("expires_in", rapidjson::Value(account.m_ExpiresIn), allocator);
        return GraphJson(200, GraphText(extended));
    }
    if (method == "GET" && path == "me/permissions") {
        rapidjson::Document list(rapidjson::kArrayType);
        // The permissions are one object in the account but are answered as a list with that
        // object as its single entry, copied so that the account keeps its own.
        list.PushBack(rapidjson::Value(account.Member("permissions", rapidjson::kObjectType), list.GetAllocator()),
                      list.GetAllocator());
        return GraphData(list);
    }
    if (method == "GET" && path == "me/apprequests")
        return GraphData(account.Member("apprequests", rapidjson::kArrayType));
    if (method == "GET" && path == "me/friends")
        return GraphData(account.Member("friends", rapidjson::kArrayType));
    if (method == "POST" && path == "me/photos") {
        const rapidjson::Value& permissions = account.Member("permissions", rapidjson::kObjectType);
        const auto publish = permissions.FindMember("publish_stream");
        // Only the whole number 1 counts as granted, which is what AnswerOAuth writes; true or "1"
        // in the account file does not.
        if (publish == permissions.MemberEnd() || !(publish->value.IsInt() && publish->value.GetInt() == 1))
            return GraphError(403, "OAuthException", "(#200) The user has not allowed the application to publish");
        if (GraphField(call.m_Fields, "source").empty())
            return GraphError(400, "OAuthException", "(#324) Requires upload file");
        // The picture itself is not kept: the upload adds to the count and uses up the next id.
        // With a next id of 7 the answer is "7", and the upload after it gets "8".
        ++account.m_Photos;
        return GraphJson(200, "{\"id\":\"" + std::to_string(account.m_NextPhotoId++) + "\"}");
    }
    // Any other single name sent with DELETE is taken for the id of an app request.
    if (method == "DELETE" && GraphIsName(path)) {
        rapidjson::Value& requests = account.Member("apprequests", rapidjson::kArrayType);
        for (auto entry = requests.Begin(); entry != requests.End(); ++entry) {
            const auto id = entry->IsObject() ? entry->FindMember("id") : entry->MemberEnd();
            if (entry->IsObject() && id != entry->MemberEnd() && id->value.IsString() && path == id->value.GetString()) {
                // Erasing moves the later entries up and makes the iterators invalid, so the loop
                // is left at once. If an id is there twice, one call removes the first.
                requests.Erase(entry);
                return GraphJson(200, "true");
            }
        }
        return GraphError(404, "GraphMethodException", "Unsupported delete request");
    }
    return GraphError(404, "GraphMethodException", "Unknown path components: /" + path);
}

// Runs the requests in order and answers 200 with one entry for each, in the same order. A request
// that fails puts its own code in its entry and does not stop the rest; only a batch that cannot
// be read, is empty or has more than 50 requests fails as a whole.
HttpAnswer DevGraphService::AnswerBatch(const Call& call)
{
    if (!call.m_Authorised)
        return GraphTokenRejected();
    rapidjson::Document batch;
    const std::string text = GraphField(call.m_Fields, "batch");
    batch.Parse(text.c_str(), text.size());
    if (batch.HasParseError() || !batch.IsArray() || batch.Empty() || batch.Size() > kMaxBatchRequests)
        return GraphError(400, "GraphBatchException", "The batch parameter must be a JSON array of requests");
    rapidjson::Document answers(rapidjson::kArrayType);
    auto& allocator = answers.GetAllocator();
    for (const rapidjson::Value& request : batch.GetArray()) {
        const auto method = request.IsObject() ? request.FindMember("method") : request.MemberEnd();
        const auto url = request.IsObject() ? request.FindMember("relative_url") : request.MemberEnd();
        HttpAnswer answer;
        if (!request.IsObject() || method == request.MemberEnd() || !method->value.IsString() || url == request.MemberEnd()
            || !url->value.IsString() || url->value.GetStringLength() == 0) {
            answer = GraphError(400, "GraphBatchException", "Each request needs a method and a relative_url");
        } else {
            const std::string relative = url->value.GetString();
            const size_t query = relative.find('?');
            // The copy carries the authorisation over, while the fields are replaced, so a request
            // sees just the parameters of its own relative_url and not the "batch" field around
            // it.
            Call inner = call;
            inner.m_Fields = GraphFields(query == std::string::npos ? std::string() : relative.substr(query + 1));
            // Without a "?" the position is npos and the whole text is the path. AnswerGraph is
            // called directly because the lock is already held; that also means dialogs and
            // further batches cannot be reached from within a batch.
            answer = AnswerGraph(method->value.GetString(), relative.substr(0, query), inner);
        }
        rapidjson::Value entry(rapidjson::kObjectType);
        entry.AddMember("code", answer.m_Status, allocator);
        // The body goes in as a text, not as nested JSON, so a client parses it a second time. It
        // is copied into the batch's allocator because the answer it comes from ends with this
        // turn of the loop.
        entry.AddMember("body", rapidjson::Value(answer.m_Body.c_str(), allocator), allocator);
        answers.PushBack(entry, allocator);
    }
    return GraphJson(200, GraphText(answers));
}

HttpAnswer DevGraphService::AnswerOAuth(const Call& call)
{
    const std::string client = GraphField(call.m_Fields, "client_id");
    const std::string redirect = GraphField(call.m_Fields, "redirect_uri");
    if (client.empty() || client.find_first_not_of("0123456789") != std::string::npos
        || redirect != "fb" + client + "://authorize")
        return GraphError(400, "OAuthException", "Invalid redirect_uri");
    switch (TakeOutcome(m_NextAuthorise)) {
    case GraphOutcome::Allow: {
        Account& account = *m_Account;
        // The permissions asked for are granted.
        rapidjson::Value& permissions = account.Member("permissions", rapidjson::kObjectType);
        auto& allocator = account.m_Json.GetAllocator();
        std::istringstream scope(GraphField(call.m_Fields, "scope"));
        std::string name;
        while (std::getline(scope, name, ',')) {
            // Skips the empty names that a scope such as "a,,b" gives, along with those that have
            // other characters in them.
            if (!GraphIsName(name))
                continue;
            // AddMember does not look for a member of the same name. Without the removal an old
            // entry of 0 would stay in front, and a lookup would find it and not the new 1.
            permissions.RemoveMember(name.c_str());
            permissions.AddMember(rapidjson::Value(name.c_str(), allocator), rapidjson::Value(1), allocator);
        }
        // Success is told in the fragment, behind "#", whereas the cancelled and failed outcomes
        // use a query. The token is encoded so that a "&" or "=" in it cannot be read as a further
        // parameter.
        return GraphUrl(redirect + "#access_token=" + GraphEncode(account.m_Token)
                        + "&expires_in=" + std::to_string(account.m_ExpiresIn));
    }
    case GraphOutcome::Cancel:
        return GraphUrl(redirect + "?error_reason=user_denied&error=access_denied");
    case GraphOutcome::Fail:
        return GraphUrl(redirect + "?error=server_error");
    case GraphOutcome::NoAnswer:
        break;
    }
    // Reached only for the outcome without an answer: the empty object has no "url" for the client
    // to follow.
    return GraphJson(200, "{}");
}

// An unfit name is refused before the outcome is taken, so the outcome waits for the next proper
// dialog.
HttpAnswer DevGraphService::AnswerDialog(const std::string& name)
{
    if (!GraphIsName(name))
        return GraphError(404, "GraphMethodException", "Unknown dialog");
    switch (TakeOutcome(m_NextDialog)) {
    case GraphOutcome::Allow: {
        Account& account = *m_Account;
        // One counter serves all kinds of dialogs and moves only when one is allowed. After a new
        // load an app request gets 1, and a feed post right after it gets the user's id followed
        // by "_2".
        const std::string id = std::to_string(account.m_NextObjectId++);
        if (name == "apprequests")
            return GraphUrl("fbconnect://success?request=" + id);
        if (name == "feed")
            return GraphUrl("fbconnect://success?post_id=" + account.UserId() + "_" + id);
        return GraphUrl("fbconnect://success?result=" + id);
    }
    case GraphOutcome::Cancel:
        // A cancelled dialog is told by a flag, not by an address as in AnswerOAuth.
        return GraphJson(200, "{\"cancelled\":true}");
    case GraphOutcome::Fail:
        return GraphError(500, "DialogException", "The dialog could not be shown");
    case GraphOutcome::NoAnswer:
        break;
    }
    return GraphJson(200, "{}");
}

// Counts what is left, so a DELETE that finds its app request lowers it by one. Without an account
// it is 0.
size_t DevGraphService::GetAppRequestCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Account ? m_Account->Member("apprequests", rapidjson::kArrayType).Size() : 0;
}

// Counts the uploads accepted since the account was loaded, those made within a batch included.
size_t DevGraphService::GetPhotoCount()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Account ? m_Account->m_Photos : 0;
}

} // namespace zt
