// The module's Graph operations and dialogs besides the login: the
// player's friends, a photo upload, the feed dialog and the invite dialog.
// Each is a queued request whose future completes on the game thread.
#pragma once

#include "facebook/Facebook.h"

#include "qf/PlatformImage.h"

#include <memory>
#include <vector>

namespace qf::facebook {

class GetFriendsFuture : public Future<GetFriendsFuture>, public ResultInfo {
public:
    std::vector<Ref<FacebookUser>> m_Friends;
};

class UploadPhotoFuture : public Future<UploadPhotoFuture>, public ResultInfo {
public:
    String m_Caption;
    int64_t m_PhotoId = -1;
    std::shared_ptr<const PlatformImage> m_Image;
};

class AppRequestFuture : public Future<AppRequestFuture>, public ResultInfo {
public:
    String m_Message;
    String m_Data;
};

class FeedPostFuture : public Future<FeedPostFuture>, public ResultInfo {
public:
    struct ActionLink {
        String m_Name;
        String m_Link;
    };
    int64_t m_To = 0;
    String m_Message;
    String m_Picture;
    String m_Link;
    String m_Name;
    String m_Caption;
    String m_Description;
    std::vector<ActionLink> m_ActionLinks;
};

// The first page of the player's friends.
Ref<GetFriendsFuture> GetFriends();
// Needs the publish permission; fails with Error_PermissionDenied without it.
Ref<UploadPhotoFuture> UploadPhoto(std::shared_ptr<const PlatformImage> image, const String& caption);
Permission UploadPhotoPermission();
// Queues the caller's filled future.
void ShowFeedDialog(FeedPostFuture* future);
Permission ShowFeedDialogPermission();
Ref<AppRequestFuture> ShowInviteDialog(const String& message);
// The feed dialog's parameters, in their order.
Parameters GetParameters(const FeedPostFuture& future);

// An upload waits this long for its answer.
constexpr float kUploadTimeoutSeconds = 180.0f;

} // namespace qf::facebook
