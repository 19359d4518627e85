// The bulk message's packing and reading. An answer is read whole before
// any sub-request sees it, so that a message cut short or lying about its
// lengths gives no sub-request a result or an answer.
#include "network/nimbox/BulkRequest.h"

#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "ruckus/RequestBuilder.h"

namespace qf::app::nimbox {

// Carries a list of sub-requests to the service in one message and spreads the answer over them.
// CreateRequest packs and boxes the list, SetNimboxResponse unboxes the answer and settles each
// sub-request's result, and InvokeCallback then runs the callbacks. The answer is matched to the
// sub-requests by position only, so none may be added or removed between the packing and the
// callbacks.
BulkRequest::BulkRequest() : ruckus::RuckusRequest<BulkRequest>(NimboxRequest) {}

std::vector<uint8_t> BulkRequest::BuildPayload() const
{
    NB_BinaryBlob_Class payload;
    payload.PackInt32(int32_t(m_SubRequests.size()));
    for (const Ref<SubRequestBase>& request : m_SubRequests) {
        NB_BinaryBlob_Class part;
        request->CreateNimboxRequest(part);
        payload.PackInt32(int32_t(part.GetSize()));
        payload.PackData(part.GetData(), part.GetSize());
    }
    // Copies GetSize() bytes and no more, as the blob's storage grows ahead of its content.
    return std::vector<uint8_t>(payload.GetData(), payload.GetData() + payload.GetSize());
}

void BulkRequest::CreateRequest(ruckus::RequestBuilder& builder)
{
    builder.SetURI("/QTL_Sync.php");
    builder.SetTimeout(kTimeoutSeconds);
    const std::vector<uint8_t> payload = BuildPayload();
    NB_BinaryBlob_Class blob(reinterpret_cast<const char*>(payload.data()), unsigned(payload.size()));
    // The order is part of the format: the receiver takes off the scrambled box first. Compression
    // also has to see the plain payload, since scrambled bytes hold few repeats to shorten.
    if (!blob.BoxData(NB_BinaryBlob_Class::BoxCompressed) || !blob.BoxData(NB_BinaryBlob_Class::BoxScrambled)) {
        builder.Refuse("the bulk request could not be boxed");
        return;
    }
    builder.m_Body.assign(reinterpret_cast<const char*>(blob.GetData()), blob.GetSize());
}

bool BulkRequest::SetNimboxResponse(void* bytes, unsigned long length)
{
    // The blob counts in 32 bits while unsigned long may have 64, so a longer answer would be cut
    // silently by the cast below.
    if (!bytes || length == 0 || length > 0xFFFFFFFFul)
        return false;
    NB_BinaryBlob_Class blob(static_cast<const char*>(bytes), unsigned(length));
    if (!blob.UnboxData() || !blob.UnboxData() || blob.GetSize() == 0)
        return false;
    if (blob.UnpackInt32() != 0 || blob.IsOverrun())
        return false;
    // Where a sub-answer lies in the unboxed content. Offset and length stay 0 for a result other
    // than success, which has no bytes in the answer.
    struct Answer {
        int32_t m_Result;
        uint32_t m_Offset;
        uint32_t m_Length;
    };
    std::vector<Answer> answers;
    for (size_t i = 0; i < m_SubRequests.size(); ++i) {
        // A missing result reads as 0 and so enters the success branch; its length then reads as 0
        // too, and the overrun check below ends the reading.
        Answer answer {blob.UnpackInt32(), 0, 0};
        if (answer.m_Result == RequestResult_Success) {
            // A negative length turns into a huge unsigned one and fails the limit. The check
            // against the bytes left also keeps the sum of offset and length within the content.
            answer.m_Length = uint32_t(blob.UnpackInt32());
            if (answer.m_Length > kMaxSubAnswerBytes || answer.m_Length > blob.GetRemaining())
                return false;
            answer.m_Offset = blob.GetPosition();
            blob.SetPosition(answer.m_Offset + answer.m_Length);
        }
        if (blob.IsOverrun())
            return false;
        answers.push_back(answer);
    }
    for (size_t i = 0; i < m_SubRequests.size(); ++i) {
        SubRequestBase& request = *m_SubRequests[i];
        // Must come before the answer is read: an authentication passes this result on to its
        // logins, and its answer then replaces it with their own.
        request.SetRequestResult(answers[i].m_Result);
        if (request.GetRequestResult() != RequestResult_Success)
            continue;
        // A blob of its own keeps a sub-request from reading on into its neighbour's answer.
        NB_BinaryBlob_Class part(reinterpret_cast<const char*>(blob.GetData() + answers[i].m_Offset),
                                 answers[i].m_Length);
        // A sub-answer that does not read as its request expects is that
        // request's failure; left at 0 its caller would take half-read values
        // for the service's word.
        if (!request.SetNimboxResponse(part))
            request.SetRequestResult(RequestResult_Failure);
    }
    return true;
}

void BulkRequest::InvokeCallback()
{
    const bool succeeded = GetRequestResult() == ResultSuccess;
    for (const Ref<SubRequestBase>& request : m_SubRequests) {
        if (succeeded)
            request->InvokeCallback();
        else
            request->SetRequestResult(RequestResult_NotExecuted);
    }
    RuckusRequest<BulkRequest>::InvokeCallback();
}

} // namespace qf::app::nimbox
