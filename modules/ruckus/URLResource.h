// The simplest request of the back-end client: the bytes at an absolute URL.
// The worker streams the body into the request's buffer; only a 200 answer
// succeeds, after one pass. The game thread tests IsSettled without blocking
// and reads the body after that.
#pragma once

#include "qf/MemoryBuffer.h"
#include "ruckus/RuckusRequestBase.h"

#include <string>

namespace qf::ruckus {

class URLResource : public RuckusRequest<URLResource> {
public:
    explicit URLResource(std::string url);

    const std::string& GetURL() const { return m_URL; }
    // The body that arrived, whatever the answer's status; empty after a
    // broken transfer (a shared handle; the caller's copy shares the bytes).
    // Read once settled.
    MemoryBuffer GetBuffer() const { return m_Buffer; }

    // Never blocks.
    bool IsSettled() { return IsDone(); }
    bool IsSucceeded() const { return GetRequestResult() == ResultSuccess; }
    // The answer's HTTP status; 0 when no answer arrived. Read once settled.
    long GetHttpStatus() const { return m_HttpStatus; }
    // Why the request failed, for logs; empty on success. Read once settled.
    const std::string& GetFailure() const { return m_Failure; }

    // Finishes a request that is answered without the worker (a client that
    // answers from memory, or one that refuses the URL): the body already
    // in GetBufferForTransfer, then success or failure, once.
    void Settle(bool succeeded, long httpStatus, std::string failure);
    MemoryBuffer& GetBufferForTransfer() { return m_Buffer; }

    // --- what the worker calls --------------------------------------------
    void CreateRequest(RequestBuilder& builder) override;
    void ReceiveRawData(const char* bytes, unsigned long length) override;
    int SetRawResponseCode(int status) override;
    void SetCurlError(int code) override;
    int GetRetryCount() const override { return 1; }
    // The worker's reason for a failure it saw, for logs.
    void SetFailure(std::string failure) { m_Failure = std::move(failure); }

private:
    const std::string m_URL;
    MemoryBuffer m_Buffer;
    long m_HttpStatus = 0;
    std::string m_Failure;
};

} // namespace qf::ruckus
