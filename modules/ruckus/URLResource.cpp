// A download's answer: its status decides, its body is kept as it came.
#include "ruckus/URLResource.h"

#include "ruckus/RequestBuilder.h"

#include <utility>

namespace qf::ruckus {

URLResource::URLResource(std::string url) : RuckusRequest<URLResource>(RawResponse), m_URL(std::move(url)) {}

void URLResource::Settle(bool succeeded, long httpStatus, std::string failure)
{
    if (IsDone())
        return;
    m_HttpStatus = httpStatus;
    m_Failure = succeeded ? std::string() : std::move(failure);
    FinishWithoutTransfer(succeeded ? ResultSuccess : ResultFailed);
}

void URLResource::CreateRequest(RequestBuilder& builder)
{
    builder.SetAbsoluteURL(m_URL);
}

void URLResource::ReceiveRawData(const char* bytes, unsigned long length)
{
    m_Buffer.Append(bytes, length);
}

int URLResource::SetRawResponseCode(int status)
{
    m_HttpStatus = status;
    if (status == 200)
        return ResultSuccess;
    m_Failure = "HTTP status " + std::to_string(status);
    return ResultFailed;
}

void URLResource::SetCurlError(int code)
{
    RuckusRequest<URLResource>::SetCurlError(code);
    // The bytes of a broken transfer are not an answer.
    m_Buffer.Clear();
    if (m_Failure.empty())
        m_Failure = "transfer error " + std::to_string(code);
}

} // namespace qf::ruckus
