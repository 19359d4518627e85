// The identity services' answers. Query values arrive percent-encoded and are
// decoded before they are compared; every text put into an XML answer is
// escaped.
#include "DevIdentityService.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace zt {

// Answers the identity, friends and avatar calls from an in-memory store read from accounts.json.
// Answer takes the lock, gives a switched-on failure first, then the country, and hands the rest
// to the user, friends or avatar branch; those branches run under that lock and must not take it
// again. A log-in hands out an encryptedToken, getAuthToken trades it with the uid for an
// authToken, and the friends and avatar calls ask for that one in a header. Changes stay in
// memory. LoadStore replaces the whole store, and without one the user, friends and avatar calls
// answer 503.
struct DevIdentityService::Store {
    struct User {
        // uid and nodusId are two separate ids of one account. An entry needs a nodusId to be
        // loaded, and the friend and invitation lists are keyed by it; uid may be empty or "0"
        // until setUserName gives one. A log-in returns encryptedToken, while authToken is what
        // the friends and avatar calls and changeUserProfile check.
        std::string uid, nodusId, email, username, displayname, firstName, lastName, encryptedToken, authToken,
            facebookId, gender;
        // The password only as a salted hash: an account without one has
        // an empty hash and no password opens it.
        std::string passwordSalt, passwordHash;
        // "yyyy-mm-ddThh:mmZ"; empty for an account that never logged in.
        std::string lastLogin;
        // The number of the picture AnswerAvatars links to: 7 gives a link ending in
        // "/assets/avatars/7.png". It stays 0 when the store gives no whole number.
        int avatarId = 0;
    };
    // Searched from the front, so the first match wins if two entries share a value. push_back may
    // move the entries, which ends any pointer Find has returned, so none may be kept across a
    // registration or after the lock is released.
    std::vector<User> users;
    // Nodus id -> the nodus ids of its friends. A friendship stands under both sides, and
    // confirmInvitation writes it to both.
    std::map<std::string, std::vector<std::string>> friends;
    // Nodus id of the invited -> the inviter's nodus id and comment of each invitation. The map
    // "sent" holds the same invitations keyed by the inviter, so a change to one needs the
    // matching change to the other.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> received;
    std::map<std::string, std::vector<std::string>> sent;
    // Nodus id -> the ids this account blocks. Whether the account is itself blocked by another is
    // found under the other's id. Only LoadStore fills it.
    std::map<std::string, std::vector<std::string>> blocked;
    struct Document {
        std::string version, content;
    };
    // "TYPE_LANGUAGE" -> the document; its version's first piece names its
    // kind ("webterms/..." the terms of service).
    std::map<std::string, Document> documents;
    // Device id -> the nodus id of the account last logged in on it.
    std::map<std::string, std::string> devices;

    // Names compare without case, as the services keep one of each.
    bool NameTaken(const std::string& name) const
    {
        // Works on its own copy. The cast is needed because tolower is undefined for a negative
        // char, which bytes above 127 are where char is signed.
        auto lower = [](std::string text) {
            for (char& c : text)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        // Accounts that have no name yet are skipped, so they never make a name count as taken.
        // With "Ann" in the store, both "ann" and "ANN" are taken.
        for (const User& user : users)
            if (!user.username.empty() && lower(user.username) == lower(name))
                return true;
        return false;
    }

    // The next free identity id, past the largest the store holds.
    std::string FreshNodusId() const
    {
        // The floor for an empty store, whose first id is then 1001; with 1005 as the largest the
        // next is 1006. atoll gives 0 for an id that does not start with a number, so such ids do
        // not count.
        long long largest = 1000;
        for (const User& user : users)
            largest = std::max(largest, std::atoll(user.nodusId.c_str()));
        return std::to_string(largest + 1);
    }
    // The given user id when no account holds it, else a free one.
    std::string FreshUid(const std::string& given) const
    {
        // "0" means no user id, just as in IdentityIsIdentityOnly, so it is never handed back as
        // one.
        if (!given.empty() && given != "0" && !Find("uid", given))
            return given;
        // Used when the given id is missing or already held. If no stored uid is above this floor,
        // the account gets 900000001.
        long long largest = 900000000;
        for (const User& user : users)
            largest = std::max(largest, std::atoll(user.uid.c_str()));
        return std::to_string(largest + 1);
    }
    // Tokens nobody can guess from the account.
    static void GiveTokens(User& user)
    {
        // Twelve random bytes become 24 hex digits, the high half of each byte first: 0x3f gives
        // "3f". Both tokens share the digits and differ in their prefix. The nodusId must be set
        // before this call, since it is part of both, and an account's earlier tokens stop
        // matching afterwards.
        unsigned char random[12];
        std::string hex;
        if (RAND_bytes(random, sizeof random) == 1)
            for (unsigned char byte : random)
                hex += "0123456789abcdef"[byte >> 4], hex += "0123456789abcdef"[byte & 15];
        user.encryptedToken = "enc-" + user.nodusId + "-" + hex;
        user.authToken = "auth-" + user.nodusId + "-" + hex;
    }

    // Lets both versions share one search. Casting const away is legal here because this overload
    // runs on a store that is not const.
    User* Find(const std::string& field, const std::string& value)
    {
        return const_cast<User*>(static_cast<const Store*>(this)->Find(field, value));
    }
    // Exact, case-sensitive search on one field. Any field name not listed, such as the "nodusId"
    // and "nodus" used by callers, searches by nodus id, so a mistyped name does not fail but
    // compares the wrong field.
    const User* Find(const std::string& field, const std::string& value) const
    {
        for (const User& user : users) {
            const std::string& own = field == "uid"       ? user.uid
                                     : field == "email"   ? user.email
                                     : field == "token"   ? user.authToken
                                     : field == "encrypt" ? user.encryptedToken
                                                          : user.nodusId;
            // An empty value matches nobody. Without this, a missing query field or token header
            // would find the first account whose own field is empty.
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

// The status keeps HttpAnswer's default, so a refusal sent this way differs from a success in its
// resultCode, not in its HTTP status.
HttpAnswer IdentityJson(const std::string& body)
{
    HttpAnswer answer;
    answer.m_ContentType = "application/json";
    answer.m_Body = body;
    return answer;
}

// Wraps the inner text as it stands. Values must already be escaped, which IdentityElement does
// for its text.
HttpAnswer IdentityXml(const std::string& inner)
{
    HttpAnswer answer;
    answer.m_ContentType = "text/xml";
    answer.m_Body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response>" + inner + "</response>";
    return answer;
}

// Goes through the text once, character by character, so an ampersand written by one replacement
// is not escaped a second time.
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

// The text is escaped but the name is not, so names must be plain literals, as they are in the
// calls here.
std::string IdentityElement(const char* name, const std::string& text)
{
    return std::string("<") + name + ">" + IdentityEscaped(text) + "</" + name + ">";
}

// Turns "a%20b+c" into "a b c". A percent sign without two hex digits after it is kept as it is,
// so a malformed value is passed on and does not make stoi throw.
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
    // Looking for "b" in "a=1&b=2": the piece at 0 does not start with "b=", so start moves to 4,
    // where it does, and the one character after the "=" is returned. Comparing at the start of a
    // piece keeps "uid" from matching inside "nodusUid". The first match wins.
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        // Cut first and decoded afterwards, so an encoded "&" inside a value does not end it.
        if (query.compare(start, name.size() + 1, name + "=") == 0)
            return IdentityDecoded(query.substr(start + name.size() + 1, end - start - name.size() - 1));
        start = end + 1;
    }
    return {};
}

// A missing key, a value that is not a string and an object that is no object all give an empty
// text. Callers therefore see a numeric uid as missing.
std::string IdentityText(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject())
        return {};
    auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsString() ? found->value.GetString() : std::string();
}

// Keeps the order of the list and drops entries that are not strings; a value that is no list
// gives an empty result.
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
    // Empty pieces are dropped, so doubled or closing slashes do not shift the positions callers
    // index by. Decoding comes after the split, which keeps an encoded slash inside its piece.
    std::vector<std::string> pieces;
    std::stringstream in(path);
    for (std::string piece; std::getline(in, piece, '/');)
        if (!piece.empty())
            pieces.push_back(IdentityDecoded(piece));
    return pieces;
}

// "0a1b..." into its bytes; false for an empty text or anything not hex.
bool IdentityFromHex(const std::string& text, std::string& bytes)
{
    // Two digits make one byte, so an odd length cannot be right. "0a1b" gives the two bytes 0x0a
    // and 0x1b. When a later digit is bad, bytes may already hold the part before it, so it is to
    // be used only after a true result.
    if (text.empty() || text.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t at = 0; at < text.size(); at += 2) {
        if (!std::isxdigit(static_cast<unsigned char>(text[at])) ||
            !std::isxdigit(static_cast<unsigned char>(text[at + 1])))
            return false;
        bytes += char(std::stoi(text.substr(at, 2), nullptr, 16));
    }
    return true;
}

// PBKDF2 over SHA-256: the dev store keeps no password it could show.
std::string IdentityPasswordHash(const std::string& password, const std::string& salt)
{
    // 32 bytes is the size of a SHA-256 digest and also the length LoadStore demands of a stored
    // hash. Changing this size, the 4096 rounds or the digest would make the hashes already in
    // accounts.json match no password.
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          int(salt.size()), 4096, EVP_sha256(), sizeof out, out) != 1)
        return {};
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

// Clears the old salt and hash before anything can fail, so an empty password or a failed random
// source leaves an account that no password opens, not one that keeps its old password.
void IdentitySetPassword(DevIdentityService::Store::User& user, const std::string& password)
{
    unsigned char salt[16];
    user.passwordSalt.clear();
    user.passwordHash.clear();
    if (password.empty() || RAND_bytes(salt, sizeof salt) != 1)
        return;
    // Assigned with its length because the salt is raw bytes and may contain a zero, which would
    // cut a C string short.
    user.passwordSalt.assign(reinterpret_cast<const char*>(salt), sizeof salt);
    user.passwordHash = IdentityPasswordHash(password, user.passwordSalt);
}

// Derives the hash again from the given password and the stored salt and compares the two. An
// empty hash or an empty password is refused before any work is done.
bool IdentityPasswordMatches(const DevIdentityService::Store::User& user, const std::string& password)
{
    if (user.passwordHash.empty() || password.empty())
        return false;
    const std::string hash = IdentityPasswordHash(password, user.passwordSalt);
    // The lengths must be equal before CRYPTO_memcmp, which reads that many bytes from both sides.
    // Its running time does not depend on where the first difference lies, unlike that of a plain
    // comparison.
    return hash.size() == user.passwordHash.size() &&
           CRYPTO_memcmp(hash.data(), user.passwordHash.data(), hash.size()) == 0;
}

// True while the account lacks a user name or a real user id. authenticateUser sends such an
// account to the set-up, and setUserName is the call that completes it.
bool IdentityIsIdentityOnly(const DevIdentityService::Store::User& user)
{
    return user.username.empty() || user.uid.empty() || user.uid == "0";
}

// Three free names made of `wanted`: its letters and digits, at most nine,
// padded to four and followed by a number.
template <class Writer>
void IdentityWriteSuggestions(Writer& out, const DevIdentityService::Store& store, const std::string& wanted)
{
    // For "Ann!" the stem is "Ann", padded to "Ann0", and with none of them taken the names are
    // "Ann01", "Ann02" and "Ann03". With nine characters and a number below 1000, a proposal has
    // at most twelve.
    std::string stem;
    for (char c : wanted)
        if (std::isalnum(static_cast<unsigned char>(c)) && stem.size() < 9)
            stem += c;
    while (stem.size() < 4)
        stem += '0';
    out.StartArray();
    int given = 0;
    // Stops after three names. The upper bound ends the loop even when nearly every number is
    // taken, in which case fewer than three names, or none, are written.
    for (int number = 1; given < 3 && number < 1000; ++number)
        if (!store.NameTaken(stem + std::to_string(number))) {
            out.String((stem + std::to_string(number)).c_str());
            ++given;
        }
    out.EndArray();
}

// Writes the fields a client may see; the password hash and both tokens are left out, and a log-in
// adds its encryptedToken beside this object. lastLogin is left out when empty, while the other
// fields are written even if they are.
template <class Writer>
void IdentityWriteUser(Writer& out, const DevIdentityService::Store::User& user)
{
    out.StartObject();
    // The first pair is spelled out in full so that the compiler can settle the list's type; the
    // braces after it then convert to it. Pointers avoid copying the strings.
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

// Covers the values of the three keys with stars, in whatever case the key is written:
// "Password=ab&uid=5" becomes "Password=**&uid=5". The length of a value can still be seen.
std::string MaskIdentitySecrets(const std::string& line)
{
    // Query values: from the key's "=" to the next "&", blank or end.
    static const char* const kKeys[] = {"password=", "encryptedtoken=", "authtoken="};
    // Lowering changes no lengths, so a position found in this copy is the same position in the
    // line that is masked.
    std::string lower = line;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string masked = line;
    for (const char* key : kKeys) {
        const size_t length = std::char_traits<char>::length(key);
        // Goes on after each match, so a key that appears several times in a line is masked each
        // time.
        for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + length)) {
            size_t end = at + length;
            while (end < masked.size() && masked[end] != '&' && masked[end] != ' ')
                ++end;
            for (size_t i = at + length; i < end; ++i)
                masked[i] = '*';
        }
    }
    return masked;
}

// Writes to answer only on a match, so on false the caller's value is untouched.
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

// The result of LoadStore is not looked at: a missing, empty or broken accounts.json simply leaves
// the service without a store, and Answer then gives 503.
DevIdentityService::DevIdentityService(const std::string& answersFolder) : m_Folder(answersFolder + "/identity")
{
    std::ifstream in(m_Folder + "/accounts.json", std::ios::binary);
    std::ostringstream bytes;
    if (in && (bytes << in.rdbuf()))
        LoadStore(bytes.str());
}

DevIdentityService::~DevIdentityService() = default;

// Builds a complete new store and puts it in place at the end. The old one is dropped before the
// text is judged, so a failed load leaves no store at all, not the previous one.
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
            // The shipped store holds the salt and hash in hexadecimal; a
            // test's own store may give the password itself.
            IdentitySetPassword(user, IdentityText(entry, "password"));
            // A stored salt and hash replace whatever the plain password gave, but only if both
            // are valid hex and the hash is 32 bytes long. Otherwise the result of the plain
            // password stays, which is a closed account when there is none.
            if (std::string salt, hash; IdentityFromHex(IdentityText(entry, "passwordSalt"), salt) &&
                                        IdentityFromHex(IdentityText(entry, "passwordHash"), hash) && hash.size() == 32) {
                user.passwordSalt = salt;
                user.passwordHash = hash;
            }
            user.username = IdentityText(entry, "username");
            user.displayname = IdentityText(entry, "displayname");
            user.firstName = IdentityText(entry, "firstName");
            user.lastName = IdentityText(entry, "lastName");
            user.encryptedToken = IdentityText(entry, "encryptedToken");
            user.authToken = IdentityText(entry, "authToken");
            user.facebookId = IdentityText(entry, "facebookId");
            user.gender = IdentityText(entry, "gender");
            user.lastLogin = IdentityText(entry, "lastLogin");
            if (auto avatar = entry.FindMember("avatarId"); avatar != entry.MemberEnd() && avatar->value.IsInt())
                user.avatarId = avatar->value.GetInt();
            // An entry without a nodusId is dropped, because lists, devices and new ids all refer
            // to accounts by it.
            if (!user.nodusId.empty())
                store->users.push_back(std::move(user));
        }
    // Reads an object of the form id -> list of ids. A missing key or a value of another kind
    // leaves the map empty.
    auto lists = [&document](const char* key, std::map<std::string, std::vector<std::string>>& into) {
        auto found = document.FindMember(key);
        if (found != document.MemberEnd() && found->value.IsObject())
            for (const auto& member : found->value.GetObject())
                into[member.name.GetString()] = IdentityTexts(member.value);
    };
    lists("friends", store->friends);
    lists("sentInvitations", store->sent);
    lists("blocked", store->blocked);
    // Needs its own loop because each entry is an object with the inviter and a comment, not a
    // bare id.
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
        for (const auto& member : documents->value.GetObject()) {
            // A document may be given as bare text, and its version is then made from its name:
            // "webterms_en" gets "webterms/1.0". One given as an object brings its own version.
            if (member.value.IsString()) {
                const std::string name = member.name.GetString();
                store->documents[name] = {name.substr(0, name.find('_')) + "/1.0", member.value.GetString()};
            } else if (member.value.IsObject()) {
                store->documents[member.name.GetString()] = {IdentityText(member.value, "version"),
                                                            IdentityText(member.value, "content")};
            }
        }
    m_Store = std::move(store);
    return true;
}

// Matches by prefix, so paths below these without a branch of their own also come to Answer.
// "/user/api/iphone/getLatestUid" is not among them; AnswerLatestUid handles it.
bool DevIdentityService::IsIdentityRequest(const HttpRequest& request)
{
    const std::string path = request.GetPath();
    for (const char* prefix : {"/user/api/core/", "/user/api/iphone/authenticateUser", "/friends/", "/avatar/",
                               "/cipgl/api/core/getGeolocationFromRequest"})
        if (path.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// Anything but two letters is refused and the country in use stays. Answer puts the value into its
// JSON unescaped, which works because letters need no escaping.
bool DevIdentityService::SetCountry(const std::string& country)
{
    if (country.size() != 2 || !std::isalpha(static_cast<unsigned char>(country[0])) ||
        !std::isalpha(static_cast<unsigned char>(country[1])))
        return false;
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Country = country;
    return true;
}

HttpAnswer DevIdentityService::AnswerControl(const std::string& body)
{
    // Handled before the lock below is taken, because SetCountry takes the same mutex and
    // std::mutex cannot be locked twice by one thread. The 8 skips "country=".
    if (body.rfind("country=", 0) == 0)
        return SetCountry(body.substr(8)) ? IdentityJson("{\"resultCode\":0}") : IdentityStatus(400);
    // Left without a value: it is read only after ParseIdentityAnswer has returned true and so has
    // set it. The mode stays in force until another one is set.
    IdentityAnswer mode;
    if (body.rfind("answer=", 0) != 0 || !ParseIdentityAnswer(body.substr(7), mode))
        return IdentityStatus(400);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Answer = mode;
    return IdentityJson("{\"resultCode\":0}");
}

// Finds the account last logged in on a device. An empty result, for another path, no store, an
// unknown device or an account that is gone, leaves the request for the caller to answer. The
// switched answer mode is not looked at here.
std::optional<HttpAnswer> DevIdentityService::AnswerLatestUid(const HttpRequest& request)
{
    if (request.m_Method != "GET" || request.GetPath() != "/user/api/iphone/getLatestUid")
        return std::nullopt;
    const std::string path = request.GetPath();
    // Skips the path and the "?" after it. Without a query the position would be one past the end
    // of the target, where substr throws, so min holds it at the end and the query is empty.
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

// Holds the lock until the answer is built, since the branches read and change the store through
// pointers and references into it. A mode other than Ok answers ahead of any look at the path or
// the store.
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
    const std::string path = request.GetPath();
    // Comes before the store check, so the country is answered even when no accounts were loaded.
    if (path.rfind("/cipgl/", 0) == 0)
        return IdentityJson("{\"resultCode\":0,\"countryCode\":\"" + m_Country + "\"}");
    if (!m_Store)
        return IdentityStatus(503);
    const std::string query = request.m_Target.substr(std::min(request.m_Target.size(), path.size() + 1));
    // The user calls need no token in the header: they include the log-ins that hand tokens out,
    // and those that need proof check it themselves.
    if (path.rfind("/user/", 0) == 0)
        return AnswerUser(request, path, query);
    // The friends and avatar services know the caller by a live auth token.
    if (!m_Store->Find("token", request.GetHeader("AuthToken")))
        return IdentityXml("<error code=\"401\">Not authorised</error>");
    if (path.rfind("/friends/", 0) == 0)
        return AnswerFriends(request, path, query);
    return AnswerAvatars(request, path);
}

// One JSON object is opened here and closed at the end, and each branch adds its members in
// between. A refusal closes the object itself and returns, so it has to come before a branch
// writes its first key; otherwise the answer would mix both.
HttpAnswer DevIdentityService::AnswerUser(const HttpRequest& request, const std::string& path,
                                          const std::string& query)
{
    Store& store = *m_Store;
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
    // Like refuse, but with a code of its own, for failures the client has to tell apart: wrong
    // password, name taken, address in use.
    auto refuseWith = [&out, &buffer](int code, const std::string& message) {
        out.Key("resultCode");
        out.Int(code);
        out.Key("message");
        out.String(message.c_str());
        out.EndObject();
        return IdentityJson(buffer.GetString());
    };
    // A log-in's answer: the token the log-in goes on with and the account.
    auto loggedIn = [&out](const Store::User& user) {
        out.Key("resultCode");
        out.Int(0);
        out.Key("authenticated");
        out.Int(1);
        out.Key("encryptedToken");
        out.String(user.encryptedToken.c_str());
        out.Key("user");
        IdentityWriteUser(out, user);
    };
    rapidjson::Document body;
    // For a GET or an empty body nothing is parsed and body stays null, from which bodyText reads
    // empty texts. Branches that need a body check this flag, the parse error and the type first.
    const bool jsonBody = request.m_Method == "POST" && !request.m_Body.empty();
    if (jsonBody)
        body.Parse(request.m_Body.data(), request.m_Body.size());
    auto bodyText = [&body](const char* key) { return IdentityText(body, key); };
    if (path == "/user/api/iphone/authenticateUser") {
        const std::string token = IdentityField(query, "encryptedToken");
        if (!token.empty()) {
            // The token alone is not enough: the uid sent with it must be that account's too.
            const Store::User* user = store.Find("encrypt", token);
            if (!user || user->uid != IdentityField(query, "uid"))
                return refuse("Unknown token");
            loggedIn(*user);
        } else {
            // The password is checked before the identity-only state, so the answer that the
            // account still needs its set-up goes only to someone who knows the password.
            const Store::User* user = store.Find("email", IdentityField(query, "email"));
            if (!user)
                return refuse("Unknown account");
            if (!IdentityPasswordMatches(*user, IdentityField(query, "password")))
                return refuseWith(-20017, "Wrong password");
            // An identity-only account has no user id or name of this
            // service yet: the account set-up gives it both.
            if (IdentityIsIdentityOnly(*user))
                return refuseWith(-20022, "The account has no user of this service");
            loggedIn(*user);
        }
    } else if (path == "/user/api/core/setUserName") {
        if (!jsonBody || body.HasParseError() || !body.IsObject())
            return refuse("The request is not a JSON object");
        Store::User* user = store.Find("email", bodyText("email"));
        const std::string name = bodyText("userName");
        if (!user)
            return refuse("Unknown account");
        if (!IdentityPasswordMatches(*user, bodyText("password")))
            return refuseWith(-20017, "Wrong password");
        if (name.empty())
            return refuse("setUserName wants a userName");
        // An account that already has a name and a uid keeps both and its tokens, and the call
        // then answers like a plain log-in. Repeating a finished set-up therefore changes nothing.
        if (IdentityIsIdentityOnly(*user)) {
            if (store.NameTaken(name))
                return refuseWith(-20049, "The user name is taken");
            user->username = name;
            if (user->displayname.empty())
                user->displayname = name;
            // The uid the client sends is kept if no account holds it; else FreshUid picks a new
            // one.
            if (user->uid.empty() || user->uid == "0")
                user->uid = store.FreshUid(bodyText("uid"));
            store.GiveTokens(*user);
        }
        loggedIn(*user);
    } else if (path == "/user/api/core/registerUser") {
        if (!jsonBody || body.HasParseError() || !body.IsObject())
            return refuse("The request is not a JSON object");
        // IdentityText reads a number as empty, so each of these must come as a string. The first
        // one missing is named in the answer. dob is demanded but not stored.
        for (const char* key : {"email", "password", "userName", "dob", "uid"})
            if (bodyText(key).empty())
                return refuseWith(-20001, std::string("registerUser wants ") + key);
        if (store.Find("email", bodyText("email")))
            return refuseWith(-20045, "The address has an account");
        if (store.NameTaken(bodyText("userName")))
            return refuseWith(-20049, "The user name is taken");
        Store::User user;
        // The anonymous user id the game registers becomes the account's.
        user.uid = bodyText("uid");
        // Set before GiveTokens, which builds the tokens from it.
        user.nodusId = store.FreshNodusId();
        user.email = bodyText("email");
        user.username = bodyText("userName");
        user.displayname = user.username;
        IdentitySetPassword(user, bodyText("password"));
        store.GiveTokens(user);
        // The local account is moved from here on, so the answer below reads the stored one
        // through back().
        store.users.push_back(std::move(user));
        out.Key("resultCode");
        out.Int(0);
        out.Key("encryptedToken");
        out.String(store.users.back().encryptedToken.c_str());
        out.Key("user");
        IdentityWriteUser(out, store.users.back());
    } else if (path == "/user/api/core/isUsernameAvailableWithProfanity") {
        const std::string name = IdentityField(query, "userName");
        if (name.empty())
            return refuse("isUsernameAvailableWithProfanity wants a userName");
        out.Key("resultCode");
        out.Int(0);
        out.Key("available");
        out.Bool(!store.NameTaken(name));
        // Proposals are written only when the name is taken; a free name is answered with
        // "available" alone.
        if (store.NameTaken(name)) {
            out.Key("suggestedUsernames");
            IdentityWriteSuggestions(out, store, name);
        }
    } else if (path == "/user/api/core/getAvailableUsername") {
        const Store::User* user = store.Find("nodusId", IdentityField(query, "nodusUid"));
        if (!user)
            return refuse("getAvailableUsername wants the nodusUid of an account");
        // The names proposed are free: the set-up takes the first unchecked.
        out.Key("resultCode");
        out.Int(0);
        out.Key("available");
        out.Bool(true);
        out.Key("suggestedUsernames");
        // The part of the address before the "@" is the wish. "bo" is padded to "bo00", so with
        // none taken the names are "bo001", "bo002" and "bo003".
        IdentityWriteSuggestions(out, store, user->email.substr(0, user->email.find('@')));
    } else if (path == "/user/api/core/getRegisteredUsersByEmail") {
        if (!jsonBody || body.HasParseError() || !body.IsObject() || !body.HasMember("emails") ||
            !body["emails"].IsArray())
            return refuse("getRegisteredUsersByEmail wants a JSON object with an \"emails\" list");
        out.Key("resultCode");
        out.Int(0);
        out.Key("registeredUsersData");
        out.StartArray();
        // Addresses without an account are skipped, so the list may be shorter than the one asked
        // for.
        for (const std::string& email : IdentityTexts(body["emails"]))
            if (const Store::User* user = store.Find("email", email))
                IdentityWriteUser(out, *user);
        out.EndArray();
    } else if (path == "/user/api/core/forgotPassword") {
        const std::string email = IdentityField(query, "email");
        if (email.empty())
            return refuse("forgotPassword wants an email");
        if (!store.Find("email", email))
            return refuseWith(-20001, "No account has this address");
        // Nothing is sent from here: the answer says it went.
        out.Key("resultCode");
        out.Int(0);
    } else if (path == "/user/api/core/changeUserProfile") {
        if (!jsonBody || body.HasParseError() || !body.IsObject())
            return refuse("The request is not a JSON object");
        // Needs the live authToken and the matching uid together; the encryptedToken from the
        // log-in does not work here.
        Store::User* user = store.Find("token", bodyText("authToken"));
        if (!user || user->uid != bodyText("uid"))
            return refuse("changeUserProfile wants the uid and live authToken of an account");
        // Checked before any field is written, so a refused gender leaves the names unchanged as
        // well.
        const std::string gender = bodyText("gender");
        if (!gender.empty() && gender != "female" && gender != "male")
            return refuse("gender is female or male");
        // HasMember tells an absent key from an empty one: absent leaves the field as it is, empty
        // clears it.
        for (auto [key, field] : {std::pair<const char*, std::string*>{"firstName", &user->firstName},
                                  {"lastName", &user->lastName},
                                  {"gender", &user->gender}})
            if (body.HasMember(key))
                *field = bodyText(key);
        // Runs after the names are stored, so a switch sent together with new names uses the new
        // ones: "Ann" and "Lee" give "Ann Lee". The switch must be the text "1" or "0"; anything
        // else, or "1" with no names set, leaves the display name alone.
        if (bodyText("displayNameSwitch") == "1" && !(user->firstName + user->lastName).empty())
            user->displayname = user->firstName + (user->lastName.empty() ? "" : " " + user->lastName);
        else if (bodyText("displayNameSwitch") == "0")
            user->displayname = user->username;
        out.Key("resultCode");
        out.Int(0);
    } else if (path == "/user/api/core/getUserProfile") {
        // The profile's fields stand beside the result code, the gender in
        // the capitals the user service writes it in.
        const Store::User* user = store.Find("nodusId", IdentityField(query, "nodusId"));
        if (!user)
            return refuseWith(-20001, "No account has this identity id");
        out.Key("resultCode");
        out.Int(0);
        // A copy is put into capitals, so the stored value keeps the lower case that
        // changeUserProfile accepts.
        std::string gender = user->gender;
        std::transform(gender.begin(), gender.end(), gender.begin(),
                       [](unsigned char letter) { return static_cast<char>(std::toupper(letter)); });
        for (const auto& [key, value] :
             {std::pair<const char*, const std::string*>{"nodusId", &user->nodusId}, {"uid", &user->uid},
              {"firstName", &user->firstName}, {"lastName", &user->lastName}, {"gender", &gender}}) {
            out.Key(key);
            out.String(value->c_str());
        }
        out.Key("displayNameSwitch");
        // The switch is not stored but worked out: 0 when the display name equals the user name, 1
        // otherwise.
        out.Int(user->displayname == user->username ? 0 : 1);
    } else if (path == "/user/api/core/getAuthToken") {
        // Trades the encryptedToken of a log-in, together with its uid, for the authToken that the
        // friends and avatar calls want.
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
        // Pointers into the users list. They stay good because nothing is added to it before they
        // are written out below.
        std::vector<const Store::User*> found;
        if (path == "/user/api/core/getUserInfo") {
            rapidjson::Document body;
            body.Parse(request.m_Body.data(), request.m_Body.size());
            if (body.HasParseError() || !body.IsObject())
                return refuse("The request is not a JSON object");
            // Collects the accounts of "nodusIds" first and those of "uids" after them; either
            // list may be missing. The key's first letter picks the field to search. An account
            // named in both lists appears twice.
            for (const char* key : {"nodusIds", "uids"})
                if (auto ids = body.FindMember(key); ids != body.MemberEnd())
                    for (const std::string& id : IdentityTexts(ids->value))
                        if (const Store::User* user = store.Find(key[0] == 'n' ? "nodusId" : "uid", id))
                            found.push_back(user);
        } else {
            const std::string text = IdentityField(query, "searchString");
            // A part of the user name is enough, with case counting, while an address must match
            // in full. An empty search finds nobody, though an empty text is contained in every
            // name.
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
        // Without an "emails" member the call still succeeds, with an empty list.
        if (auto emails = body.FindMember("emails"); emails != body.MemberEnd()) {
            for (const std::string& email : IdentityTexts(emails->value)) {
                const Store::User* user = store.Find("email", email);
                if (!user)
                    continue;
                out.StartObject();
                // This userId is the nodus id, not the uid.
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
        // Tries the language asked for and then English: "webterms" in "fr" looks for
        // "webterms_fr" and after that "webterms_en".
        auto document = store.documents.find(IdentityField(query, "docType") + "_" + IdentityField(query, "language"));
        if (document == store.documents.end())
            document = store.documents.find(IdentityField(query, "docType") + "_en");
        if (document == store.documents.end())
            return refuse("No such document");
        out.Key("resultCode");
        out.Int(0);
        out.Key("document");
        // The same text is sent under "document" here and under "content" below.
        out.String(document->second.content.c_str());
        out.Key("version");
        out.String(document->second.version.c_str());
        out.Key("content");
        out.String(document->second.content.c_str());
    } else {
        // A user path with no branch above is answered as a success without data.
        out.Key("resultCode");
        out.Int(0);
    }
    out.EndObject();
    return IdentityJson(buffer.GetString());
}

// Every path that matches no branch, and every invitation call that gets through its checks, ends
// in the "ok" result at the bottom. Answer has already found the header's token in the store, but
// not whose it is, so the invitation calls look the caller up again.
HttpAnswer DevIdentityService::AnswerFriends(const HttpRequest& request, const std::string& path,
                                             const std::string& query)
{
    Store& store = *m_Store;
    // "/friends/user/1001/globalgroup" becomes "friends", "user", "1001", "globalgroup", so the id
    // stands at 2 and the question at 3.
    const std::vector<std::string> pieces = IdentityPieces(path);
    // Looks up without operator[], so asking about an unknown id gives an empty list and adds no
    // entry to the map.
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
        // Both are lists of user ids, but the pending ones, which are the invitations this id has
        // sent, stand inside a "users" element and the friends do not.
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
            // Here each id gets a "users" element of its own, unlike the lists above.
            for (const std::string& other : listOf(store.blocked, id))
                users += "<users><user>" + IdentityElement("userId", other) + "</user></users>";
            return IdentityXml(users);
        }
        if (pieces[3] == "mutedStateWith" && pieces.size() >= 5) {
            // Looks in both directions: whether the path's first id blocks the second, and whether
            // the second blocks the first. If 1001 blocks 1002 and not the reverse, the answer is
            // true and false.
            const std::vector<std::string> mine = listOf(store.blocked, id);
            const std::vector<std::string> theirs = listOf(store.blocked, pieces[4]);
            const bool blocks = std::find(mine.begin(), mine.end(), pieces[4]) != mine.end();
            const bool blocked = std::find(theirs.begin(), theirs.end(), id) != theirs.end();
            return IdentityXml("<blockedState>" + IdentityElement("userBlocksOther", blocks ? "true" : "false") +
                       IdentityElement("otherBlocksUser", blocked ? "true" : "false") + IdentityElement("otherId", pieces[4]) +
                       "</blockedState>");
        }
        // With two more pieces after "visibility" the question is a yes or no one and gets "true";
        // a shorter path gets the setting itself.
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
        // References into a std::map stay valid when other keys are added, so this one survives
        // the access to store.received below.
        std::vector<std::string>& sent = store.sent[id];
        const std::vector<std::string> friends = listOf(store.friends, id);
        // An invitation that would add nothing still answers "ok". The list of sent ones decides
        // whether it is a repeat, which is why both lists are written together here.
        if (invited != id && std::find(sent.begin(), sent.end(), invited) == sent.end() &&
            std::find(friends.begin(), friends.end(), invited) == friends.end()) {
            sent.push_back(invited);
            store.received[invited].emplace_back(id, IdentityField(query, "comment"));
        }
    }
    if (path == "/friends/confirmInvitation" || path == "/friends/rejectInvitation") {
        // The invited side answers an invitation it holds: it leaves both
        // sides' lists, and a confirmed one makes the two friends.
        const std::string id = IdentityField(query, "nodusId");
        const std::string inviter = IdentityField(query, "friendId");
        const Store::User* caller = store.Find("token", request.GetHeader("AuthToken"));
        if (!caller || caller->nodusId != id)
            return IdentityXml("<error code=\"403\">Invitations are answered in one's own name</error>");
        std::vector<std::pair<std::string, std::string>>& received = store.received[id];
        const auto held = std::find_if(received.begin(), received.end(),
                                       [&inviter](const auto& invitation) { return invitation.first == inviter; });
        // Only an invitation that was really received can be answered, so nobody becomes a friend
        // by confirming one that was never sent.
        if (held == received.end())
            return IdentityXml("<error code=\"404\">No such invitation</error>");
        received.erase(held);
        // The inviter's side is cleared too; otherwise the invitation would still show as pending
        // there, and a new one to the same person after a refusal would count as a repeat.
        std::vector<std::string>& sent = store.sent[inviter];
        sent.erase(std::remove(sent.begin(), sent.end(), id), sent.end());
        if (path == "/friends/confirmInvitation") {
            // Runs once for each direction. If 1002 confirms 1001, then 1001 joins the friends of
            // 1002 and 1002 those of 1001. The search before each push keeps a name from standing
            // twice.
            for (const auto& [one, other] : {std::pair(id, inviter), std::pair(inviter, id)}) {
                std::vector<std::string>& friends = store.friends[one];
                if (std::find(friends.begin(), friends.end(), other) == friends.end())
                    friends.push_back(other);
            }
        }
    }
    return IdentityXml(IdentityElement("result", "ok"));
}

HttpAnswer DevIdentityService::AnswerAvatars(const HttpRequest& request, const std::string& path)
{
    const std::vector<std::string> pieces = IdentityPieces(path);
    // Reads a fixed file of the identity folder anew on each request, so an edited file shows
    // without a restart. A missing or empty file gives no answer, since streaming zero bytes sets
    // the fail state, and callers turn that into 404.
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
    // A post is answered as a success whatever its path, and the stored avatarId does not change.
    if (request.m_Method == "POST")
        return IdentityJson("{\"resultCode\":0}");
    if (path == "/avatar/galleries/frontend")
        return file("galleries.xml").value_or(IdentityStatus(404));
    // Every gallery gets the same file; neither its id nor the last piece of the path is looked
    // at.
    if (pieces.size() == 4 && pieces[1] == "gallery")
        return file("gallery_avatars.xml").value_or(IdentityStatus(404));
    if (pieces.size() == 4 && pieces[1] == "user") {
        std::string users;
        // The third piece may hold several nodus ids, as in "1001;1002". Unknown ones are left out
        // of the answer.
        std::stringstream ids(pieces[2]);
        for (std::string id; std::getline(ids, id, ';');)
            if (const Store::User* user = m_Store->Find("nodusId", id))
                users += "<user>" + IdentityElement("userId", id) + "<avatar>" +
                         IdentityElement("avatarId", std::to_string(user->avatarId)) +
                         IdentityElement("link", "http://" + request.GetHeader("Host") + "/assets/avatars/" +
                                                            std::to_string(user->avatarId) + ".png") +
                         "</avatar></user>";
        return IdentityXml("<users>" + users + "</users>");
    }
    return IdentityStatus(404);
}

} // namespace zt
