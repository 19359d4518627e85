// The games and stories answers. Entries are kept as the JSON text they were
// read as, so that an answer carries each one in the server's own shape; only
// "{base}" in them becomes the address the request came to.
#include "DevGamesFeedsService.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace zt {

struct DevGamesFeedsService::Data {
    struct Game {
        int sellId = 0;
        int productId = 0;
        std::string json;
    };
    struct Story {
        std::string owner;
        std::string category;
        int64_t createdDate = 0;
        std::string json;
    };
    std::vector<Game> games;
    // User id -> sell ids, in the order they were owned.
    std::map<std::string, std::vector<int>> owned;
    // Newest first.
    std::vector<Story> stories;
};

namespace {

constexpr const char* kGameInfoPath = "/product/api/core/getGameInfo";
constexpr const char* kOwnedGamesPath = "/drm/api/core/getOwnedGamesById";
constexpr const char* kIsAppUserPath = "/drm/api/core/isAppUser";
constexpr const char* kSetOwnedGamePath = "/drm/api/core/setOwnedGame";
constexpr const char* kFeedsPath = "/m2u/api/core/getUserFeedsForAllGames";

HttpAnswer GamesFeedsJson(std::string body)
{
    HttpAnswer answer;
    answer.m_ContentType = "application/json";
    answer.m_Body = std::move(body);
    return answer;
}

HttpAnswer GamesFeedsRefusal(const std::string& message)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("resultCode");
    out.Int(-20001);
    out.Key("message");
    out.String(message.c_str(), static_cast<rapidjson::SizeType>(message.size()));
    out.EndObject();
    return GamesFeedsJson(buffer.GetString());
}

std::string GamesFeedsDecoded(const std::string& text)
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

// The decoded value of `name` in "a=1&b=2"; false when absent.
bool GamesFeedsField(const std::string& query, const std::string& name, std::string& value)
{
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        if (query.compare(start, name.size() + 1, name + "=") == 0) {
            value = GamesFeedsDecoded(query.substr(start + name.size() + 1, end - start - name.size() - 1));
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::string> GamesFeedsSplit(const std::string& list)
{
    std::vector<std::string> pieces;
    std::stringstream in(list);
    for (std::string piece; std::getline(in, piece, ',');)
        if (!piece.empty())
            pieces.push_back(piece);
    return pieces;
}

// 1 to 18 digits: an id the services hand out, never a negative or
// overflowing number.
bool GamesFeedsIsId(const std::string& text)
{
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

bool GamesFeedsNumber(const std::string& text, int64_t& number)
{
    if (!GamesFeedsIsId(text))
        return false;
    number = std::stoll(text);
    return true;
}

// An id sent as a decimal text or as a whole number.
bool GamesFeedsIdOf(const rapidjson::Value& value, std::string& id)
{
    if (value.IsString())
        id = value.GetString();
    else if (value.IsUint64())
        id = std::to_string(value.GetUint64());
    else
        return false;
    return GamesFeedsIsId(id);
}

// The ids of `key` in a JSON object body; false, with a message, when the
// body is not an object with a list of ids there.
bool GamesFeedsBodyIds(const std::string& body, const char* key, std::vector<std::string>& ids, std::string& message)
{
    rapidjson::Document document;
    document.Parse(body.data(), body.size());
    if (document.HasParseError() || !document.IsObject()) {
        message = "The request body is not a JSON object";
        return false;
    }
    auto list = document.FindMember(key);
    if (list == document.MemberEnd() || !list->value.IsArray()) {
        message = std::string("The request has no list \"") + key + "\"";
        return false;
    }
    for (const rapidjson::Value& entry : list->value.GetArray()) {
        std::string id;
        if (!GamesFeedsIdOf(entry, id)) {
            message = std::string("An entry of \"") + key + "\" is not an id";
            return false;
        }
        ids.push_back(id);
    }
    return true;
}

std::string GamesFeedsText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    value.Accept(out);
    return buffer.GetString();
}

std::string GamesFeedsQuoted(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return buffer.GetString();
}

std::string GamesFeedsFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()))
        return {};
    return bytes.str();
}

} // namespace

DevGamesFeedsService::DevGamesFeedsService(const std::string& answersFolder)
{
    Load(GamesFeedsFile(answersFolder + "/identity/games.json"), GamesFeedsFile(answersFolder + "/identity/feeds.json"));
}

DevGamesFeedsService::~DevGamesFeedsService() = default;

bool DevGamesFeedsService::Load(const std::string& gamesJson, const std::string& feedsJson)
{
    rapidjson::Document games;
    rapidjson::Document feeds;
    games.Parse(gamesJson.data(), gamesJson.size());
    feeds.Parse(feedsJson.data(), feedsJson.size());
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Data.reset();
    if (games.HasParseError() || !games.IsObject() || feeds.HasParseError() || !feeds.IsObject())
        return false;
    auto data = std::make_unique<Data>();
    if (auto list = games.FindMember("games"); list != games.MemberEnd() && list->value.IsArray())
        for (const rapidjson::Value& entry : list->value.GetArray()) {
            if (!entry.IsObject())
                continue;
            auto sellId = entry.FindMember("quobSellId");
            auto productId = entry.FindMember("quobProductId");
            if (sellId == entry.MemberEnd() || !sellId->value.IsInt() || productId == entry.MemberEnd() ||
                !productId->value.IsInt())
                continue;
            data->games.push_back({sellId->value.GetInt(), productId->value.GetInt(), GamesFeedsText(entry)});
        }
    if (auto owned = games.FindMember("owned"); owned != games.MemberEnd() && owned->value.IsObject())
        for (const auto& member : owned->value.GetObject()) {
            std::vector<int>& sellIds = data->owned[member.name.GetString()];
            if (member.value.IsArray())
                for (const rapidjson::Value& sellId : member.value.GetArray())
                    if (sellId.IsInt())
                        sellIds.push_back(sellId.GetInt());
        }
    if (auto list = feeds.FindMember("newsFeed"); list != feeds.MemberEnd() && list->value.IsArray())
        for (const rapidjson::Value& entry : list->value.GetArray()) {
            if (!entry.IsObject())
                continue;
            auto owner = entry.FindMember("owner");
            auto category = entry.FindMember("categoryLabel");
            auto created = entry.FindMember("createdDate");
            if (owner == entry.MemberEnd() || !owner->value.IsString() || category == entry.MemberEnd() ||
                !category->value.IsString() || created == entry.MemberEnd() || !created->value.IsInt64())
                continue;
            data->stories.push_back(
                {owner->value.GetString(), category->value.GetString(), created->value.GetInt64(), GamesFeedsText(entry)});
        }
    std::stable_sort(data->stories.begin(), data->stories.end(),
                     [](const Data::Story& a, const Data::Story& b) { return a.createdDate > b.createdDate; });
    m_Data = std::move(data);
    return true;
}

bool DevGamesFeedsService::IsGamesFeedsRequest(const HttpRequest& request)
{
    const std::string path = request.GetPath();
    for (const char* known : {kGameInfoPath, kOwnedGamesPath, kIsAppUserPath, kSetOwnedGamePath, kFeedsPath})
        if (path == known)
            return true;
    return false;
}

HttpAnswer DevGamesFeedsService::Answer(const HttpRequest& request)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Data) {
        HttpAnswer unavailable;
        unavailable.m_Status = 503;
        return unavailable;
    }
    Data& data = *m_Data;
    const std::string path = request.GetPath();
    const std::string query = request.m_Target.substr(std::min(request.m_Target.size(), path.size() + 1));
    const bool get = request.m_Method == "GET";
    const bool post = request.m_Method == "POST";
    std::string message;
    std::string body;
    if (path == kGameInfoPath && (get || post)) {
        std::vector<std::string> sellIds;
        if (get) {
            std::string sellId;
            if (!GamesFeedsField(query, "sellId", sellId) || !GamesFeedsIsId(sellId))
                return GamesFeedsRefusal("The request has no sell id");
            sellIds.push_back(sellId);
        } else if (!GamesFeedsBodyIds(request.m_Body, "sellIds", sellIds, message)) {
            return GamesFeedsRefusal(message);
        }
        body = "{\"resultCode\":0,\"games\":[";
        bool first = true;
        for (const Data::Game& game : data.games)
            if (std::find(sellIds.begin(), sellIds.end(), std::to_string(game.sellId)) != sellIds.end()) {
                body += (first ? "" : ",") + game.json;
                first = false;
            }
        body += "]}";
    } else if (path == kOwnedGamesPath && (get || post)) {
        std::vector<std::string> uids;
        if (get) {
            std::string uid;
            if (!GamesFeedsField(query, "uid", uid) || !GamesFeedsIsId(uid))
                return GamesFeedsRefusal("The request has no user id");
            uids.push_back(uid);
        } else if (!GamesFeedsBodyIds(request.m_Body, "uids", uids, message)) {
            return GamesFeedsRefusal(message);
        }
        // Every asked user gets a list: an empty one says they own nothing.
        body = "{\"resultCode\":0,\"games\":{";
        std::set<std::string> written;
        for (const std::string& uid : uids) {
            if (!written.insert(uid).second)
                continue;
            body += (written.size() == 1 ? "" : ",") + GamesFeedsQuoted(uid) + ":[";
            const auto owned = data.owned.find(uid);
            if (owned != data.owned.end())
                for (size_t at = 0; at < owned->second.size(); ++at)
                    body += (at ? "," : "") + std::to_string(owned->second[at]);
            body += "]";
        }
        body += "}}";
    } else if (path == kIsAppUserPath && post) {
        std::vector<std::string> uids;
        if (!GamesFeedsBodyIds(request.m_Body, "uids", uids, message))
            return GamesFeedsRefusal(message);
        rapidjson::Document document;
        document.Parse(request.m_Body.data(), request.m_Body.size());
        std::string productText;
        if (auto product = document.FindMember("productId"); product != document.MemberEnd())
            GamesFeedsIdOf(product->value, productText);
        int64_t productId = 0;
        if (!GamesFeedsNumber(productText, productId) || productId == 0)
            return GamesFeedsRefusal("The request has no product id");
        std::set<int> sellIds;
        for (const Data::Game& game : data.games)
            if (game.productId == productId)
                sellIds.insert(game.sellId);
        body = "{\"resultCode\":0,\"uids\":[";
        bool first = true;
        for (const std::string& uid : uids) {
            const auto owned = data.owned.find(uid);
            if (owned == data.owned.end() ||
                std::none_of(owned->second.begin(), owned->second.end(), [&](int id) { return sellIds.count(id) > 0; }))
                continue;
            body += (first ? "" : ",") + GamesFeedsQuoted(uid);
            first = false;
        }
        body += "]}";
    } else if (path == kSetOwnedGamePath && post) {
        rapidjson::Document document;
        document.Parse(request.m_Body.data(), request.m_Body.size());
        if (document.HasParseError() || !document.IsObject())
            return GamesFeedsRefusal("The request body is not a JSON object");
        std::string uid;
        std::string sellText;
        auto uidMember = document.FindMember("uid");
        auto sellMember = document.FindMember("sellId");
        int64_t sellId = 0;
        if (uidMember == document.MemberEnd() || !GamesFeedsIdOf(uidMember->value, uid))
            return GamesFeedsRefusal("The request has no user id");
        if (sellMember == document.MemberEnd() || !GamesFeedsIdOf(sellMember->value, sellText) ||
            !GamesFeedsNumber(sellText, sellId) || sellId == 0 || sellId > INT32_MAX)
            return GamesFeedsRefusal("The request has no sell id");
        std::vector<int>& owned = data.owned[uid];
        if (std::find(owned.begin(), owned.end(), int(sellId)) == owned.end())
            owned.push_back(int(sellId));
        body = "{\"resultCode\":0}";
    } else if (path == kFeedsPath && get) {
        std::string owners;
        std::string categories;
        std::string includeGlobal;
        std::string pageText;
        std::string sizeText;
        std::string sinceText;
        int64_t page = 0;
        int64_t pageSize = 0;
        int64_t since = -1;
        GamesFeedsField(query, "owners", owners);
        GamesFeedsField(query, "includeGlobal", includeGlobal);
        if (!GamesFeedsField(query, "categories", categories) || categories.empty())
            return GamesFeedsRefusal("The request names no categories");
        if (!GamesFeedsField(query, "page", pageText) || !GamesFeedsNumber(pageText, page))
            return GamesFeedsRefusal("The page is not a number of 0 or more");
        if (!GamesFeedsField(query, "pageSize", sizeText) || !GamesFeedsNumber(sizeText, pageSize) || pageSize < 1 ||
            pageSize > kMaxPageSize)
            return GamesFeedsRefusal("The page size is not a number from 1 to " + std::to_string(kMaxPageSize));
        if (GamesFeedsField(query, "lastUpdatedTime", sinceText) && !GamesFeedsNumber(sinceText, since))
            return GamesFeedsRefusal("The last update time is not a number of seconds");
        std::set<std::string> wantedOwners;
        for (const std::string& owner : GamesFeedsSplit(owners))
            wantedOwners.insert(owner);
        if (includeGlobal == "true")
            wantedOwners.insert("0");
        std::set<std::string> wantedCategories;
        for (const std::string& category : GamesFeedsSplit(categories))
            wantedCategories.insert(category);
        std::vector<const Data::Story*> matching;
        for (const Data::Story& story : data.stories)
            if (wantedOwners.count(story.owner) && wantedCategories.count(story.category) && story.createdDate > since)
                matching.push_back(&story);
        body = "{\"resultCode\":0,\"newsFeed\":[";
        // A page past the end is empty, never an overflow: the page is
        // bounded by the count before it is multiplied.
        const size_t start =
            std::min(matching.size(), size_t(std::min<int64_t>(page, int64_t(matching.size()))) * size_t(pageSize));
        const size_t end = std::min(matching.size(), start + size_t(pageSize));
        for (size_t at = start; at < end; ++at)
            body += (at == start ? "" : ",") + matching[at]->json;
        body += "]}";
    } else {
        HttpAnswer wrongMethod;
        wrongMethod.m_Status = 405;
        return wrongMethod;
    }
    static const std::string kBase = "{base}";
    const std::string base = "http://" + request.GetHeader("Host");
    for (size_t at = body.find(kBase); at != std::string::npos; at = body.find(kBase, at + base.size()))
        body.replace(at, kBase.size(), base);
    return GamesFeedsJson(std::move(body));
}

} // namespace zt
