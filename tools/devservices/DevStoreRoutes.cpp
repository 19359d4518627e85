// The SDK store's product and purchase-record services, answered from the
// local store's catalogue ("products.json" and the packs beside it).
#include "DevServicesRouter.h"

#include "qf/Base64.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zt {

namespace {

constexpr const char* kPackPrefix = "/store/packs/";
// A catalogue or pack beyond this is not a small local configuration.
constexpr size_t kLargestStoreFile = size_t(8) << 20;

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

std::optional<std::string> ReadStoreFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (!in || !(bytes << in.rdbuf()) || bytes.str().size() > kLargestStoreFile)
        return std::nullopt;
    return bytes.str();
}

// A file of the store's own folder: letters, digits, '_', '-' and '.', never
// "." or "..".
bool IsStoreFileName(const std::string& name)
{
    if (name.empty() || name.size() > 100 || name == "." || name == "..")
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

HttpAnswer Json(const rapidjson::StringBuffer& buffer)
{
    HttpAnswer answer;
    answer.m_ContentType = "application/json";
    answer.m_Body.assign(buffer.GetString(), buffer.GetSize());
    return answer;
}

HttpAnswer Status(int status)
{
    HttpAnswer answer;
    answer.m_Status = status;
    return answer;
}

std::string TextOf(const rapidjson::Value& object, const char* key)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return {};
    if (member->value.IsString())
        return member->value.GetString();
    if (member->value.IsInt64())
        return std::to_string(member->value.GetInt64());
    return {};
}

bool FlagOf(const rapidjson::Value& object, const char* key)
{
    auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsBool() && member->value.GetBool();
}

int64_t SellIdOf(const rapidjson::Value& object)
{
    auto member = object.FindMember("sellId");
    return member != object.MemberEnd() && member->value.IsInt64() ? member->value.GetInt64() : 0;
}

void WriteSellIds(Writer& writer, const std::vector<int64_t>& sellIds)
{
    writer.Key("sellIds");
    writer.StartArray();
    for (int64_t sellId : sellIds) {
        writer.StartObject();
        writer.Key("sellId");
        writer.Int64(sellId);
        writer.EndObject();
    }
    writer.EndArray();
}

// The query's value of `name` ("" when it has none).
std::string QueryField(const std::string& target, const std::string& name)
{
    const size_t query = target.find('?');
    if (query == std::string::npos)
        return {};
    const std::string text = "&" + target.substr(query + 1);
    const size_t at = text.find("&" + name + "=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size() + 2;
    return text.substr(start, text.find('&', start) - start);
}

} // namespace

void DevServicesRouter::SetStoreFolder(std::string folder)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_StoreFolder = std::move(folder);
}

bool DevServicesRouter::IsStoreRequest(const HttpRequest& request)
{
    static const char* const kGets[] = {
        "/product/api/core/getAvailableItems",     "/product/api/core/getMTXGameCategories",
        "/drm/api/core/getPurchasedItemsSellIds",  "/drm/api/core/getRevokedItemsSellIds",
        "/drm/api/core/confirmRevokedItems",       "/product/api/core/getBadgeCount",
        "/drm/api/iphone/recordPurchase",
    };
    if (request.m_Method != "GET")
        return false;
    const std::string path = request.GetPath();
    if (path.compare(0, std::string(kPackPrefix).size(), kPackPrefix) == 0)
        return true;
    return std::find(std::begin(kGets), std::end(kGets), path) != std::end(kGets);
}

HttpAnswer DevServicesRouter::AnswerStore(const HttpRequest& request)
{
    const std::string path = request.GetPath();
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        folder = m_StoreFolder;
    }
    if (path.compare(0, std::string(kPackPrefix).size(), kPackPrefix) == 0) {
        const std::string name = path.substr(std::string(kPackPrefix).size());
        std::optional<std::string> pack = IsStoreFileName(name) ? ReadStoreFile(folder + "/" + name) : std::nullopt;
        if (!pack)
            return Status(404);
        HttpAnswer answer;
        answer.m_ContentType = "application/zip";
        answer.m_Body = std::move(*pack);
        return answer;
    }
    rapidjson::StringBuffer buffer;
    Writer writer(buffer);
    writer.StartObject();
    writer.Key("resultCode");
    writer.Int(0);
    if (path == "/drm/api/iphone/recordPurchase") {
        const std::string sellId = QueryField(request.m_Target, "sellId");
        int64_t number = 0;
        if (sellId.empty() || sellId.size() > 12 || sellId.find_first_not_of("0123456789") != std::string::npos)
            return Status(400);
        number = std::stoll(sellId);
        if (QueryField(request.m_Target, "restore") != "true") {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (std::find(m_RecordedSellIds.begin(), m_RecordedSellIds.end(), number) == m_RecordedSellIds.end() &&
                m_RecordedSellIds.size() < 1000)
                m_RecordedSellIds.push_back(number);
        }
        writer.Key("granted");
        writer.Bool(true);
        writer.EndObject();
        return Json(buffer);
    }
    if (path == "/drm/api/core/getPurchasedItemsSellIds" || path == "/drm/api/core/getRevokedItemsSellIds") {
        std::vector<int64_t> sellIds;
        if (path == "/drm/api/core/getPurchasedItemsSellIds") {
            std::lock_guard<std::mutex> lock(m_Lock);
            sellIds = m_RecordedSellIds;
        }
        WriteSellIds(writer, sellIds);
        writer.EndObject();
        return Json(buffer);
    }
    if (path == "/drm/api/core/confirmRevokedItems") {
        writer.EndObject();
        return Json(buffer);
    }
    if (path == "/product/api/core/getBadgeCount") {
        writer.Key("sellId");
        writer.StartArray();
        writer.EndArray();
        writer.Key("sellIdFree");
        writer.StartArray();
        writer.EndArray();
        writer.EndObject();
        return Json(buffer);
    }
    const std::optional<std::string> text = ReadStoreFile(folder + "/products.json");
    rapidjson::Document catalogue;
    if (text)
        catalogue.Parse(text->data(), text->size());
    if (!text || catalogue.HasParseError() || !catalogue.IsObject())
        return Status(404);
    if (path == "/product/api/core/getMTXGameCategories") {
        writer.Key("gameCategoryData");
        writer.StartArray();
        auto list = catalogue.FindMember("categoryRecords");
        if (list != catalogue.MemberEnd() && list->value.IsArray()) {
            for (const rapidjson::Value& record : list->value.GetArray()) {
                if (!record.IsObject())
                    continue;
                auto id = record.FindMember("categoryId");
                writer.StartObject();
                writer.Key("categoryId");
                writer.Int64(id != record.MemberEnd() && id->value.IsInt64() ? id->value.GetInt64() : 0);
                writer.Key("title");
                writer.String(TextOf(record, "title").c_str());
                for (const char* image : {"imageOn", "imageOff"}) {
                    const std::string name = TextOf(record, image);
                    const std::optional<std::string> png =
                        IsStoreFileName(name) ? ReadStoreFile(folder + "/" + name) : std::nullopt;
                    std::string encoded;
                    if (png) {
                        encoded.resize((png->size() + 2) / 3 * 4 + 1);
                        encoded.resize(size_t(std::max(
                            0, qf::base64::Encode(png->data(), int(png->size()), encoded.data()))));
                    }
                    writer.Key(image);
                    writer.String(encoded.c_str(), rapidjson::SizeType(encoded.size()));
                }
                writer.EndObject();
            }
        }
        writer.EndArray();
        writer.EndObject();
        return Json(buffer);
    }
    // The catalogue: each product as the product service lists it, its pack
    // at this service's pack route.
    const std::string base = "http://" + request.GetHeader("Host");
    writer.Key("productData");
    writer.StartArray();
    auto products = catalogue.FindMember("products");
    if (products != catalogue.MemberEnd() && products->value.IsArray()) {
        for (const rapidjson::Value& product : products->value.GetArray()) {
            if (!product.IsObject() || SellIdOf(product) <= 0)
                continue;
            writer.StartObject();
            writer.Key("sellId");
            writer.Int64(SellIdOf(product));
            writer.Key("title");
            writer.String(TextOf(product, "title").c_str());
            writer.Key("desc");
            writer.String(TextOf(product, "description").c_str());
            writer.Key("ver");
            writer.String(TextOf(product, "version").c_str());
            writer.Key("released");
            writer.String(TextOf(product, "released").c_str());
            writer.Key("categories");
            const std::string categories = TextOf(product, "categories");
            writer.String((categories.empty() ? TextOf(product, "category") : categories).c_str());
            const std::string pack = TextOf(product, "pack");
            int64_t size = 0;
            if (IsStoreFileName(pack)) {
                if (const std::optional<std::string> bytes = ReadStoreFile(folder + "/" + pack))
                    size = int64_t(bytes->size());
                writer.Key("packUrl");
                writer.String((base + kPackPrefix + pack).c_str());
            }
            writer.Key("size");
            writer.Int64(size);
            writer.Key("free");
            writer.Bool(FlagOf(product, "free"));
            writer.Key("consumable");
            writer.Bool(FlagOf(product, "consumable"));
            writer.EndObject();
        }
    }
    writer.EndArray();
    writer.EndObject();
    return Json(buffer);
}

} // namespace zt
