// The identity services' answers. Query values arrive percent-encoded and are
// decoded before they are compared; every text put into an XML answer is
// escaped.
#include "DevIdentityService.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace zt {

struct DevIdentityService::Store {
    struct User {
        std::string uid, nodusId, email, password, username, displayname, firstName, lastName, encryptedToken,
            authToken, facebookId;
        // "yyyy-mm-ddThh:mmZ"; empty for an account that never logged in.
        std::string lastLogin;
        int avatarId = 0;
    };
    std::vector<User> users;
    std::map<std::string, std::vector<std::string>> friends;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> received;
    std::map<std::string, std::vector<std::string>> sent;
    std::map<std::string, std::vector<std::string>> blocked;
    std::map<std::string, std::string> documents;
    // Device id -> the nodus id of the account last logged in on it.
    std::map<std::string, std::string> devices;

    const User* Find(const std::string& field, const std::string& value) const
    {
        for (const User& user : users) {
            const std::string& own = field == "uid"       ? user.uid
                                     : field == "email"   ? user.email
                                     : field == "token"   ? user.authToken
                                     : field == "encrypt" ? user.encryptedToken
                                                          : user.nodusId;
            if (!value.empty() && own == value)
                return &user;
        }
        return nullptr;
    }
};

namespace {

HttpAnswer IdentityStatus(int status)
{
    HttpAnswer answer;
    answer.m_Status = status;
    return answer;
}

HttpAnswer IdentityJson(const std::string& body)
{
    HttpAnswer answer;
    answer.m_ContentType = "application/json";
    answer.m_Body = body;
    return answer;
}

HttpAnswer IdentityXml(const std::string& inner)
{
    HttpAnswer answer;
    answer.m_ContentType = "text/xml";
    answer.m_Body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response>" + inner + "</response>";
    return answer;
}

std::string IdentityEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string IdentityElement(const char* name, const std::string& text)
{
    return std::string("<") + name + ">" + IdentityEscaped(text) + "</" + name + ">";
}

std::string IdentityDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
            decoded += char(std::stoi(text.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            decoded += text[at] == '+' ? ' ' : text[at];
        }
    }
    return decoded;
}

// The decoded value of `name` in "a=1&b=2", empty when absent.
std::string IdentityField(const std::string& query, const std::string& name)
{
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        if (query.compare(start, name.size() + 1, name + "=") == 0)
            return IdentityDecoded(query.substr(start + name.size() + 1, end - start - name.size() - 1));
        start = end + 1;
    }
    return {};
}

std::string IdentityText(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject())
        return {};
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsString() ? found->value.GetString() : std::string();
}

std::vector<std::string> IdentityTexts(const rapidjson::Value& list)
{
    std::vector<std::string> texts;
    if (list.IsArray())
        for (const rapidjson::Value& entry : list.GetArray())
            if (entry.IsString())
                texts.push_back(entry.GetString());
    return texts;
}

// "/a/b/c" into its pieces.
std::vector<std::string> IdentityPieces(const std::string& path)
{
    std::vector<std::string> pieces;
    std::stringstream in(path);
    for (std::string piece; std::getline(in, piece, '/');)
        if (!piece.empty())
            pieces.push_back(IdentityDecoded(piece));
    return pieces;
}

template <class Writer>
void IdentityWriteUser(Writer& out, const DevIdentityService::Store::User& user)
{
    out.StartObject();
    for (const auto& [key, value] :
         {std::pair<const char*, const std::string*>{"uid", &user.uid}, {"nodusId", &user.nodusId},
          {"username", &user.username}, {"displayname", &user.displayname}, {"firstName", &user.firstName},
          {"lastName", &user.lastName}, {"email", &user.email}, {"facebookId", &user.facebookId}}) {
        out.Key(key);
        out.String(value->c_str());
    }
    if (!user.lastLogin.empty()) {
        out.Key("lastLogin");
        out.String(user.lastLogin.c_str());
    }
    out.EndObject();
}

} // namespace

bool ParseIdentityAnswer(const std::string& text, IdentityAnswer& answer)
{
    static const std::pair<const char*, IdentityAnswer> kNames[] = {
        {"ok", IdentityAnswer::Ok},         {"-5", IdentityAnswer::Code5},          {"-20001", IdentityAnswer::Code20001},
        {"-20020", IdentityAnswer::Code20020}, {"xml-error", IdentityAnswer::XmlError}, {"html", IdentityAnswer::Html},
        {"close", IdentityAnswer::Close},
    };
    for (const auto& [name, value] : kNames)
        if (text == name) {
            answer = value;
            return true;
        }
    return false;
}

DevIdentityService::DevIdentityService(const std::string& answersFolder) : m_Folder(answersFolder + "/identity")
{
    std::ifstream in(m_Folder + "/accounts.json", std::ios::binary);
    std::ostringstream bytes;
    if (in && (bytes << in.rdbuf()))
        LoadStore(bytes.str());
}

DevIdentityService::~DevIdentityService() = default;

bool DevIdentityService::LoadStore(const std::string& json)
{
    rapidjson::Document document;
    document.Parse(json.data(), json.size());
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Store.reset();
    if (document.HasParseError() || !document.IsObject())
        return false;
    auto store = std::make_unique<Store>();
    if (auto users = document.FindMember("users"); users != document.MemberEnd() && users->value.IsArray())
        for (const rapidjson::Value& entry : users->value.GetArray()) {
            Store::User user;
            user.uid = IdentityText(entry, "uid");
            user.nodusId = IdentityText(entry, "nodusId");
            user.email = IdentityText(entry, "email");
            user.password = IdentityText(entry, "password");
            user.username = IdentityText(entry, "username");
            user.displayname = IdentityText(entry, "displayname");
            user.firstName = IdentityText(entry, "firstName");
            user.lastName = IdentityText(entry, "lastName");
            user.encryptedToken = IdentityText(entry, "encryptedToken");
            user.authToken = IdentityText(entry, "authToken");
            user.facebookId = IdentityText(entry, "facebookId");
            user.lastLogin = IdentityText(entry, "lastLogin");
            if (auto avatar = entry.FindMember("avatarId"); avatar != entry.MemberEnd() && avatar->value.IsInt())
                user.avatarId = avatar->value.GetInt();
            if (!user.nodusId.empty())
                store->users.push_back(std::move(user));
        }
    auto lists = [&document](const char* key, std::map<std::string, std::vector<std::string>>& into) {
        auto found = document.FindMember(key);
        if (found != document.MemberEnd() && found->value.IsObject())
            for (const auto& member : found->value.GetObject())
                into[member.name.GetString()] = IdentityTexts(member.value);
    };
    lists("friends", store->friends);
    lists("sentInvitations", store->sent);
    lists("blocked", store->blocked);
    if (auto received = document.FindMember("receivedInvitations");
        received != document.MemberEnd() && received->value.IsObject())
        for (const auto& member : received->value.GetObject())
            if (member.value.IsArray())
                for (const rapidjson::Value& entry : member.value.GetArray())
                    store->received[member.name.GetString()].emplace_back(IdentityText(entry, "userId"),
                                                                          IdentityText(entry, "comment"));
    if (auto devices = document.FindMember("devices"); devices != document.MemberEnd() && devices->value.IsObject())
        for (const auto& member : devices->value.GetObject())
            if (member.value.IsString())
                store->devices[member.name.GetString()] = member.value.GetString();
    if (auto documents = document.FindMember("documents");
        documents != document.MemberEnd() && documents->value.IsObject())
        for (const auto& member : documents->value.GetObject())
            if (member.value.IsString())
                store->documents[member.name.GetString()] = member.value.GetString();
    m_Store = std::move(store);
    return true;
}

bool DevIdentityService::IsIdentityRequest(const HttpRequest& request)
{
    const std::string path = request.GetPath();
    for (const char* prefix : {"/user/api/core/", "/user/api/iphone/authenticateUser", "/friends/", "/avatar/"})
        if (path.rfind(prefix, 0) == 0)
            return true;
    return false;
}

HttpAnswer DevIdentityService::AnswerControl(const std::string& body)
{
    IdentityAnswer mode;
    if (body.rfind("answer=", 0) != 0 || !ParseIdentityAnswer(body.substr(7), mode))
        return IdentityStatus(400);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Answer = mode;
    return IdentityJson("{\"resultCode\":0}");
}

std::optional<HttpAnswer> DevIdentityService::AnswerLatestUid(const HttpRequest& request)
{
    if (request.m_Method != "GET" || request.GetPath() != "/user/api/iphone/getLatestUid")
        return std::nullopt;
    const std::string path = request.GetPath();
    const std::string query = request.m_Target.substr(std::min(request.m_Target.size(), path.size() + 1));
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Store)
        return std::nullopt;
    const auto device = m_Store->devices.find(IdentityField(query, "vndeviceid"));
    const Store::User* user = device == m_Store->devices.end() ? nullptr : m_Store->Find("nodus", device->second);
    if (!user)
        return std::nullopt;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("resultCode");
    out.Int(0);
    out.Key("uid");
    out.String(user->uid.c_str());
    out.Key("isAnon");
    out.String("false");
    out.EndObject();
    return IdentityJson(buffer.GetString());
}

HttpAnswer DevIdentityService::Answer(const HttpRequest& request)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    switch (m_Answer) {
    case IdentityAnswer::Ok:
        break;
    case IdentityAnswer::Code5:
        return IdentityJson("{\"resultCode\":-5,\"message\":\"The service is busy\"}");
    case IdentityAnswer::Code20001:
        return IdentityJson("{\"resultCode\":-20001,\"message\":\"The call failed\"}");
    case IdentityAnswer::Code20020:
        return IdentityJson("{\"resultCode\":-20020}");
    case IdentityAnswer::XmlError:
        return IdentityXml("<error code=\"500\">The service failed</error>");
    case IdentityAnswer::Html: {
        HttpAnswer page;
        page.m_Status = 502;
        page.m_ContentType = "text/html";
        page.m_Body = "<html><body>Bad gateway</body></html>";
        return page;
    }
    case IdentityAnswer::Close: {
        HttpAnswer closed;
        closed.m_Close = true;
        return closed;
    }
    }
    if (!m_Store)
        return IdentityStatus(503);
    const std::string path = request.GetPath();
    const std::string query = request.m_Target.substr(std::min(request.m_Target.size(), path.size() + 1));
    if (path.rfind("/user/", 0) == 0)
        return AnswerUser(request, path, query);
    // The friends and avatar services know the caller by a live auth token.
    if (!m_Store->Find("token", request.GetHeader("AuthToken")))
        return IdentityXml("<error code=\"401\">Not authorised</error>");
    if (path.rfind("/friends/", 0) == 0)
        return AnswerFriends(request, path, query);
    return AnswerAvatars(request, path);
}

HttpAnswer DevIdentityService::AnswerUser(const HttpRequest& request, const std::string& path,
                                          const std::string& query)
{
    const Store& store = *m_Store;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    auto refuse = [&out, &buffer](const char* message) {
        out.Key("resultCode");
        out.Int(-20001);
        out.Key("message");
        out.String(message);
        out.EndObject();
        return IdentityJson(buffer.GetString());
    };
    if (path == "/user/api/iphone/authenticateUser") {
        const std::string token = IdentityField(query, "encryptedToken");
        const Store::User* user = token.empty() ? store.Find("email", IdentityField(query, "email")) : store.Find("encrypt", token);
        if (!user || (token.empty() && user->password != IdentityField(query, "password")) ||
            (!token.empty() && user->uid != IdentityField(query, "uid")))
            return refuse("Unknown account or wrong password");
        out.Key("resultCode");
        out.Int(0);
        out.Key("authenticated");
        out.Int(1);
        out.Key("encryptedToken");
        out.String(user->encryptedToken.c_str());
        out.Key("user");
        IdentityWriteUser(out, *user);
    } else if (path == "/user/api/core/getAuthToken") {
        const Store::User* user = store.Find("encrypt", IdentityField(query, "encryptedToken"));
        if (!user || user->uid != IdentityField(query, "uid"))
            return refuse("Unknown token");
        out.Key("resultCode");
        out.Int(0);
        out.Key("authToken");
        out.String(user->authToken.c_str());
        // The log-in chain takes the user id it goes on with from here.
        out.Key("uid");
        out.String(user->uid.c_str());
    } else if (path == "/user/api/core/getUserInfo" || path == "/user/api/core/searchUserByEmailOrUsername") {
        std::vector<const Store::User*> found;
        if (path == "/user/api/core/getUserInfo") {
            rapidjson::Document body;
            body.Parse(request.m_Body.data(), request.m_Body.size());
            if (body.HasParseError() || !body.IsObject())
                return refuse("The request is not a JSON object");
            for (const char* key : {"nodusIds", "uids"})
                if (auto ids = body.FindMember(key); ids != body.MemberEnd())
                    for (const std::string& id : IdentityTexts(ids->value))
                        if (const Store::User* user = store.Find(key[0] == 'n' ? "nodusId" : "uid", id))
                            found.push_back(user);
        } else {
            const std::string text = IdentityField(query, "searchString");
            for (const Store::User& user : store.users)
                if (!text.empty() && (user.username.find(text) != std::string::npos || user.email == text))
                    found.push_back(&user);
        }
        out.Key("resultCode");
        out.Int(0);
        out.Key("userInfo");
        out.StartArray();
        for (const Store::User* user : found)
            IdentityWriteUser(out, *user);
        out.EndArray();
    } else if (path == "/user/api/core/searchUserByEmails") {
        rapidjson::Document body;
        body.Parse(request.m_Body.data(), request.m_Body.size());
        if (body.HasParseError() || !body.IsObject())
            return refuse("The request is not a JSON object");
        out.Key("resultCode");
        out.Int(0);
        out.Key("bulkEmailSearchResults");
        out.StartArray();
        if (auto emails = body.FindMember("emails"); emails != body.MemberEnd()) {
            for (const std::string& email : IdentityTexts(emails->value)) {
                const Store::User* user = store.Find("email", email);
                if (!user)
                    continue;
                out.StartObject();
                out.Key("userId");
                out.String(user->nodusId.c_str());
                out.Key("emailAddress");
                out.String(user->email.c_str());
                out.Key("displayName");
                out.String(user->displayname.c_str());
                out.EndObject();
            }
        }
        out.EndArray();
    } else if (path == "/user/api/core/getConfluoIds") {
        // The user ids of nodus ids; unknown ones are left out.
        rapidjson::Document body;
        body.Parse(request.m_Body.data(), request.m_Body.size());
        if (body.HasParseError() || !body.IsObject())
            return refuse("The request is not a JSON object");
        auto ids = body.FindMember("nodusIds");
        if (ids == body.MemberEnd() || !ids->value.IsArray())
            return refuse("The request has no list of nodus ids");
        out.Key("resultCode");
        out.Int(0);
        out.Key("idPairs");
        out.StartArray();
        for (const std::string& id : IdentityTexts(ids->value)) {
            const Store::User* user = store.Find("nodusId", id);
            if (!user || user->uid.empty())
                continue;
            out.StartObject();
            out.Key("nodusId");
            out.String(user->nodusId.c_str());
            out.Key("confluoId");
            out.String(user->uid.c_str());
            out.EndObject();
        }
        out.EndArray();
    } else if (path == "/user/api/core/getDocument") {
        auto document = store.documents.find(IdentityField(query, "docType") + "_" + IdentityField(query, "language"));
        if (document == store.documents.end())
            document = store.documents.find(IdentityField(query, "docType") + "_en");
        if (document == store.documents.end())
            return refuse("No such document");
        out.Key("resultCode");
        out.Int(0);
        out.Key("document");
        out.String(document->second.c_str());
    } else {
        out.Key("resultCode");
        out.Int(0);
    }
    out.EndObject();
    return IdentityJson(buffer.GetString());
}

HttpAnswer DevIdentityService::AnswerFriends(const HttpRequest& request, const std::string& path,
                                             const std::string& query)
{
    Store& store = *m_Store;
    const std::vector<std::string> pieces = IdentityPieces(path);
    auto listOf = [](const std::map<std::string, std::vector<std::string>>& lists, const std::string& id) {
        auto found = lists.find(id);
        return found == lists.end() ? std::vector<std::string>() : found->second;
    };
    auto nameOf = [&store](const std::string& id) {
        const Store::User* user = store.Find("nodusId", id);
        return user ? user->username : std::string();
    };
    // "friends", "user", ID, ...
    if (pieces.size() >= 4 && pieces[1] == "user") {
        const std::string& id = pieces[2];
        if (pieces[3] == "globalgroup" || pieces[3] == "pendingfriends") {
            std::string users;
            for (const std::string& other : listOf(pieces[3] == "globalgroup" ? store.friends : store.sent, id))
                users += "<user>" + IdentityElement("userId", other) + "</user>";
            return IdentityXml(pieces[3] == "globalgroup" ? users : "<users>" + users + "</users>");
        }
        if (pieces[3] == "friendscount")
            return IdentityXml(IdentityElement("result", std::to_string(listOf(store.friends, id).size())));
        if (pieces[3] == "blockedfriendIds") {
            std::string users;
            for (const std::string& other : listOf(store.blocked, id))
                users += "<users><user>" + IdentityElement("userId", other) + "</user></users>";
            return IdentityXml(users);
        }
        if (pieces[3] == "mutedStateWith" && pieces.size() >= 5) {
            const std::vector<std::string> mine = listOf(store.blocked, id);
            const std::vector<std::string> theirs = listOf(store.blocked, pieces[4]);
            const bool blocks = std::find(mine.begin(), mine.end(), pieces[4]) != mine.end();
            const bool blocked = std::find(theirs.begin(), theirs.end(), id) != theirs.end();
            return IdentityXml("<blockedState>" + IdentityElement("userBlocksOther", blocks ? "true" : "false") +
                       IdentityElement("otherBlocksUser", blocked ? "true" : "false") + IdentityElement("otherId", pieces[4]) +
                       "</blockedState>");
        }
        if (pieces[3] == "visibility")
            return IdentityXml(IdentityElement("result", pieces.size() >= 6 ? "true" : "Everyone"));
    }
    if (path == "/friends/getFriendsList") {
        std::string users;
        for (const std::string& other : listOf(store.friends, IdentityField(query, "nodusId")))
            users += "<user>" + IdentityElement("userId", other) + IdentityElement("name", nameOf(other)) + "</user>";
        return IdentityXml(users);
    }
    if (path == "/friends/retrieveInvitation") {
        std::string invitations;
        if (auto received = store.received.find(IdentityField(query, "nodusId")); received != store.received.end())
            for (const auto& [inviter, comment] : received->second)
                invitations += "<invitation><inviter>" + IdentityElement("userId", inviter) + "</inviter>" +
                               IdentityElement("comment", comment) + "</invitation>";
        return IdentityXml(invitations);
    }
    if (path == "/friends/inviteFriend") {
        // The invitation stays pending for both sides until it is answered;
        // a repeated one, one to a friend or to oneself adds nothing.
        const std::string id = IdentityField(query, "nodusId");
        const std::string invited = IdentityField(query, "friendId");
        const Store::User* caller = store.Find("token", request.GetHeader("AuthToken"));
        if (!caller || caller->nodusId != id)
            return IdentityXml("<error code=\"403\">Invitations are sent in one's own name</error>");
        if (!store.Find("nodusId", invited))
            return IdentityXml("<error code=\"404\">Unknown user</error>");
        std::vector<std::string>& sent = store.sent[id];
        const std::vector<std::string> friends = listOf(store.friends, id);
        if (invited != id && std::find(sent.begin(), sent.end(), invited) == sent.end() &&
            std::find(friends.begin(), friends.end(), invited) == friends.end()) {
            sent.push_back(invited);
            store.received[invited].emplace_back(id, IdentityField(query, "comment"));
        }
    }
    return IdentityXml(IdentityElement("result", "ok"));
}

HttpAnswer DevIdentityService::AnswerAvatars(const HttpRequest& request, const std::string& path)
{
    const std::vector<std::string> pieces = IdentityPieces(path);
    auto file = [this](const char* name) -> std::optional<HttpAnswer> {
        std::ifstream in(m_Folder + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        if (!in || !(bytes << in.rdbuf()))
            return std::nullopt;
        HttpAnswer answer;
        answer.m_ContentType = "text/xml";
        answer.m_Body = bytes.str();
        return answer;
    };
    if (request.m_Method == "POST")
        return IdentityJson("{\"resultCode\":0}");
    if (path == "/avatar/galleries/frontend")
        return file("galleries.xml").value_or(IdentityStatus(404));
    if (pieces.size() == 4 && pieces[1] == "gallery")
        return file("gallery_avatars.xml").value_or(IdentityStatus(404));
    if (pieces.size() == 4 && pieces[1] == "user") {
        std::string users;
        std::stringstream ids(pieces[2]);
        for (std::string id; std::getline(ids, id, ';');)
            if (const Store::User* user = m_Store->Find("nodusId", id))
                users += "<user>" + IdentityElement("userId", id) + "<avatar>" +
                         IdentityElement("avatarId", std::to_string(user->avatarId)) +
                         IdentityElement("link", "/assets/avatars/" + std::to_string(user->avatarId) + ".png") +
                         "</avatar></user>";
        return IdentityXml("<users>" + users + "</users>");
    }
    return IdentityStatus(404);
}

} // namespace zt
