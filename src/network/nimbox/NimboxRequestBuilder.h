// Fills one bulk request to the cloud save service with sub-requests, each
// with its own callback; the caller takes the bulk request to set its own
// callback and submit it.
#pragma once

#include "network/nimbox/AuthenticateMemberRequest.h"
#include "network/nimbox/BulkRequest.h"
#include "network/nimbox/FriendsRequests.h"
#include "network/nimbox/LeaderboardRequests.h"
#include "network/nimbox/SavegameUrlRequests.h"

namespace qf::app::nimbox {

// Collects sub-requests for one bulk request, which exists from construction on and stays the same
// for the builder's life. Each adding method queues a new sub-request and returns it, so the
// caller can keep it to read the answer. Add them in the order they should be answered, then set
// the bulk request's callback and submit it.
class NimboxRequestBuilder {
public:
    NimboxRequestBuilder();

    // Refers to the builder's own member: copy the Ref if the bulk request has to outlive the
    // builder.
    const Ref<BulkRequest>& GetBulkRequest() const { return m_BulkRequest; }

    // Logins are added to the returned request, not to the builder, and have to be there before
    // the message is created.
    Ref<AuthenticateMemberRequest> AuthenticateMember(AuthenticateMemberRequest::Callback callback);
    Ref<GetSavegameDownloadUrlsRequest> GetSavegameDownloadUrls(GetSavegameDownloadUrlsRequest::Callback callback);
    Ref<GetSavegameUploadUrlRequest> GetSavegameUploadUrl(const s3::SavegameFileInfo& fileInfo,
                                                          GetSavegameUploadUrlRequest::Callback callback);
    Ref<GetFriendsLeaderboardRequest> GetFriendsLeaderboard(int32_t first, int32_t second,
                                                            GetFriendsLeaderboardRequest::Callback callback);
    Ref<UpdateLeaderboardStatRequest> UpdateLeaderboardStat(const LeaderboardStat& stat,
                                                            UpdateLeaderboardStatRequest::Callback callback);
    Ref<LookUpFriendsByGameCenterIdRequest>
    LookUpFriendsByGameCenterId(std::vector<std::wstring> playerIds, LookUpFriendsByGameCenterIdRequest::Callback callback);
    Ref<LookUpFriendsByFacebookIdRequest> LookUpFriendsByFacebookId(std::vector<int64_t> facebookIds,
                                                                    LookUpFriendsByFacebookIdRequest::Callback callback);
    Ref<SetFriendsByQtlccIdRequest> SetFriendsByQtlccId(std::vector<int32_t> memberIds,
                                                        SetFriendsByQtlccIdRequest::Callback callback);

private:
    // Expects a newly created request that nothing else holds yet.
    template <class T>
    Ref<T> Add(T* request, typename T::Callback callback);

    Ref<BulkRequest> m_BulkRequest;
};

} // namespace qf::app::nimbox
