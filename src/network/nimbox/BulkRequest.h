// One message to the cloud save service: its sub-requests packed, boxed
// twice (compressed, then scrambled) and posted to "/QTL_Sync.php" on the
// session's nimbox base; the answer unboxed twice into each sub-request's
// result and answer. On the run-loop thread the sub-requests' callbacks run
// when the bulk request succeeded (else each gets -2), then its own.
#pragma once

#include "network/nimbox/SubRequestBase.h"
#include "ruckus/RuckusRequestBase.h"

#include <vector>

namespace qf::app::nimbox {

class BulkRequest : public ruckus::RuckusRequest<BulkRequest> {
public:
    static constexpr int64_t kTimeoutSeconds = 30;
    // An answer of one sub-request may not claim more bytes than this.
    static constexpr uint32_t kMaxSubAnswerBytes = 16u << 20;

    BulkRequest();

    void AddSubRequest(const Ref<SubRequestBase>& request) { m_SubRequests.push_back(request); }
    const std::vector<Ref<SubRequestBase>>& GetSubRequests() const { return m_SubRequests; }

    // The payload before boxing: the count, then each sub-request's size and
    // bytes.
    std::vector<uint8_t> BuildPayload() const;

    void CreateRequest(ruckus::RequestBuilder& builder) override;
    bool SetNimboxResponse(void* bytes, unsigned long length) override;
    // Always there, so that the sub-requests' results are settled.
    bool HasCallback() const override { return true; }
    void InvokeCallback() override;

private:
    std::vector<Ref<SubRequestBase>> m_SubRequests;
};

} // namespace qf::app::nimbox
