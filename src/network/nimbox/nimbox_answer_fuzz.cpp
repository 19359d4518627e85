// Any bytes as the cloud save service's answer: unboxed twice, and read by a
// bulk request over sub-requests that read strings and integers, then by
// one holding every kind of the builder's sub-requests. Each must
// refuse or read inside the bytes, never crash, leak or hang, and a refused
// answer leaves every sub-request without a result.
#include "network/nimbox/BulkRequest.h"
#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "network/nimbox/NimboxRequestBuilder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class FuzzSubRequest : public qf::app::nimbox::SubRequest<FuzzSubRequest> {
public:
    void CreateNimboxRequest(qf::app::nimbox::NB_BinaryBlob_Class& blob) override { blob.PackString("Fuzz"); }
    bool SetNimboxResponse(qf::app::nimbox::NB_BinaryBlob_Class& blob) override
    {
        m_Text = blob.UnpackString();
        m_Number = blob.UnpackInt32();
        return !blob.IsOverrun();
    }
    std::string m_Text;
    int32_t m_Number = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qf::app::nimbox::NB_BinaryBlob_Class blob(reinterpret_cast<const char*>(data), unsigned(size));
    if (blob.UnboxData() && blob.UnboxData())
        blob.UnpackString();
    qf::Ref<qf::app::nimbox::BulkRequest> bulk(new qf::app::nimbox::BulkRequest());
    for (int i = 0; i < 3; ++i)
        bulk->AddSubRequest(qf::Ref<FuzzSubRequest>(new FuzzSubRequest()));
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bulk->SetNimboxResponse(bytes.data(), bytes.size())) {
        for (const auto& sub : bulk->GetSubRequests()) {
            if (sub->GetRequestResult() != qf::app::nimbox::RequestResult_InProgress)
                __builtin_trap();
        }
    }
    qf::app::nimbox::NimboxRequestBuilder builder;
    auto authentication = builder.AuthenticateMember(nullptr);
    authentication->AuthenticateWithFacebook("t", nullptr);
    authentication->AuthenticateWithGameCenter(L"p", nullptr);
    builder.GetSavegameDownloadUrls(nullptr);
    builder.GetSavegameUploadUrl({}, nullptr);
    builder.LookUpFriendsByFacebookId({1, 2}, nullptr);
    builder.LookUpFriendsByGameCenterId({L"a"}, nullptr);
    builder.SetFriendsByQtlccId({1}, nullptr);
    builder.GetFriendsLeaderboard(0, 5000, nullptr);
    builder.UpdateLeaderboardStat({}, nullptr);
    if (builder.GetBulkRequest()->SetNimboxResponse(bytes.data(), bytes.size())) {
        builder.GetBulkRequest()->SetRequestResult(qf::app::nimbox::BulkRequest::ResultSuccess);
        builder.GetBulkRequest()->InvokeCallback();
    }
    return 0;
}
