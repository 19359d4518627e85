// The descriptor packs of the store's catalogue, all downloaded at once;
// the store gets those that came (a failed pack has no entry) under the
// catalogue request's id and reports the catalogue itself.
#pragma once

#include "zorb/core/ChainedRequest.h"

#include <string>
#include <vector>

namespace zorb {

class CRGetDescriptorPacks : public ChainedRequest {
public:
    void initWithURLs(const std::vector<std::string>& urls);
    bool isWaitingToSendNextRequest() const override { return m_State == 0; }
    void sendNextRequest() override;
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isComplete() const override { return m_State == 1 && m_PendingRequestIds.Size() == 0; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;

    // Request id (decimal text) → pack address, while its answer is awaited.
    Value m_PendingRequestIds = Value::MakeDictionary();
    // Pack address → {"content", "itemIdentifier"}.
    Value m_ResultsDictionary = Value::MakeDictionary();
    std::vector<std::string> m_FileURLsList;
    int m_State = 0;
};

} // namespace zorb
