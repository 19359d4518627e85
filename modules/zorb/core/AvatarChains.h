// The chains around avatars: the default gallery a user picks from, the
// avatars of a list of users, and setting the user's own. Each answers from
// the social cache when it can and asks the identity module only for what
// is missing.
#pragma once

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/IdentityAvatar.h"
#include "zorb/core/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace zorb {

// Answers of the avatar requests (the users' avatars are core events).
enum AvatarEvent {
    Event_GetDefaultAvatarGalleryDone = 228,
    Event_GetDefaultAvatarGalleryError = 229,
    Event_GetFrontEndGalleriesDone = 230,
    Event_GetFrontEndGalleriesError = 231,
    Event_GetAvatarsByGalleryIdDone = 232,
    Event_GetAvatarsByGalleryIdError = 233,
    Event_SetUserAvatarDone = 246,
    Event_SetUserAvatarError = 247,
};

// The gallery's name among the galleries of the user's locale, then its avatars.
class CRGetDefaultAvatarGallery : public ChainedRequest {
public:
    void initWithGalleryName(const std::string& galleryName);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 3 || m_State == 5; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 7; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::string m_DefaultGalleryName;
    std::optional<IdentityAvatarGallery> m_AvatarGallery;
    // 3 gallery list ready, 4 awaited, 5 gallery avatars ready, 6 awaited,
    // 7 done, 8 failed, 9 failed at server level.
    int m_State = 3;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

class CRGetAvatarsByUserIds : public ChainedRequest {
public:
    void initWithNodusIds(const std::vector<std::string>& nodusIds);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    std::vector<std::string> m_NodusIds;
    std::vector<std::string> m_NodusIdsToRequest;
    // 1 ready, 2 awaited, 3 done, 4 failed.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;

private:
    void BuildSuccessResults();
};

class CRSetUserAvatar : public ChainedRequest {
public:
    void initWithAvatarId(int avatarId);
    bool isWaitingForResponseFromRequestId(int requestId, int event) const override;
    void handleResponseFromRequestId(int requestId, int event, const Value& data) override;
    bool isWaitingToSendNextRequest() const override { return m_State == 1; }
    void sendNextRequest() override;
    bool isComplete() const override { return m_State >= 3; }
    void sendCompleteEvent() override;
    std::vector<int> getSubRequestIds() const override;
    int getPendingRequestId() const override { return m_PendingRequestId; }

    int m_AvatarId = -1;
    // 1 ready, 2 awaited, 3 done, 4 failed, 5 failed at server level.
    int m_State = 1;
    int m_PendingRequestId = -1;
    Value m_CompletedResults;
};

} // namespace zorb
