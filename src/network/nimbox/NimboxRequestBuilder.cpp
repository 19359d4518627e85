// Every adding operation is the same three steps: the sub-request with its
// arguments, its callback, its place at the end of the bulk request.
#include "network/nimbox/NimboxRequestBuilder.h"

namespace qf::app::nimbox {

// Creates sub-requests and lines them up in the single bulk request made here. The public methods
// differ only in the class they create and the arguments they hand to its constructor; Add does
// the rest. The order of the calls is the order in the bulk request, and answers are matched to
// sub-requests by that order. The caller gets back the same object that was queued, and can read
// its results from it after completion.
NimboxRequestBuilder::NimboxRequestBuilder() : m_BulkRequest(new BulkRequest()) {}

// T is deduced from the request alone, so callers may pass nullptr or a lambda for the callback.
// The body can stay in this file because the calls to this private template are here too.
template <class T>
Ref<T> NimboxRequestBuilder::Add(T* request, typename T::Callback callback)
{
    // The raw pointer goes into a Ref before anything else happens to it.
    Ref<T> added(request);
    added->SetCallback(std::move(callback));
    m_BulkRequest->AddSubRequest(added);
    return added;
}

// Comes before sub-requests that need a member, and its logins are added afterwards on the
// returned object.
Ref<AuthenticateMemberRequest> NimboxRequestBuilder::AuthenticateMember(AuthenticateMemberRequest::Callback callback)
{
    return Add(new AuthenticateMemberRequest(), std::move(callback));
}

Ref<GetSavegameDownloadUrlsRequest>
NimboxRequestBuilder::GetSavegameDownloadUrls(GetSavegameDownloadUrlsRequest::Callback callback)
{
    return Add(new GetSavegameDownloadUrlsRequest(), std::move(callback));
}

Ref<GetSavegameUploadUrlRequest> NimboxRequestBuilder::GetSavegameUploadUrl(const s3::SavegameFileInfo& fileInfo,
                                                                            GetSavegameUploadUrlRequest::Callback callback)
{
    return Add(new GetSavegameUploadUrlRequest(fileInfo), std::move(callback));
}

Ref<GetFriendsLeaderboardRequest>
NimboxRequestBuilder::GetFriendsLeaderboard(int32_t first, int32_t second, GetFriendsLeaderboardRequest::Callback callback)
{
    return Add(new GetFriendsLeaderboardRequest(first, second), std::move(callback));
}

// The member id in the stat is not part of the message.
Ref<UpdateLeaderboardStatRequest> NimboxRequestBuilder::UpdateLeaderboardStat(const LeaderboardStat& stat,
                                                                              UpdateLeaderboardStatRequest::Callback callback)
{
    return Add(new UpdateLeaderboardStatRequest(stat), std::move(callback));
}

Ref<LookUpFriendsByGameCenterIdRequest>
NimboxRequestBuilder::LookUpFriendsByGameCenterId(std::vector<std::wstring> playerIds,
                                                  LookUpFriendsByGameCenterIdRequest::Callback callback)
{
    return Add(new LookUpFriendsByGameCenterIdRequest(std::move(playerIds)), std::move(callback));
}

Ref<LookUpFriendsByFacebookIdRequest>
NimboxRequestBuilder::LookUpFriendsByFacebookId(std::vector<int64_t> facebookIds,
                                                LookUpFriendsByFacebookIdRequest::Callback callback)
{
    return Add(new LookUpFriendsByFacebookIdRequest(std::move(facebookIds)), std::move(callback));
}

Ref<SetFriendsByQtlccIdRequest> NimboxRequestBuilder::SetFriendsByQtlccId(std::vector<int32_t> memberIds,
                                                                          SetFriendsByQtlccIdRequest::Callback callback)
{
    return Add(new SetFriendsByQtlccIdRequest(std::move(memberIds)), std::move(callback));
}

} // namespace qf::app::nimbox
