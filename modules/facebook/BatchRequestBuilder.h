// Several Graph requests sent as one "batch" request, and the reading of
// its answer into one body per sub-request.
#pragma once

#include "facebook/IClient.h"

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::facebook {

class BatchRequestBuilder {
public:
    // One parsed body per sub-answer; null for an answer that is not a
    // dictionary or whose "body" is missing or not JSON.
    using Bodies = std::vector<std::shared_ptr<const rapidjson::Document>>;

    void addRequestWithGraphPath(const std::string& path, const std::string& method = "GET");
    bool IsEmpty() const { return m_Requests.empty(); }
    // The one POST request carrying the sub-requests as JSON text.
    GraphRequest BuildRequest() const;
    void sendWithDelegate(IClient& client, RequestDelegate* delegate) const;

    // An absent result or one that is not an array gives no bodies.
    static Bodies parseResultBodies(const rapidjson::Value* result);

    // Bodies larger than this are not parsed.
    static constexpr size_t kMaxBodyBytes = 8u * 1024u * 1024u;

private:
    struct SubRequest {
        std::string m_Method;
        std::string m_RelativeUrl;
    };
    std::vector<SubRequest> m_Requests;
};

} // namespace qf::facebook
