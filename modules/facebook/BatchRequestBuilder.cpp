// The batch request builder.
#include "facebook/BatchRequestBuilder.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace qf::facebook {

// Gathers sub-requests in call order, writes them as one JSON array into the "batch" parameter of
// a single POST, and turns the answer array back into parsed bodies. Bodies match their
// sub-requests by position alone, so the order of the add calls decides where a caller finds each
// body.
void BatchRequestBuilder::addRequestWithGraphPath(const std::string& path, const std::string& method)
{
    m_Requests.push_back(SubRequest{ method, path });
}

GraphRequest BatchRequestBuilder::BuildRequest() const
{
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    writer.StartArray();
    for (const SubRequest& request : m_Requests) {
        writer.StartObject();
        writer.Key("method");
        writer.String(request.m_Method.c_str(), static_cast<rapidjson::SizeType>(request.m_Method.size()));
        writer.Key("relative_url");
        writer.String(request.m_RelativeUrl.c_str(), static_cast<rapidjson::SizeType>(request.m_RelativeUrl.size()));
        writer.EndObject();
    }
    writer.EndArray();
    return GraphRequest{ "", Parameters{ { "batch", text.GetString() } }, "POST" };
}

void BatchRequestBuilder::sendWithDelegate(IClient& client, RequestDelegate* delegate) const
{
    client.SendRequest(BuildRequest(), delegate);
}

BatchRequestBuilder::Bodies BatchRequestBuilder::parseResultBodies(const rapidjson::Value* result)
{
    Bodies bodies;
    if (!result || !result->IsArray())
        return bodies;
    bodies.reserve(result->Size());
    for (const rapidjson::Value& answer : result->GetArray()) {
        std::shared_ptr<rapidjson::Document> body;
        if (answer.IsObject()) {
            const auto entry = answer.FindMember("body");
            // The length is checked before parsing; a body of exactly kMaxBodyBytes is still
            // parsed.
            if (entry != answer.MemberEnd() && entry->value.IsString()
                && entry->value.GetStringLength() <= kMaxBodyBytes) {
                auto parsed = std::make_shared<rapidjson::Document>();
                parsed->Parse(entry->value.GetString(), entry->value.GetStringLength());
                if (!parsed->HasParseError())
                    body = std::move(parsed);
            }
        }
        // An unusable answer adds a null instead of being skipped, so when the second of three is
        // bad the third still sits at index 2.
        bodies.push_back(std::move(body));
    }
    return bodies;
}

} // namespace qf::facebook
